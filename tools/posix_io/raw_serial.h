// A serial device in raw mode: 8 data bits, no parity, one stop bit, no flow control, reads that
// never block (the OBD-II program's adapter line, the link library's serial transport).
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace torqwin::posix_io {

// Opens `device` at `speed` with what arrived before dropped; returns the descriptor
// (non-blocking), or -1 with the reason in `error` when it is given.
inline int OpenRawSerial(const std::string& device, speed_t speed, std::string* error = nullptr) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = device + ": " + std::strerror(errno);
    return -1;
  }
  termios tio{};
  if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
    if (error) *error = device + ": not a serial device";
    ::close(fd);
    return -1;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    if (error) *error = device + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // Whatever the device sent while nobody listened belongs to no exchange. Output is left alone:
  // on a pseudo-terminal it may still hold the last frame of the previous exchange.
  ::tcflush(fd, TCIFLUSH);
  return fd;
}

}  // namespace torqwin::posix_io
