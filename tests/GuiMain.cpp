// GUI tests run on Qt's offscreen platform: real widgets and events, no display needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Gone before the static data of Qt's test tool, which made some after the last Run.
  const TApplicationModule Forms;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
