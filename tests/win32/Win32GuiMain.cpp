// The Win32 GUI tests run under Wine on a private Xvfb: real windows and messages.
#include <gtest/gtest.h>

#include "Forms.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Application->Initialize();
  const int Result = RUN_ALL_TESTS();
  Application->Finalize();
  return Result;
}
