// The main window on a screen too small for its stored place, on Qt's offscreen platform: run
// once per screen (JULIASET_TEST_SCREEN, WIDTHxHEIGHT in device pixels) and scale
// (QT_SCALE_FACTOR), with the place worked out by hand (JULIASET_EXPECTED_PLACE, X,Y in
// Qt's scaled pixels).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "MainWindowTest.h"
#include "OffscreenScreen.h"
#include "Unit1.h"

namespace {

QPoint ExpectedPlace() {
  int X = -1, Y = -1;
  const char* Text = std::getenv("JULIASET_EXPECTED_PLACE");
  if (Text == nullptr || std::sscanf(Text, "%d,%d", &X, &Y) != 2)
    ADD_FAILURE() << "JULIASET_EXPECTED_PLACE is not X,Y";
  return {X, Y};
}

class QtPlacement : public TMainWindowTest {};

TEST_F(QtPlacement, TheWholeWindowAndItsButtonAreOnTheScreen) {
  const QRect WorkArea = Window->screen()->availableGeometry();
  EXPECT_EQ(Window->frameGeometry().topLeft(), ExpectedPlace())
      << "work area " << WorkArea.width() << "x" << WorkArea.height();
  // Where the window can fit, all of it is on the screen, the button with it.
  const QRect Frame = Window->frameGeometry();
  if (Frame.width() <= WorkArea.width() && Frame.height() <= WorkArea.height()) {
    EXPECT_TRUE(WorkArea.contains(Frame)) << "frame " << Frame.x() << "," << Frame.y() << " "
                                          << Frame.width() << "x" << Frame.height();
    const QRect OnScreen(Button->mapToGlobal(QPoint(0, 0)), Button->size());
    EXPECT_TRUE(WorkArea.contains(OnScreen)) << "button at " << OnScreen.x() << "," << OnScreen.y();
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int Width = 0, Height = 0;
  const char* Screen = std::getenv("JULIASET_TEST_SCREEN");
  if (Screen == nullptr || std::sscanf(Screen, "%dx%d", &Width, &Height) != 2) {
    std::fprintf(stderr, "JULIASET_TEST_SCREEN is not WIDTHxHEIGHT\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", OffscreenScreen::Platform(Width, Height).c_str(), 1);
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
