// The web back end: the form's window and the push button, as elements of the page.
#include <emscripten.h>

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "WebPeers.h"

namespace {

EM_JS(int, JsCreateForm,
      (const char* Caption, int Left, int Top, int Width, int Height, int CloseHandler), {
        return JuliasetPage.createForm(UTF8ToString(Caption), Left, Top, Width, Height,
                                       CloseHandler);
      });
EM_JS(void, JsShowForm, (int Form), { JuliasetPage.showForm(Form); });
EM_JS(void, JsHideForm, (int Form), { JuliasetPage.hideForm(Form); });
EM_JS(int, JsCreateButton,
      (int Form, const char* Caption, int Left, int Top, int Width, int Height, int ClickHandler), {
        return JuliasetPage.createButton(Form, UTF8ToString(Caption), Left, Top, Width, Height,
                                         ClickHandler);
      });
EM_JS(void, JsFocus, (int Element), { JuliasetPage.focus(Element); });

class TWebFormPeer : public Backend::TFormPeer {
 public:
  explicit TWebFormPeer(TForm& Form)
      : FCloseHandler(WebBackend::AddHandler(
            [&Form] { Application->DispatchEvent([&Form] { Form.DoClose(); }); })),
        FElement(JsCreateForm(Form.Caption.c_str(), Form.Left, Form.Top, Form.ClientWidth,
                              Form.ClientHeight, FCloseHandler)),
        FForm(Form) {}
  ~TWebFormPeer() override {
    WebBackend::RemoveElement(FElement);
    WebBackend::RemoveHandler(FCloseHandler);
  }

  void Show() override { JsShowForm(FElement); }
  void Close() override {
    JsHideForm(FElement);
    FForm.DoClose();
  }

  int Element() const { return FElement; }

 private:
  const int FCloseHandler;
  const int FElement;
  TForm& FForm;
};

class TWebButtonPeer : public Backend::TWinControlPeer {
 public:
  TWebButtonPeer(TButton& Button, int Form)
      : FClickHandler(WebBackend::AddHandler(
            [&Button] { Application->DispatchEvent([&Button] { Button.Click(); }); })),
        FElement(JsCreateButton(Form, Button.Caption.c_str(), Button.Left, Button.Top, Button.Width,
                                Button.Height, FClickHandler)) {}
  ~TWebButtonPeer() override {
    WebBackend::RemoveElement(FElement);
    WebBackend::RemoveHandler(FClickHandler);
  }

  void SetFocus() override { JsFocus(FElement); }

 private:
  const int FClickHandler;
  const int FElement;
};

}  // namespace

namespace WebBackend {

int FormElement(Backend::TFormPeer& Form) {
  return static_cast<TWebFormPeer&>(Form).Element();
}

}  // namespace WebBackend

namespace Backend {

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<TWebFormPeer>(Form);
}

std::unique_ptr<TWinControlPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
  return std::make_unique<TWebButtonPeer>(Button, WebBackend::FormElement(Parent));
}

}  // namespace Backend
