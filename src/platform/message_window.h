// Private window messages between processes: a top-level window with a title ("Tracmon",
// "ScreenRecorder") receives 32-byte messages (number, first and second parameter, flags) from
// other processes of the same user. Flags bit 0 set: the message is *sent*, the sender waits for
// the 8-byte result; clear: *posted*, no answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torqwin::platform {

struct WindowMessage {
  int64_t message = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  int64_t flags = 0;
};
inline constexpr int64_t kMessageFlagSent = 1;

// Answer to one sent message; may be given later than the handler's return (at most once).
class PendingReply {
 public:
  PendingReply() = default;
  bool ExpectsAnswer() const { return fd_ && *fd_ >= 0; }
  // Sends the 8-byte result; does nothing for posted messages, a second call or a closed peer.
  void Answer(int64_t result);

 private:
  friend class MessageWindow;
  std::shared_ptr<int> fd_;  // shared with the connection; -1 once it is closed
  bool answered_ = false;
#ifdef _WIN32
  void* peer_ = nullptr;  // the sender's answer window
  int64_t sequence_ = 0;  // the sender's number of this message
#endif
};

// The receiving side. All calls on one thread (the user-interface thread).
class MessageWindow {
 public:
  using Handler = std::function<void(const WindowMessage&, PendingReply)>;

  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // Listens as window `title`; a stale endpoint of a crashed run is replaced. A live window of
  // the same title in this IPC namespace (another shell running) is not: `error` says so. On
  // destruction the endpoint is removed only when it is still this window's own.
  static std::unique_ptr<MessageWindow> Create(const std::string& title, std::string* error = nullptr);

  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  // One descriptor to watch for readability; then call ProcessEvents. Windows: -1; the window's
  // messages arrive in the creating thread's message queue (wait with MsgWaitForMultipleObjects,
  // or let the thread's event loop dispatch them), and ProcessEvents hands them to the handler.
  int WaitFd() const { return epollFd_; }
  // Accepts connections and reads every waiting message; never blocks.
  void ProcessEvents();
  const std::string& Path() const { return path_; }

 private:
  MessageWindow() = default;
  void Accept();
  void ReadConnection(int fd);
  void CloseConnection(int fd);

  int listenFd_ = -1;
  int epollFd_ = -1;
  uint64_t endpointDev_ = 0;  // identity of the endpoint file this window made
  uint64_t endpointIno_ = 0;
  std::string path_;
  std::map<int, std::shared_ptr<int>> connections_;
  Handler handler_;
#ifdef _WIN32
  friend struct WindowProcedure;
  void* hwnd_ = nullptr;
  struct Received {
    WindowMessage message;
    void* peer = nullptr;
    int64_t sequence = 0;
  };
  std::vector<Received> inbox_;  // copied by the window procedure, handled by ProcessEvents
  // A private message sent or posted straight to the window (SendMessage of another program):
  // handled at once; its result is what the handler answers before it returns, else 1.
  int64_t DeliverNow(const WindowMessage& message, bool sent);
#endif
};

// The sending side: "find window" and send or post to it.
class MessageClient {
 public:
  ~MessageClient();
  MessageClient(const MessageClient&) = delete;
  MessageClient& operator=(const MessageClient&) = delete;

  // Connects to window `title`; nothing when no such window exists.
  static std::unique_ptr<MessageClient> Connect(const std::string& title, std::string* error = nullptr);

  bool Post(int64_t message, int64_t wParam = 0, int64_t lParam = 0);
  // Sends and waits for the result; nothing on time-out (timeoutMs < 0: no limit) or when the
  // window has gone. The answer of a message whose wait timed out is still owed: it is taken
  // (and dropped) before the next result is read, so results never shift by one.
  std::optional<int64_t> Send(int64_t message, int64_t wParam = 0, int64_t lParam = 0, int timeoutMs = -1);
  // Waits at most `timeoutMs` (< 0: no limit) for the answers owed to timed-out sends; true when
  // none is owed any more.
  bool SettleOwedAnswers(int timeoutMs);
  // False once the window has closed its end.
  bool PeerAlive() const;
  int Fd() const { return fd_; }

 private:
  MessageClient() = default;
  // Reads one answer before `deadlineMs` (steady clock, < 0: no limit).
  std::optional<int64_t> ReadAnswer(int64_t deadlineMs);
  bool SettleOwed(int64_t deadlineMs);
  int fd_ = -1;
  int owed_ = 0;  // answers of timed-out sends not read yet
#ifdef _WIN32
  void* target_ = nullptr;        // the window
  void* answerWindow_ = nullptr;  // this side's message-only window that answers are posted to
  int64_t sequence_ = 0;          // number of the last message sent
#endif
};

// True when a window with this title is listening.
bool FindWindow(const std::string& title);

}  // namespace torqwin::platform
