// The scale a window too large for the work area is laid out at, and its place: against cases
// worked out by hand.
#include <gtest/gtest.h>

#include "WindowPlacement.h"

namespace {

struct TFitCase {
  const char* What;
  TScreenRect WorkArea;
  int ScreenDpi;
  // What the frame adds to the client area at that DPI (Wine's: 8 x 27 at 96, 10 x 47 at 192).
  TScreenSize Frame;
  int ExpectedDpi;
  TScreenPoint Expected;
  // The lowest DPI allowed: 96 in screen pixels; in Qt's pixels at a device pixel ratio of 2,
  // 48.
  int MinimumDpi = 96;
};

// The main window: its client area at 96 DPI, and its stored place.
constexpr TScreenSize Client{650, 515};
constexpr TScreenPoint Stored{309, 186};

// At DPI d the client area is 650 d / 96 x 515 d / 96, each rounded to the nearest.
const TFitCase Cases[] = {
    {"96 DPI on 1024 x 768: as it is", {0, 0, 1024, 768}, 96, {8, 27}, 96, {309, 186}},
    {"96 DPI on 800 x 600: moved, never scaled", {0, 0, 800, 600}, 96, {8, 27}, 96, {142, 58}},
    // 1310 x 1077 fits 1920 x 1080.
    {"200 % on the whole of 1920 x 1080", {0, 0, 1920, 1080}, 192, {10, 47}, 192, {309, 3}},
    // At 189: 1014 + 47 = 1061 is one too many; at 188: 1009 + 47 = 1056.
    {"200 % on 1920 x 1080 less a 20 px task bar",
     {0, 0, 1920, 1060},
     192,
     {10, 47},
     188,
     {309, 4}},
    // At 175: 939 + 47 = 986 > 984; at 174: 933 + 47 = 980, 1178 + 10 = 1188 wide.
    {"200 % on 1920 x 1080 less a 96 px task bar", {0, 0, 1920, 984}, 192, {10, 47}, 174, {309, 4}},
    {"the same task bar on top", {0, 96, 1920, 984}, 192, {10, 47}, 174, {309, 100}},
    // At 134: 907 + 10 = 917 wide, 719 + 47 = 766 tall.
    {"200 % on 1024 x 768", {0, 0, 1024, 768}, 192, {10, 47}, 134, {107, 2}},
    // At 127: 860 + 10 = 870 wide, 681 + 47 = 728 tall, just so.
    {"a monitor left of and above (0, 0), less a task bar",
     {-1024, -768, 1024, 728},
     192,
     {10, 47},
     127,
     {-870, -768}},
    // At 120: 644 + 37 = 681 > 680; at 119: 638 + 37 = 675, 806 + 9 = 815 wide.
    {"150 % on 1280 x 720 less a 40 px task bar", {0, 0, 1280, 680}, 144, {9, 37}, 119, {309, 5}},
    {"a task bar on the left: fits at 200 %", {96, 0, 1824, 1080}, 192, {10, 47}, 192, {309, 3}},
    // Even at 96 it is 658 x 542: one screen pixel to a picture pixel, at the edges.
    {"200 % on 640 x 480: never below 96", {0, 0, 640, 480}, 192, {10, 47}, 96, {0, 0}},
    {"a screen below 96 DPI is never scaled up", {0, 0, 1024, 768}, 72, {8, 27}, 72, {309, 186}},
    // In Qt's pixels the layout is at 96; 1024 x 768 at a ratio of 2 is 512 x 384. At 71:
    // 481 + 2 = 483 wide, 381 + 2 = 383 tall; at 72, 386 + 2 = 388.
    {"Qt's pixels at a ratio of 2 on 1024 x 768", {0, 0, 512, 384}, 96, {2, 2}, 71, {29, 1}, 48},
    // 325 + 2 is wider than 300 even at 48: one device pixel to a picture pixel, at the edge.
    {"Qt's pixels at a ratio of 2 on 600 x 400", {0, 0, 300, 200}, 96, {2, 2}, 48, {0, 0}, 48},
};

TEST(WindowFit, ScalesAndPlacesByTheTable) {
  for (const TFitCase& Case : Cases) {
    const TWindowFit Fit =
        FitWindow(Case.WorkArea, Client, Case.Frame, Case.ScreenDpi, Stored, Case.MinimumDpi);
    EXPECT_EQ(Fit.Dpi, Case.ExpectedDpi) << Case.What;
    EXPECT_EQ(Fit.At.X, Case.Expected.X) << Case.What;
    EXPECT_EQ(Fit.At.Y, Case.Expected.Y) << Case.What;
  }
}

// A picture pixel is never less than a screen pixel: the 630 x 460 drawing area is never
// shown smaller, whatever the screen.
TEST(WindowFit, NeverLaysOutBelowOnePixelToAPixel) {
  for (const int Dpi : {96, 120, 144, 168, 192, 240, 288})
    for (const int Height : {300, 480, 600, 768, 1040}) {
      const TWindowFit Fit = FitWindow({0, 0, 800, Height}, Client, {10, 47}, Dpi, Stored);
      EXPECT_GE(ScaleToDpi(630, Fit.Dpi), 630) << Dpi << " DPI, " << Height << " px tall";
      EXPECT_GE(ScaleToDpi(460, Fit.Dpi), 460) << Dpi << " DPI, " << Height << " px tall";
      EXPECT_LE(Fit.Dpi, Dpi);
    }
}

}  // namespace
