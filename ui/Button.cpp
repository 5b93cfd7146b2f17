/*
 * Dispatches a button's click, then announces its end through the form.
 */
#include "Button.h"

#include "AccessibleText.h"
#include "Application.h"
#include "Form.h"

void TButton::Press() {
  TForm* const Form = Parent;
  Application->DispatchEvent([this] { Click(); });
  // Caption is read after OnClick has run, so a changed caption is announced.
  if (Form != nullptr)
    Form->Announce(AccessibleText::Finished(Caption));
}
