// Forms: the windows of the program, each holding its controls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "Component.h"
#include "Control.h"
#include "FormClass.h"

class TForm : public TComponent {
 public:
  using TComponent::TComponent;
  ~TForm() override;

  // Left and Top place the window on the screen. For our forms (no menu, no scroll bars) the
  // client size is the form's Width and Height; the description sets both names to the same
  // values.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  std::string Caption;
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
  // From the back end: the work area changed (its size, or the screen's scale), or the
  // window's frame became known; the window is placed again.
  void WorkAreaChanged();
  // Told, with the form as Sender, when the window has been closed: the application listens on
  // its main form.
  TNotifyEvent OnClosed;

  // Has a screen reader say this, politely.
  void Announce(const std::string& Text);

  // Puts what was drawn on the form's controls on screen now.
  void FlushDrawing();

 protected:
  void Notification(TComponent* AComponent) override;

 private:
  void CreateHandle();
  // Puts the window at its stored place, or as near to it as the work area lets it be whole.
  void Place();

  std::vector<TControl*> FControls;
  std::unique_ptr<Backend::TFormPeer> FPeer;
  bool FVisible = false;
};
