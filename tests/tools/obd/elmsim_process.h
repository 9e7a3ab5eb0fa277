// torqwin-elmsim in its own process on a pseudo-terminal, for the OBD-II tests.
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

class ElmSimProcess {
 public:
  explicit ElmSimProcess(std::vector<std::string> args) {
    args.insert(args.begin(), {TORQWIN_ELMSIM_PATH, "--pty"});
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
    // The first line says where the adapter is; reading it waits until the simulator is ready.
    if (std::FILE* f = ::fdopen(out[0], "r")) {
      char line[512] = {};
      if (std::fgets(line, sizeof line, f)) device_ = line;
      std::fclose(f);
    } else {
      ::close(out[0]);
    }
    while (!device_.empty() && (device_.back() == '\n' || device_.back() == '\r')) device_.pop_back();
    if (device_.rfind("PTY ", 0) == 0) device_.erase(0, 4);
  }
  ~ElmSimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  ElmSimProcess(const ElmSimProcess&) = delete;
  ElmSimProcess& operator=(const ElmSimProcess&) = delete;

  bool ok() const { return pid_ > 0 && device_.rfind("/dev/", 0) == 0; }
  const std::string& device() const { return device_; }

 private:
  pid_t pid_ = -1;
  std::string device_;
};

}  // namespace torqwin::test
