// The window placement rule, against places worked out by hand.
#include <gtest/gtest.h>

#include "WindowPlacement.h"

namespace {

struct TPlacementCase {
  const char* What;
  TScreenRect WorkArea;
  int OuterWidth, OuterHeight;
  TScreenPoint Expected;
};

// The stored place of the main window, and its outer size at 96 DPI under Wine's frame.
constexpr TScreenPoint Stored{309, 186};

const TPlacementCase Cases[] = {
    {"fits a 1024 x 768 screen", {0, 0, 1024, 768}, 658, 542, {309, 186}},
    {"touches the right and bottom edges", {0, 0, 967, 728}, 658, 542, {309, 186}},
    {"one pixel too wide and too tall", {0, 0, 966, 727}, 658, 542, {308, 185}},
    {"175 % on 1920 x 1080 above a task bar", {0, 0, 1920, 1040}, 1148, 944, {309, 96}},
    {"taller than the work area", {0, 0, 1920, 1040}, 1316, 1086, {309, 0}},
    {"wider and taller: moved left too", {0, 0, 1920, 1040}, 1645, 1340, {275, 0}},
    {"larger than the work area both ways", {0, 0, 800, 600}, 1316, 1086, {0, 0}},
    {"a task bar on the left and on top", {400, 300, 1024, 768}, 658, 542, {400, 300}},
    {"a work area that does not start at 0", {100, 50, 900, 650}, 658, 542, {309, 158}},
};

TEST(WindowPlacement, PlacesByTheTable) {
  for (const TPlacementCase& Case : Cases) {
    const TScreenPoint At = PlaceWindow(Case.WorkArea, Case.OuterWidth, Case.OuterHeight, Stored);
    EXPECT_EQ(At.X, Case.Expected.X) << Case.What;
    EXPECT_EQ(At.Y, Case.Expected.Y) << Case.What;
  }
}

}  // namespace
