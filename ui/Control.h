// Controls: components with a place on a form.
#pragma once

#include <memory>

#include "Backend.h"
#include "Component.h"

class TForm;

// Created on screen inside its form's window when the form is.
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
  // Puts what was drawn on the control on screen now; only a drawing area has any.
  virtual void FlushDrawing() {}
};

// A control with a focusable window of its own.
class TWinControl : public TControl {
 public:
  using TControl::TControl;

  // Lower numbers come first in the focus order; the first one has the focus at start.
  int TabOrder = 0;

  bool CanFocus() const { return FPeer != nullptr; }
  void SetFocus() {
    if (FPeer != nullptr)
      FPeer->SetFocus();
  }

 protected:
  std::unique_ptr<Backend::TWinControlPeer> FPeer;
};
