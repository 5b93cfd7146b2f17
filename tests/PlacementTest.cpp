// The window placement rule, against places worked out by hand (window.json's table, which the
// page's tests run too).
#include <gtest/gtest.h>

#include "WindowFacts.h"
#include "WindowPlacement.h"

namespace {

TEST(WindowPlacement, PlacesByTheTable) {
  // The stored place of the main window.
  constexpr TScreenPoint Stored{WindowFacts::FormLeft, WindowFacts::FormTop};
  for (const WindowFacts::TPlacement& Case : WindowFacts::Placements) {
    const TScreenRect WorkArea{Case.WorkArea[0], Case.WorkArea[1], Case.WorkArea[2],
                               Case.WorkArea[3]};
    const TScreenPoint At = PlaceWindow(WorkArea, Case.Outer[0], Case.Outer[1], Stored);
    EXPECT_EQ(At.X, Case.At[0]) << Case.What;
    EXPECT_EQ(At.Y, Case.At[1]) << Case.What;
  }
}

}  // namespace
