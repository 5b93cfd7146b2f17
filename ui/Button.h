// The push button.
#pragma once

#include <string>

#include "Control.h"

class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;

  std::string Caption;
  TNotifyEvent OnClick;

  // What a press of the button does: runs OnClick with the button as sender.
  void Click() {
    if (OnClick)
      OnClick(this);
  }

  // From the back end: the user pressed the button. Runs Click as an event, then has a screen
  // reader say that what the press started has finished.
  void Press();

  void CreatePeer(Backend::TFormPeer& FormPeer) override {
    FPeer = Backend::CreateButtonPeer(*this, FormPeer);
  }
};
