// GUI tests run on Qt's offscreen platform: real widgets and events, no display needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Forms.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application->Initialize();
  const int Result = RUN_ALL_TESTS();
  // The test tool made windowing data of its own after the last Run.
  Application->Finalize();
  return Result;
}
