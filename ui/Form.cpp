#include "Form.h"

#include <algorithm>

#include "Description.h"

TForm::~TForm() {
  // The children's peers live inside the form's window: they go first.
  DestroyComponents();
}

void TForm::InsertControl(TControl* Control) {
  Control->Parent = this;
  FControls.push_back(Control);
}

void TForm::Notification(TComponent* AComponent) {
  // Called from the leaving component's destructor, so compare addresses, not types.
  std::erase_if(FControls,
                [AComponent](TControl* C) { return static_cast<TComponent*>(C) == AComponent; });
}

void TForm::LoadFromResource(const TFormClassInfo& Class) {
  const std::string Resource = Class.ResourceName();
  const auto Text = Backend::FindResourceData(Resource);
  if (!Text)
    throw EDescriptionError(Resource + ": no such resource in the executable");
  ReadFormDescription(*this, Class, *Text, Resource);
  CreateHandle();
}

void TForm::CreateHandle() {
  FPeer = Backend::CreateFormPeer(*this);
  for (TControl* Control : FControls)
    Control->CreatePeer(*FPeer);
  // The focus starts on the first control in the focus order.
  TWinControl* First = nullptr;
  for (TControl* Control : FControls)
    if (auto* Win = dynamic_cast<TWinControl*>(Control); Win != nullptr && Win->CanFocus())
      if (First == nullptr || Win->TabOrder < First->TabOrder)
        First = Win;
  if (First != nullptr)
    First->SetFocus();
}

void TForm::FlushDrawing() {
  for (TControl* Control : FControls)
    Control->FlushDrawing();
}

void TForm::Show() {
  if (FPeer != nullptr) {
    Place();
    FPeer->Show();
    // Some platforms frame a window only when it is shown.
    Place();
  }
  FVisible = true;
}

void TForm::Place() {
  // Shown whole where the screen allows: on a small or scaled-up screen the stored place
  // would leave the button out of reach.
  const TScreenPoint Stored{Left, Top};
  if (const auto WorkArea = FPeer->WorkAreaAt(Stored)) {
    // Where the whole window would not fit at the screen's scale, the form is laid out
    // smaller, as far as one screen pixel to a pixel of its layout.
    const TScreenSize Outer = FPeer->OuterSize();
    const int Layout = FPeer->LayoutDpi();
    const TScreenSize Inner = FPeer->ClientSize().value_or(
        TScreenSize{ScaleToDpi(ClientWidth, Layout), ScaleToDpi(ClientHeight, Layout)});
    const TScreenSize Frame{Outer.Width - Inner.Width, Outer.Height - Inner.Height};
    const TWindowFit Fit = FitWindow(*WorkArea, {ClientWidth, ClientHeight}, Frame,
                                     FPeer->ScreenDpi(), Stored, FPeer->MinimumDpi());
    if (Fit.Dpi != Layout)
      FPeer->LayOutAt(Fit.Dpi);
    FPeer->MoveTo(Fit.At);
  }
}

void TForm::WorkAreaChanged() {
  if (FPeer != nullptr && FVisible)
    Place();
}

void TForm::Announce(const std::string& Text) {
  if (FPeer != nullptr)
    FPeer->Announce(Text);
}

void TForm::Close() {
  if (FPeer != nullptr)
    FPeer->Close();
  else
    DoClose();
}

void TForm::DoClose() {
  FVisible = false;
  if (OnClosed)
    OnClosed(this);
}
