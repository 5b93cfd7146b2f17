// The main window on a screen too small for it at its stored place, once for every back end:
// run once per screen and scale (or DPI), as the test's registration sets them up. Where the
// window can be whole on the work area it is, as near to its stored place as that allows,
// with its button on the screen where a click reaches it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "WindowLayout.h"

namespace {

// One axis, with the work area [Start, End): at the stored place where the window fits there,
// else against the far edge where it fits at all, else at the near edge.
void ExpectPlacedOnAxis(const char* Axis, int Start, int End, int Near, int Far, int Stored) {
  const int Extent = Far - Near;
  if (Stored + Extent <= End)
    EXPECT_EQ(Near, Stored) << Axis;
  else if (Extent <= End - Start)
    EXPECT_EQ(Far, End) << Axis;
  else
    EXPECT_EQ(Near, Start) << Axis;
}

TEST_F(MainWindow, IsWholeOnTheWorkAreaWhereItCanBe) {
  const TDriverRect Work = Driver->WorkArea();
  const TDriverRect Outer = Driver->OuterBounds();
  std::printf("%s: work area %d x %d, window %d x %d at (%d, %d)\n", Driver->Describe().c_str(),
              Work.Right - Work.Left, Work.Bottom - Work.Top, Outer.Right - Outer.Left,
              Outer.Bottom - Outer.Top, Outer.Left, Outer.Top);
  ExpectPlacedOnAxis("x", Work.Left, Work.Right, Outer.Left, Outer.Right, WindowLayout::FormLeft);
  ExpectPlacedOnAxis("y", Work.Top, Work.Bottom, Outer.Top, Outer.Bottom, WindowLayout::FormTop);
  // The place worked out by hand for this run, where it gives one (X,Y).
  if (const char* Text = std::getenv("JULIASET_EXPECTED_PLACE")) {
    int X = -1, Y = -1;
    ASSERT_EQ(std::sscanf(Text, "%d,%d", &X, &Y), 2) << "JULIASET_EXPECTED_PLACE is not X,Y";
    EXPECT_EQ(Outer.Left, X);
    EXPECT_EQ(Outer.Top, Y);
  }

  // Wherever the window fits, all of it is on the work area, and the button with it, where a
  // click at its centre reaches it.
  if (Outer.Right - Outer.Left <= Work.Right - Work.Left &&
      Outer.Bottom - Outer.Top <= Work.Bottom - Work.Top) {
    const auto Contains = [&](const TDriverRect& R) {
      return R.Left >= Work.Left && R.Top >= Work.Top && R.Right <= Work.Right &&
             R.Bottom <= Work.Bottom;
    };
    EXPECT_TRUE(Contains(Outer)) << "the window at " << Outer;
    const TDriverRect Button = Driver->ScreenBounds(TWindowPart::Button);
    EXPECT_TRUE(Contains(Button)) << "the button at " << Button;
    EXPECT_TRUE(Driver->ReachedAtItsCentre(TWindowPart::Button)) << "the button at " << Button;
  }
}

}  // namespace
