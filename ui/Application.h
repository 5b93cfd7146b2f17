// The application object: the forms of the program and its event loop.
#pragma once

#include <exception>
#include <functional>

#include "Component.h"
#include "Form.h"
#include "FormClass.h"

class TApplication : public TComponent {
 public:
  TApplication() = default;
  // Destroys every form, then releases the windowing system.
  ~TApplication() override;

  TForm* MainForm() const { return FMainForm; }

  // Connects to the windowing system.
  void Initialize();

  // Creates a form of the given class into Reference, which is set before the form reads
  // its description; the first form created becomes the main window. A form that cannot
  // be created is a fault the program cannot go on from: it is reported and the process
  // ends with status 1.
  template <class TDerivedForm>
  void CreateForm(const TFormClassTable<TDerivedForm>& Class, TDerivedForm*& Reference) {
    auto* Form = new TDerivedForm;
    InsertComponent(Form);
    Reference = Form;
    LoadForm(*Form, Class);
  }

  // Shows the main window and dispatches events until it has been closed.
  void Run();
  // Ends Run once the current event has been handled.
  void Terminate();

  // Back ends call every event handler through this: what escapes is handled by
  // HandleException and the loop goes on. What the handler drew is on screen before the
  // next event is handled, so queued input cannot overtake the end of a drawing.
  void DispatchEvent(const std::function<void()>& Handler);
  void HandleException(const std::exception& E);

 protected:
  void Notification(TComponent* AComponent) override;

 private:
  void LoadForm(TForm& Form, const TFormClassInfo& Class);

  TForm* FMainForm = nullptr;
  bool FInitialized = false;
};

// The application object while a TApplicationModule lives, else null.
extern TApplication* Application;

// The component layer's module: creates Application and, when it goes, destroys it with
// every form and the connection to the windowing system. The main body holds one for its
// whole run, so that all of this is gone before the program's static data (and the windowing
// system's) is torn down.
class TApplicationModule {
 public:
  TApplicationModule();
  ~TApplicationModule();
  TApplicationModule(const TApplicationModule&) = delete;
  TApplicationModule& operator=(const TApplicationModule&) = delete;
};
