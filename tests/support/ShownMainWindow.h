// The main window on Qt, as a user meets it: made from its description, shown, and found among
// Qt's widgets as the window system has them (the window, its Draw button, its drawing area).
// Gone again with the object.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "Application.h"
#include "Form.h"
#include "Unit1.h"

// The top-level widget of Form, found by its caption.
inline QWidget* ShownWindowOf(const TForm& Form) {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->windowTitle() == QString::fromStdString(Form.Caption))
      return W;
  return nullptr;
}

inline QPushButton* DrawButtonOf(QWidget* Window) {
  if (Window != nullptr)
    for (QPushButton* B : Window->findChildren<QPushButton*>())
      if (B->text() == "Draw")
        return B;
  return nullptr;
}

class TShownMainWindow {
 public:
  TShownMainWindow() {
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
    QApplication::processEvents();
    Window = ShownWindowOf(*Form1);
    Button = DrawButtonOf(Window);
    if (Window != nullptr)
      for (QWidget* W : Window->findChildren<QWidget*>())
        if (W != Button)
          Area = W;
  }
  ~TShownMainWindow() {
    delete Form1;
    Form1 = nullptr;
  }
  TShownMainWindow(const TShownMainWindow&) = delete;
  TShownMainWindow& operator=(const TShownMainWindow&) = delete;

  // Presses Draw with the mouse and lets the window show what came of it.
  void ClickDraw() const {
    QTest::mouseClick(Button, Qt::LeftButton);
    QApplication::processEvents();
  }

  // Null where not found.
  QWidget* Window = nullptr;
  QPushButton* Button = nullptr;
  QWidget* Area = nullptr;
};
