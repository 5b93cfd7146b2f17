// A form whose button's handler throws, for the event loop's default handling. Its description
// is tests/data/ThrowingForm.form, embedded as TTHROWINGFORM.
#pragma once

#include <stdexcept>
#include <string>

#include "Button.h"
#include "Form.h"
#include "FormClass.h"

class TThrowingForm : public TForm {
 public:
  TButton* Button1 = nullptr;
  int Clicks = 0;
  void Button1Click(TObject*) { throw std::runtime_error("click " + std::to_string(++Clicks)); }
};

inline TThrowingForm* ThrowingForm = nullptr;
inline const TFormClassTable<TThrowingForm> TThrowingFormClass{
    "TThrowingForm",
    {FormField("Button1", &TThrowingForm::Button1)},
    {FormHandler("Button1Click", &TThrowingForm::Button1Click)}};
