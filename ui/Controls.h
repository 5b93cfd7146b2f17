// Controls: components with a place on a form.
#pragma once

#include <memory>

#include "Backend.h"
#include "Classes.h"

class TForm;

class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  // Relative to the client area of the parent form, in pixels. Read when the control's
  // window-system counterpart is created.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TForm* Parent = nullptr;

  // Creates the control on screen inside its form's window.
  virtual void CreatePeer(Backend::TFormPeer& FormPeer) = 0;
  virtual bool CanFocus() const { return false; }
  virtual void SetFocus() {}
  // Puts what was drawn on the control on screen now.
  virtual void FlushDrawing() {}
};

// A control with a focusable window of its own.
class TWinControl : public TControl {
 public:
  using TControl::TControl;

  // Lower numbers come first in the focus order; the first one has the focus at start.
  int TabOrder = 0;

  bool CanFocus() const override { return FPeer != nullptr; }
  void SetFocus() override {
    if (FPeer != nullptr)
      FPeer->SetFocus();
  }

 protected:
  std::unique_ptr<Backend::TControlPeer> FPeer;
};
