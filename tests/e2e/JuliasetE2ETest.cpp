// juliaset as a user meets it: the real program on a private X server, pressed with the
// mouse and the keyboard through xdotool, and judged by what the screen shows.
//
// JULIASET_E2E_COMMAND, if set, is the command line that starts the program: NAME=value
// words, then the program and its arguments, in shell quoting (say, the Windows build
// under Wine: "WINEDEBUG=-all wine juliaset.exe"). Otherwise the native build is run.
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

#include "JuliaModel.h"
#include "Picture.h"
#include "Process.h"
#include "XServer.h"

using namespace std::chrono_literals;

namespace {

// Where the window and its children are, as its description puts them.
constexpr TPoint FormPosition{309, 186};
constexpr TPoint FormClientSize{650, 515};
constexpr TRect DrawingArea{8, 8, 630, 460};
constexpr TRect DrawButton{8, 480, 75, 25};
constexpr TPoint DrawButtonCentre{8 + 75 / 2, 480 + 25 / 2};
// A spot of bare window next to the drawing area.
constexpr TRect Background{3, 3, 1, 1};
constexpr uint32_t White = 0x00FFFFFF;

constexpr auto WindowTimeout = 15s;
constexpr auto PictureTimeout = 20s;
constexpr auto ExitTimeout = 5s;
// Below this much CPU time a render may come and go between two captures.
constexpr auto RenderTimeForIntermediates = 50ms;

std::string ArtifactPath(const std::string& Suffix) {
  const auto* Test = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(JULIASET_E2E_ARTIFACT_DIR) + "/" + Test->name() + "-" + Suffix;
}

// Where the client area starts relative to the stored position. On Windows that position is
// the window's outer corner, and the frame (which X does not see without a window manager)
// lies between: JULIASET_E2E_CLIENT_OFFSET=4,23 under Wine.
TPoint ClientOffset() {
  TPoint Offset{0, 0};
  if (const char* Text = std::getenv("JULIASET_E2E_CLIENT_OFFSET"); Text && *Text)
    if (std::sscanf(Text, "%d,%d", &Offset.X, &Offset.Y) != 2)
      throw std::runtime_error("JULIASET_E2E_CLIENT_OFFSET is not X,Y");
  return Offset;
}

std::vector<std::string> ProgramCommand() {
  if (const char* Command = std::getenv("JULIASET_E2E_COMMAND"); Command && *Command)
    // Through env, so that leading NAME=value words work and the program keeps the pid.
    return {"/bin/sh", "-c", std::string("exec env ") + Command};
  return {JULIASET_E2E_PROGRAM};
}

// The environment of a desktop session on our display, free of what would send the
// program elsewhere.
TEnvironment SessionEnvironment(const std::string& RuntimeDir) {
  TEnvironment Environment = TEnvironment::Inherited();
  for (const char* Name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
    Environment.Unset(Name);
  if (const char* Dir = std::getenv("XDG_RUNTIME_DIR"); Dir == nullptr || *Dir == '\0')
    Environment.Set("XDG_RUNTIME_DIR", RuntimeDir);
  return Environment;
}

std::string ShowStderr(const std::string& Text) {
  return Text.empty() ? std::string("(stderr empty)") : "stderr:\n" + Text;
}

class TJuliasetE2E : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      char Template[] = "/tmp/juliaset-e2e-XXXXXX";
      if (mkdtemp(Template) == nullptr)
        throw std::runtime_error("mkdtemp failed");
      RuntimeDir = new std::string(Template);
      Server = new TXvfb(JULIASET_E2E_XVFB, std::string(JULIASET_E2E_ARTIFACT_DIR) + "/xvfb.log");
      X = new TXConnection(Server->DisplayName());
      if (const std::string Problem = X->VisualProblem(); !Problem.empty())
        throw std::runtime_error(Problem);
      Model =
          new TPicture{JuliaModel::PictureWidth, JuliaModel::PictureHeight, JuliaModel::Picture()};
    } catch (const std::exception& Error) {
      SuiteProblem = new std::string(Error.what());
    }
  }

  static void TearDownTestSuite() {
    delete Model;
    delete X;
    delete Server;
    if (RuntimeDir) {
      std::filesystem::remove_all(*RuntimeDir);
      delete RuntimeDir;
    }
    delete SuiteProblem;
  }

  void SetUp() override {
    if (SuiteProblem)
      GTEST_FAIL() << "no X server to test on: " << *SuiteProblem;
    // Pictures kept by an earlier run of this test would only mislead.
    const std::string Prefix = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& Entry : std::filesystem::directory_iterator(JULIASET_E2E_ARTIFACT_DIR)) {
      const std::string Name = Entry.path().filename().string();
      if (Name.starts_with(Prefix + "-") && Name.ends_with(".ppm"))
        std::filesystem::remove(Entry.path());
    }
  }

  // A test that stopped half-way leaves its program running: end it, and wait for its
  // window to go so that the next test cannot mistake it for its own.
  void TearDown() override {
    if (!FProgram || !FProgram->Running())
      return;
    FProgram->Stop(1s);
    const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
    while (X->FindTopLevel("Form1") && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(20ms);
  }

  // Starts the program and waits for its window to be shown and painted.
  void Launch() {
    TSpawnOptions Options;
    Options.Argv = ProgramCommand();
    Options.Environment = SessionEnvironment(*RuntimeDir);
    Options.Environment.Set("DISPLAY", Server->DisplayName());
    FStderrPath = ArtifactPath("stderr.txt");
    Options.StderrPath = FStderrPath;
    FProgram = std::make_unique<TProcess>(Options);

    const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
    while (!(FWindow = X->FindTopLevel("Form1"))) {
      ASSERT_TRUE(FProgram->Running())
          << "the program ended before showing its window: " << FProgram->WaitFor(0ms)->Describe()
          << "\n"
          << ShowStderr(Stderr());
      ASSERT_LT(std::chrono::steady_clock::now(), Deadline)
          << "no window titled \"Form1\" appeared\n"
          << ShowStderr(Stderr());
      std::this_thread::sleep_for(20ms);
    }
    // The caption "Draw" on the button shows once the window is painted.
    const TPicture Button = WaitForCapture(
        DrawButton, [](const TPicture& P) { return !IsUniform(P); }, WindowTimeout);
    ASSERT_FALSE(IsUniform(Button)) << "the window was never painted";
  }

  std::string Stderr() const { return ReadFile(FStderrPath); }

  TPicture Capture(const TRect& Area) { return X->CaptureClient(*FWindow, Area); }

  // Captures Area until Done holds or Limit passes; returns the last capture.
  TPicture WaitForCapture(const TRect& Area, const std::function<bool(const TPicture&)>& Done,
                          std::chrono::milliseconds Limit) {
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    TPicture Last = Capture(Area);
    while (!Done(Last) && std::chrono::steady_clock::now() < Deadline) {
      std::this_thread::sleep_for(20ms);
      Last = Capture(Area);
    }
    return Last;
  }

  // Fails, keeping both pictures as PPM files, unless the area comes to show Expected.
  void ExpectArea(const TRect& Area, const TPicture& Expected, const std::string& When) {
    const TPicture Last = WaitForCapture(
        Area, [&](const TPicture& P) { return P == Expected; }, PictureTimeout);
    if (Last == Expected)
      return;
    WritePpm(Last, ArtifactPath(When + "-capture.ppm"));
    WritePpm(Expected, ArtifactPath(When + "-expected.ppm"));
    ADD_FAILURE() << When << ": the screen does not show the expected picture: "
                  << Differences(Last, Expected) << "\n(pictures kept as "
                  << ArtifactPath(When + "-*.ppm") << ")";
  }

  void ExpectModelPicture(const std::string& When) { ExpectArea(DrawingArea, *Model, When); }

  void Xdotool(std::vector<std::string> Arguments) {
    TSpawnOptions Options;
    Options.Argv = {JULIASET_E2E_XDOTOOL};
    Options.Argv.insert(Options.Argv.end(), Arguments.begin(), Arguments.end());
    Options.Environment.Set("DISPLAY", Server->DisplayName());
    const TExitStatus Exit = RunToEnd(Options, 15s);
    ASSERT_TRUE(Exit.Exited && Exit.Code == 0)
        << "xdotool " << Arguments.front() << ": " << Exit.Describe();
  }

  // xdotool words that move the pointer to this screen point and wait until it is there
  // (none if it is there already: "mousemove --sync" would wait for a move that never comes).
  std::vector<std::string> MoveTo(TPoint Screen) {
    const TPoint Now = X->Pointer();
    if (Now.X == Screen.X && Now.Y == Screen.Y)
      return {};
    return {"mousemove", "--sync", std::to_string(Screen.X), std::to_string(Screen.Y)};
  }

  std::vector<std::string> ClickAt(TPoint Client) {
    const TPoint Origin = X->ClientOrigin(*FWindow);
    std::vector<std::string> Words = MoveTo({Origin.X + Client.X, Origin.Y + Client.Y});
    Words.insert(Words.end(), {"click", "1"});
    return Words;
  }

  void ClickDraw() { Xdotool(ClickAt(DrawButtonCentre)); }

  void MovePointer(TPoint Screen) {
    if (auto Words = MoveTo(Screen); !Words.empty())
      Xdotool(std::move(Words));
  }

  // Moves the pointer off the window, so that no hover effect changes what is compared.
  void MovePointerAway() {
    MovePointer({1270, 1015});
    WaitUntilSteady(DrawButton);
  }

  void WaitUntilSteady(const TRect& Area) {
    TPicture Previous = Capture(Area);
    int Same = 0;
    for (int Try = 0; Try < 100 && Same < 3; ++Try) {
      std::this_thread::sleep_for(50ms);
      TPicture Next = Capture(Area);
      Same = Next == Previous ? Same + 1 : 0;
      Previous = std::move(Next);
    }
  }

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

  // Closes the window as a window manager would; the program must end cleanly.
  void CloseAndExpectCleanExit() {
    ASSERT_TRUE(X->HasProtocol(*FWindow, "WM_DELETE_WINDOW"))
        << "the window does not take part in WM_DELETE_WINDOW";
    X->SendDeleteWindow(*FWindow);
    const auto Exit = FProgram->WaitFor(ExitTimeout);
    ASSERT_TRUE(Exit) << "still running " << ExitTimeout.count()
                      << " s after the window was closed\n"
                      << ShowStderr(Stderr());
    EXPECT_TRUE(Exit->Exited && Exit->Code == 0) << Exit->Describe() << "\n"
                                                 << ShowStderr(Stderr());
    EXPECT_EQ(Stderr(), "") << "the program complained";
  }

  static std::string* RuntimeDir;
  static TXvfb* Server;
  static TXConnection* X;
  static TPicture* Model;
  static std::string* SuiteProblem;

  std::unique_ptr<TProcess> FProgram;
  std::string FStderrPath;
  std::optional<TWindowId> FWindow;
};

std::string* TJuliasetE2E::RuntimeDir = nullptr;
TXvfb* TJuliasetE2E::Server = nullptr;
TXConnection* TJuliasetE2E::X = nullptr;
TPicture* TJuliasetE2E::Model = nullptr;
std::string* TJuliasetE2E::SuiteProblem = nullptr;

TEST_F(TJuliasetE2E, OpensAtItsPlaceWithNothingDrawn) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const TPoint Origin = X->ClientOrigin(*FWindow);
  EXPECT_EQ(Origin.X, FormPosition.X + ClientOffset().X);
  EXPECT_EQ(Origin.Y, FormPosition.Y + ClientOffset().Y);
  const TPoint Size = X->ClientSize(*FWindow);
  EXPECT_EQ(Size.X, FormClientSize.X);
  EXPECT_EQ(Size.Y, FormClientSize.Y);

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

  const auto CpuBefore = FProgram->CpuTime();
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
  const auto Deadline = std::chrono::steady_clock::now() + PictureTimeout;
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

  const auto CpuAfter = FProgram->CpuTime();
  std::cout << "[          ] " << Intermediates << " partial captures seen during Draw";
  if (CpuBefore && CpuAfter)
    std::cout << ", which took " << (*CpuAfter - *CpuBefore).count() << " ms of CPU time";
  std::cout << std::endl;
  RecordProperty("PartialCaptures", Intermediates);
  // A render this long reaches the screen several times: at least one of them must be seen.
  if (CpuBefore && CpuAfter && *CpuAfter - *CpuBefore >= RenderTimeForIntermediates) {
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

TEST_F(TJuliasetE2E, SpacePressesTheFocusedDrawButton) {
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
  ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "space"}));
  ExpectModelPicture("after-space");
  CloseAndExpectCleanExit();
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
    const std::string StderrPath =
        std::string(JULIASET_E2E_ARTIFACT_DIR) + "/no-display-stderr.txt";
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
