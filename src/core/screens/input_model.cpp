/*
 * Loads prompt, title, start text, input type and limits from a request, and sends the edited text
 * back in the answer. LoadRequest arms the answer, SetText replaces the text, and then Ok or Back
 * goes through Send, which encodes the text and cuts it to the space available. Only Ok checks the
 * range, and only for type '9'.
 */
#include "core/screens/input_model.h"

#include <limits>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetPrompt = 4;
constexpr size_t kTypeBytes = 2;  // one character and its terminating zero

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Cuts UTF-8 or code-page bytes to `limit` without leaving half of a UTF-8 sequence.
void CutToLimit(std::string& bytes, size_t limit) {
  if (bytes.size() <= limit) return;
  // bytes[end] is the first byte dropped. If it continues a sequence, the cut moves back to the
  // lead byte: with limit 5 and a two-byte character at 4 and 5, 4 bytes remain.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  bytes.resize(end);
}

}  // namespace

InputModel::InputModel(IScreenChannel& channel, TextDecoder decoder, TextEncoder encoder)
    : answer_(channel), decoder_(std::move(decoder)), encoder_(std::move(encoder)) {}

void InputModel::LoadRequest() {
  answer_.Arm();
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetPrompt);
  prompt_ = ReadRequestText(reader, decoder_);
  title_ = ReadRequestText(reader, decoder_);
  text_ = ReadRequestText(reader, decoder_);
  type_ = 0;
  // Without these two bytes the type stays 0, which means no filter and no range check.
  if (const auto type = reader.ReadBytes(kTypeBytes)) type_ = UpperAscii(static_cast<char>((*type)[0]));
  min_ = ReadRequestText(reader, decoder_);
  max_ = ReadRequestText(reader, decoder_);
}

bool InputModel::Allows(char type, char32_t c) {
  if (c < 32 || c > 126) return true;
  switch (type) {
    // The '-' passes at any position, as the filter sees one character at a time; ParseLong32
    // reads "1-2" as 1.
    case '9': return (c >= '0' && c <= '9') || c == '-';
    case 'X': return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 'A': return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    default: return true;
  }
}

int32_t InputModel::ParseLong32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // One above the positive limit, 2147483648, so that the smallest 32-bit number can still be
  // reached with a minus sign.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit also keeps the next multiplication by 10 far inside 64 bits,
    // however long the text is.
    if (value > kLimit) value = kLimit;  // saturates; the sign decides the limit below
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(value);
}

InputModel::OkResult InputModel::Ok() {
  if (!answer_.Open()) return OkResult::None;
  if (type_ == '9') {
    const int32_t value = ParseLong32(text_);
    // An empty limit is read as 0, not as "no limit".
    if (value < ParseLong32(min_) || value > ParseLong32(max_)) return OkResult::OutOfRange;
  }
  return Send(kInputOk) ? OkResult::Answered : OkResult::None;
}

bool InputModel::Back() { return Send(kInputBack); }

bool InputModel::Send(uint8_t value) {
  std::string bytes = encoder_ ? encoder_(text_) : text_;
  // Cut after encoding, because the limit counts answer bytes, not characters.
  CutToLimit(bytes, kInputMaxTextBytes);
  return answer_.Send([&](ByteWriter& w) {
    // The 6 is the header of 4, the answer byte and the terminating zero; the text "12" gives 8.
    w.WriteU16be(static_cast<uint16_t>(6 + bytes.size()));
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(value);
    w.WriteCString(bytes);
  });
}

}  // namespace torqwin::core
