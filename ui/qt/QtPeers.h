#pragma once

#include <QAccessible>

#include "Backend.h"

class QWidget;

// The role assistive technology is told a widget of ours has, where Qt's own for a plain
// widget (a nameless filler) would say nothing: installed with the application object.
void SetAccessibleRole(QWidget& Widget, QAccessible::Role Role);
void InstallAccessibleRoles();

// Implemented by the Qt form peer, so that children can find the window they live in.
class TQtWidgetHolder {
 public:
  virtual ~TQtWidgetHolder() = default;
  virtual QWidget* Widget() = 0;
};

QWidget* ParentWidget(Backend::TFormPeer& Parent);

// A control's place and size as the description gives them, in the form's client area: the form
// lays it out there, at the scale the window fits at.
void SetDesignBox(QWidget& Control, int Left, int Top, int Width, int Height);
