// juliaset treated roughly, as a user could: clicks piling up while Draw runs, a close in
// the middle of a Draw, odd starting conditions. And the README's screenshot, taken from the
// screen and held to the model.
//
// What the program has done shows on the screen, where every Draw clears the area and grows
// the picture anew, and in its CPU time, counted in renders of a Draw timed on its own.
// Both are floors: a quick Draw can come and go between two captures, and a Draw on its own
// costs more than one in a series.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ModelTables.h"
#include "RetainedWindow.h"
#include "Session.h"

using namespace std::chrono_literals;

namespace {

using TClock = std::chrono::steady_clock;
using TCpuTime = std::chrono::nanoseconds;

constexpr int BurstClicks = 20;

// A launcher that is a shell script says so when it starts in a deleted directory; the
// program's own stderr is the rest.
std::string WithoutLauncherNoise(const std::string& Text) {
  if (!UnderLauncher())
    return Text;
  std::string Kept;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);)
    if (Line.find("getcwd") == std::string::npos)
      Kept += Line + "\n";
  return Kept;
}

// CPU time counted in renders is rough: on a busy machine a Draw after a pause can cost a
// good deal more than one straight after another (seen: 1.68 under the sanitizers on a loaded
// machine), and starting and ending cost a little. Twice the Draws due still fails.
constexpr double FewestRendersPerDraw = 0.8;
// Under the sanitizers a Draw on its own has cost from 165 to 311 ms in one run, so the
// cheapest, the unit, makes 21 Draws look like 40: the bound there only catches Draws done
// many times over. The unsanitized runs keep the tight one.
#if defined(JULIASET_E2E_SANITIZED_PROGRAM)
constexpr double MostRendersPerDraw = 3;
#else
constexpr double MostRendersPerDraw = 1.85;
#endif

// Work done while the finished picture stays on screen, in renders: a Draw's first flush, or a
// few whole Draws that came and went between two captures. Draws begun inside others leave
// it there for most of a render for each of them.
constexpr double MostRendersWhileFinished = 4;

double Milliseconds(TCpuTime Time) {
  return std::chrono::duration<double, std::milli>(Time).count();
}

std::string ScreenshotPath() {
  return ArtifactDir() + "/screenshot.png";
}

void WritePng(const TPicture& Picture, const std::string& Path) {
  QImage Image(Picture.Width, Picture.Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const uint32_t Pixel = Picture.At(X, Y);
      Image.setPixel(X, Y, qRgb(Pixel & 0xFF, (Pixel >> 8) & 0xFF, (Pixel >> 16) & 0xFF));
    }
  if (!Image.save(QString::fromStdString(Path), "PNG"))
    ADD_FAILURE() << "cannot write " << Path;
}

std::optional<TPicture> ReadPng(const std::string& Path) {
  QImage Image;
  if (!Image.load(QString::fromStdString(Path), "PNG"))
    return std::nullopt;
  Image = Image.convertToFormat(QImage::Format_RGB32);
  TPicture Picture{Image.width(), Image.height(), {}};
  Picture.Pixels.reserve(static_cast<size_t>(Picture.Width) * Picture.Height);
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const QRgb Pixel = Image.pixel(X, Y);
      Picture.Pixels.push_back(static_cast<uint32_t>(qRed(Pixel)) |
                               static_cast<uint32_t>(qGreen(Pixel)) << 8 |
                               static_cast<uint32_t>(qBlue(Pixel)) << 16);
    }
  return Picture;
}

// Counts the Draws the screen shows from a series of captures of the drawing area: each
// capture must be a picture part-way through one Draw, and one that has come less far than
// the capture before shows a Draw begun anew. A Draw over before any capture saw it goes
// uncounted, so the count is a floor.
class TDrawWatch {
 public:
  TDrawWatch(const TPicture& Final, const TPicture& First)
      : FFinal(Final), FLastProgress(PlotProgress(First, Final)) {}

  // Cpu: the program's CPU time when Capture was taken.
  void See(const TPicture& Capture, const std::string& KeepPath, TCpuTime Cpu) {
    ++FCaptures;
    if (const std::string Problem = PlotOrderViolation(Capture, FFinal, White);
        !Problem.empty() && FBroken.empty()) {
      FBroken = Problem + "\n(capture kept as " + KeepPath + ")";
      WritePpm(Capture, KeepPath);
    }
    const long Progress = PlotProgress(Capture, FFinal);
    FBegun += Progress < FLastProgress;
    FLastProgress = Progress;
    if (Capture != FFinal) {
      FFinishedSince.reset();
    } else {
      if (!FFinishedSince)
        FFinishedSince = Cpu;
      FLongestFinished = std::max(FLongestFinished, Cpu - *FFinishedSince);
    }
  }

  int Captures() const { return FCaptures; }
  // Draws seen to begin since the first capture.
  int Begun() const { return FBegun; }
  // What the first capture that was no Draw part-way showed, or an empty string.
  const std::string& Broken() const { return FBroken; }
  // The most CPU time the program spent while the finished picture stayed on screen. A Draw
  // begins with a clear that shows within a flush, so Draws one after another leave it there
  // for little work; Draws begun inside another leave it there while the outer ones finish
  // unseen, drawing what is drawn already.
  TCpuTime LongestFinished() const { return FLongestFinished; }

 private:
  const TPicture& FFinal;
  long FLastProgress;
  int FCaptures = 0;
  int FBegun = 0;
  std::string FBroken;
  std::optional<TCpuTime> FFinishedSince;
  TCpuTime FLongestFinished{};
};

class TAbuseE2E : public TE2ESession {
 protected:
  // Polls until the program has used next to no CPU time for QuietTime and Ready (called
  // between polls, and doing whatever watching the test wants) says the test has nothing
  // more in flight; returns the program's CPU time then.
  TCpuTime WaitUntilIdle(const std::function<bool()>& Ready = {}) {
    const auto Deadline = TClock::now() + PictureTimeout();
    auto QuietSince = TClock::now();
    TCpuTime QuietFrom = ProgramCpuTime();
    for (;;) {
      bool Settled = true;
      if (Ready)
        Settled = Ready();
      else
        std::this_thread::sleep_for(10ms);
      const TCpuTime Now = ProgramCpuTime();
      const auto At = TClock::now();
      if (!Settled || Now - QuietFrom > QuietCpuIn(QuietTime)) {
        QuietSince = At;
        QuietFrom = Now;
      } else if (At - QuietSince >= QuietTime) {
        return Now;
      }
      if (At >= Deadline) {
        ADD_FAILURE() << "the program kept busy for " << PictureTimeout().count() << " s";
        return Now;
      }
    }
  }

  // Starts the program and times a Draw on its own: the CPU time from the click until it
  // is idle again with the picture shown. The first Draw warms up; of the next few the
  // cheapest counts, as the one least disturbed by whatever else the machine does.
  void LaunchAndTimeADraw() {
    ASSERT_NO_FATAL_FAILURE(Launch());
    WaitUntilIdle();
    ASSERT_NO_FATAL_FAILURE(ClickDraw());
    ExpectModelPicture("first-draw");
    TCpuTime Before = WaitUntilIdle();
    std::cout << "[          ] Draws on their own took";
    for (int Draw = 0; Draw < 3; ++Draw) {
      ASSERT_NO_FATAL_FAILURE(ClickDraw());
      ExpectModelPicture("timed-draw");
      const TCpuTime After = WaitUntilIdle();
      if (Draw == 0 || After - Before < FRender)
        FRender = After - Before;
      std::cout << " " << Milliseconds(After - Before);
      Before = After;
    }
    std::cout << " ms of CPU time" << std::endl;
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(FRender, 0ns) << "the program's CPU time cannot be told";
  }

  // Clicks Draw and returns once the program is evidently rendering: it has spent an eighth
  // of a render since Before.
  void StartDraw(TCpuTime Before) {
    ASSERT_NO_FATAL_FAILURE(ClickDraw());
    const auto Deadline = TClock::now() + PictureTimeout();
    while (ProgramCpuTime() - Before < FRender / 8) {
      ASSERT_TRUE(TClock::now() < Deadline) << "Draw did not start";
      std::this_thread::sleep_for(1ms);
    }
  }

  std::vector<std::string> Burst() const {
    return {"click", "--repeat", std::to_string(BurstClicks), "--delay", "1", "1"};
  }

  double InRenders(TCpuTime Time) const {
    return static_cast<double>(Time.count()) / static_cast<double>(FRender.count());
  }

  // Fails unless the program did Draws Draws, as far as the screen (Seen) and its CPU time
  // (Spent) tell: both are floors, the latter give or take its roughness.
  void ExpectDraws(int Draws, int Seen, TCpuTime Spent, const std::string& What) {
    const double Renders = InRenders(Spent);
    std::cout << "[          ] " << What << ": " << Seen << " Draws seen, " << Milliseconds(Spent)
              << " ms of CPU time, " << Renders << " renders' worth" << std::endl;
    EXPECT_GE(std::max(static_cast<double>(Seen), Renders), FewestRendersPerDraw * Draws)
        << What << ": " << Draws << " Draws were due, yet the screen showed " << Seen
        << " and the program did " << Renders << " renders' worth of CPU work";
    EXPECT_LE(Seen, Draws) << What << ": the screen showed more Draws than were due";
    EXPECT_LE(Renders, MostRendersPerDraw * Draws)
        << What << ": " << Draws << " Draws were due, yet the program did " << Renders
        << " renders' worth of CPU work";
  }

  // Clicks made during a Draw start their Draws after it, not inside it.
  void ExpectOneDrawAfterAnother(const TDrawWatch& Watch) const {
    std::cout << "[          ] the finished picture stayed on screen for "
              << InRenders(Watch.LongestFinished()) << " renders' worth of work at most"
              << std::endl;
    EXPECT_LT(InRenders(Watch.LongestFinished()), MostRendersWhileFinished)
        << "the finished picture stayed on screen while the program did "
        << InRenders(Watch.LongestFinished())
        << " renders' worth of work: Draws began inside Draws and the outer ones went on after";
  }

  // Waits for the program to end on its own; returns the most CPU time it was seen to have
  // used. Under a launcher the sum drops once the real program has gone and the launcher
  // still tidies up.
  TCpuTime WatchUntilExit(const std::function<void()>& Watch = {}) {
    TCpuTime Last{};
    const auto Deadline = TClock::now() + PictureTimeout();
    while (FProgram->Running()) {
      if (const auto Now = TreeCpuTimeOf(FProgram->Pid()))
        Last = std::max(Last, *Now);
      if (TClock::now() >= Deadline) {
        ADD_FAILURE() << "still running " << PictureTimeout().count()
                      << " s after the window was closed\n"
                      << ShowStderr(Stderr());
        break;
      }
      if (Watch)
        Watch();
      else
        std::this_thread::sleep_for(1ms);
    }
    return Last;
  }

  void ExpectExitZeroAndQuiet() {
    const auto Exit = FProgram->WaitFor(ExitTimeout);
    ASSERT_TRUE(Exit) << "the program did not end";
    EXPECT_TRUE(Exit->Exited && Exit->Code == 0) << Exit->Describe() << "\n"
                                                 << ShowStderr(Stderr());
    EXPECT_EQ(Stderr(), "") << "the program complained";
  }

  TCpuTime FRender{};
};

// A Draw blocks the program: the clicks made meanwhile wait, and are then handled one after
// another, each a whole Draw of its own.
TEST_F(TAbuseE2E, ClicksDuringADrawAreAllHandledAfterIt) {
  ASSERT_NO_FATAL_FAILURE(LaunchAndTimeADraw());
  TDrawWatch Watch(*Model, Capture(DrawingArea));
  const TCpuTime Before = ProgramCpuTime();
  ASSERT_NO_FATAL_FAILURE(StartDraw(Before));
  TProcess Clicks(XdotoolOptions(Burst()));
  std::optional<TCpuTime> AtBurstEnd;
  const TCpuTime Idle = WaitUntilIdle([&] {
    const bool BurstDone = !Clicks.Running();
    if (BurstDone && !AtBurstEnd)
      AtBurstEnd = ProgramCpuTime() - Before;
    Watch.See(Capture(DrawingArea), ArtifactPath("during-burst-capture.ppm"), ProgramCpuTime());
    return BurstDone;
  });
  const auto ClicksExit = Clicks.WaitFor(5s);
  ASSERT_TRUE(ClicksExit && ClicksExit->Exited && ClicksExit->Code == 0) << "xdotool failed";

  std::cout << "[          ] the burst of " << BurstClicks << " clicks was sent by "
            << InRenders(AtBurstEnd.value_or(Idle - Before)) << " renders into the first Draw; "
            << Watch.Captures() << " captures" << std::endl;
  ExpectDraws(1 + BurstClicks, Watch.Begun(), Idle - Before,
              "a click, then a burst of clicks while it drew");
  EXPECT_EQ(Watch.Broken(), "") << "a capture is not one Draw part-way";
  ExpectOneDrawAfterAnother(Watch);
  ExpectModelPicture("after-burst");

  // The queue is done: a close is handled at once.
  const auto CloseSent = TClock::now();
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanExit());
  std::cout << "[          ] closed "
            << std::chrono::duration<double, std::milli>(TClock::now() - CloseSent).count()
            << " ms after the close was sent" << std::endl;
}

// Input is handled in the order it came: a close sent after a burst of clicks ends the
// program only once all their Draws are done and shown.
TEST_F(TAbuseE2E, ACloseAfterClicksWaitsForTheirDraws) {
  ASSERT_NO_FATAL_FAILURE(LaunchAndTimeADraw());
  TRetainedWindow Kept(Server->DisplayName(), *FWindow);
  TDrawWatch Watch(*Model, Capture(DrawingArea));
  const TCpuTime Before = ProgramCpuTime();
  ASSERT_NO_FATAL_FAILURE(StartDraw(Before));
  ASSERT_NO_FATAL_FAILURE(Xdotool(Burst()));
  if (UnderLauncher()) {
    // Wine turns WM_DELETE_WINDOW into a posted message, which Windows hands out before
    // input still queued; a close from the keyboard, as a user's, queues behind the clicks.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "alt+F4"}));
  } else {
    ASSERT_TRUE(X->HasProtocol(*FWindow, "WM_DELETE_WINDOW"));
    X->SendDeleteWindow(*FWindow);
  }
  const TCpuTime AtClose = ProgramCpuTime() - Before;
  const TCpuTime Spent =
      WatchUntilExit([&] {
        TPicture Now = Capture(DrawingArea);
        // Taken while the window was there, that is.
        if (X->IsMapped(*FWindow))
          Watch.See(Now, ArtifactPath("before-close-capture.ppm"), ProgramCpuTime());
      }) -
      Before;
  std::cout << "[          ] the close was sent " << InRenders(AtClose)
            << " renders into the first Draw" << std::endl;
  ExpectDraws(1 + BurstClicks, Watch.Begun(), Spent, "a click, a burst of clicks and a close");
  EXPECT_EQ(Watch.Broken(), "") << "a capture is not one Draw part-way";
  ExpectOneDrawAfterAnother(Watch);
  // The Draws are done when the close is handled: the window must have shown the last one
  // finished before it went.
  const TPicture Last = Kept.Capture(DrawingArea);
  if (Last != *Model) {
    WritePpm(Last, ArtifactPath("last-shown.ppm"));
    ADD_FAILURE() << "the window went before it showed the last Draw finished: "
                  << Differences(Last, *Model) << "\n(kept as " << ArtifactPath("last-shown.ppm")
                  << ")";
  }
  ExpectExitZeroAndQuiet();
}

// A close that comes while Draw runs waits for it: the render is finished and shown, then
// the program ends cleanly.
TEST_F(TAbuseE2E, ACloseDuringADrawLetsItFinish) {
  // Timed in a session of its own, so that the Draw closed on is the first of its session.
  ASSERT_NO_FATAL_FAILURE(LaunchAndTimeADraw());
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanExit());
  for (int Attempt = 1; Attempt <= 3; ++Attempt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    WaitUntilIdle();
    TRetainedWindow Kept(Server->DisplayName(), *FWindow);
    const TCpuTime Before = ProgramCpuTime();
    ASSERT_NO_FATAL_FAILURE(StartDraw(Before));
    ASSERT_TRUE(X->HasProtocol(*FWindow, "WM_DELETE_WINDOW"));
    X->SendDeleteWindow(*FWindow);
    const TCpuTime AtClose = ProgramCpuTime() - Before;
    const TCpuTime Spent = WatchUntilExit() - Before;
    const TPicture Last = Kept.Capture(DrawingArea);
    std::cout << "[          ] the close was sent " << InRenders(AtClose)
              << " renders into the Draw; the program ended after " << Milliseconds(Spent)
              << " ms of CPU time, " << InRenders(Spent) << " renders; the window last showed "
              << 100.0 * PlotProgress(Last, *Model) / Model->Pixels.size() << " % of the picture"
              << std::endl;
    // The window showed no picture before this Draw: showing the finished one last, it shows
    // the Draw went on to its end after the close. Unless the close came late.
    if (InRenders(AtClose) >= 0.5) {
      FProgram->WaitFor(ExitTimeout);
      continue;
    }
    if (Last != *Model) {
      WritePpm(Last, ArtifactPath("last-shown.ppm"));
      ADD_FAILURE() << "the window went before it showed the finished picture: "
                    << Differences(Last, *Model) << "\n(kept as " << ArtifactPath("last-shown.ppm")
                    << ")";
    }
    ExpectExitZeroAndQuiet();
    return;
  }
  FAIL() << "three times the close came only after half the render";
}

// The program takes no arguments, files or settings: none of these may change what it does.
TEST_F(TAbuseE2E, OddStartingConditionsChangeNothing) {
  struct TCase {
    std::string Name;
    TSpawnOptions Options;
  };
  std::vector<TCase> Cases;
  Cases.push_back({"plain", ProgramOptions()});
  Cases.push_back({"arguments",
                   ProgramOptions({"-platform", "offscreen", "--help", "-display", ":99", "foo"})});
  Cases.push_back({"no-HOME", ProgramOptions()});
  Cases.back().Options.Environment.Unset("HOME");

  // Working directories: one deleted after the program's shell went into it (not even root
  // can read that), one that the program's user may not read.
  struct TTemporaryDirectories {
    std::vector<std::string> Paths;
    ~TTemporaryDirectories() {
      std::error_code Ignored;
      for (const std::string& Path : Paths) {
        std::filesystem::permissions(Path + "/cwd", std::filesystem::perms::owner_all, Ignored);
        std::filesystem::remove_all(Path, Ignored);
      }
    }
  } Temporary;
  char Deleted[] = "/tmp/juliaset-abuse-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(Deleted), nullptr);
  Temporary.Paths.push_back(Deleted);
  Cases.push_back({"deleted-cwd", ProgramOptions()});
  {
    std::vector<std::string>& Argv = Cases.back().Options.Argv;
    Argv.insert(Argv.begin(), {"/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && shift && exec \"$@\"",
                               "sh", Deleted});
  }

  // Root reads any directory: that case runs as an ordinary user, which needs a session
  // environment of its own.
  char UserDir[] = "/tmp/juliaset-abuse-user-XXXXXX";
  ASSERT_NE(mkdtemp(UserDir), nullptr);
  const std::string User = UserDir;
  Temporary.Paths.push_back(User);
  std::filesystem::create_directory(User + "/runtime");
  std::filesystem::permissions(User + "/runtime", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(User + "/home");
  std::filesystem::create_directory(User + "/cwd");
  std::vector<std::string> AsUser;
  std::string Unprivileged = "as this user";
  if (geteuid() == 0) {
    const passwd* Nobody = getpwnam("nobody");
    ASSERT_NE(Nobody, nullptr) << "no user \"nobody\" to run the program as";
    for (const char* Path : {"", "/runtime", "/home", "/cwd"})
      ASSERT_EQ(chown((User + Path).c_str(), Nobody->pw_uid, Nobody->pw_gid), 0);
    AsUser = {"setpriv", "--reuid=" + std::to_string(Nobody->pw_uid),
              "--regid=" + std::to_string(Nobody->pw_gid), "--clear-groups"};
    Unprivileged = "as nobody";
  }
  // Wine will not use a prefix that another user owns, and the prefix is the test's.
  const bool SkipUnreadable = UnderLauncher() && geteuid() == 0;
  if (!SkipUnreadable) {
    Cases.push_back({"unreadable-cwd", ProgramOptions()});
    TSpawnOptions& Options = Cases.back().Options;
    Options.Environment.Set("HOME", User + "/home");
    Options.Environment.Set("XDG_RUNTIME_DIR", User + "/runtime");
    std::vector<std::string> Prefix = AsUser;
    Prefix.insert(
        Prefix.end(),
        {"/bin/sh", "-c", "cd \"$1\" && chmod 000 . && shift && exec \"$@\"", "sh", User + "/cwd"});
    Options.Argv.insert(Options.Argv.begin(), Prefix.begin(), Prefix.end());
  }

  std::optional<std::string> PlainStderr;
  for (TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name == "unreadable-cwd" ? Case.Name + ", " + Unprivileged : Case.Name);
    ASSERT_NO_FATAL_FAILURE(Launch(Case.Options, Case.Name));
    ExpectAtItsPlace();
    ASSERT_NO_FATAL_FAILURE(ClickDraw());
    ExpectModelPicture(Case.Name);
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExitZero());
    if (!PlainStderr)
      PlainStderr = Stderr();
    else
      EXPECT_EQ(WithoutLauncherNoise(Stderr()), *PlainStderr)
          << "stderr differs from a plain start's";
  }
  if (SkipUnreadable)
    GTEST_SKIP() << "unreadable-cwd not run: it needs the program run as nobody, and Wine "
                    "refuses a prefix owned by another user";
}

// The README's screenshot: the whole client area after Draw, as the screen shows it, with
// the pointer elsewhere. scripts/update-screenshot copies it to docs/.
TEST_F(TAbuseE2E, TheScreenshotComesFromTheScreen) {
  std::filesystem::remove(ScreenshotPath());
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ClickDraw());
  ExpectModelPicture("screenshot");
  ASSERT_NO_FATAL_FAILURE(MovePointerAway());
  ASSERT_FALSE(HasFailure());
  const TPicture Window = Capture(ClientArea);
  const std::string Wrong = Differences(
      Window.Crop(DrawingArea.Left, DrawingArea.Top, DrawingArea.Width, DrawingArea.Height),
      *Model);
  ASSERT_TRUE(Wrong.empty()) << "the capture's drawing area: " << Wrong;
  WritePng(Window, ScreenshotPath());
  const auto Written = ReadPng(ScreenshotPath());
  ASSERT_TRUE(Written) << "cannot read back " << ScreenshotPath();
  const std::string Lost = Differences(*Written, Window);
  EXPECT_TRUE(Lost.empty()) << "the PNG does not hold the capture: " << Lost;
  std::cout << "[          ] wrote " << ScreenshotPath() << std::endl;
  CloseAndExpectCleanExit();
}

// The screenshot in the repository shows the program's own picture, pixel for pixel.
TEST(TScreenshotFile, ShowsTheModelPictureInItsDrawingArea) {
  const std::string Path = JULIASET_E2E_SCREENSHOT;
  const auto Screenshot = ReadPng(Path);
  ASSERT_TRUE(Screenshot) << "cannot read " << Path << " (scripts/update-screenshot makes it)";
  ASSERT_EQ(Screenshot->Width, FormClientSize.X);
  ASSERT_EQ(Screenshot->Height, FormClientSize.Y);
  const TPicture Model{PictureGrid::Width, PictureGrid::Height, ModelTables::Picture()};
  const std::string Wrong = Differences(
      Screenshot->Crop(DrawingArea.Left, DrawingArea.Top, DrawingArea.Width, DrawingArea.Height),
      Model);
  EXPECT_TRUE(Wrong.empty()) << Path << " is not the program's picture (scripts/update-screenshot "
                             << "makes it anew): " << Wrong;
}

}  // namespace
