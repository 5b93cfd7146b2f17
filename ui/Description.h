// The stored description of a form: a small text format of our own.
//
//   # comment to the end of the line
//   Form1 : TForm1 {
//     Caption = "Form1"          integers, "strings" (\" and \\ escaped), handler names
//     Button1 : TButton {
//       OnClick = Button1Click
//     }
//   }
//
// The outer block is the form; each inner block creates a component owned by the form,
// in the order written, and stores it in the form's field of the same name.
#pragma once

#include <string>
#include <string_view>

#include "Component.h"
#include "FormClass.h"

class TForm;

class EDescriptionError : public Exception {
 public:
  using Exception::Exception;
};

// Throws EDescriptionError naming the resource, the line and the fault.
void ReadFormDescription(TForm& Form, const TFormClassInfo& Class, std::string_view Text,
                         const std::string& ResourceName);
