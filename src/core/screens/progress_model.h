// The progress screen (request 80): a message and a progress bar while the diagnostic program
// works. Every request is answered at once with the pending key: 2 once after the user pressed
// Cancel, else 255. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kProgressKeyCancel = 2;
inline constexpr uint8_t kProgressKeyNone = 255;
inline constexpr uint32_t kTextProgressTitle = 0x10000027;  // "Progress bar"

class ProgressModel {
 public:
  ProgressModel(IScreenChannel& channel, TextDecoder decoder) : answer_(channel), decoder_(std::move(decoder)) {}

  void LoadRequest();
  // Command 2: delivered with the answer to the next request.
  void Cancel() { pending_ = kProgressKeyCancel; }

  // The position as sent (0-100 expected; the view clamps it).
  int Position() const { return position_; }
  // The position for a bar of 0-100.
  int ClampedPosition() const { return position_ > 100 ? 100 : position_; }
  const std::string& Message() const { return message_; }
  bool MessageChanged() const { return messageChanged_; }
  const std::string& Title() const { return title_; }  // empty: the default title
  uint8_t PendingKey() const { return pending_; }

 private:
  ScreenAnswer answer_;
  TextDecoder decoder_;
  int position_ = 0;
  std::string message_;
  bool messageChanged_ = false;
  std::string title_;
  uint8_t pending_ = kProgressKeyNone;
};

}  // namespace torqwin::core
