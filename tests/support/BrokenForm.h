// A form whose description is broken, for what a program does with one. Its description is
// tests/data/BrokenForm.form, embedded as TBROKENFORM.
#pragma once

#include "Button.h"
#include "Form.h"
#include "FormClass.h"

class TBrokenForm : public TForm {
 public:
  TButton* Button1 = nullptr;
};

inline TBrokenForm* BrokenForm = nullptr;
inline const TFormClassTable<TBrokenForm> TBrokenFormClass{
    "TBrokenForm", {FormField("Button1", &TBrokenForm::Button1)}, {}};
