// The special-function screen (request 110): a title, up to eight answering function buttons
// (32 shown at most), a message box, a status line, a progress bar with a range and a table of
// values. Byte 3 0xFF or 0x8F holds the request until a function button is pressed; any other
// value answers at once with the last press since the previous answer (255 when none).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/screens/multi_list.h"
#include "core/screens/screen_answer.h"
#include "core/screens/screen_items.h"

namespace torqwin::core {

inline constexpr uint8_t kSpecialKeyNone = 255;
inline constexpr int kSpecialAnsweringButtons = 8;
inline constexpr uint32_t kTextSpecialTitle = 0x10000270;  // "Function test"

class SpecialFuncModel {
 public:
  SpecialFuncModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder);

  void LoadRequest();
  // Function button k (command 3017 + k). Buttons beyond the eighth answer nothing. True when
  // the press was answered at once or kept for the next request.
  bool PressButton(int k);

  const std::string& Title() const { return title_; }
  const std::vector<FunctionButton>& Buttons() const { return buttons_.Buttons(); }
  // Whether button k can be pressed: enabled by its attribute and one of the first eight.
  bool ButtonEnabled(int k) const;
  const std::string& Message() const { return message_; }
  const std::string& StatusLine() const { return status_; }
  int ProgressLow() const { return low_; }
  int ProgressHigh() const { return high_; }
  int ProgressPosition() const { return position_; }
  bool WaitMode() const { return !answerAtOnce_; }
  bool Waiting() const { return answer_.Open(); }
  uint8_t AnswerByte() const { return answerByte_; }
  bool KeyCacheUsed() const { return cacheUsed_; }
  // True once after a request dropped a kept press because it shows other buttons than the
  // press was made on (the key was not sent).
  bool TakeDroppedPress();

 private:
  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  ItemResolver resolver_;
  FunctionButtons buttons_;
  bool answerAtOnce_ = true;
  uint8_t answerByte_ = kSpecialKeyNone;
  std::string title_;
  std::string message_;
  std::string status_;
  int low_ = 0;
  int high_ = 100;
  int position_ = 0;
  bool cacheUsed_ = false;
  std::vector<FunctionButton> pressedOn_;  // the buttons shown when the kept press was made
  bool pressDropped_ = false;

  static bool SameButtons(const std::vector<FunctionButton>& a, const std::vector<FunctionButton>& b);
  bool resultPending_ = false;  // a press waits for the program's next message
  std::string messageAtPress_;
};

}  // namespace torqwin::core
