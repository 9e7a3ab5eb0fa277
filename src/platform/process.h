// Child processes (the diagnostic program, the manual viewer, the screen recorder) and the
// search for running processes by executable name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torqwin::platform {

class Process {
 public:
  ~Process();  // does not end the process; a still-running child is reaped later by the system
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `path` with `args` in `workingFolder` (empty: the current one) and the shell's
  // environment. Nothing, with `error` (the system's text) and `errorNumber` (the system's error
  // number) set, when it cannot be started.
  static std::unique_ptr<Process> Start(const std::string& path, const std::vector<std::string>& args,
                                        const std::string& workingFolder, std::string* error = nullptr,
                                        int* errorNumber = nullptr);

  int Pid() const { return pid_; }
  // Becomes readable when the process has ended (watch it with the event loop).
  int ExitFd() const { return pidFd_; }
#ifdef _WIN32
  // The process handle, signalled when the process has ended (QWinEventNotifier, WaitFor...).
  void* ExitHandle() const { return handle_; }
#endif
  // Collects the exit status when the process has ended; never blocks.
  bool Poll();
  bool Running() { return !Poll(); }
  // Ends the process at once (POSIX: it dies by SIGKILL; Windows: it ends with exit code 0).
  bool Terminate();
  // Waits up to `timeoutMs` for the end; true when it has ended.
  bool WaitFor(int timeoutMs);
  // "exit code 3", "killed by signal 11 (Segmentation fault)"; empty while running.
  std::string ExitDescription() const;
  std::optional<int> ExitCode() const { return exitCode_; }
  std::optional<int> ExitSignal() const { return exitSignal_; }

 private:
  Process() = default;
  int pid_ = -1;
  int pidFd_ = -1;  // Windows: none (-1); the process handle below is the one to wait on
#ifdef _WIN32
  void* handle_ = nullptr;
#endif
  bool ended_ = false;
  std::optional<int> exitCode_;
  std::optional<int> exitSignal_;
};

// Ids of this user's running processes whose executable name equals `name` without regard to
// case ("MAKER.EXE" finds "MAKER.exe").
std::vector<int> FindProcessesByName(const std::string& name);
// The value of an environment variable of a running process of this user, or nothing.
std::optional<std::string> ProcessEnvironmentValue(int pid, const std::string& name);
// Ends a process by id at once.
bool TerminateProcessId(int pid);

}  // namespace torqwin::platform
