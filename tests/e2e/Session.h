// A session of juliaset on a private X server, as the end-to-end tests drive it: one Xvfb
// and the model's picture per suite; the program started, pressed with xdotool, looked at
// through screen captures, and closed.
//
// JULIASET_E2E_COMMAND, if set, is the command line that starts the program: NAME=value
// words, then the program and its arguments, separated by blanks, without quoting (say,
// the Windows build under Wine). Otherwise the native build is run.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Picture.h"
#include "PictureGrid.h"
#include "Process.h"
#include "WindowLayout.h"
#include "XServer.h"

// Where the window and its children are, as its description puts them.
inline constexpr TRect RectOf(const WindowLayout::TBox& Box) {
  return {Box.Left, Box.Top, Box.Width, Box.Height};
}
inline constexpr TPoint FormPosition{WindowLayout::FormLeft, WindowLayout::FormTop};
inline constexpr TPoint FormClientSize{WindowLayout::ClientWidth, WindowLayout::ClientHeight};
inline constexpr TRect ClientArea{0, 0, WindowLayout::ClientWidth, WindowLayout::ClientHeight};
inline constexpr TRect DrawingArea = RectOf(WindowLayout::PaintBox1);
inline constexpr TRect DrawButton = RectOf(WindowLayout::Button1);
inline constexpr TPoint DrawButtonCentre{DrawButton.Left + DrawButton.Width / 2,
                                         DrawButton.Top + DrawButton.Height / 2};
inline constexpr uint32_t White = PictureGrid::White;

inline constexpr std::chrono::seconds WindowTimeout{15};
// The longest a picture may keep changing: 20 s, or what a run under an emulator, whose Draw
// takes many seconds, names in JULIASET_E2E_PICTURE_TIMEOUT (seconds).
std::chrono::seconds PictureTimeout();
inline constexpr std::chrono::seconds ExitTimeout{5};

// The program has nothing left to do once it uses next to no CPU time for QuietTime: QuietCpu,
// or LaunchedQuietCpu when started through a launcher (Wine), whose runtime keeps ticking at a
// few per cent of a CPU while the program waits; a render still uses all of one.
inline constexpr std::chrono::milliseconds QuietTime{200};
inline constexpr std::chrono::milliseconds QuietCpu{2};
inline constexpr std::chrono::milliseconds LaunchedQuietCpu{15};
// An area that has stayed the same this long, the program quiet all the while, shows what it
// will show: a wait for a picture ends then, whether it came or not.
inline constexpr std::chrono::milliseconds SettleTime{1000};

// A file in the build directory named after the running test.
// The folder of a run's captures and program output: JULIASET_E2E_ARTIFACT_DIR at run time,
// else the build folder's.
std::string ArtifactDir();
std::string ArtifactPath(const std::string& Suffix);

// Where the client area starts relative to the stored position: (0, 0) natively; under
// Wine the frame lies between (JULIASET_E2E_CLIENT_OFFSET=X,Y).
TPoint ClientOffset();

// Whether the program is started through a launcher (JULIASET_E2E_COMMAND: Wine, say), whose
// own work then counts in the program's CPU time.
bool UnderLauncher();

// The command line that starts the program with these arguments.
std::vector<std::string> ProgramCommand(const std::vector<std::string>& Arguments = {});

// The environment of a desktop session, free of what would send the program elsewhere.
TEnvironment SessionEnvironment(const std::string& RuntimeDir);

std::string ShowStderr(const std::string& Text);

// CPU time used so far by all threads of a process, at the scheduler's resolution (where
// /proc gives it; else in clock ticks). Nothing once the process is gone.
std::optional<std::chrono::nanoseconds> CpuTimeOf(pid_t Pid);
// The same, summed over the process and its live descendants: a launcher (wine-run under
// Wine) leaves the work to a process of its own. Nothing once the process is gone.
std::optional<std::chrono::nanoseconds> TreeCpuTimeOf(pid_t Pid);

class TE2ESession : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  // A test that stopped half-way leaves its program running: end it, and wait for its
  // window to go so that the next test cannot mistake it for its own.
  void TearDown() override;
  // Ends the program if it still runs, and waits until its window has gone.
  void EndProgram();

  // How the program is started on our display, before any change a test makes.
  TSpawnOptions ProgramOptions(const std::vector<std::string>& Arguments = {}) const;
  // Starts the program and waits for its window to be shown and painted.
  // Its stderr goes to a file named after the test and Tag.
  void Launch() { Launch(ProgramOptions()); }
  void Launch(TSpawnOptions Options, const std::string& Tag = "");
  std::string Stderr() const;
  // The program's CPU time so far, with any processes it started (zero if it cannot be told).
  std::chrono::nanoseconds ProgramCpuTime() const;
  // The most CPU time the program may use in Time and still count as waiting for input.
  static std::chrono::nanoseconds QuietCpuIn(std::chrono::nanoseconds Time);

  // The window's client area lies where its description puts it, at its size.
  void ExpectAtItsPlace();
  TPicture Capture(const TRect& Area);
  // Captures Area until Done holds or Limit passes; returns the last capture.
  TPicture WaitForCapture(const TRect& Area, const std::function<bool(const TPicture&)>& Done,
                          std::chrono::milliseconds Limit);
  // Fails, keeping both pictures as PPM files, unless the area comes to show Expected before
  // it has settled (SettleTime).
  void ExpectArea(const TRect& Area, const TPicture& Expected, const std::string& When);
  void ExpectModelPicture(const std::string& When) { ExpectArea(DrawingArea, *Model, When); }
  void WaitUntilSteady(const TRect& Area);

  TSpawnOptions XdotoolOptions(const std::vector<std::string>& Arguments) const;
  void Xdotool(const std::vector<std::string>& Arguments);
  // xdotool words that move the pointer to this screen point and wait until it is there.
  std::vector<std::string> MoveTo(TPoint Screen);
  // Words that click at this point of the client area. xdotool waits 100 ms after a click
  // unless told otherwise; nothing here needs that.
  std::vector<std::string> ClickAt(TPoint Client);
  void ClickDraw() { Xdotool(ClickAt(DrawButtonCentre)); }
  void MovePointer(TPoint Screen);
  // Moves the pointer off the window, so that no hover effect changes what is compared.
  void MovePointerAway();

  // Closes the window as a window manager would; the program must end cleanly and quietly.
  void CloseAndExpectCleanExit();
  void CloseAndExpectExitZero();

  static std::string* RuntimeDir;
  static TXvfb* Server;
  static TXConnection* X;
  static TPicture* Model;
  static std::string* SuiteProblem;

  std::unique_ptr<TProcess> FProgram;
  std::string FStderrPath;
  std::optional<TWindowId> FWindow;
};
