// Window messages on Windows. A window with title T is a real hidden top-level window of the
// class "TorqwinWindow" (+ "." + namespace when one is set), so "find window T" is FindWindow.
// Where the session has no desktop to put a top-level window on (a service, Wine without a
// display), it is a message-only window of the same class and title, which FindWindowEx with
// HWND_MESSAGE finds; both are searched.
// A message of the platform's form travels as WM_COPYDATA: the 32-byte packet (message number,
// first and second parameter, flags; signed 64-bit little-endian), the sender's number of the
// message in dwData and the sender's answer window in wParam. The window procedure only copies
// the packet; ProcessEvents hands it to the handler, and the answer of a sent message is posted
// back to the sender's answer window (a message-only window) with its number, so a late answer
// is never taken for the answer of a later message. A private message (WM_APP to 0xBFFF) that
// another program sends or posts to the window directly, as a diagnostic program sends 0x86EF,
// is handled at once inside the window procedure.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/ipc_names.h"
#include "platform/message_packet.h"
#include "platform/message_window.h"
#include "platform/win32_util.h"

#undef FindWindow  // the system's macro for FindWindowA; this file defines platform::FindWindow

namespace torqwin::platform {

using detail::GetI64;
using detail::kPacketSize;
using detail::NowMs;
using detail::PutI64;

namespace {

constexpr UINT kAnswerMessage = WM_APP + 1;  // to an answer window: wParam number, lParam result
constexpr const wchar_t* kAnswerClass = L"TorqwinAnswer";

// The window of class `cls` and title `title`: top-level first, then message-only.
HWND FindByClassAndTitle(const std::wstring& cls, const std::wstring& title) {
  HWND hwnd = ::FindWindowW(cls.c_str(), title.c_str());
  return hwnd ? hwnd : ::FindWindowExW(HWND_MESSAGE, nullptr, cls.c_str(), title.c_str());
}

std::optional<std::wstring> WindowClass(std::string* error) {
  auto ns = IpcNamespace(error);
  if (!ns) return std::nullopt;
  return win32::Wide("TorqwinWindow" + (ns->empty() ? std::string() : "." + *ns));
}

bool RegisterClassOnce(const std::wstring& name, WNDPROC procedure) {
  static std::mutex mutex;
  static std::set<std::wstring> registered;
  std::lock_guard lock(mutex);
  if (registered.count(name)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = name.c_str();
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(name);
  return true;
}

void Encode(uint8_t* packet, int64_t message, int64_t wParam, int64_t lParam, int64_t flags) {
  PutI64(packet, message);
  PutI64(packet + 8, wParam);
  PutI64(packet + 16, lParam);
  PutI64(packet + 24, flags);
}

}  // namespace

struct WindowProcedure {
  static LRESULT CALLBACK Main(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window && msg == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data || data->cbData != kPacketSize || !data->lpData) return FALSE;  // not a message: ignored
      const auto* p = static_cast<const uint8_t*>(data->lpData);
      MessageWindow::Received r;
      r.message.message = GetI64(p);
      r.message.wParam = GetI64(p + 8);
      r.message.lParam = GetI64(p + 16);
      r.message.flags = GetI64(p + 24);
      r.peer = reinterpret_cast<void*>(wParam);
      r.sequence = static_cast<int64_t>(data->dwData);
      window->inbox_.push_back(r);
      return TRUE;
    }
    if (window && msg >= WM_APP && msg <= 0xBFFF) {
      WindowMessage m;
      m.message = msg;
      m.wParam = static_cast<int64_t>(wParam);
      m.lParam = static_cast<int64_t>(lParam);
      const bool sent = ::InSendMessage() != FALSE;
      m.flags = sent ? kMessageFlagSent : 0;
      return static_cast<LRESULT>(window->DeliverNow(m, sent));
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

void PendingReply::Answer(int64_t result) {
  if (answered_ || !fd_ || *fd_ < 0) return;
  answered_ = true;
  if (peer_) {
    ::PostMessageW(static_cast<HWND>(peer_), kAnswerMessage, static_cast<WPARAM>(sequence_),
                   static_cast<LPARAM>(result));
  } else {
    ::ReplyMessage(static_cast<LRESULT>(result));  // inside the window procedure only (DeliverNow)
  }
}

MessageWindow::~MessageWindow() {
  if (hwnd_) ::DestroyWindow(static_cast<HWND>(hwnd_));
}

std::unique_ptr<MessageWindow> MessageWindow::Create(const std::string& title, std::string* error) {
  auto cls = WindowClass(error);
  if (!cls) return nullptr;
  if (title.empty()) {
    if (error) *error = "invalid window title";
    return nullptr;
  }
  if (FindWindow(title)) {
    if (error) {
      *error = "another shell of IPC namespace \"" + IpcNamespace().value_or("?") + "\" is running (its window \"" +
               title + "\" exists); close it first, or give this one its own TORQWIN_IPC_NAMESPACE";
    }
    return nullptr;
  }
  if (!RegisterClassOnce(*cls, &WindowProcedure::Main)) {
    if (error) *error = "window class: " + win32::LastErrorText();
    return nullptr;
  }
  std::unique_ptr<MessageWindow> w(new MessageWindow());
  const std::wstring wideTitle = win32::Wide(title);
  HWND hwnd = ::CreateWindowExW(0, cls->c_str(), wideTitle.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    hwnd = ::CreateWindowExW(0, cls->c_str(), wideTitle.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  }
  if (!hwnd) {
    if (error) *error = "window \"" + title + "\": " + win32::LastErrorText();
    return nullptr;
  }
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w.get()));
  w->hwnd_ = hwnd;
  w->path_ = title;
  return w;
}

int64_t MessageWindow::DeliverNow(const WindowMessage& message, bool sent) {
  PendingReply reply;
  auto live = std::make_shared<int>(sent ? 1 : -1);
  reply.fd_ = live;
  if (handler_) handler_(message, reply);
  *live = -1;  // ReplyMessage is only good while this message is being handled
  return 1;
}

void MessageWindow::ProcessEvents() {
  MSG m;
  // Sent messages (WM_COPYDATA) are delivered by PeekMessage itself.
  while (::PeekMessageW(&m, static_cast<HWND>(hwnd_), 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  // One at a time from the front: a handler that runs a nested loop goes on in order.
  while (!inbox_.empty()) {
    const Received r = inbox_.front();
    inbox_.erase(inbox_.begin());
    PendingReply reply;
    if (r.message.flags & kMessageFlagSent) {
      reply.fd_ = std::make_shared<int>(0);
      reply.peer_ = r.peer;
      reply.sequence_ = r.sequence;
    }
    if (handler_) {
      handler_(r.message, reply);
    } else {
      reply.Answer(0);
    }
  }
}

MessageClient::~MessageClient() {
  if (answerWindow_) ::DestroyWindow(static_cast<HWND>(answerWindow_));
}

std::unique_ptr<MessageClient> MessageClient::Connect(const std::string& title, std::string* error) {
  auto cls = WindowClass(error);
  if (!cls) return nullptr;
  HWND target = FindByClassAndTitle(*cls, win32::Wide(title));
  if (!target) {
    if (error) *error = "no window \"" + title + "\"";
    return nullptr;
  }
  if (!RegisterClassOnce(kAnswerClass, &::DefWindowProcW)) {
    if (error) *error = "window class: " + win32::LastErrorText();
    return nullptr;
  }
  HWND answers = ::CreateWindowExW(0, kAnswerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (!answers) {
    if (error) *error = "answer window: " + win32::LastErrorText();
    return nullptr;
  }
  std::unique_ptr<MessageClient> c(new MessageClient());
  c->target_ = target;
  c->answerWindow_ = answers;
  return c;
}

namespace {

enum class Delivery { Taken, Late, Refused };

// Hands one packet to the window (deadlineMs < 0: no limit). Late: the window did not take it in
// time but may still take it (and answer it) later.
Delivery Deliver(HWND target, HWND answers, int64_t sequence, const uint8_t* packet, int64_t deadlineMs) {
  COPYDATASTRUCT data{};
  data.dwData = static_cast<ULONG_PTR>(sequence);
  data.cbData = kPacketSize;
  data.lpData = const_cast<uint8_t*>(packet);
  const auto w = reinterpret_cast<WPARAM>(answers);
  const auto l = reinterpret_cast<LPARAM>(&data);
  if (deadlineMs < 0) return ::SendMessageW(target, WM_COPYDATA, w, l) == TRUE ? Delivery::Taken : Delivery::Refused;
  DWORD_PTR taken = 0;
  const auto wait = static_cast<UINT>(std::max<int64_t>(1, deadlineMs - NowMs()));
  if (::SendMessageTimeoutW(target, WM_COPYDATA, w, l, SMTO_NORMAL, wait, &taken))
    return taken == TRUE ? Delivery::Taken : Delivery::Refused;
  return ::GetLastError() == ERROR_TIMEOUT && ::IsWindow(target) ? Delivery::Late : Delivery::Refused;
}

}  // namespace

bool MessageClient::Post(int64_t message, int64_t wParam, int64_t lParam) {
  uint8_t packet[kPacketSize];
  Encode(packet, message, wParam, lParam, 0);
  return Deliver(static_cast<HWND>(target_), static_cast<HWND>(answerWindow_), ++sequence_, packet, NowMs() + 10000) !=
         Delivery::Refused;
}

std::optional<int64_t> MessageClient::Send(int64_t message, int64_t wParam, int64_t lParam, int timeoutMs) {
  uint8_t packet[kPacketSize];
  Encode(packet, message, wParam, lParam, kMessageFlagSent);
  const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  if (!SettleOwed(deadline)) return std::nullopt;
  const Delivery delivery =
      Deliver(static_cast<HWND>(target_), static_cast<HWND>(answerWindow_), ++sequence_, packet, deadline);
  if (delivery == Delivery::Refused) return std::nullopt;
  if (delivery == Delivery::Late) {
    ++owed_;  // its answer may still come, and is settled before the next message
    return std::nullopt;
  }
  auto answer = ReadAnswer(deadline);
  if (!answer && PeerAlive()) ++owed_;
  return answer;
}

bool MessageClient::SettleOwedAnswers(int timeoutMs) { return SettleOwed(timeoutMs < 0 ? -1 : NowMs() + timeoutMs); }

bool MessageClient::SettleOwed(int64_t deadline) {
  while (owed_ > 0) {
    if (!ReadAnswer(deadline)) return false;
  }
  return true;
}

// Reads one answer. While answers are owed (SettleOwed), any answer is the next owed one: they
// come in the order the messages went. Otherwise only the answer of the last message sent
// counts; a stray one of an earlier message is dropped.
std::optional<int64_t> MessageClient::ReadAnswer(int64_t deadlineMs) {
  const bool settling = owed_ > 0;
  for (;;) {
    MSG m;
    while (::PeekMessageW(&m, static_cast<HWND>(answerWindow_), kAnswerMessage, kAnswerMessage, PM_REMOVE)) {
      const auto sequence = static_cast<int64_t>(m.wParam);
      const auto result = static_cast<int64_t>(m.lParam);
      if (settling) {
        --owed_;
        return result;
      }
      if (sequence == sequence_) return result;
    }
    if (!PeerAlive()) return std::nullopt;
    int64_t wait = 100;
    if (deadlineMs >= 0) {
      const int64_t left = deadlineMs - NowMs();
      if (left <= 0) return std::nullopt;
      wait = std::min<int64_t>(wait, left);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait), QS_POSTMESSAGE | QS_SENDMESSAGE);
  }
}

bool MessageClient::PeerAlive() const { return target_ && ::IsWindow(static_cast<HWND>(target_)); }

bool FindWindow(const std::string& title) {
  auto cls = WindowClass(nullptr);
  return cls && !title.empty() && FindByClassAndTitle(*cls, win32::Wide(title)) != nullptr;
}

}  // namespace torqwin::platform
