// torqwin-vcisim: a simulated VCI behind a pseudo-terminal or a loopback TCP port.
//
//   torqwin-vcisim (--pty | --tcp PORT) [--ready-file FILE] [options]
//
// On start it prints one line to standard output and to the ready file: "PTY <slave path>" or
// "TCP 127.0.0.1:<port>". It ends on SIGTERM or SIGINT, and when its parent process dies.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "posix_io/sim_device.h"
#include "vci_simulator.h"

namespace {

using torqwin::vcisim::Faults;
using torqwin::vcisim::Identity;
using torqwin::vcisim::VciSimulator;
namespace posix_io = torqwin::posix_io;

void usage() {
  std::fprintf(stderr,
               "usage: torqwin-vcisim (--pty | --tcp PORT) [--ready-file FILE] [--trace FILE]\n"
               "  [--image-out FILE] [--pages PAGE:VERSION,...] [--capability WORD] [--serial TEXT]\n"
               "  [--system-name TEXT] [--link-version WORD] [--loader-layout]\n"
               "  faults: [--silent] [--noise] [--bad-complement] [--bad-length-high] [--bad-sum]\n"
               "  [--wrong-seq] [--keepalive] [--seq-ff] [--no-run-reply] [--oversize N]\n"
               "  [--fail-chunk N] [--silent-chunk N] [--split-reply MS]\n");
}

// Takes a list such as "1:0x0102,2:7", which gives page 1 version 258 and page 2 version 7. Base 0
// lets strtoul read decimal and 0x numbers. Pages are set while the list is read, so a bad item
// leaves the earlier ones set; main ends in that case.
bool parsePages(const char* text, VciSimulator& sim) {
  std::string s = text;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(pos, end - pos);
    const size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    const unsigned long page = std::strtoul(item.substr(0, colon).c_str(), nullptr, 0);
    const unsigned long version = std::strtoul(item.substr(colon + 1).c_str(), nullptr, 0);
    // Page numbers are one byte in the protocol; without this test 256 would be cut to page 0.
    if (page > 255) return false;
    sim.setPage(static_cast<uint8_t>(page), static_cast<uint32_t>(version));
    // Steps over the comma. After the last item this is size + 1, which ends the loop; a trailing
    // comma also just ends it.
    pos = end + 1;
  }
  return true;
}

// Port 0 lets the system pick a free port. The port really bound is read back into `boundPort`, so
// the ready line is right in that case too. Returns -1 on failure.
int listenTcp(int port, int& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  // End with the process that started us (a test or the demo script).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  const pid_t parentAtStart = ::getppid();

  bool usePty = false;
  int tcpPort = -1;
  std::string readyFile, traceFile, imageOut;
  const char* pages = nullptr;
  Identity identity;
  Faults faults;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--pty")
      usePty = true;
    else if (a == "--tcp")
      tcpPort = std::atoi(next());
    else if (a == "--ready-file")
      readyFile = next();
    else if (a == "--trace")
      traceFile = next();
    else if (a == "--image-out")
      imageOut = next();
    else if (a == "--pages")
      pages = next();
    else if (a == "--capability")
      identity.capabilityWord = static_cast<uint16_t>(std::strtoul(next(), nullptr, 0));
    else if (a == "--serial")
      identity.serialNumber = next();
    else if (a == "--system-name")
      identity.systemName = next();
    else if (a == "--link-version")
      identity.linkVersion = static_cast<uint16_t>(std::strtoul(next(), nullptr, 0));
    else if (a == "--loader-layout")
      identity.loaderLayout = true;
    else if (a == "--silent")
      faults.silent = true;
    else if (a == "--noise")
      faults.noise = true;
    else if (a == "--bad-complement")
      faults.badComplement = true;
    else if (a == "--bad-sum")
      faults.badSum = true;
    else if (a == "--bad-length-high")
      faults.badLengthHigh = true;
    else if (a == "--wrong-seq")
      faults.wrongSequence = true;
    else if (a == "--keepalive")
      faults.keepAlive = true;
    else if (a == "--seq-ff")
      faults.replySequenceFF = true;
    else if (a == "--no-run-reply")
      faults.noRunReply = true;
    else if (a == "--oversize")
      faults.oversize = std::strtoul(next(), nullptr, 0);
    else if (a == "--fail-chunk")
      faults.failChunk = std::atol(next());
    else if (a == "--silent-chunk")
      faults.silentChunk = std::atol(next());
    else if (a == "--split-reply")
      faults.splitReplyMs = std::atoi(next());
    else {
      usage();
      return 2;
    }
  }
  if (usePty == (tcpPort >= 0)) {
    usage();
    return 2;
  }

  const int stopFd = posix_io::WatchStopSignals();
  if (stopFd < 0) return 1;
  if (::getppid() != parentAtStart) return 0;  // the parent died before the death signal was set

  std::FILE* trace = traceFile.empty() ? nullptr : std::fopen(traceFile.c_str(), "w");
  int peer = -1;  // where replies go: the pty master or the connected client
  VciSimulator sim(
      identity, faults,
      [&](const uint8_t* b, size_t n) {
        if (peer >= 0) posix_io::WriteAll(peer, b, n);
      },
      [&](const std::string& line) {
        if (trace) {
          std::fprintf(trace, "%s\n", line.c_str());
          std::fflush(trace);
        }
      });
  if (pages && !parsePages(pages, sim)) {
    usage();
    return 2;
  }
  if (!imageOut.empty()) {
    sim.onImage = [&](uint8_t, const std::vector<uint8_t>& image) {
      posix_io::WriteFileAtomically(imageOut, image.data(), image.size());
    };
  }

  std::string ready;
  int slaveFd = -1, listenFd = -1;
  if (usePty) {
    std::string slave;
    peer = posix_io::OpenRawPty(slave, slaveFd);
    if (peer < 0) {
      std::perror("pty");
      return 1;
    }
    ready = "PTY " + slave;
  } else {
    int bound = 0;
    listenFd = listenTcp(tcpPort, bound);
    if (listenFd < 0) {
      std::perror("listen");
      return 1;
    }
    ready = "TCP 127.0.0.1:" + std::to_string(bound);
  }
  posix_io::AnnounceReady(readyFile, ready);

  uint8_t buffer[4096];
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {-1, POLLIN, 0}};
    if (usePty || peer >= 0)
      fds[1].fd = peer;
    else
      fds[1].fd = listenFd;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (!fds[1].revents) continue;
    if (!usePty && peer < 0) {
      peer = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      sim.reset();
      continue;
    }
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n > 0) {
      sim.feed(buffer, static_cast<size_t>(n));
    } else if (!usePty && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
      ::close(peer);  // the client went away: wait for the next one
      peer = -1;
    }
  }
  if (trace) std::fclose(trace);
  if (slaveFd >= 0) ::close(slaveFd);
  if (peer >= 0) ::close(peer);
  if (listenFd >= 0) ::close(listenFd);
  return 0;
}
