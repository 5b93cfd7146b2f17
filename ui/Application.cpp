/*
 * Ties the forms to the back end's event loop. LoadForm hooks the main form's OnClosed to
 * Terminate, which quits the loop that Run entered. FInitialized makes a repeated Initialize do
 * nothing and has the destructor finalize only after a connection was made.
 */
#include "Application.h"

#include <cstdlib>

#include "Backend.h"

TApplication* Application = nullptr;

TApplicationModule::TApplicationModule() {
  if (Application != nullptr)
    Backend::FatalError("the application object exists already");
  Application = new TApplication;
}

TApplicationModule::~TApplicationModule() {
  delete Application;
  Application = nullptr;
}

TApplication::~TApplication() {
  // Forms must go before Finalize; the base destructor would run only after it.
  DestroyComponents();
  if (FInitialized)
    Backend::Finalize();
}

void TApplication::Initialize() {
  if (FInitialized)
    return;
  Backend::Initialize();
  FInitialized = true;
}

void TApplication::LoadForm(TForm& Form, const TFormClassInfo& Class) {
  try {
    Form.LoadFromResource(Class);
  } catch (const std::exception& E) {
    Backend::FatalError(E.what());
  }
  if (FMainForm == nullptr) {
    FMainForm = &Form;
    // Closing the main window ends the program.
    Form.OnClosed = [this](TObject*) { Terminate(); };
  }
}

void TApplication::Run() {
  if (FMainForm == nullptr)
    return;
  FMainForm->Show();
  Backend::RunLoop();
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
  // Reached after a handler that threw too, so what it drew before failing is still flushed.
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* Form = dynamic_cast<TForm*>(Components(I)))
      Form->FlushDrawing();
}

void TApplication::HandleException(const std::exception& E) {
  Backend::ShowException(E.what());
}

void TApplication::Notification(TComponent* AComponent) {
  // Once this is null, Run returns at once and the next form loaded becomes the main one.
  if (AComponent == FMainForm)
    FMainForm = nullptr;
}
