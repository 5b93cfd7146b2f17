/*
 * Starts a private X server for each test suite, lets every test launch the program on it, and
 * judges the program by captures of its window. The suite's setup fills the shared server,
 * connection and model picture or records why it could not, and each test's setup fails on that
 * record. Launch has to come before captures, clicks and the closing checks, since it finds the
 * window they all address. Expectations poll the screen until it shows the wanted picture, or
 * until both the screen and the program's CPU use have gone quiet. Free functions at the top turn
 * JULIASET_E2E_* variables into commands and paths and read CPU time from /proc.
 */
#include "Session.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ModelTables.h"

std::chrono::seconds PictureTimeout() {
  // Read once, on the first call that succeeds, so later changes of the variable have no effect.
  // Unset or empty gives 20 s, "45" gives 45 s, and text that does not start with a number makes
  // std::stoi throw.
  static const std::chrono::seconds Timeout = [] {
    const char* Seconds = std::getenv("JULIASET_E2E_PICTURE_TIMEOUT");
    return std::chrono::seconds(Seconds != nullptr && *Seconds != 0 ? std::stoi(Seconds) : 20);
  }();
  return Timeout;
}

std::string ArtifactDir() {
  // Runs side by side (the artifacts' tests) each name a folder of their own, so that one
  // run's program output and captures are not another's.
  const char* Dir = std::getenv("JULIASET_E2E_ARTIFACT_DIR");
  return Dir != nullptr && *Dir != '\0' ? std::string(Dir) : std::string(JULIASET_E2E_ARTIFACT_DIR);
}

std::string ArtifactPath(const std::string& Suffix) {
  // There is a current test only while one runs, so suite-level code cannot call this;
  // SetUpTestSuite builds its log's name from the suite instead. SetUp finds old pictures by this
  // same "<test>-" prefix.
  const auto* Test = testing::UnitTest::GetInstance()->current_test_info();
  return ArtifactDir() + "/" + Test->name() + "-" + Suffix;
}

bool UnderLauncher() {
  // An empty value counts as unset, as it does in ProgramCommand, so the two agree on whether a
  // launcher is in use.
  const char* Command = std::getenv("JULIASET_E2E_COMMAND");
  return Command != nullptr && *Command != '\0';
}

TPoint ClientOffset() {
  TPoint Offset{0, 0};
  if (const char* Text = std::getenv("JULIASET_E2E_CLIENT_OFFSET"); Text && *Text)
    if (std::sscanf(Text, "%d,%d", &Offset.X, &Offset.Y) != 2)
      throw std::runtime_error("JULIASET_E2E_CLIENT_OFFSET is not X,Y");
  return Offset;
}

std::vector<std::string> ProgramCommand(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Command;
  if (const char* Line = std::getenv("JULIASET_E2E_COMMAND"); Line && *Line) {
    // Through env, so that leading NAME=value words work and the program keeps the pid; no
    // shell, which would have its own say about an odd working directory.
    Command = {"env"};
    // Words are split at whitespace alone and quotes mean nothing: "A=1 run -q prog" becomes env,
    // A=1, run, -q, prog, with Arguments after them.
    std::istringstream Words(Line);
    for (std::string Word; Words >> Word;)
      Command.push_back(Word);
  } else {
    Command = {JULIASET_E2E_PROGRAM};
  }
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return Command;
}

TEnvironment SessionEnvironment(const std::string& RuntimeDir) {
  TEnvironment Environment = TEnvironment::Inherited();
  // DISPLAY is left unset on purpose: ProgramOptions sets it to the private server afterwards, and
  // the test without a display relies on its absence. The others could steer the program to the
  // desktop the tests are started from.
  for (const char* Name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
    Environment.Unset(Name);
  if (const char* Dir = std::getenv("XDG_RUNTIME_DIR"); Dir == nullptr || *Dir == '\0')
    Environment.Set("XDG_RUNTIME_DIR", RuntimeDir);
  return Environment;
}

std::string ShowStderr(const std::string& Text) {
  return Text.empty() ? std::string("(stderr empty)") : "stderr:\n" + Text;
}

std::optional<std::chrono::nanoseconds> CpuTimeOf(pid_t Pid) {
  // The first field of a thread's schedstat is the time it has run, in nanoseconds.
  std::error_code Error;
  // With an error code a process that has gone yields an error here, not an exception, and the
  // caller gets nothing.
  std::filesystem::directory_iterator Threads("/proc/" + std::to_string(Pid) + "/task", Error);
  if (Error)
    return std::nullopt;
  long long Total = 0;
  bool Any = false;
  for (const auto& Thread : Threads) {
    std::ifstream Stat(Thread.path() / "schedstat");
    long long Run = 0;
    // A thread may end between the listing and this read; it is skipped, and the result is nothing
    // only if no thread could be read.
    if (Stat >> Run) {
      Total += Run;
      Any = true;
    }
  }
  if (!Any)
    return std::nullopt;
  return std::chrono::nanoseconds(Total);
}

// Adds the time of all descendants, because under a launcher the program itself may be a child of
// the process that was started. One pass over /proc collects the parent links, then the tree is
// walked down from Pid.
std::optional<std::chrono::nanoseconds> TreeCpuTimeOf(pid_t Pid) {
  const auto Own = CpuTimeOf(Pid);
  if (!Own)
    return std::nullopt;
  // Parent links of every process; the name in parentheses may hold blanks or ')'.
  std::multimap<pid_t, pid_t> Children;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc", Error)) {
    const std::string Name = Entry.path().filename();
    if (Name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream Stat(Entry.path() / "stat");
    std::string Line;
    if (!std::getline(Stat, Line))
      continue;
    // The last ')' ends the name whatever the name holds: from "42 (a) b) S 7" the rest is " S 7",
    // so State is S and Parent is 7.
    const auto NameEnd = Line.rfind(')');
    if (NameEnd == std::string::npos)
      continue;
    std::istringstream Fields(Line.substr(NameEnd + 1));
    std::string State;
    pid_t Parent = 0;
    if (Fields >> State >> Parent)
      Children.emplace(Parent, static_cast<pid_t>(std::stol(Name)));
  }
  std::chrono::nanoseconds Total = *Own;
  std::vector<pid_t> Pending{Pid};
  while (!Pending.empty()) {
    const pid_t Parent = Pending.back();
    Pending.pop_back();
    const auto [First, Last] = Children.equal_range(Parent);
    for (auto Child = First; Child != Last; ++Child) {
      // One that has gone since the walk counts for nothing.
      Total += CpuTimeOf(Child->second).value_or(std::chrono::nanoseconds(0));
      Pending.push_back(Child->second);
    }
  }
  return Total;
}

std::string* TE2ESession::RuntimeDir = nullptr;
TXvfb* TE2ESession::Server = nullptr;
TXConnection* TE2ESession::X = nullptr;
TPicture* TE2ESession::Model = nullptr;
std::string* TE2ESession::SuiteProblem = nullptr;

void TE2ESession::SetUpTestSuite() {
  try {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char Template[] = "/tmp/juliaset-e2e-XXXXXX";
    if (mkdtemp(Template) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    RuntimeDir = new std::string(Template);
    const std::string Suite = testing::UnitTest::GetInstance()->current_test_suite()->name();
    Server = new TXvfb(JULIASET_E2E_XVFB, ArtifactDir() + "/" + Suite + "-xvfb.log");
    X = new TXConnection(Server->DisplayName());
    if (const std::string Problem = X->VisualProblem(); !Problem.empty())
      throw std::runtime_error(Problem);
    Model = new TPicture{PictureGrid::Width, PictureGrid::Height, ModelTables::Picture()};
  } catch (const std::exception& Error) {
    // An exception is kept as text for SetUp to report in each test. Whatever was created before
    // it stays in the statics, and TearDownTestSuite frees it.
    SuiteProblem = new std::string(Error.what());
  }
}

void TE2ESession::TearDownTestSuite() {
  // Deleting null does nothing, so this also serves a setup that stopped halfway. The connection
  // goes before the server it talks to.
  delete Model;
  delete X;
  delete Server;
  if (RuntimeDir) {
    std::filesystem::remove_all(*RuntimeDir);
    delete RuntimeDir;
  }
  delete SuiteProblem;
  // The statics are shared by all suites derived from this class. A SuiteProblem left over from
  // one would fail every test of the next.
  Model = nullptr;
  X = nullptr;
  Server = nullptr;
  RuntimeDir = nullptr;
  SuiteProblem = nullptr;
}

void TE2ESession::SetUp() {
  if (SuiteProblem)
    GTEST_FAIL() << "no X server to test on: " << *SuiteProblem;
  // Pictures kept by an earlier run of this test would only mislead.
  const std::string Prefix = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (const auto& Entry : std::filesystem::directory_iterator(ArtifactDir())) {
    const std::string Name = Entry.path().filename().string();
    // The hyphen keeps the pictures of a test whose longer name merely begins with this one. Only
    // pictures are removed; stderr files stay.
    if (Name.starts_with(Prefix + "-") && Name.ends_with(".ppm"))
      std::filesystem::remove(Entry.path());
  }
}

void TE2ESession::TearDown() {
  EndProgram();
}

// Called by TearDown and at the start of Launch. It returns at once if nothing was launched, which
// also keeps it off the null X after a failed suite setup.
void TE2ESession::EndProgram() {
  if (!FProgram)
    return;
  if (FProgram->Running())
    FProgram->Stop(std::chrono::seconds(1));
  // The server may take the window away a moment after the process has gone.
  const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
  // Launch searches by the same title, so a window still there from the old program could be taken
  // for the new one's.
  while (X->FindTopLevel("Form1") && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  FProgram.reset();
}

TSpawnOptions TE2ESession::ProgramOptions(const std::vector<std::string>& Arguments) const {
  TSpawnOptions Options;
  Options.Argv = ProgramCommand(Arguments);
  Options.Environment = SessionEnvironment(*RuntimeDir);
  Options.Environment.Set("DISPLAY", Server->DisplayName());
  return Options;
}

// A failed assertion returns from this function only, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE. Any StderrPath in Options is replaced; Tag keeps the output of several
// launches in one test apart.
void TE2ESession::Launch(TSpawnOptions Options, const std::string& Tag) {
  EndProgram();
  FStderrPath = ArtifactPath(Tag.empty() ? "stderr.txt" : Tag + "-stderr.txt");
  Options.StderrPath = FStderrPath;
  FWindow.reset();
  FProgram = std::make_unique<TProcess>(Options);

  const auto Deadline = std::chrono::steady_clock::now() + WindowTimeout;
  while (!(FWindow = X->FindTopLevel("Form1"))) {
    // The message is evaluated only on failure, when the child has already ended, so WaitFor with
    // a zero limit has a status to give.
    ASSERT_TRUE(FProgram->Running())
        << "the program ended before showing its window: " << FProgram->WaitFor({})->Describe()
        << "\n"
        << ShowStderr(Stderr());
    ASSERT_TRUE(std::chrono::steady_clock::now() < Deadline)
        << "no window titled \"Form1\" appeared\n"
        << ShowStderr(Stderr());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The caption "Draw" on the button shows once the window is painted.
  const TPicture Button = WaitForCapture(
      DrawButton, [](const TPicture& P) { return !IsUniform(P); }, WindowTimeout);
  ASSERT_FALSE(IsUniform(Button)) << "the window was never painted";
}

std::string TE2ESession::Stderr() const {
  return ReadFile(FStderrPath);
}

std::chrono::nanoseconds TE2ESession::ProgramCpuTime() const {
  if (const auto Time = TreeCpuTimeOf(FProgram->Pid()))
    return *Time;
  // Used where the per-thread times cannot be read. If this is unknown too, the constant 0 leaves
  // ExpectArea to judge by the screen alone.
  return FProgram->CpuTime().value_or(std::chrono::milliseconds(0));
}

void TE2ESession::ExpectAtItsPlace() {
  const TPoint Origin = X->ClientOrigin(*FWindow);
  EXPECT_EQ(Origin.X, FormPosition.X + ClientOffset().X);
  EXPECT_EQ(Origin.Y, FormPosition.Y + ClientOffset().Y);
  const TPoint Size = X->ClientSize(*FWindow);
  EXPECT_EQ(Size.X, FormClientSize.X);
  EXPECT_EQ(Size.Y, FormClientSize.Y);
}

TPicture TE2ESession::Capture(const TRect& Area) {
  return X->CaptureClient(*FWindow, Area);
}

// Captures at least once and returns the last capture whether or not Done accepted it, so the
// caller must test the result again, as Launch does.
TPicture TE2ESession::WaitForCapture(const TRect& Area,
                                     const std::function<bool(const TPicture&)>& Done,
                                     std::chrono::milliseconds Limit) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  TPicture Last = Capture(Area);
  while (!Done(Last) && std::chrono::steady_clock::now() < Deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Last = Capture(Area);
  }
  return Last;
}

std::chrono::nanoseconds TE2ESession::QuietCpuIn(std::chrono::nanoseconds Time) {
  // The allowance grows in proportion to Time: half of QuietTime permits half the quiet CPU time.
  // Multiplying first matters, since the integer quotient of a Time shorter than QuietTime would
  // be 0.
  return (UnderLauncher() ? LaunchedQuietCpu : QuietCpu) * Time.count() /
         std::chrono::nanoseconds(QuietTime).count();
}

// Returns at the first matching capture, without waiting for the screen to settle. A mismatch is a
// non-fatal failure, so the test goes on.
void TE2ESession::ExpectArea(const TRect& Area, const TPicture& Expected, const std::string& When) {
  const auto Start = std::chrono::steady_clock::now();
  const auto Deadline = Start + PictureTimeout();
  auto SameSince = Start;
  auto CpuSince = ProgramCpuTime();
  TPicture Last = Capture(Area);
  std::string Why;
  while (Last != Expected) {
    const auto Now = std::chrono::steady_clock::now();
    // SameSince moves forward with each change or burst of work, while Deadline stays fixed from
    // Start. If the last change came 400 ms in, the wait ends SettleTime after that, unless
    // Deadline comes first.
    if (Now - SameSince >= SettleTime) {
      Why = "it settled";
      break;
    }
    if (Now >= Deadline) {
      Why = "it kept changing for " + std::to_string(PictureTimeout().count()) + " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TPicture Next = Capture(Area);
    const auto Cpu = ProgramCpuTime();
    // Taken after the CPU reading, so that the allowance covers the whole span in which that time
    // was used.
    const auto At = std::chrono::steady_clock::now();
    // A change on screen, or work that may still bring one, starts the wait anew.
    if (Next != Last || Cpu - CpuSince > QuietCpuIn(At - SameSince)) {
      SameSince = At;
      CpuSince = Cpu;
    }
    Last = std::move(Next);
  }
  if (Why.empty())
    return;
  WritePpm(Last, ArtifactPath(When + "-capture.ppm"));
  WritePpm(Expected, ArtifactPath(When + "-expected.ppm"));
  const auto Waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - Start);
  ADD_FAILURE() << When << ": the screen does not show the expected picture (" << Why << " after "
                << Waited.count() << " ms): " << Differences(Last, Expected)
                << "\n(pictures kept as " << ArtifactPath(When + "-*.ppm") << ")";
}

void TE2ESession::WaitUntilSteady(const TRect& Area) {
  TPicture Previous = Capture(Area);
  int Same = 0;
  // Three equal comparisons in a row, about 150 ms without change, end the wait. After 100 tries,
  // some 5 s, it gives up without a failure.
  for (int Try = 0; Try < 100 && Same < 3; ++Try) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    TPicture Next = Capture(Area);
    Same = Next == Previous ? Same + 1 : 0;
    Previous = std::move(Next);
  }
}

TSpawnOptions TE2ESession::XdotoolOptions(const std::vector<std::string>& Arguments) const {
  TSpawnOptions Options;
  Options.Argv = {JULIASET_E2E_XDOTOOL};
  Options.Argv.insert(Options.Argv.end(), Arguments.begin(), Arguments.end());
  Options.Environment.Set("DISPLAY", Server->DisplayName());
  return Options;
}

void TE2ESession::Xdotool(const std::vector<std::string>& Arguments) {
  const TExitStatus Exit = RunToEnd(XdotoolOptions(Arguments), std::chrono::seconds(15));
  ASSERT_TRUE(Exit.Exited && Exit.Code == 0)
      << "xdotool " << Arguments.front() << ": " << Exit.Describe();
}

// Returns words rather than running them, so that ClickAt can put the move and the click into one
// xdotool command.
std::vector<std::string> TE2ESession::MoveTo(TPoint Screen) {
  // None if the pointer is there already: "mousemove --sync" would wait for a move that
  // never comes.
  const TPoint Now = X->Pointer();
  if (Now.X == Screen.X && Now.Y == Screen.Y)
    return {};
  return {"mousemove", "--sync", std::to_string(Screen.X), std::to_string(Screen.Y)};
}

std::vector<std::string> TE2ESession::ClickAt(TPoint Client) {
  const TPoint Origin = X->ClientOrigin(*FWindow);
  std::vector<std::string> Words = MoveTo({Origin.X + Client.X, Origin.Y + Client.Y});
  // Follows the synchronous move in the same command, so the button is pressed once the pointer
  // has arrived. With origin (100, 50), client point (20, 30) is clicked at (120, 80).
  Words.insert(Words.end(), {"click", "--delay", "0", "1"});
  return Words;
}

void TE2ESession::MovePointer(TPoint Screen) {
  if (auto Words = MoveTo(Screen); !Words.empty())
    Xdotool(Words);
}

void TE2ESession::MovePointerAway() {
  MovePointer({1270, 1015});
  // The button may look different once the pointer has left it; captures of it should wait for
  // that.
  WaitUntilSteady(DrawButton);
}

void TE2ESession::CloseAndExpectCleanExit() {
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectExitZero());
  // Read after the process has ended, so the text is complete.
  EXPECT_EQ(Stderr(), "") << "the program complained";
}

void TE2ESession::CloseAndExpectExitZero() {
  // Checked first, because a window without this protocol could not be expected to act on the
  // message, and the test would just wait out ExitTimeout.
  ASSERT_TRUE(X->HasProtocol(*FWindow, "WM_DELETE_WINDOW"))
      << "the window does not take part in WM_DELETE_WINDOW";
  X->SendDeleteWindow(*FWindow);
  const auto Exit = FProgram->WaitFor(ExitTimeout);
  ASSERT_TRUE(Exit) << "still running " << ExitTimeout.count() << " s after the window was closed\n"
                    << ShowStderr(Stderr());
  EXPECT_TRUE(Exit->Exited && Exit->Code == 0) << Exit->Describe() << "\n" << ShowStderr(Stderr());
}
