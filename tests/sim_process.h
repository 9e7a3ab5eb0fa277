// A simulator program (the VCI's or the ELM327 adapter's) in its own process. Its first line on
// standard output says where it can be reached; the constructor returns once that line is read,
// so the simulator is ready. Ended (SIGTERM, reaped) by `stop` or the destructor.
#pragma once

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace torqwin::test {

class SimulatorProcess {
 public:
  SimulatorProcess(const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (std::FILE* f = ::fdopen(out[0], "r")) {
      char line[512] = {};
      if (std::fgets(line, sizeof line, f)) ready_ = line;
      std::fclose(f);
    } else {
      ::close(out[0]);
    }
    while (!ready_.empty() && (ready_.back() == '\n' || ready_.back() == '\r')) ready_.pop_back();
  }
  ~SimulatorProcess() { stop(); }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      exitStatus_ = status;
      pid_ = -1;
    }
  }
  bool running() const { return pid_ > 0; }
  // The first line the simulator printed ("PTY /dev/pts/3", "TCP 127.0.0.1:40123").
  const std::string& readyLine() const { return ready_; }
  int exitStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = -1;
  std::string ready_;
  int exitStatus_ = -1;
};

}  // namespace torqwin::test
