/*
 * Starts a child by fork and exec, follows it to its end, and looks up other processes through
 * /proc. Start hands back an object holding the process id and, where the kernel grants one, a
 * descriptor that signals the end. Poll is the step that collects the exit status; Terminate and
 * WaitFor go through it, and ExitDescription reads only what it stored. The search functions at
 * the end keep no state and work on bare ids.
 */
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

extern char** environ;

namespace torqwin::platform {

namespace {
int PidfdOpen(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
}  // namespace

Process::~Process() {
  if (pidFd_ >= 0) ::close(pidFd_);
  // A child that is still running is left alone; the shell's SIGCHLD disposition (SA_NOCLDWAIT
  // is not used) means it would stay a zombie until the shell exits, so reap it if it has ended.
  if (!ended_ && pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, WNOHANG);
  }
}

std::unique_ptr<Process> Process::Start(const std::string& path, const std::vector<std::string>& args,
                                        const std::string& workingFolder, std::string* error, int* errorNumber) {
  const auto failWith = [&](int e) {
    if (error) *error = std::strerror(e);
    if (errorNumber) *errorNumber = e;
  };
  std::vector<std::string> argvStrings;
  argvStrings.push_back(path);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  // These pointers refer to the text inside argvStrings, so that vector must be complete first: a
  // later push_back could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // An exec failure in the child is reported through a close-on-exec pipe.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    failWith(errno);
    return nullptr;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    failWith(errno);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return nullptr;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::setpgid(0, 0);
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
      // Keep errno before the write, which may change it. _exit then leaves without running the
      // parent's exit handlers or flushing its copied stdio buffers.
      const int e = errno;
      (void)!::write(pipeFds[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execve(path.c_str(), argv.data(), environ);
    const int e = errno;
    (void)!::write(pipeFds[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  int childErrno = 0;
  ssize_t n;
  do {
    n = ::read(pipeFds[0], &childErrno, sizeof childErrno);
  } while (n < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  // A successful exec closes the child's write end, so the read returns 0. A full int means chdir
  // or execve failed. The parent has to close its own write end before reading, or the end of file
  // would never come.
  if (n == static_cast<ssize_t>(sizeof childErrno)) {
    // The failed child is exiting, so this blocking wait is short and leaves no zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
    failWith(childErrno);
    return nullptr;
  }
  std::unique_ptr<Process> p(new Process());
  p->pid_ = pid;
  // May be -1, for instance on a kernel without the call; the process is still usable and WaitFor
  // then polls by time.
  p->pidFd_ = PidfdOpen(pid);
  return p;
}

bool Process::Poll() {
  // The status can be collected only once, so the result is kept and waitpid is not asked again.
  if (ended_) return true;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    ended_ = true;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exitSignal_ = WTERMSIG(status);
  } else if (r < 0 && errno == ECHILD) {
    // No such child remains to be waited for, so its status is lost: both optionals stay empty and
    // ExitDescription gives "ended".
    ended_ = true;
  }
  return ended_;
}

bool Process::Terminate() {
  // Polling first matters: an uncollected child keeps its id reserved, but after collection the
  // system may give that number to another process.
  if (Poll()) return true;
  return ::kill(pid_, SIGKILL) == 0;
}

bool Process::WaitFor(int timeoutMs) {
  if (Poll()) return true;
  if (pidFd_ >= 0) {
    pollfd p{pidFd_, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
  } else {
    // Without a descriptor, check about every 10 ms: a timeout of 25 allows at most three sleeps.
    for (int waited = 0; waited < timeoutMs && !Poll(); waited += 10) ::usleep(10000);
  }
  return Poll();
}

std::string Process::ExitDescription() const {
  if (exitCode_) return "exit code " + std::to_string(*exitCode_);
  if (exitSignal_) return "killed by signal " + std::to_string(*exitSignal_) + " (" + ::strsignal(*exitSignal_) + ")";
  return ended_ ? "ended" : "";
}

std::vector<int> FindProcessesByName(const std::string& name) {
  std::vector<int> pids;
  DIR* dir = ::opendir("/proc");
  if (!dir) return pids;
  const uid_t me = ::getuid();
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Only fully numeric entries are processes: "1234" passes, "self" stops at its first letter.
    // The caller itself is left out.
    if (!end || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
    const std::string base = std::string("/proc/") + e->d_name;
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
    // The executable's name: argv[0]'s last component (the kernel's comm is cut at 15 bytes).
    std::ifstream cmd(base + "/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmd, argv0, '\0');
    const auto slash = argv0.find_last_of('/');
    const std::string exe = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    // The command line is empty for kernel threads and zombies, which therefore match nothing.
    if (!exe.empty() && ::strcasecmp(exe.c_str(), name.c_str()) == 0) pids.push_back(static_cast<int>(pid));
  }
  ::closedir(dir);
  return pids;
}

std::optional<std::string> ProcessEnvironmentValue(int pid, const std::string& name) {
  std::ifstream env("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  const std::string prefix = name + "=";
  for (std::string entry; std::getline(env, entry, '\0');) {
    // The "=" in the prefix keeps "PATH" from matching "PATHEXT=x". A variable set to nothing
    // gives an empty string, not nullopt.
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return std::nullopt;
}

// kill treats 0 and negative ids as process groups or as every process it may signal, so only
// positive ids get through.
bool TerminateProcessId(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

}  // namespace torqwin::platform
