// The main window and its Draw command: the escape-time picture of the Julia set of
// z -> z^2 - 0.885.
#pragma once

#include <cstdint>

#include "Button.h"
#include "Color.h"
#include "Form.h"
#include "PaintBox.h"
#include "Unit1Constants.h"

class TForm1 : public TForm {
 public:
  TButton* Button1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  void Button1Click(TObject* Sender);
};

extern TForm1* Form1;
extern const TFormClassTable<TForm1> TForm1Class;

// The colour of a sample that escaped at step k.
inline TColor EscapeColor(std::int32_t k) {
  return RGBToColor(0, 0, (k * 50) % 255);
}
