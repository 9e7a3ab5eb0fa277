// What the simulated devices (torqwin-elmsim, torqwin-vcisim) share: the pseudo-terminal they
// serve, the signals that end them, the ready line they announce and the files they write.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace torqwin::posix_io {

inline int g_stopPipe[2] = {-1, -1};

inline void OnStopSignal(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &b, 1);
}

// SIGTERM and SIGINT make the returned descriptor readable (to poll beside the device);
// SIGPIPE is ignored. -1 when the pipe cannot be made.
inline int WatchStopSignals() {
  if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  return g_stopPipe[0];
}

// Writes everything, waiting up to a second at a time for room; false when the peer is gone or
// stuck.
inline bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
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

// Writes through a temporary file and a rename, so a reader never sees half of it.
inline void WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return;
  }
  std::rename(tmp.c_str(), path.c_str());
}

// A pseudo-terminal in raw mode: returns its master (non-blocking), or -1. The slave stays open
// in `slaveFd`: holding it keeps the master readable while the program on the other side closes
// and reopens the device, and lets raw mode be set before the first byte flows.
inline int OpenRawPty(std::string& slavePath, int& slaveFd) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  const char* name = ::ptsname(master);
  if (!name) return -1;
  slavePath = name;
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

// The ready line ("PTY <slave path>", "TCP 127.0.0.1:<port>") on standard output and, when
// `readyFile` is set, as the whole content of that file.
inline void AnnounceReady(const std::string& readyFile, const std::string& ready) {
  const std::string line = ready + "\n";
  if (!readyFile.empty()) WriteFileAtomically(readyFile, line.data(), line.size());
  std::printf("%s", line.c_str());
  std::fflush(stdout);
}

}  // namespace torqwin::posix_io
