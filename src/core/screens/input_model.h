// The input screen (request 70): a prompt, a title and one edit field with an optional character
// filter and, for numbers, a range. OK answers 1 and Back answers 2, both with the field's text.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/channel/screen_channel.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kInputOk = 1;
inline constexpr uint8_t kInputBack = 2;
inline constexpr uint32_t kTextValuesOverRange = 0x10000505;  // "Values over range!"
// The answer is header (4) + answer byte + text + terminating zero and must end before the key
// mailbox, with its length in bytes 0-1: the text may take this many bytes.
inline constexpr size_t kInputMaxTextBytes = kPayloadEnd - 6;
// Characters the edit field accepts: every character fits the answer even at two bytes each.
inline constexpr int kInputMaxChars = static_cast<int>(kInputMaxTextBytes / 2);

// Turns the field's UTF-8 text into the bytes of the answer (the ANSI code page of the shell).
using TextEncoder = std::function<std::string(std::string_view)>;

class InputModel {
 public:
  enum class OkResult { None, Answered, OutOfRange };

  InputModel(IScreenChannel& channel, TextDecoder decoder, TextEncoder encoder);

  // Reads request 70; the request stays open until OK (in range) or Back.
  void LoadRequest();
  // The edit field's text, UTF-8.
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& Text() const { return text_; }
  // Command 3004. OutOfRange: type "9" and the number outside the limits; the request stays open
  // and the screen shows the message of kTextValuesOverRange.
  OkResult Ok();
  // Command 3001.
  bool Back();

  const std::string& Prompt() const { return prompt_; }
  const std::string& Title() const { return title_; }
  // The input type, upper-cased: '9', 'X', 'A', or another character (no filter); 0 = none.
  char Type() const { return type_; }
  const std::string& Minimum() const { return min_; }
  const std::string& Maximum() const { return max_; }
  bool Open() const { return answer_.Open(); }

  // The typing filter of an input type: control characters (below 32) and codes above 126 always
  // pass; "9" takes digits and '-', "X" hexadecimal digits, "A" letters; other types take all.
  static bool Allows(char type, char32_t c);
  // A decimal number read as the platform's text-to-long conversion reads it, with 32-bit limits
  // on every platform: leading blanks, an optional sign, digits; no digits = 0; beyond the
  // limits the nearest limit.
  static int32_t ParseLong32(std::string_view text);

 private:
  bool Send(uint8_t value);

  ScreenAnswer answer_;
  TextDecoder decoder_;
  TextEncoder encoder_;
  std::string prompt_;
  std::string title_;
  std::string text_;
  char type_ = 0;
  std::string min_;
  std::string max_;
};

}  // namespace torqwin::core
