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
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include "elm_simulator.h"
#include "posix_io/sim_device.h"

namespace {

using torqwin::elmsim::ElmSimulator;
using torqwin::elmsim::Fault;
using torqwin::elmsim::FaultByName;
using torqwin::elmsim::SimOptions;
namespace posix_io = torqwin::posix_io;

void usage() {
  std::fprintf(stderr,
               "usage: torqwin-elmsim --pty [--ready-file FILE] [--trace FILE] [--ecus 1|2]\n"
               "  [--fault none|slow|nodata|unknown|stopped|unable|businit|garbled|silent]\n"
               "  [--fault-file FILE] [--slow-ms MS] [--value PID=HEX ...] [--iso9141]\n");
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

  const int stopFd = posix_io::WatchStopSignals();
  if (stopFd < 0) return 1;
  if (::getppid() != parentAtStart) return 0;

  std::FILE* trace = traceFile.empty() ? nullptr : std::fopen(traceFile.c_str(), "w");
  ElmSimulator sim(options);
  sim.SetFault(fault);

  std::string slave;
  int slaveFd = -1;
  const int master = posix_io::OpenRawPty(slave, slaveFd);
  if (master < 0) {
    std::perror("pty");
    return 1;
  }
  posix_io::AnnounceReady(readyFile, "PTY " + slave);

  std::string line;
  char buffer[1024];
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {master, POLLIN, 0}};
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
      posix_io::WriteAll(master, answer->data(), answer->size());
    }
  }
  if (trace) std::fclose(trace);
  if (slaveFd >= 0) ::close(slaveFd);
  ::close(master);
  return 0;
}
