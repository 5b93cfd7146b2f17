// The placement cases (conformance/PlacementCases.cpp) on Qt's offscreen platform with one
// screen: run once per screen (JULIASET_TEST_SCREEN, WIDTHxHEIGHT in device pixels) and scale
// (QT_SCALE_FACTOR), with the place worked out by hand (JULIASET_EXPECTED_PLACE, X,Y in Qt's
// scaled pixels).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "OffscreenScreen.h"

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
