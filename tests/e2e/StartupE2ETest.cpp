// The program started the odd ways users and tools start it: with standard descriptors closed,
// under tight limits, on a platform with no screen, on a small scaled screen; and its window
// destroyed by another X client.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Session.h"

namespace {

class TStartupE2E : public TE2ESession {
 protected:
  // The program started by a shell that first runs Setup, with no descriptors but 0 to 2, as
  // from a terminal: ctest leaves some of its own open, which would count against a limit.
  TSpawnOptions ShellOptions(const std::string& Setup) const {
    TSpawnOptions Options = ProgramOptions();
    const std::string CloseInherited =
        "for Fd in $(ls /proc/$$/fd); do [ \"$Fd\" -gt 2 ] && eval \"exec $Fd>&-\"; done\n";
    std::vector<std::string> Argv = {"/bin/bash", "-c", CloseInherited + Setup + "\nexec \"$@\"",
                                     "bash"};
    Argv.insert(Argv.end(), Options.Argv.begin(), Options.Argv.end());
    Options.Argv = Argv;
    return Options;
  }
};

struct TFailedStart {
  const char* Setup;
  // A word the one line must hold: what it names as the cause.
  const char* Cause;
};

// Each ended with a wrong or many-line message, a signal, or a hang. The address-space limits
// are where this machine's Qt fails to map its platform plugin, and to start the accessibility
// bridge's thread, on which it then waited forever; with thread stacks larger than what is
// left of the address space, no thread starts on any machine. With a main stack of 100 KB or
// less Qt's start-up ended with SIGSEGV and a core dump.
const TFailedStart FailedStarts[] = {
    {"ulimit -s 64", "stack"},
    {"ulimit -s 96", "stack"},
    {"ulimit -v 80000", "memory"},
    {"ulimit -v 100000", "memory"},
    {"ulimit -v 400000; ulimit -s 390000", "memory"},
    {"ulimit -n 4", "ulimit -n"},
    {"ulimit -n 5", "ulimit -n"},
    {"export QT_QPA_PLATFORM=linuxfb", "no screen"},
    {"unset DISPLAY", "DISPLAY"},
};

TEST_F(TStartupE2E, AStartThatCannotWorkSaysWhyInOneLineWithStatusOne) {
  for (const TFailedStart& Start : FailedStarts) {
    TSpawnOptions Options = ShellOptions(Start.Setup);
    Options.StderrPath = ArtifactPath(std::string("failed-start-stderr.txt"));
    const TExitStatus Status = RunToEnd(Options, std::chrono::seconds(20));
    const std::string Stderr = ReadFile(Options.StderrPath);
    EXPECT_TRUE(Status.Exited && Status.Code == 1)
        << Start.Setup << ": " << Status.Describe() << "\n"
        << ShowStderr(Stderr);
    EXPECT_EQ(std::count(Stderr.begin(), Stderr.end(), '\n'), 1)
        << Start.Setup << ": not one line\n"
        << ShowStderr(Stderr);
    EXPECT_NE(Stderr.find(Start.Cause), std::string::npos)
        << Start.Setup << ": the line does not name \"" << Start.Cause << "\"\n"
        << ShowStderr(Stderr);
  }
}

// A TCP port of 127.0.0.1 that takes connections (the kernel completes them) and never
// answers, as an X server that has stopped would.
class TSilentDisplay {
 public:
  TSilentDisplay() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    for (int Number = 60; FSocket >= 0 && Number < 200 && FNumber < 0; ++Number) {
      sockaddr_in Address{};
      Address.sin_family = AF_INET;
      Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      Address.sin_port = htons(static_cast<std::uint16_t>(6000 + Number));
      if (bind(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
          listen(FSocket, 8) == 0)
        FNumber = Number;
    }
  }
  ~TSilentDisplay() {
    if (FSocket >= 0)
      close(FSocket);
  }
  // Empty where no port was free.
  std::string Name() const { return FNumber < 0 ? "" : "127.0.0.1:" + std::to_string(FNumber); }

 private:
  int FSocket = -1;
  int FNumber = -1;
};

TEST_F(TStartupE2E, ADisplayThatNeverAnswersIsNamedWithinTenSeconds) {
  const TSilentDisplay Silent;
  ASSERT_FALSE(Silent.Name().empty()) << "no free port for a display";
  TSpawnOptions Options = ProgramOptions();
  Options.Environment.Set("DISPLAY", Silent.Name());
  Options.StderrPath = ArtifactPath("silent-display-stderr.txt");
  const TExitStatus Status = RunToEnd(Options, std::chrono::seconds(12));
  const std::string Stderr = ReadFile(Options.StderrPath);
  EXPECT_TRUE(Status.Exited && Status.Code == 1) << Status.Describe() << "\n" << ShowStderr(Stderr);
  EXPECT_EQ(Stderr, "juliaset: cannot connect to the display \"" + Silent.Name() +
                        "\": it does not answer (waited 8 s)\n");
}

// A closed descriptor would be the next file's number: the X connection took 2, and the
// warning about XDG_RUNTIME_DIR went into the X stream.
TEST_F(TStartupE2E, ClosedStandardDescriptorsLeaveTheWindowWorking) {
  for (const char* Closed : {"exec 2>&-", "exec 1>&-", "exec 0<&-", "exec 0<&- 1>&- 2>&-"}) {
    SCOPED_TRACE(Closed);
    TSpawnOptions Options = ShellOptions(Closed);
    Options.Environment.Unset("XDG_RUNTIME_DIR");
    ASSERT_NO_FATAL_FAILURE(Launch(Options, "closed-descriptor"));
    ClickDraw();
    ExpectModelPicture("after Draw");
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExitZero());
  }
}

TEST_F(TStartupE2E, AWindowDestroyedByAnotherClientEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  X->DestroyWindow(*FWindow);
  const auto Exit = FProgram->WaitFor(ExitTimeout);
  ASSERT_TRUE(Exit) << "still running " << ExitTimeout.count()
                    << " s after its window was destroyed";
  EXPECT_TRUE(Exit->Exited && Exit->Code == 0) << Exit->Describe() << "\n" << ShowStderr(Stderr());
}

struct TSmallScreen {
  const char* Screen;
  const char* Scale;
  // The client area's corner in screen pixels, worked out by hand: no window manager, no frame.
  TPoint Expected;
};

// 1600 x 1200 at 2 is 800 x 600 in Qt's pixels: the window moves to 800 - 650, 600 - 515.
const TSmallScreen SmallScreens[] = {
    {"800x600x24", "1", {150, 85}},
    {"1600x1200x24", "2", {300, 170}},
    // 512 x 384 in Qt's pixels: laid out at 71 DPI, 481 x 381, at 512 - 481, 384 - 381.
    {"1024x768x24", "2", {62, 6}},
    {"1024x768x24", "1", FormPosition},
};

TEST_F(TStartupE2E, OnASmallOrScaledScreenTheWindowMovesToBeWhole) {
  for (const TSmallScreen& Small : SmallScreens) {
    SCOPED_TRACE(std::string(Small.Screen) + " at " + Small.Scale);
    TXvfb SmallServer(JULIASET_E2E_XVFB, ArtifactPath("small-xvfb.log"), Small.Screen);
    TXConnection SmallX(SmallServer.DisplayName());
    TSpawnOptions Options = ProgramOptions();
    Options.Environment.Set("DISPLAY", SmallServer.DisplayName());
    Options.Environment.Set("QT_SCALE_FACTOR", Small.Scale);
    Options.StderrPath = ArtifactPath("small-screen-stderr.txt");
    TProcess Program(Options);
    const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
    std::optional<TWindowId> Window;
    while (!(Window = SmallX.FindTopLevel("Form1")) && Program.Running() &&
           std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Window) << "no window\n" << ShowStderr(ReadFile(Options.StderrPath));
    // Mapped first, moved after: wait for the place to settle.
    TPoint Origin = SmallX.ClientOrigin(*Window);
    while ((Origin.X != Small.Expected.X || Origin.Y != Small.Expected.Y) &&
           std::chrono::steady_clock::now() < Deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Origin = SmallX.ClientOrigin(*Window);
    }
    EXPECT_EQ(Origin.X, Small.Expected.X);
    EXPECT_EQ(Origin.Y, Small.Expected.Y);
    Program.Stop(std::chrono::seconds(5));
  }
}

struct TManagedScreen {
  const char* Screen;
  // A panel along the bottom that reserves that much (0: none): the work area is less.
  int PanelHeight;
  // The work area's size, worked out by hand.
  int WorkWidth, WorkHeight;
  // Whether the window's right edge is moved to the work area's: it does not fit at its place.
  bool AtTheRightEdge;
};

// 650 x 515 and its frame fit at (309, 186) neither on 800 x 600 nor above a panel of 100 on
// 1024 x 768 (1024 x 668 left): moved up, and left where it must, as little as needed. With the
// screen's rectangle in place of its work area the window would reach behind the panel.
const TManagedScreen ManagedScreens[] = {
    {"800x600x24", 0, 800, 600, true},
    {"1024x768x24", 100, 1024, 668, false},
};

// A window manager frames the window after it is shown; framed, the whole of it fits the work
// area.
TEST_F(TStartupE2E, UnderAWindowManagerTheFramedWindowIsWholeOnTheWorkArea) {
  for (const TManagedScreen& Managed : ManagedScreens) {
    SCOPED_TRACE(std::string(Managed.Screen) + ", a panel of " +
                 std::to_string(Managed.PanelHeight));
    TXvfb SmallServer(JULIASET_E2E_XVFB, ArtifactPath("wm-xvfb.log"), Managed.Screen);
    TXConnection SmallX(SmallServer.DisplayName());
    TSpawnOptions Manager;
    Manager.Argv = {JULIASET_E2E_OPENBOX};
    Manager.Environment = SessionEnvironment(*RuntimeDir);
    Manager.Environment.Set("DISPLAY", SmallServer.DisplayName());
    Manager.StdoutPath = Manager.StderrPath = ArtifactPath("openbox.log");
    TProcess WindowManager(Manager);
    const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
    while (!SmallX.HasWindowManager() && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(SmallX.HasWindowManager())
        << "openbox did not start: " << ReadFile(Manager.StderrPath);
    TWindowId Panel = Managed.PanelHeight > 0 ? SmallX.MapBottomPanel(Managed.PanelHeight) : 0;
    // openbox now and then (1 start in 20 here) never takes in a panel mapped while it is still
    // starting, and a strut set again on it changes nothing: the panel starts over each second
    // until the work area has it, as a restarted panel would.
    std::optional<TRect> Work;
    auto NextPanel = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while ((!(Work = SmallX.WorkArea()) || Work->Height != Managed.WorkHeight) &&
           std::chrono::steady_clock::now() < Deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (Panel != 0 && std::chrono::steady_clock::now() > NextPanel) {
        SmallX.DestroyWindow(Panel);
        Panel = SmallX.MapBottomPanel(Managed.PanelHeight);
        NextPanel += std::chrono::seconds(1);
      }
    }
    ASSERT_TRUE(Work && Work->Width == Managed.WorkWidth && Work->Height == Managed.WorkHeight)
        << "openbox gives a work area of " << (Work ? Work->Width : 0) << " x "
        << (Work ? Work->Height : 0);

    TSpawnOptions Options = ProgramOptions();
    Options.Environment.Set("DISPLAY", SmallServer.DisplayName());
    Options.StderrPath = ArtifactPath("wm-stderr.txt");
    TProcess Program(Options);
    // The window is inside its frame now, no longer a child of the root: xdotool finds it.
    TSpawnOptions Search;
    Search.Argv = {JULIASET_E2E_XDOTOOL, "search", "--onlyvisible", "--name", "^Form1$"};
    Search.Environment = Options.Environment;
    Search.StdoutPath = ArtifactPath("wm-search.txt");
    TWindowId Window = 0;
    while (Window == 0 && Program.Running() && std::chrono::steady_clock::now() < Deadline) {
      RunToEnd(Search, std::chrono::seconds(5));
      Window = std::strtoul(ReadFile(Search.StdoutPath).c_str(), nullptr, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(Window, 0u) << "no window\n" << ShowStderr(ReadFile(Options.StderrPath));

    // Left, right, top and bottom edges of the frame, once the window has settled inside the
    // work area.
    long Left = 0, Right = 0, Top = 0, Bottom = 0;
    const auto Measure = [&] {
      const auto Frame = SmallX.FrameExtents(Window);
      const TPoint Origin = SmallX.ClientOrigin(Window);
      const TPoint Size = SmallX.ClientSize(Window);
      if (!Frame)
        return false;
      Left = Origin.X - (*Frame)[0];
      Right = Origin.X + Size.X + (*Frame)[1];
      Top = Origin.Y - (*Frame)[2];
      Bottom = Origin.Y + Size.Y + (*Frame)[3];
      return Left >= 0 && Top >= 0 && Right <= Managed.WorkWidth && Bottom <= Managed.WorkHeight;
    };
    while (!Measure() && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Managed.AtTheRightEdge)
      EXPECT_EQ(Right, Managed.WorkWidth) << "frame from x " << Left << " to " << Right;
    else
      EXPECT_EQ(Left, FormPosition.X) << "frame from x " << Left << " to " << Right;
    EXPECT_EQ(Bottom, Managed.WorkHeight) << "frame from y " << Top << " to " << Bottom;
    Program.Stop(std::chrono::seconds(5));
    WindowManager.Stop(std::chrono::seconds(5));
  }
}

}  // namespace
