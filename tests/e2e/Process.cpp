/*
 * Starts child processes, polls them and reports how they ended. The constructor spawns the child;
 * after that every question about its end goes through Running, which collects the wait status
 * once and keeps it in FStatus. WaitFor repeats Running until a deadline, and Stop, the destructor
 * and RunToEnd are built on WaitFor. Whoever signals the child checks Running first or has just
 * seen WaitFor give up.
 */
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

TEnvironment TEnvironment::Inherited() {
  TEnvironment Result;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string Text(*Entry);
    // The split is at the first '=', so a value may hold more of them: "A=b=c" gives A the value
    // "b=c".
    const auto Equals = Text.find('=');
    if (Equals != std::string::npos)
      Result.FVariables[Text.substr(0, Equals)] = Text.substr(Equals + 1);
  }
  return Result;
}

std::vector<std::string> TEnvironment::Entries() const {
  std::vector<std::string> Result;
  for (const auto& [Name, Value] : FVariables)
    Result.push_back(Name + "=" + Value);
  return Result;
}

std::string TExitStatus::Describe() const {
  if (Exited)
    return "exit status " + std::to_string(Code);
  return "killed by signal " + std::to_string(Signal) + " (" + strsignal(Signal) + ")" +
         (CoreDumped ? ", core dumped" : "");
}

namespace {

TExitStatus FromWaitStatus(int Status) {
  TExitStatus Result;
  if (WIFEXITED(Status)) {
    Result.Exited = true;
    Result.Code = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    Result.Signal = WTERMSIG(Status);
    Result.CoreDumped = WCOREDUMP(Status);
  }
  return Result;
}

void Check(int Error, const char* What) {
  if (Error != 0)
    throw std::runtime_error(std::string(What) + ": " + std::strerror(Error));
}

}  // namespace

TProcess::TProcess(const TSpawnOptions& Options) {
  posix_spawn_file_actions_t Actions;
  Check(posix_spawn_file_actions_init(&Actions), "posix_spawn_file_actions_init");
  posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!Options.StdoutPath.empty())
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Options.StdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!Options.StderrPath.empty())
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, Options.StderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

  // These arrays hold bare pointers into strings owned by Options and EnvEntries, which both have
  // to live until the spawn returns. Each array must end in a null pointer.
  std::vector<char*> Argv;
  for (const auto& Word : Options.Argv)
    Argv.push_back(const_cast<char*>(Word.c_str()));
  Argv.push_back(nullptr);
  const std::vector<std::string> EnvEntries = Options.Environment.Entries();
  std::vector<char*> Envp;
  for (const auto& Entry : EnvEntries)
    Envp.push_back(const_cast<char*>(Entry.c_str()));
  Envp.push_back(nullptr);

  // The descriptor to pass on is made inheritable only for the moment of the spawn.
  if (Options.InheritedFd >= 0)
    fcntl(Options.InheritedFd, F_SETFD, 0);
  // posix_spawnp returns the error number instead of setting errno. It is kept while the
  // descriptor flag and the file actions are put in order, and only then may Check throw.
  const int Error = posix_spawnp(&FPid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
  if (Options.InheritedFd >= 0)
    fcntl(Options.InheritedFd, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_destroy(&Actions);
  Check(Error, ("cannot start " + Options.Argv[0]).c_str());
}

// The wait after SIGKILL also reaps the child, so that it does not stay behind as a zombie.
TProcess::~TProcess() {
  if (Running()) {
    kill(FPid, SIGKILL);
    WaitFor(std::chrono::seconds(5));
  }
}

bool TProcess::Running() {
  // Once reaped, the pid no longer belongs to this child and may be given to another process, so
  // waitpid is not called again after a status has been stored.
  if (FStatus)
    return false;
  int Status = 0;
  const pid_t Result = waitpid(FPid, &Status, WNOHANG);
  if (Result == FPid) {
    FStatus = FromWaitStatus(Status);
    return false;
  }
  // With WNOHANG a result of 0 means that the child exists and has not ended yet.
  return Result == 0;
}

// The child is looked at before the clock, so even a zero limit returns the status of one that has
// already ended.
std::optional<TExitStatus> TProcess::WaitFor(std::chrono::milliseconds Limit) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= Deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FStatus;
}

TExitStatus TProcess::Stop(std::chrono::milliseconds Grace) {
  if (Running())
    kill(FPid, SIGTERM);
  if (auto Status = WaitFor(Grace))
    return *Status;
  kill(FPid, SIGKILL);
  // If even SIGKILL brings no status within ten seconds, the result is a default TExitStatus,
  // which has Exited false and so never passes for a success.
  return WaitFor(std::chrono::seconds(10)).value_or(TExitStatus{});
}

std::optional<std::chrono::milliseconds> TProcess::CpuTime() const {
  std::ifstream Stat("/proc/" + std::to_string(FPid) + "/stat");
  std::string Line;
  if (!std::getline(Stat, Line))
    return std::nullopt;
  // The command name may hold blanks and parentheses: the fields start after the last ')'.
  const auto Close = Line.rfind(')');
  if (Close == std::string::npos)
    return std::nullopt;
  // Skips the ')' and the blank after it, so that the first word read is field 3.
  std::istringstream Fields(Line.substr(Close + 2));
  std::string Field;
  long long UserTicks = 0, SystemTicks = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int Index = 3; Index <= 13; ++Index)
    Fields >> Field;
  if (!(Fields >> UserTicks >> SystemTicks))
    return std::nullopt;
  const long TicksPerSecond = sysconf(_SC_CLK_TCK);
  // Multiplying before dividing keeps fractions of a second: at 100 ticks per second, 7 user and 3
  // system ticks give 100 ms.
  return std::chrono::milliseconds((UserTicks + SystemTicks) * 1000 / TicksPerSecond);
}

TExitStatus RunToEnd(const TSpawnOptions& Options, std::chrono::milliseconds Limit) {
  TProcess Process(Options);
  if (auto Status = Process.WaitFor(Limit))
    return *Status;
  return Process.Stop(std::chrono::seconds(1));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}
