// The conformance suite's driver for Qt (QtWindowDriver.cpp): the window among Qt's widgets,
// pressed with QTest's mouse and key events, read back by rendering it as the window system
// would show it. The Qt back end's own cases reach the widgets it found through QtWindowOf.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "WindowDriver.h"

struct TQtWindow {
  // Null until the driver is attached.
  QPointer<QWidget> Window;
  QPointer<QPushButton> Button;
  QPointer<QWidget> Area;
};

// The widgets of the driver MakeWindowDriver gave.
const TQtWindow& QtWindowOf(const TWindowDriver& Driver);
