// Child processes of the test: started with posix_spawn, waited for with a time limit, and
// killed if the test leaves them running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A copy of this process's environment, with some variables changed or removed.
class TEnvironment {
 public:
  static TEnvironment Inherited();
  void Set(const std::string& Name, const std::string& Value) { FVariables[Name] = Value; }
  void Unset(const std::string& Name) { FVariables.erase(Name); }
  std::vector<std::string> Entries() const;

 private:
  std::map<std::string, std::string> FVariables;
};

// How a child ended.
struct TExitStatus {
  bool Exited = false;
  int Code = 0;
  int Signal = 0;
  bool CoreDumped = false;
  std::string Describe() const;
};

struct TSpawnOptions {
  std::vector<std::string> Argv;
  TEnvironment Environment = TEnvironment::Inherited();
  // Empty: the child shares the test's stream.
  std::string StdoutPath;
  std::string StderrPath;
  // A descriptor of ours that the child keeps open under the same number.
  int InheritedFd = -1;
};

class TProcess {
 public:
  // Throws std::runtime_error when the program cannot be started at all.
  explicit TProcess(const TSpawnOptions& Options);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  pid_t Pid() const { return FPid; }
  bool Running();
  // The exit status, or nothing if the child is still running after Limit.
  std::optional<TExitStatus> WaitFor(std::chrono::milliseconds Limit);
  // SIGTERM, then SIGKILL if it does not go within Grace.
  TExitStatus Stop(std::chrono::milliseconds Grace);
  // User plus system CPU time so far, from /proc; nothing where /proc cannot tell.
  std::optional<std::chrono::milliseconds> CpuTime() const;

 private:
  pid_t FPid = -1;
  std::optional<TExitStatus> FStatus;
};

// Runs a helper command to its end; a command still running after Limit is killed.
TExitStatus RunToEnd(const TSpawnOptions& Options, std::chrono::milliseconds Limit);

std::string ReadFile(const std::string& Path);
