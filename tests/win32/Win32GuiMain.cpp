// The Win32 GUI tests run under Wine on a private Xvfb: real windows and messages.
#include <gtest/gtest.h>

#include "Application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  return RUN_ALL_TESTS();
}
