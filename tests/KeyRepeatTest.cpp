// A key held down on the Draw button presses it once, however often the keyboard repeats it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "ShownMainWindow.h"

namespace {

struct THeldKey {
  const char* Name;
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
};

const THeldKey HeldKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                             {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                             {"Space", Qt::Key_Space, Qt::NoModifier}};

void Send(QWidget* To, QEvent::Type Type, const THeldKey& Held, bool Repeat) {
  QKeyEvent Event(Type, Held.Key, Held.Modifiers, Held.Key == Qt::Key_Space ? " " : "", Repeat);
  QApplication::sendEvent(To, &Event);
  QApplication::processEvents();
}

TEST(KeyRepeat, AHeldKeyPressesDrawOnce) {
  const TShownMainWindow Shown;
  ASSERT_NE(Shown.Button, nullptr);
  int Clicks = 0;
  Form1->Button1->OnClick = [&Clicks](TObject*) { ++Clicks; };
  for (const THeldKey& Held : HeldKeys) {
    Clicks = 0;
    Send(Shown.Button, QEvent::KeyPress, Held, false);
    // What X11 delivers for a held key: a release and a press, both marked as repeats.
    for (int I = 0; I < 5; ++I) {
      Send(Shown.Button, QEvent::KeyRelease, Held, true);
      Send(Shown.Button, QEvent::KeyPress, Held, true);
    }
    Send(Shown.Button, QEvent::KeyRelease, Held, false);
    EXPECT_EQ(Clicks, 1) << Held.Name << " held for five repeats";
  }
}

}  // namespace
