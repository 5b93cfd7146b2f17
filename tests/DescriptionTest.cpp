// The stored description: the real one yields the window's values; broken ones are rejected
// with a message that names the resource, the line and the fault.
#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "BrokenForm.h"
#include "Description.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

// Takes the text by its resource name and reads it straight into a form on the stack, so the
// checks see what the reader set without the form being created through Application.
TEST(Description, TheMainWindowHasItsStoredValues) {
  const auto Text = Backend::FindResourceData("TFORM1");
  // An ASSERT, because the text is dereferenced below and that is undefined for an empty optional.
  ASSERT_TRUE(Text.has_value());
  TForm1 Form;
  // The last argument is the name put in front of error messages, as in "TFORM1:2: ...".
  ReadFormDescription(Form, TForm1Class, *Text, "TFORM1");

  EXPECT_EQ(Form.Name, "Form1");
  EXPECT_EQ(Form.Left, WindowLayout::FormLeft);
  EXPECT_EQ(Form.Top, WindowLayout::FormTop);
  // Width and Height are compared with the same constants as ClientWidth and ClientHeight below:
  // the stored outer size has no frame added.
  EXPECT_EQ(Form.Width, WindowLayout::ClientWidth);
  EXPECT_EQ(Form.Height, WindowLayout::ClientHeight);
  EXPECT_EQ(Form.ClientWidth, WindowLayout::ClientWidth);
  EXPECT_EQ(Form.ClientHeight, WindowLayout::ClientHeight);
  EXPECT_EQ(Form.Caption, "Form1");
  EXPECT_EQ(Form.LibraryVersion, "0.9.30");

  // Created in the order written, owned by the form, stored in the fields of their names.
  ASSERT_EQ(Form.ComponentCount(), 2);
  // ASSERTs from here on, since the code below dereferences both fields and must not run if they
  // were not filled.
  ASSERT_EQ(Form.Components(0), Form.Button1);
  ASSERT_EQ(Form.Components(1), Form.PaintBox1);
  // Being owned and being a child control are separate lists; both components have to be in each.
  ASSERT_EQ(Form.Controls().size(), 2u);

  const TButton& Button = *Form.Button1;
  EXPECT_EQ(Button.Name, "Button1");
  EXPECT_EQ(Button.Owner(), &Form);
  EXPECT_EQ(Button.Parent, &Form);
  EXPECT_EQ(Button.Left, WindowLayout::Button1.Left);
  EXPECT_EQ(Button.Top, WindowLayout::Button1.Top);
  EXPECT_EQ(Button.Width, WindowLayout::Button1.Width);
  EXPECT_EQ(Button.Height, WindowLayout::Button1.Height);
  EXPECT_EQ(Button.Caption, "Draw");
  EXPECT_EQ(Button.TabOrder, 0);
  // Shows only that some handler is bound, not which one; the next test clicks a button to find
  // that out.
  EXPECT_TRUE(static_cast<bool>(Button.OnClick));

  const TPaintBox& PaintBox = *Form.PaintBox1;
  EXPECT_EQ(PaintBox.Name, "PaintBox1");
  EXPECT_EQ(PaintBox.Parent, &Form);
  EXPECT_EQ(PaintBox.Left, WindowLayout::PaintBox1.Left);
  EXPECT_EQ(PaintBox.Top, WindowLayout::PaintBox1.Top);
  EXPECT_EQ(PaintBox.Width, WindowLayout::PaintBox1.Width);
  EXPECT_EQ(PaintBox.Height, WindowLayout::PaintBox1.Height);
}

// OnClick names a method of the form's class table; a click calls it with the button as sender.
TEST(Description, OnClickCallsTheFormsHandlerOfThatNameWithTheButtonAsSender) {
  // Keeps the sender of the last click. Sender starts as null, so a handler that never ran fails
  // the final comparison too.
  struct TRecordingForm : TForm {
    TButton* Button1 = nullptr;
    TObject* Sender = nullptr;
    void Clicked(TObject* ASender) { Sender = ASender; }
  };
  // Ties the names used in the text to members: "Button1" to the pointer that receives the
  // component, "Clicked" to the method. A listed field must get a component, so the text has to
  // declare Button1.
  const TFormClassTable<TRecordingForm> Class{"TRecordingForm",
                                              {FormField("Button1", &TRecordingForm::Button1)},
                                              {FormHandler("Clicked", &TRecordingForm::Clicked)}};
  TRecordingForm Form;
  ReadFormDescription(Form, Class,
                      "F : TRecordingForm {\n Button1 : TButton { OnClick = Clicked }\n}\n",
                      "TRECORDINGFORM");
  // Any fault in the text would have thrown out of the read, a field left empty included, so
  // Button1 is set here.
  Form.Button1->Click();
  EXPECT_EQ(Form.Sender, Form.Button1);
}

TEST(Description, StringsKeepEscapedCharactersAndCommentsAreSkipped) {
  TForm1 Form;
  ReadFormDescription(Form, TForm1Class,
                      "# a comment\nForm1 : TForm1 { # another\n"
                      "  Caption = \"say \\\"hi\\\" \\\\ # not a comment\"\n"
                      "  Button1 : TButton { Left = -3 }\n  PaintBox1 : TPaintBox { }\n}",
                      "TFORM1");
  EXPECT_EQ(Form.Caption, "say \"hi\" \\ # not a comment");
  // A leading minus sign belongs to the integer.
  EXPECT_EQ(Form.Button1->Left, -3);
}

// What becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores. Message is the complete expected text, line number included.
struct TBrokenCase {
  const char* What;
  std::string Text;
  std::string Message;
};

std::string WithButton(const std::string& ButtonBody) {
  return "Form1 : TForm1 {\n"
         "  Caption = \"Form1\"\n"
         "  Button1 : TButton {\n" +
         ButtonBody +
         "\n  }\n"
         "  PaintBox1 : TPaintBox { Width = 630 }\n"
         "}\n";
}

// Test names already say which case it is; the default would print the bytes.
void PrintTo(const TBrokenCase& Case, std::ostream* Out) {
  *Out << Case.What;
}

class BrokenDescription : public testing::TestWithParam<TBrokenCase> {};

// FAIL returns from the test instead of throwing, so the catch below doesn't see it. An exception
// of another type escapes the catch and fails the test.
TEST_P(BrokenDescription, IsRejectedWithResourceLineAndFault) {
  TForm1 Form;
  try {
    ReadFormDescription(Form, TForm1Class, GetParam().Text, "TFORM1");
    FAIL() << "accepted";
  } catch (const EDescriptionError& E) {
    // Compares the whole message, so a changed wording or line number fails the case.
    EXPECT_EQ(std::string(E.what()), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDescription,
    testing::Values(
        TBrokenCase{"UnknownClass", "Form1 : TForm1 {\n  Button1 : TBotton { }\n}\n",
                    "TFORM1:2: unknown class 'TBotton'"},
        TBrokenCase{"UnknownProperty", WithButton("    Colour = 5"),
                    "TFORM1:4: TButton has no property 'Colour'"},
        TBrokenCase{"StringForInteger", WithButton("    Left = \"8\""),
                    "TFORM1:4: the property 'Left' takes an integer, not the string \"8\""},
        TBrokenCase{"IntegerForString", WithButton("    Caption = 8"),
                    "TFORM1:4: the property 'Caption' takes a string, not '8'"},
        TBrokenCase{"StringForHandler", WithButton("    OnClick = \"Button1Click\""),
                    "TFORM1:4: the property 'OnClick' takes a handler name, not the string "
                    "\"Button1Click\""},
        TBrokenCase{"UnknownHandler", WithButton("    OnClick = Button2Click"),
                    "TFORM1:4: TForm1 has no handler 'Button2Click'"},
        TBrokenCase{"UnknownField",
                    "Form1 : TForm1 {\n  Button1 : TButton { }\n  Button2 : TButton { }\n}\n",
                    "TFORM1:3: TForm1 has no field 'Button2'"},
        TBrokenCase{"FieldOfAnotherClass", "Form1 : TForm1 {\n  Button1 : TPaintBox { }\n}\n",
                    "TFORM1:2: the field 'Button1' of TForm1 cannot hold a TPaintBox"},
        TBrokenCase{"FieldLeftEmpty", "Form1 : TForm1 {\n  Button1 : TButton { }\n}\n",
                    "TFORM1:3: no component for the field 'PaintBox1' of TForm1"},
        TBrokenCase{"DuplicateName",
                    "Form1 : TForm1 {\n  Button1 : TButton { }\n  Button1 : TButton { }\n}\n",
                    "TFORM1:3: the name 'Button1' is used twice"},
        TBrokenCase{"ChildNamedLikeTheForm", "Form1 : TForm1 {\n  Form1 : TButton { }\n}\n",
                    "TFORM1:2: the name 'Form1' is used twice"},
        TBrokenCase{"PropertySetTwice", WithButton("    Left = 1\n    Left = 2"),
                    "TFORM1:5: the property 'Left' is set twice"},
        TBrokenCase{"UnterminatedBlock", "Form1 : TForm1 {\n  Button1 : TButton {\n    Left = 8\n",
                    "TFORM1:4: the block of 'Button1' opened on line 2 is not closed"},
        TBrokenCase{"TrailingGarbage", WithButton("") + "extra\n",
                    "TFORM1:8: unexpected 'extra' after the end of the form"},
        TBrokenCase{"SecondForm", WithButton("") + "Form2 : TForm1 { }\n",
                    "TFORM1:8: unexpected 'Form2' after the end of the form"},
        TBrokenCase{"WrongFormClass", "Form1 : TForm2 { }\n",
                    "TFORM1:1: the form's class is TForm2, expected TForm1"},
        TBrokenCase{"NestedComponent", WithButton("    Inner : TButton { }"),
                    "TFORM1:4: TButton 'Button1' cannot hold components"},
        TBrokenCase{"UnterminatedString", WithButton("    Caption = \"Draw\n"),
                    "TFORM1:4: the string is not closed on its line"},
        TBrokenCase{"BadEscape", WithButton("    Caption = \"a\\nb\""),
                    "TFORM1:4: only \\\" and \\\\ may follow a backslash in a string"},
        TBrokenCase{"IntegerOutOfRange", WithButton("    Left = 2147483648"),
                    "TFORM1:4: the integer 2147483648 is out of range"},
        TBrokenCase{"StrayCharacter", WithButton("    Left = 8;"),
                    "TFORM1:4: unexpected character ';'"},
        TBrokenCase{"MissingEquals", WithButton("    Left 8"), "TFORM1:4: expected '=', found '8'"},
        TBrokenCase{"Empty", "", "TFORM1:1: expected the form's name, found the end of the text"},
        TBrokenCase{"ControlByte", std::string("Form1 : TForm1 {\n\x01"),
                    "TFORM1:2: unexpected byte 1"}),
    [](const testing::TestParamInfo<TBrokenCase>& Info) { return Info.param.What; });

// A broken description is a fault the program cannot go on from: it says why and ends. (The web
// build has no processes to watch end.)
#if GTEST_HAS_DEATH_TEST
TEST(DescriptionDeathTest, CreatingAFormFromABrokenDescriptionExitsWithStatus1) {
  // The block runs in a child process, so the exit doesn't end the test program. The module is
  // made inside it, before Application is used. The last argument is a pattern searched for
  // anywhere in the child's stderr, so other output around it does no harm.
  EXPECT_EXIT(
      {
        const TApplicationModule ApplicationModule;
        Application->CreateForm(TBrokenFormClass, BrokenForm);
      },
      testing::ExitedWithCode(1), "TBROKENFORM:3: TButton has no property 'Colour'");
}
#endif

}  // namespace
