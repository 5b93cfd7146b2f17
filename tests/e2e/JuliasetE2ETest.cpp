// juliaset as a user meets it: the real program on a private X server, pressed with the
// mouse and the keyboard through xdotool, and judged by what the screen shows.
// The session (Xvfb, launching, captures, JULIASET_E2E_COMMAND) is Session.h's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Session.h"

using namespace std::chrono_literals;

namespace {

// A spot of bare window next to the drawing area.
constexpr TRect Background{3, 3, 1, 1};
// Below this much CPU time a render may come and go between two captures.
constexpr auto RenderTimeForIntermediates = 50ms;

class TJuliasetE2E : public TE2ESession {
 protected:
  void Resize(int Width, int Height) {
    Xdotool(
        {"windowsize", std::to_string(*FWindow), std::to_string(Width), std::to_string(Height)});
    const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
    while (X->ClientSize(*FWindow).X != Width || X->ClientSize(*FWindow).Y != Height) {
      ASSERT_LT(std::chrono::steady_clock::now(), Deadline)
          << "the window did not take the size " << Width << " x " << Height;
      std::this_thread::sleep_for(20ms);
    }
  }
};

TEST_F(TJuliasetE2E, OpensAtItsPlaceWithNothingDrawn) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ExpectAtItsPlace();

  const uint32_t WindowColour = Capture(Background).At(0, 0);
  const TPicture Area = Capture(DrawingArea);
  EXPECT_TRUE(IsUniform(Area) && Area.At(0, 0) == WindowColour)
      << "before Draw the drawing area should show only the window's background "
      << Hex(WindowColour) << ": "
      << Differences(Area, TPicture{Area.Width, Area.Height,
                                    std::vector<uint32_t>(Area.Pixels.size(), WindowColour)});
  CloseAndExpectCleanExit();
}

TEST_F(TJuliasetE2E, ClickingDrawPaintsThePicture) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ClickDraw());
  ExpectModelPicture("first-draw");
  CloseAndExpectCleanExit();
}

TEST_F(TJuliasetE2E, DrawingAgainShowsThePictureGrowColumnByColumn) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ClickDraw());
  ExpectModelPicture("first-draw");
  ASSERT_FALSE(HasFailure());

  const auto CpuBefore = ProgramCpuTime();
  TSpawnOptions Click;
  Click.Argv = {JULIASET_E2E_XDOTOOL};
  for (const auto& Word : ClickAt(DrawButtonCentre))
    Click.Argv.push_back(Word);
  Click.Environment.Set("DISPLAY", Server->DisplayName());
  TProcess Clicker(Click);

  // Capture as fast as the server answers until the finished picture is back after a
  // partial one; if the render is too quick to be caught, watch for a while after the click.
  int Intermediates = 0;
  std::optional<std::chrono::steady_clock::time_point> Clicked;
  const auto Deadline = std::chrono::steady_clock::now() + PictureTimeout();
  TPicture Last;
  for (;;) {
    Last = Capture(DrawingArea);
    if (const std::string Problem = PlotOrderViolation(Last, *Model, White); !Problem.empty()) {
      WritePpm(Last, ArtifactPath("during-draw-capture.ppm"));
      FAIL() << "a capture during Draw is not a picture drawn column by column: " << Problem
             << "\n(capture kept as " << ArtifactPath("during-draw-capture.ppm") << ")";
    }
    const auto Now = std::chrono::steady_clock::now();
    if (Last != *Model)
      ++Intermediates;
    else if (Intermediates > 0)
      break;
    if (!Clicked && !Clicker.Running())
      Clicked = Now;
    if (Intermediates == 0 && Clicked && Now - *Clicked > 2s)
      break;
    ASSERT_LT(Now, Deadline) << "Draw did not finish; " << Intermediates
                             << " partial captures seen";
  }
  const auto ClickExit = Clicker.WaitFor(5s);
  ASSERT_TRUE(ClickExit && ClickExit->Exited && ClickExit->Code == 0) << "xdotool failed";
  ExpectModelPicture("second-draw");

  const auto Render =
      std::chrono::duration_cast<std::chrono::milliseconds>(ProgramCpuTime() - CpuBefore);
  std::cout << "[          ] " << Intermediates << " partial captures seen during Draw, which took "
            << Render.count() << " ms of CPU time" << std::endl;
  RecordProperty("PartialCaptures", Intermediates);
  // A render this long reaches the screen several times: at least one of them must be seen.
  // Through a launcher the CPU time is the launcher's too, and says little of the render.
  if (!UnderLauncher() && Render >= RenderTimeForIntermediates) {
    EXPECT_GT(Intermediates, 0) << "the picture did not appear while it was being drawn";
  }
  CloseAndExpectCleanExit();
}

TEST_F(TJuliasetE2E, ResizingMovesNeitherThePictureNorTheButton) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ClickDraw());
  ExpectModelPicture("before-resize");
  ASSERT_NO_FATAL_FAILURE(MovePointerAway());
  const TPicture Button = Capture(DrawButton);
  const uint32_t WindowColour = Capture(Background).At(0, 0);

  ASSERT_NO_FATAL_FAILURE(Resize(900, 700));
  ExpectModelPicture("larger");
  ExpectArea(DrawButton, Button, "larger-button");
  // Nothing grows into the new space to the right and below.
  const TRect Right{FormClientSize.X, 0, 900 - FormClientSize.X, 700};
  const TRect Below{0, FormClientSize.Y, FormClientSize.X, 700 - FormClientSize.Y};
  for (const TRect& Space : {Right, Below})
    ExpectArea(Space,
               TPicture{Space.Width, Space.Height,
                        std::vector<uint32_t>(static_cast<size_t>(Space.Width) * Space.Height,
                                              WindowColour)},
               "larger-new-space");

  ASSERT_NO_FATAL_FAILURE(Resize(400, 300));
  const TRect Visible{DrawingArea.Left, DrawingArea.Top, 400 - DrawingArea.Left,
                      300 - DrawingArea.Top};
  ExpectArea(Visible, Model->Crop(0, 0, Visible.Width, Visible.Height), "smaller");

  ASSERT_NO_FATAL_FAILURE(Resize(FormClientSize.X, FormClientSize.Y));
  ExpectModelPicture("back-to-size");
  ExpectArea(DrawButton, Button, "back-to-size-button");
  CloseAndExpectCleanExit();
}

TEST_F(TJuliasetE2E, UnmappingAndMappingKeepsThePicture) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ClickDraw());
  ExpectModelPicture("before-unmap");
  const std::string Id = std::to_string(*FWindow);
  ASSERT_NO_FATAL_FAILURE(Xdotool({"windowunmap", "--sync", Id}));
  EXPECT_FALSE(X->IsMapped(*FWindow));
  EXPECT_NE(Capture(DrawingArea), *Model) << "the picture stayed on screen while unmapped";
  ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmap", "--sync", Id}));
  ExpectModelPicture("mapped-again");
  CloseAndExpectCleanExit();
}

// Space, Return and the keypad's Enter each press the focused button.
class TKeyE2E : public TJuliasetE2E {
 protected:
  void PressAndExpectTheModelPicture(const std::string& Key) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // With no window manager the program gives its window the X input focus itself. Should
    // it not, keys go by PointerRoot to the window under the pointer, so the pointer is put
    // on the drawing area, away from the button.
    const std::string Focus = X->DescribeInputFocus(*FWindow);
    std::cout << "[          ] X input focus at start: " << Focus << std::endl;
    if (Focus != "the window") {
      const TPoint Origin = X->ClientOrigin(*FWindow);
      ASSERT_NO_FATAL_FAILURE(MovePointer({Origin.X + 320, Origin.Y + 240}));
    }
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", Key}));
    ExpectModelPicture("after-" + Key);
    CloseAndExpectCleanExit();
  }
};

// The button has the keyboard focus from the start, and shows it from the start: Tab, which
// keeps the focus on it (the only control that takes it), changes nothing on screen.
TEST_F(TKeyE2E, TheFocusRingShowsFromTheStart) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(MovePointerAway());
  // The button and what a ring around it may take.
  const TRect Around{DrawButton.Left - 4, DrawButton.Top - 4, DrawButton.Width + 8,
                     DrawButton.Height + 8};
  WaitUntilSteady(Around);
  const TPicture AtStart = Capture(Around);
  ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Tab"}));
  const TPicture AfterTab = WaitForCapture(
      Around, [&](const TPicture& Now) { return Now != AtStart; }, SettleTime);
  if (AfterTab != AtStart) {
    WritePpm(AtStart, ArtifactPath("at-start.ppm"));
    WritePpm(AfterTab, ArtifactPath("after-tab.ppm"));
  }
  EXPECT_EQ(AfterTab, AtStart) << "the button looked different once Tab was pressed: "
                               << Differences(AtStart, AfterTab);
  CloseAndExpectCleanExit();
}

TEST_F(TKeyE2E, SpacePressesTheFocusedDrawButton) {
  PressAndExpectTheModelPicture("space");
}
TEST_F(TKeyE2E, ReturnPressesTheFocusedDrawButton) {
  PressAndExpectTheModelPicture("Return");
}
TEST_F(TKeyE2E, KeypadEnterPressesTheFocusedDrawButton) {
  PressAndExpectTheModelPicture("KP_Enter");
}

// Without a display to connect to the program says so on one line and fails.
TEST(TJuliasetWithoutDisplay, SaysSoOnOneLineAndExitsWithStatusOne) {
  std::string Absent;
  for (int Number = 250; Number < 350 && Absent.empty(); ++Number) {
    std::string Name(":");
    Name += std::to_string(Number);
    if (DisplayIsAbsent(Name))
      Absent = Name;
  }
  ASSERT_FALSE(Absent.empty()) << "every display from :250 to :349 answers";

  char Template[] = "/tmp/juliaset-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const std::string RuntimeDir = Template;
  for (const std::optional<std::string>& Display :
       {std::optional<std::string>{}, std::optional<std::string>{Absent}}) {
    SCOPED_TRACE(Display ? "DISPLAY=" + *Display : std::string("DISPLAY unset"));
    TSpawnOptions Options;
    Options.Argv = ProgramCommand();
    Options.Environment = SessionEnvironment(RuntimeDir);
    if (Display)
      Options.Environment.Set("DISPLAY", *Display);
    const std::string StderrPath = ArtifactDir() + "/no-display-stderr.txt";
    Options.StderrPath = StderrPath;
    const TExitStatus Exit = RunToEnd(Options, 15s);
    const std::string Text = ReadFile(StderrPath);
    std::cout << "[          ] " << (Display ? "DISPLAY=" + *Display : "DISPLAY unset") << ": "
              << Exit.Describe() << ", stderr: " << Text << std::flush;
    EXPECT_TRUE(Exit.Exited && Exit.Code == 1) << Exit.Describe();
    EXPECT_FALSE(Text.empty() || Text.back() != '\n' || Text.find('\n') != Text.size() - 1 ||
                 Text.size() == 1)
        << "stderr should be exactly one line: [" << Text << "]";
  }
  std::filesystem::remove_all(RuntimeDir);
}

}  // namespace
