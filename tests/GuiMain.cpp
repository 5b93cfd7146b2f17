// GUI tests run on Qt's offscreen platform: real widgets and events, no display needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"
#include "OffscreenScreen.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A screen the main window fits at its stored place, at the scale factor the run gives.
  const char* Scale = std::getenv("QT_SCALE_FACTOR");
  const double Factor = Scale != nullptr ? std::atof(Scale) : 1;
  setenv("QT_QPA_PLATFORM",
         OffscreenScreen::Platform(static_cast<int>(1280 * Factor), static_cast<int>(1024 * Factor))
             .c_str(),
         1);
  // Gone before the static data of Qt's test tool, which made some after the last Run.
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
