#pragma once

#include "Backend.h"

class QWidget;

// Implemented by the Qt form peer, so that children can find the window they live in.
class TQtWidgetHolder {
 public:
  virtual ~TQtWidgetHolder() = default;
  virtual QWidget* Widget() = 0;
};

QWidget* ParentWidget(Backend::TFormPeer& Parent);
