#include "Unit1.h"

#include "ColumnEscapeSteps.h"
#include "ExtendedPrecision.h"

TForm1* Form1 = nullptr;

const TFormClassTable<TForm1> TForm1Class{
    "TForm1",
    {FormField("Button1", &TForm1::Button1), FormField("PaintBox1", &TForm1::PaintBox1)},
    {FormHandler("Button1Click", &TForm1::Button1Click)}};

void TForm1::Button1Click(TObject* Sender) {
  (void)Sender;
  TCanvas* Canvas = PaintBox1->Canvas;
  const TExtendedPrecision Precision;
  Canvas->Clear();
  // Sample (c, r) goes to canvas pixel (c, r): column 0 and row 0 are never drawn, and the
  // canvas discards the samples of the last column and row, which fall outside it.
  for (std::int32_t c = 1; c <= ColumnCount; ++c) {
    // A column is computed whole, then plotted top to bottom.
    std::int32_t Steps[RowCount + 1];
    ColumnEscapeSteps<DrawParameters>(c, Steps);
    for (std::int32_t r = 1; r <= RowCount; ++r)
      if (const std::int32_t k = Steps[r]; k != 0)
        Canvas->SetPixel(c, r, EscapeColor(k));
  }
}
