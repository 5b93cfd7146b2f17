// A page of the test's own, the form named by the page's query: "?form=throwing" has a button
// whose click throws, "?form=broken" a description the reader rejects.
#include <emscripten.h>

#include "Application.h"
#include "BrokenForm.h"
#include "Button.h"
#include "Form.h"
#include "ThrowingForm.h"

namespace {

EM_JS(bool, JsQueryHas, (const char* Text),
      { return new URLSearchParams(location.search).get('form') == UTF8ToString(Text); });

}  // namespace

int main() {
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  if (JsQueryHas("broken"))
    Application->CreateForm(TBrokenFormClass, BrokenForm);
  else
    Application->CreateForm(TThrowingFormClass, ThrowingForm);
  Application->Run();
  return 0;
}
