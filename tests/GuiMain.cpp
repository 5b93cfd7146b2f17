// GUI tests run on Qt's offscreen platform: real widgets and events, no display needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"
#include "OffscreenScreen.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A screen the main window fits at its stored place.
  setenv("QT_QPA_PLATFORM", OffscreenScreen::Platform(1280, 1024).c_str(), 1);
  // Gone before the static data of Qt's test tool, which made some after the last Run.
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
