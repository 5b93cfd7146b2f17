// Forms and the application object.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "Controls.h"
#include "FormClass.h"

class TForm : public TControl {
 public:
  using TControl::TControl;
  ~TForm() override;

  std::string Caption;
  // For our forms (no menu, no scroll bars) the client size is the form's Width and
  // Height; the description sets both names to the same values.
  int ClientWidth = 0;
  int ClientHeight = 0;
  // The version of the library the description was written for; kept, not interpreted.
  std::string LibraryVersion;

  // The controls on the form, in the order they were created.
  const std::vector<TControl*>& Controls() const { return FControls; }
  void InsertControl(TControl* Control);

  void Show();
  void Close();
  bool Visible() const { return FVisible; }

  // Reads the form's stored description (the resource named after its class) and
  // creates it on screen.
  void LoadFromResource(const TFormClassInfo& Class);

  // From the back end: the user closed the window.
  void DoClose();

  void CreatePeer(Backend::TFormPeer&) override {}
  void FlushDrawing() override;

 protected:
  void Notification(TComponent* AComponent) override;

 private:
  void CreateHandle();

  std::vector<TControl*> FControls;
  std::unique_ptr<Backend::TFormPeer> FPeer;
  bool FVisible = false;
};

class TApplication : public TComponent {
 public:
  using TComponent::TComponent;
  ~TApplication() override;

  TForm* MainForm() const { return FMainForm; }

  void Initialize();

  // Creates a form of the given class into Reference, which is set before the form reads
  // its description; the first form created becomes the main window. A form that cannot
  // be created is a fault the program cannot go on from: it is reported and the process
  // ends with status 1.
  template <class TDerivedForm>
  void CreateForm(const TFormClass<TDerivedForm>& Class, TDerivedForm*& Reference) {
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

  // Destroys every form and releases the windowing system. Runs at exit, before the
  // windowing system's own static data is torn down; a program that creates windowing data
  // after its last Run (a test, say) calls it itself before main returns.
  void Finalize();

 protected:
  void Notification(TComponent* AComponent) override;

 private:
  void LoadForm(TForm& Form, const TFormClassInfo& Class);

  TForm* FMainForm = nullptr;
  bool FInitialized = false;
};

// Created when the program starts and destroyed when it ends.
extern TApplication* Application;
