// The main window on a screen too small for it at its stored place, under Wine at the DPI and
// on the screen the run gives (JULIASET_WINE_DPI, JULIASET_WINE_SCREEN): where it can be whole
// it is, as near to its stored place as that allows.
#include <gtest/gtest.h>

#include <windows.h>

#include "Application.h"
#include "Backend.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

// One axis, with the work area [Start, End): at the stored place where the window fits there,
// else against the far edge where it fits at all, else at the near edge.
void ExpectPlacedOnAxis(const char* Axis, long Start, long End, long Near, long Far, int Stored) {
  const long Extent = Far - Near;
  if (Stored + Extent <= End)
    EXPECT_EQ(Near, Stored) << Axis;
  else if (Extent <= End - Start)
    EXPECT_EQ(Far, End) << Axis;
  else
    EXPECT_EQ(Near, Start) << Axis;
}

TEST(Win32Placement, TheWindowIsWholeOnTheWorkAreaWhereItCanBe) {
  Application->CreateForm(TForm1Class, Form1);
  Form1->Show();
  Backend::ProcessPendingEvents();
  const HWND Window = FindWindowW(nullptr, L"Form1");
  ASSERT_NE(Window, nullptr);
  RECT Work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0));
  RECT Outer{};
  GetWindowRect(Window, &Outer);
  std::printf("work area %ld x %ld, window %ld x %ld at (%ld, %ld)\n", Work.right - Work.left,
              Work.bottom - Work.top, Outer.right - Outer.left, Outer.bottom - Outer.top,
              Outer.left, Outer.top);
  ExpectPlacedOnAxis("x", Work.left, Work.right, Outer.left, Outer.right, WindowLayout::FormLeft);
  ExpectPlacedOnAxis("y", Work.top, Work.bottom, Outer.top, Outer.bottom, WindowLayout::FormTop);

  // Wherever the window fits, the button is on the screen and a click there reaches it.
  if (Outer.bottom - Outer.top <= Work.bottom - Work.top &&
      Outer.right - Outer.left <= Work.right - Work.left) {
    HWND Button = FindWindowExW(Window, nullptr, L"Button", nullptr);
    ASSERT_NE(Button, nullptr);
    RECT OnScreen{};
    GetWindowRect(Button, &OnScreen);
    const POINT Centre{(OnScreen.left + OnScreen.right) / 2, (OnScreen.top + OnScreen.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(Centre), Button)
        << "button centre at (" << Centre.x << ", " << Centre.y << ")";
  }
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
