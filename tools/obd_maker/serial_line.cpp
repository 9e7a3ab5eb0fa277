#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "elm_line.h"
#include "posix_io/raw_serial.h"

namespace torqwin::obd {
namespace {

bool SpeedConstant(int baud, speed_t& out) {
  static constexpr struct {
    int baud;
    speed_t speed;
  } kRates[] = {{9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000}};
  for (const auto& r : kRates) {
    if (r.baud == baud) {
      out = r.speed;
      return true;
    }
  }
  return false;
}

class SerialLine final : public IElmLine {
 public:
  explicit SerialLine(int fd) : fd_(fd) {}
  ~SerialLine() override { ::close(fd_); }

  bool Write(std::string_view text) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!text.empty()) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    return true;
  }

  LineRead ReadToPrompt(int timeoutMs) override {
    LineRead result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[512];
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return result;
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return result;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return result;  // the device has gone
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '>') {
          result.prompt = true;
          return result;  // anything after the prompt belongs to no command of ours
        }
        // An answer is short; a line that floods us is cut (the parser then finds it garbled).
        if (buffer[i] != 0 && result.text.size() < 16384) result.text.push_back(buffer[i]);
      }
    }
  }

  void Discard() override {
    ::tcflush(fd_, TCIFLUSH);
    char buffer[256];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<IElmLine> OpenSerialLine(const std::string& device, int baud, std::string* error) {
  speed_t speed;
  if (!SpeedConstant(baud, speed)) {
    if (error) *error = "unsupported speed " + std::to_string(baud);
    return nullptr;
  }
  const int fd = posix_io::OpenRawSerial(device, speed, error);
  if (fd < 0) return nullptr;
  return std::make_unique<SerialLine>(fd);
}

}  // namespace torqwin::obd
