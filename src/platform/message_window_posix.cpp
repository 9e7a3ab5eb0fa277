/*
 * Carries window messages over Unix sequenced-packet sockets, which keep packet boundaries, so one
 * receive yields one whole message or answer. The window side listens on a socket file, watches it
 * and its connections through one epoll descriptor, and hands decoded packets to the handler with
 * a PendingReply. The client side connects, writes packets and reads answers in order. Answers
 * carry no number, so the client counts those it stopped waiting for and reads them off before
 * sending again.
 */
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/ipc_names.h"
#include "platform/message_packet.h"
#include "platform/message_window.h"

namespace torqwin::platform {

using detail::GetI64;
using detail::kAnswerSize;
using detail::kPacketSize;
using detail::NowMs;
using detail::PutI64;

namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: with a 108-byte sun_path the longest path is 107
  // characters.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

void PendingReply::Answer(int64_t result) {
  // The descriptor is shared with the connection and turns -1 when that closes, so a late answer
  // cannot reach a new connection that got the same number.
  if (answered_ || !fd_ || *fd_ < 0) return;
  answered_ = true;
  uint8_t packet[kAnswerSize];
  PutI64(packet, result);
  ::send(*fd_, packet, sizeof packet, MSG_NOSIGNAL | MSG_DONTWAIT);
}

MessageWindow::~MessageWindow() {
  // Replies kept by the handler may outlive the window; the -1 makes their Answer do nothing.
  for (auto& [fd, shared] : connections_) {
    *shared = -1;
    ::close(fd);
  }
  if (listenFd_ >= 0) {
    // Only the endpoint this window made: a new shell may have put its own in its place while
    // this one was closing. Removed before the socket closes, so none can be made in between.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == endpointDev_ && st.st_ino == endpointIno_)
      ::unlink(path_.c_str());
    ::close(listenFd_);
  }
  if (epollFd_ >= 0) ::close(epollFd_);
}

std::unique_ptr<MessageWindow> MessageWindow::Create(const std::string& title, std::string* error) {
  auto path = WindowSocketPath(title, true, error);
  if (!path) return nullptr;
  sockaddr_un addr;
  if (!FillAddress(*path, addr)) {
    if (error) *error = "window path too long: " + *path;
    return nullptr;
  }
  std::unique_ptr<MessageWindow> w(new MessageWindow());
  w->path_ = *path;
  // Non-blocking, so that Accept can loop until no connection is waiting.
  w->listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (w->listenFd_ < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  // A socket file left by a crashed run: replace it unless a live window still answers there.
  if (FindWindow(title)) {
    if (error) {
      *error = "another shell of IPC namespace \"" + IpcNamespace().value_or("?") + "\" is running (its window \"" +
               title + "\" answers at " + *path + "); close it first, or give this one its own TORQWIN_IPC_NAMESPACE";
    }
    ::close(w->listenFd_);
    // The destructor of w runs on this return; -1 keeps it from closing the descriptor a second
    // time.
    w->listenFd_ = -1;
    return nullptr;
  }
  ::unlink(path->c_str());
  if (::bind(w->listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(w->listenFd_, 16) != 0) {
    if (error) *error = "listen on " + *path + ": " + std::strerror(errno);
    ::close(w->listenFd_);
    w->listenFd_ = -1;
    return nullptr;
  }
  ::chmod(path->c_str(), 0600);
  struct stat st;
  // Device and inode identify this very file, so the destructor can tell it from a later one at
  // the same path.
  if (::lstat(path->c_str(), &st) == 0) {
    w->endpointDev_ = st.st_dev;
    w->endpointIno_ = st.st_ino;
  }
  w->epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = w->listenFd_;
  ::epoll_ctl(w->epollFd_, EPOLL_CTL_ADD, w->listenFd_, &ev);
  return w;
}

// Repeats with a zero time-out until epoll reports nothing ready, so messages that arrive while
// handlers run are taken too.
void MessageWindow::ProcessEvents() {
  epoll_event events[16];
  for (;;) {
    const int n = ::epoll_wait(epollFd_, events, 16, 0);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == listenFd_) {
        Accept();
      } else if (connections_.count(fd)) {
        ReadConnection(fd);
      }
    }
  }
}

void MessageWindow::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's user id, so the client cannot choose what is compared here.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(fd);  // another user's process
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    // This shared integer is what each PendingReply of the connection holds; CloseConnection sets
    // it to -1.
    connections_[fd] = std::make_shared<int>(fd);
  }
}

void MessageWindow::ReadConnection(int fd) {
  for (;;) {
    // One spare byte exposes oversized packets: the kernel cuts a 40-byte packet to 33, which
    // fails the size test instead of passing as 32.
    uint8_t packet[kPacketSize + 1];
    const ssize_t n = ::recv(fd, packet, sizeof packet, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer has closed; other errors end the connection as well.
    if (n <= 0) {
      CloseConnection(fd);
      return;
    }
    if (static_cast<size_t>(n) != kPacketSize) continue;  // not a message: ignored
    WindowMessage msg;
    msg.message = GetI64(packet);
    msg.wParam = GetI64(packet + 8);
    msg.lParam = GetI64(packet + 16);
    msg.flags = GetI64(packet + 24);
    PendingReply reply;
    // A posted message leaves the reply without a descriptor, so Answer has no effect on it.
    if (msg.flags & kMessageFlagSent) reply.fd_ = connections_[fd];
    if (handler_) {
      handler_(msg, reply);
    } else {
      reply.Answer(0);
    }
    // The handler may run a nested event loop that closed this connection.
    if (!connections_.count(fd)) return;
  }
}

// Marks the shared descriptor dead before closing it, because the system may hand out the number
// again at once. A second call for the same connection finds no entry and returns.
void MessageWindow::CloseConnection(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  *it->second = -1;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  connections_.erase(it);
}

MessageClient::~MessageClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<MessageClient> MessageClient::Connect(const std::string& title, std::string* error) {
  auto path = WindowSocketPath(title, false, error);
  if (!path) return nullptr;
  sockaddr_un addr;
  if (!FillAddress(*path, addr)) return nullptr;
  // Unlike the window's sockets this one blocks; time limits come from poll in ReadAnswer.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (error) *error = "no window \"" + title + "\"";
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<MessageClient> c(new MessageClient());
  c->fd_ = fd;
  return c;
}

bool MessageClient::Post(int64_t message, int64_t wParam, int64_t lParam) {
  uint8_t packet[kPacketSize];
  PutI64(packet, message);
  PutI64(packet + 8, wParam);
  PutI64(packet + 16, lParam);
  PutI64(packet + 24, 0);
  // True means the packet was queued, not that the window has handled it.
  return ::send(fd_, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
}

std::optional<int64_t> MessageClient::Send(int64_t message, int64_t wParam, int64_t lParam, int timeoutMs) {
  uint8_t packet[kPacketSize];
  PutI64(packet, message);
  PutI64(packet + 8, wParam);
  PutI64(packet + 16, lParam);
  PutI64(packet + 24, kMessageFlagSent);
  // One deadline covers both settling and waiting: with 200 ms, if old answers take 150, about 50
  // remain for this one.
  const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  // Must come before the new packet goes out, or an old answer would be read as the result of this
  // message.
  if (!SettleOwed(deadline)) return std::nullopt;
  if (::send(fd_, packet, sizeof packet, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof packet)) return std::nullopt;
  auto answer = ReadAnswer(deadline);
  // The window may still answer after the time-out, so the debt is recorded; a closed peer owes
  // nothing.
  if (!answer && PeerAlive()) ++owed_;
  return answer;
}

bool MessageClient::SettleOwedAnswers(int timeoutMs) { return SettleOwed(timeoutMs < 0 ? -1 : NowMs() + timeoutMs); }

bool MessageClient::SettleOwed(int64_t deadline) {
  while (owed_ > 0) {
    // On failure the count stays, so a later call goes on settling where this one stopped.
    if (!ReadAnswer(deadline)) return false;
    --owed_;
  }
  return true;
}

// Waits for one packet and decodes it. The remaining time is worked out anew on every pass, so an
// interrupting signal does not extend the wait.
std::optional<int64_t> MessageClient::ReadAnswer(int64_t deadlineMs) {
  for (;;) {
    int wait = -1;
    if (deadlineMs >= 0) {
      const int64_t left = deadlineMs - NowMs();
      // Zero left still polls once, which lets an answer that is already there be taken.
      if (left < 0) return std::nullopt;
      wait = static_cast<int>(left);
    }
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    uint8_t answer[kPacketSize];
    const ssize_t n = ::recv(fd_, answer, sizeof answer, 0);
    if (n < 0 && errno == EINTR) continue;
    // Covers a closed peer (0 bytes) and packets of the wrong size as well as errors.
    if (n != static_cast<ssize_t>(kAnswerSize)) return std::nullopt;
    return GetI64(answer);
  }
}

bool MessageClient::PeerAlive() const {
  // POLLRDHUP has to be requested, while POLLHUP and POLLERR are reported regardless. Nothing is
  // read, so waiting answers stay queued.
  pollfd p{fd_, POLLRDHUP, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

// Makes a real connection and drops it at once; a socket file with no listener refuses it, which
// is how Create recognises a stale endpoint.
bool FindWindow(const std::string& title) { return MessageClient::Connect(title) != nullptr; }

}  // namespace torqwin::platform
