// The message screen (request 60): a text, a title and up to five answer buttons chosen by the
// message type; the button the user presses is the one-byte answer. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/channel/screen_channel.h"
#include "core/screens/navigation_trail.h"

namespace torqwin::core {

inline constexpr int kMessageSlots = 5;
inline constexpr uint16_t kMessagePrintBit = 0x0040;
inline constexpr uint16_t kMessageHelpBit = 0x0080;
inline constexpr uint32_t kTextPromptMessage = 0x10000D13;  // "Prompt message"

// One answer button of the message screen (command 3012 + slot).
struct MsgSlot {
  bool shown = false;
  bool enabled = true;
  uint32_t labelId = 0;
  std::string fallback;  // English label when the text of labelId is empty
  uint8_t value = 0;     // answer byte; 0 = the button answers nothing
};

using MsgSlots = std::array<MsgSlot, kMessageSlots>;

// The buttons of a message type that sets its own (types 0-8, 22, 23 and 25): the type's buttons
// shown with their labels and values, every other slot hidden (its value kept); type 0 hides and
// clears all five. Returns the number of slots the type uses, or -1 for any other type (nothing
// changed). The picture screen sets its slots the same way.
int SetMessageTypeSlots(MsgSlots& slots, int type);
// The Print (bit 0x0040) and Help (bit 0x0080) buttons of a type word, in the slots from `used`
// on; `printSlot` and `helpSlot` get their slot numbers (-1 when there is none).
void AddMessageExtraSlots(MsgSlots& slots, uint16_t typeWord, int used, int& printSlot, int& helpSlot);

class MessageModel {
 public:
  enum class PressResult { None, Answered, Print, Help };

  MessageModel(IScreenChannel& channel, NavigationTrail& trail, TextDecoder decoder);

  // Reads request 60, sets the slots up; types 0 and 9 are answered before this returns.
  void LoadRequest();
  // Command 3012 + slot.
  PressResult PressSlot(int slot);

  const std::array<MsgSlot, kMessageSlots>& Slots() const { return slots_; }
  int MessageType() const { return type_; }
  int PrintSlot() const { return printSlot_; }
  int HelpSlot() const { return helpSlot_; }
  // The message text with "\r\n" line breaks.
  const std::string& Text() const { return text_; }
  // The request's title; empty means the default title (text 0x10000D13).
  const std::string& Title() const { return title_; }
  bool TitleIsDefault() const { return titleDefault_; }
  // True from the answer until the next request.
  bool Answered() const { return answered_; }
  uint8_t AnswerByte() const { return answer_; }

  // Line breaks as the message shows them: every "\n" becomes "\r\n", then "\r\r\n" becomes "\r\n".
  static std::string NormaliseLineBreaks(std::string_view text);

 private:
  void SendAnswer();

  IScreenChannel& channel_;
  NavigationTrail& trail_;
  TextDecoder decoder_;
  std::array<MsgSlot, kMessageSlots> slots_{};
  int type_ = 0;
  int printSlot_ = -1;
  int helpSlot_ = -1;
  std::string text_;
  std::string title_;
  bool titleDefault_ = true;
  bool answered_ = true;  // no open request until the first LoadRequest
  uint8_t answer_ = 0;
};

}  // namespace torqwin::core
