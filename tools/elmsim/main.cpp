// torqwin-elmsim: a simulated ELM327-compatible OBD-II adapter on a car, behind a pseudo-terminal.
//
//   torqwin-elmsim --pty [--ready-file FILE] [--trace FILE] [--ecus 1|2] [--fault MODE]
//                  [--fault-file FILE] [--slow-ms MS] [--value PID=HEX ...] [--iso9141]
//
// On start it prints "PTY <slave path>" to standard output and to the ready file. The fault
// modes are none, slow, nodata, unknown, stopped, unable, businit, garbled and silent; with
// --fault-file the first word of that file is read again before every command, so a test or a
// person can change the fault while the diagnosis runs. --value pins the data bytes a mode-01
// parameter answers with (--value 0C=FFFF); --iso9141 puts the car on the older K-line protocol
// instead of CAN. It ends on SIGTERM or SIGINT, and when its parent
// process dies.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "elm_simulator.h"

namespace {

using torqwin::elmsim::ElmSimulator;
using torqwin::elmsim::Fault;
using torqwin::elmsim::FaultByName;
using torqwin::elmsim::SimOptions;

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

void usage() {
  std::fprintf(stderr,
               "usage: torqwin-elmsim --pty [--ready-file FILE] [--trace FILE] [--ecus 1|2]\n"
               "  [--fault none|slow|nodata|unknown|stopped|unable|businit|garbled|silent]\n"
               "  [--fault-file FILE] [--slow-ms MS] [--value PID=HEX ...] [--iso9141]\n");
}

bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf{fd, POLLOUT, 0};
      if (::poll(&pf, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

void writeFileAtomically(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return;
  }
  std::rename(tmp.c_str(), path.c_str());
}

int openPty(std::string& slavePath, int& slaveFd) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  const char* name = ::ptsname(master);
  if (!name) return -1;
  slavePath = name;
  // Holding the slave open keeps the master readable while the program closes and reopens it.
  slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd < 0) return -1;
  termios tio{};
  if (::tcgetattr(slaveFd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveFd, TCSANOW, &tio);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

bool parseValue(const std::string& text, SimOptions& options) {
  const size_t eq = text.find('=');
  const std::string pidText = text.substr(0, eq == std::string::npos ? 0 : eq);
  const std::string bytesText = eq == std::string::npos ? std::string() : text.substr(eq + 1);
  const auto hex = [](const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  };
  if (!hex(pidText) || pidText.size() > 2 || !hex(bytesText) || bytesText.size() % 2 != 0 || bytesText.size() > 8)
    return false;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < bytesText.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(bytesText.substr(i, 2), nullptr, 16)));
  options.pinned[static_cast<uint8_t>(std::stoul(pidText, nullptr, 16))] = bytes;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  const pid_t parentAtStart = ::getppid();

  bool usePty = false;
  std::string readyFile, traceFile, faultFile;
  SimOptions options;
  Fault fault = Fault::None;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--pty") {
      usePty = true;
    } else if (a == "--ready-file") {
      readyFile = next();
    } else if (a == "--trace") {
      traceFile = next();
    } else if (a == "--ecus") {
      options.ecus = std::atoi(next().c_str()) == 1 ? 1 : 2;
    } else if (a == "--iso9141") {
      options.iso9141 = true;
    } else if (a == "--slow-ms") {
      options.slowMs = std::max(0, std::atoi(next().c_str()));
    } else if (a == "--fault-file") {
      faultFile = next();
    } else if (a == "--fault") {
      const auto f = FaultByName(next());
      if (!f) return usage(), 2;
      fault = *f;
    } else if (a == "--value") {
      if (!parseValue(next(), options)) return usage(), 2;
    } else {
      usage();
      return 2;
    }
  }
  if (!usePty) return usage(), 2;

  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  if (::getppid() != parentAtStart) return 0;

  std::FILE* trace = traceFile.empty() ? nullptr : std::fopen(traceFile.c_str(), "w");
  ElmSimulator sim(options);
  sim.SetFault(fault);

  std::string slave;
  int slaveFd = -1;
  const int master = openPty(slave, slaveFd);
  if (master < 0) {
    std::perror("pty");
    return 1;
  }
  const std::string ready = "PTY " + slave;
  if (!readyFile.empty()) writeFileAtomically(readyFile, ready + "\n");
  std::printf("%s\n", ready.c_str());
  std::fflush(stdout);

  std::string line;
  char buffer[1024];
  for (;;) {
    pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0}, {master, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (!fds[1].revents) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) {
      // Nobody has the device open: wait a little instead of spinning on the hang-up.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n' || c == 0) continue;
      if (c != '\r') {
        if (line.size() < 256) line.push_back(c);
        continue;
      }
      if (!faultFile.empty()) {
        std::ifstream in(faultFile);
        std::string word;
        if (in >> word) {
          if (const auto f = FaultByName(word)) sim.SetFault(*f);
        } else {
          sim.SetFault(fault);
        }
      }
      const auto answer = sim.Handle(line);
      if (trace) {
        std::fprintf(trace, "%s -> %s\n", line.c_str(), answer ? "answered" : "silent");
        std::fflush(trace);
      }
      line.clear();
      if (!answer) continue;
      if (sim.CurrentFault() == Fault::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(sim.SlowMs()));
      writeAll(master, *answer);
    }
  }
  if (trace) std::fclose(trace);
  if (slaveFd >= 0) ::close(slaveFd);
  ::close(master);
  return 0;
}
