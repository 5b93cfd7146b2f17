// The main window and its Draw command: the escape-time picture of the Julia set of
// z -> z^2 - 0.885.
#pragma once

#include <cstdint>

#include "ExtCtrls.h"
#include "Extended.h"
#include "ExtendedPrecision.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
 public:
  TButton* Button1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  void Button1Click(TObject* Sender);
};

extern TForm1* Form1;
extern const TFormClass<TForm1> TForm1Class;

constexpr std::int32_t EscapeLimit = 25;
constexpr std::int32_t ColumnCount = 630;
constexpr std::int32_t RowCount = 460;
constexpr std::int32_t MaxIterations = 256;
constexpr double RealMin = -1.7;
constexpr double ImagMin = -1.7;
constexpr double RealMax = 1.7;
constexpr double ImagMax = 1.7;
constexpr double ParamReal = 0.885;
constexpr double ParamImag = 0.0;

// Grid position to plane: Min + ((Max - Min) * Index) / Count, in that order, with the
// intermediates in extended precision and the result rounded to double.
inline double GridToPlane(std::int32_t Index, double Min, double Max, std::int32_t Count) {
  return static_cast<double>(Min + (Extended(Max) - Min) * Index / Count);
}

// The step (1 to MaxIterations) at which the orbit of (cr, ci) leaves |z|^2 <= EscapeLimit,
// or 0 if it stays. Intermediates are extended, the stored zr and zi are doubles.
inline std::int32_t EscapeStep(double cr, double ci) {
  double zr = cr;
  double zi = ci;
  for (std::int32_t k = 1; k <= MaxIterations; ++k) {
    const double NewZr = static_cast<double>(Extended(zr) * zr - Extended(zi) * zi - ParamReal);
    const double NewZi = static_cast<double>(Extended(zr) * 2.0 * zi - ParamImag);
    zr = NewZr;
    zi = NewZi;
    const Extended m = Extended(zr) * zr + Extended(zi) * zi;
    if (m > EscapeLimit)
      return k;
  }
  return 0;
}

// The colour of a sample that escaped at step k.
inline TColor EscapeColor(std::int32_t k) {
  return RGBToColor(0, 0, (k * 50) % 255);
}
