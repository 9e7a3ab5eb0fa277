// Serial device in raw mode: 8 data bits, no parity, one stop bit, no flow control.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link_transport.h"
#include "posix_io/raw_serial.h"

namespace torqwin::link {
namespace {

bool baudConstant(int baud, speed_t& out) {
  static constexpr struct {
    int baud;
    speed_t speed;
  } kRates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& r : kRates) {
    if (r.baud == baud) {
      out = r.speed;
      return true;
    }
  }
  return false;
}

// Writes everything, waiting for room at most `timeoutMs` at a time.
void writeAll(int fd, const uint8_t* bytes, size_t count, int timeoutMs) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, timeoutMs) > 0) continue;
    }
    return;  // the line is gone or stuck: the reply time-out of the shell reports it
  }
}

class SerialTransport final : public Transport {
 public:
  explicit SerialTransport(const LinkConfig& config) : config_(config) {}
  ~SerialTransport() override { close(true); }

  bool open(bool fresh) override {
    if (fd_ >= 0) {
      if (fresh) ::tcflush(fd_, TCIFLUSH);
      return true;
    }
    speed_t speed;
    if (!baudConstant(config_.baud, speed)) return false;
    const int fd = posix_io::OpenRawSerial(config_.device, speed);
    if (fd < 0) return false;
    fd_ = fd;
    begin_ = end_ = 0;
    return true;
  }

  bool isOpen() const override { return fd_ >= 0; }

  void write(const uint8_t* bytes, size_t count) override {
    if (fd_ >= 0) writeAll(fd_, bytes, count, config_.writeTimeoutMs);
  }

  size_t read(uint8_t* buffer, size_t count) override {
    if (fd_ < 0) return 0;
    if (begin_ == end_) {
      // One system call fetches everything that has arrived; the shell takes it byte by byte.
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n <= 0) return 0;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(count, end_ - begin_);
    std::memcpy(buffer, buffer_ + begin_, n);
    begin_ += n;
    return n;
  }

  void close(bool abort) override {
    if (fd_ < 0) return;
    if (abort)
      ::tcflush(fd_, TCIOFLUSH);
    else
      ::tcdrain(fd_);
    ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
  }

 private:
  LinkConfig config_;
  int fd_ = -1;
  uint8_t buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::unique_ptr<Transport> MakeSerialTransport(const LinkConfig& config) {
  return std::make_unique<SerialTransport>(config);
}

}  // namespace torqwin::link
