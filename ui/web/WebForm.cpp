// The web back end: the form's window and the push button, as elements of the page.
#include <emscripten.h>

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "WebPeers.h"

namespace {

// The page answers with a number for the element it made, and the later calls hand that number
// back to say which element they mean. The two handler ids travel with it, so that the page's
// events can name the function to run.
EM_JS(int, JsCreateForm,
      (const char* Caption, int Left, int Top, int Width, int Height, int CloseHandler,
       int PlaceHandler),
      {
        return JuliasetPage.createForm(UTF8ToString(Caption), Left, Top, Width, Height,
                                       CloseHandler, PlaceHandler);
      });
EM_JS(void, JsShowForm, (int Form), { JuliasetPage.showForm(Form); });
// Width and height into Out[0] and Out[1].
EM_JS(void, JsViewport, (int* Out), { HEAP32.set(JuliasetPage.viewport(), Out >> 2); });
// HEAP32 is indexed in four-byte steps, so Out >> 2 turns a byte address into an index: address
// 4096 is element 1024. Out needs room for both numbers.
EM_JS(void, JsOuterSize, (int Form, int* Out),
      { HEAP32.set(JuliasetPage.outerSize(Form), Out >> 2); });
EM_JS(void, JsMoveForm, (int Form, int Left, int Top), { JuliasetPage.moveForm(Form, Left, Top); });
EM_JS(void, JsHideForm, (int Form), { JuliasetPage.hideForm(Form); });
EM_JS(int, JsCreateButton,
      (int Form, const char* Caption, int Left, int Top, int Width, int Height, int ClickHandler), {
        return JuliasetPage.createButton(Form, UTF8ToString(Caption), Left, Top, Width, Height,
                                         ClickHandler);
      });
EM_JS(void, JsFocus, (int Element), { JuliasetPage.focus(Element); });
EM_JS(void, JsAnnounce, (const char* Text), { JuliasetPage.announce(UTF8ToString(Text)); });

// Ties a form to its element and to the two handlers the page can name. The handlers and FForm
// refer to the form without owning it, so the form must outlive this peer.
class TWebFormPeer : public Backend::TFormPeer {
 public:
  explicit TWebFormPeer(TForm& Form)
      : FCloseHandler(WebBackend::AddHandler(
            [&Form] { Application->DispatchEvent([&Form] { Form.DoClose(); }); })),
        FPlaceHandler(WebBackend::AddHandler([&Form] { Form.WorkAreaChanged(); })),
        FElement(JsCreateForm(Form.Caption.c_str(), Form.Left, Form.Top, Form.ClientWidth,
                              Form.ClientHeight, FCloseHandler, FPlaceHandler)),
        FForm(Form) {}
  ~TWebFormPeer() override {
    // The element goes before the handlers it names. An event still queued afterwards does no
    // harm: RemoveHandler empties the slot without reusing its id, and Dispatch skips an empty
    // slot.
    WebBackend::RemoveElement(FElement);
    WebBackend::RemoveHandler(FPlaceHandler);
    WebBackend::RemoveHandler(FCloseHandler);
  }

  // The page is the screen, and its viewport the work area.
  std::optional<TScreenRect> WorkAreaAt(TScreenPoint) const override {
    int Viewport[2];
    JsViewport(Viewport);
    // The origin is 0, 0 whatever point is asked about, since there is just one work area.
    return TScreenRect{0, 0, Viewport[0], Viewport[1]};
  }
  // As the page shows it: scaled down where it does not fit the viewport.
  TScreenSize OuterSize() const override {
    int Outer[2];
    JsOuterSize(FElement, Outer);
    return {Outer[0], Outer[1]};
  }
  void MoveTo(TScreenPoint At) override { JsMoveForm(FElement, At.X, At.Y); }
  // The page's polite live region says it.
  void Announce(const std::string& Text) override { JsAnnounce(Text.c_str()); }

  void Show() override { JsShowForm(FElement); }
  // Hides the element before the form is told. The page's close event reaches DoClose through
  // Application->DispatchEvent; this path calls it directly.
  void Close() override {
    JsHideForm(FElement);
    FForm.DoClose();
  }

  int Element() const { return FElement; }

 private:
  // Both ids must stay declared before FElement: members are initialised in order of declaration,
  // and JsCreateForm is given the ids.
  const int FCloseHandler;
  const int FPlaceHandler;
  const int FElement;
  TForm& FForm;
};

class TWebButtonPeer : public Backend::TWinControlPeer {
 public:
  // The handler keeps a reference to Button, so the button must outlive its peer.
  TWebButtonPeer(TButton& Button, int Form)
      : FClickHandler(WebBackend::AddHandler([&Button] { Button.Press(); })),
        FElement(JsCreateButton(Form, Button.Caption.c_str(), Button.Left, Button.Top, Button.Width,
                                Button.Height, FClickHandler)) {}
  ~TWebButtonPeer() override {
    WebBackend::RemoveElement(FElement);
    WebBackend::RemoveHandler(FClickHandler);
  }

  void SetFocus() override { JsFocus(FElement); }

 private:
  // Declared before FElement, which is created with this id.
  const int FClickHandler;
  const int FElement;
};

}  // namespace

namespace WebBackend {

// The cast is unchecked: it relies on the form peer being one that CreateFormPeer made.
int FormElement(Backend::TFormPeer& Form) {
  return static_cast<TWebFormPeer&>(Form).Element();
}

}  // namespace WebBackend

namespace Backend {

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<TWebFormPeer>(Form);
}

// The parent's peer must exist first, as the button is created inside its element.
std::unique_ptr<TWinControlPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
  return std::make_unique<TWebButtonPeer>(Button, WebBackend::FormElement(Parent));
}

}  // namespace Backend
