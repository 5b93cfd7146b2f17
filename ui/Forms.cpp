#include "Forms.h"

#include <algorithm>
#include <cstdlib>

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
  if (FPeer != nullptr)
    FPeer->Show();
  FVisible = true;
}

void TForm::Close() {
  if (FPeer != nullptr)
    FPeer->Close();
  else
    DoClose();
}

void TForm::DoClose() {
  FVisible = false;
  if (Application != nullptr && Application->MainForm() == this)
    Application->Terminate();
}

TApplication::~TApplication() {
  Finalize();
}

namespace {
// Handlers registered with atexit run before the static data created earlier is torn down,
// so this is registered again whenever the windowing system may have made more of it.
void FinalizeAtExit() {
  std::atexit([] {
    if (Application != nullptr)
      Application->Finalize();
  });
}
}  // namespace

void TApplication::Initialize() {
  if (FInitialized)
    return;
  Backend::Initialize();
  FInitialized = true;
  FinalizeAtExit();
}

void TApplication::LoadForm(TForm& Form, const TFormClassInfo& Class) {
  try {
    Form.LoadFromResource(Class);
  } catch (const std::exception& E) {
    Backend::FatalError(E.what());
  }
  if (FMainForm == nullptr)
    FMainForm = &Form;
}

void TApplication::Run() {
  if (FMainForm == nullptr)
    return;
  FMainForm->Show();
  Backend::RunLoop();
  FinalizeAtExit();
}

void TApplication::Terminate() {
  Backend::QuitLoop();
}

void TApplication::DispatchEvent(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    HandleException(E);
  } catch (...) {
    HandleException(Exception("unknown exception"));
  }
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* Form = dynamic_cast<TForm*>(Components(I)))
      Form->FlushDrawing();
}

void TApplication::HandleException(const std::exception& E) {
  Backend::ShowException(E.what());
}

void TApplication::Finalize() {
  DestroyComponents();
  if (FInitialized) {
    FInitialized = false;
    Backend::Finalize();
  }
}

void TApplication::Notification(TComponent* AComponent) {
  if (AComponent == FMainForm)
    FMainForm = nullptr;
}

TApplication* Application = nullptr;

namespace {
// The application object lives from program start to program end.
struct TApplicationModule {
  TApplicationModule() { Application = new TApplication; }
  ~TApplicationModule() {
    delete Application;
    Application = nullptr;
  }
} ApplicationModule;
}  // namespace
