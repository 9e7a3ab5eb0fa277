// The request dispatcher: runs on the user-interface thread for every message 0x86EF of the
// diagnostic program. It takes the display-channel semaphore without ever blocking the thread
// (when the semaphore is not free at once it tries again shortly afterwards), handles requests
// one at a time in arrival order, answers the requests it owns itself and hands screen
// requests to the screen host.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/diagnosis/screen_host.h"
#include "core/state/session_values.h"
#include "platform/message_window.h"

namespace torqwin::core {

class RequestDispatcher {
 public:
  // `scheduleRetry(delayMs)` must call RetryPending() once after about `delayMs` on this thread.
  // `values`: the running diagnosis's (requests 130, 150, 255 and 254 read and write them).
  RequestDispatcher(DisplayChannel& channel, SessionValues& values, IScreenHost& host, IMessageBox& messageBox,
                    std::function<void(int delayMs)> scheduleRetry);
  ~RequestDispatcher();

  // Message 0x86EF. A sent message is answered (1) once its request has been taken on.
  void OnDisplayRequest(platform::PendingReply reply);
  void RetryPending();
  size_t PendingCount() const { return pending_.size(); }
  // Answers and forgets requests that wait for the semaphore (after an abort).
  void DropPending();

 private:
  void Pump();
  void Dispatch(platform::PendingReply& reply);
  void HandleStart(std::span<uint8_t> buf);
  void HandleEnd();
  void HandleModalMessage(std::span<uint8_t> buf);

  DisplayChannel& channel_;
  SessionValues& values_;
  IScreenHost& host_;
  IMessageBox& messageBox_;
  std::function<void(int)> scheduleRetry_;
  std::deque<platform::PendingReply> pending_;
  bool dispatching_ = false;
  bool retryScheduled_ = false;
  int retryDelayMs_ = 1;
};

}  // namespace torqwin::core
