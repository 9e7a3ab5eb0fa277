// TCP client for a VCI reached through its Wi-Fi module.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link_transport.h"

namespace torqwin::link {
namespace {

// Returns a connected socket that is still non-blocking, which read and write below rely on, or -1
// with nothing left open.
int connectWithTimeout(const addrinfo* ai, int timeoutMs) {
  const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
    // A non-blocking connect normally reports EINPROGRESS; any other error is final.
    if (errno != EINPROGRESS) {
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // Writable only means that the attempt has ended, and a refused connection gets there too.
    // SO_ERROR tells the two apart, and a time-out makes poll return 0.
    if (::poll(&p, 1, timeoutMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      ::close(fd);
      return -1;
    }
  }
  // Sends small frames at once instead of holding them back to be merged.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

class TcpTransport final : public Transport {
 public:
  explicit TcpTransport(const LinkConfig& config) : config_(config) {}
  ~TcpTransport() override { close(true); }

  bool open(bool /*fresh*/) override {
    if (fd_ >= 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be digits; service names are not looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(config_.host.c_str(), config_.port.c_str(), &hints, &list) != 0) return false;
    // Tries the addresses in turn until one connects. The time-out applies to each, so two silent
    // addresses at 3000 ms take about 6 seconds.
    for (const addrinfo* ai = list; ai && fd_ < 0; ai = ai->ai_next)
      fd_ = connectWithTimeout(ai, config_.connectTimeoutMs);
    ::freeaddrinfo(list);
    begin_ = end_ = 0;
    return fd_ >= 0;
  }

  bool isOpen() const override { return fd_ >= 0; }

  void write(const uint8_t* bytes, size_t count) override {
    while (fd_ >= 0 && count > 0) {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which ends the process by default.
      const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
      if (n > 0) {
        bytes += n;
        count -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        // The time-out limits one wait for room, not the whole write.
        if (::poll(&p, 1, config_.writeTimeoutMs) > 0) continue;
      }
      return;
    }
  }

  size_t read(uint8_t* buffer, size_t count) override {
    if (fd_ < 0) return 0;
    // The socket is asked only once the buffer is used up: 10 received bytes serve ten one-byte
    // reads with a single recv. A closed connection is therefore noticed only after the bytes
    // before it are delivered.
    if (begin_ == end_) {
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n == 0) {
        close(false);  // the module closed the connection; the next Open connects again
        return 0;
      }
      // Usually EAGAIN, meaning that nothing has arrived yet.
      if (n < 0) return 0;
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
    if (abort) {
      const linger l{1, 0};  // reset: nothing queued is delivered after a failed exchange
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd_);
    fd_ = -1;
    // Unread bytes of this connection must not show up in the next one.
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

std::unique_ptr<Transport> MakeTcpTransport(const LinkConfig& config) { return std::make_unique<TcpTransport>(config); }

}  // namespace torqwin::link
