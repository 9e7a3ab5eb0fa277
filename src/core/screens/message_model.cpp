#include "core/screens/message_model.h"

#include <algorithm>

#include "core/common/byte_cursor.h"
#include "core/common/request_codes.h"
#include "core/state/session_event.h"
#include "core/texts/res_api.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetTypeWord = 4;

struct Label {
  uint32_t id;
  const char* fallback;
  uint8_t value;
};

constexpr Label kOk{0x10000000, "OK", 1};
constexpr Label kCancel{0x10000001, "Cancel", 2};
constexpr Label kYes{0x10000002, "Yes", 3};
constexpr Label kNo{0x10000003, "No", 4};
constexpr Label kRetry{0x10000005, "Retry", 5};
constexpr Label kIgnore{0x10000007, "Ignore", 6};
constexpr Label kAbort{0x10000006, "Abort", 7};
constexpr Label kPrevious{0x10000008, "Previous", 8};
constexpr Label kNext{0x10000009, "Next", 9};
constexpr Label kFinish{0x1000000E, "Finish", 10};
// Value 0 makes PressSlot report these two instead of answering, so the request stays open.
constexpr Label kPrint{0x1000000C, "Print", 0};
constexpr Label kHelp{0x10000004, "Help", 0};

struct TypeButtons {
  int type;
  int count;
  Label labels[3];
};

// Types whose buttons are fixed. Types 0 and 9 are handled apart; all others keep the buttons
// the previous request left.
constexpr TypeButtons kTypes[] = {
    {1, 1, {kOk}},
    {2, 1, {kCancel}},
    {3, 2, {kOk, kCancel}},
    {4, 2, {kYes, kNo}},
    {5, 3, {kYes, kNo, kCancel}},
    {6, 2, {kRetry, kCancel}},
    {7, 3, {kAbort, kRetry, kIgnore}},
    {8, 2, {kIgnore, kAbort}},
    {22, 2, {kNext, kCancel}},
    {23, 3, {kPrevious, kNext, kCancel}},
    {25, 2, {kPrevious, kFinish}},
};

}  // namespace

MessageModel::MessageModel(IScreenChannel& channel, NavigationTrail& trail, TextDecoder decoder)
    : channel_(channel), trail_(trail), decoder_(std::move(decoder)) {}

// The first pass puts "\r" before each "\n", which turns an existing "\r\n" into "\r\r\n"; the
// second folds that back. So "a\r\nb" comes out unchanged and "a\nb" gains its "\r".
std::string MessageModel::NormaliseLineBreaks(std::string_view text) {
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n')
      crlf += "\r\n";
    else
      crlf.push_back(c);
  }
  std::string out;
  out.reserve(crlf.size());
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf.compare(i, 3, "\r\r\n") == 0) {
      out += "\r\n";
      i += 2;
    } else {
      out.push_back(crlf[i]);
    }
  }
  return out;
}

namespace {

void SetSlot(MsgSlots& slots, int slot, const Label& label) {
  MsgSlot& s = slots[static_cast<size_t>(slot)];
  s.shown = true;
  s.labelId = label.id;
  s.fallback = label.fallback;
  s.value = label.value;
}

}  // namespace

int SetMessageTypeSlots(MsgSlots& slots, int type) {
  if (type == 0) {
    for (MsgSlot& s : slots) {
      s.shown = false;
      s.value = 0;
    }
    return 0;
  }
  for (const TypeButtons& t : kTypes) {
    if (t.type != type) continue;
    // Runs over all the slots so that buttons of an earlier, longer type are hidden; the test on
    // t.count also keeps k inside labels.
    for (int k = 0; k < kMessageSlots; ++k) {
      if (k < t.count)
        SetSlot(slots, k, t.labels[k]);
      else
        slots[static_cast<size_t>(k)].shown = false;
    }
    return t.count;
  }
  return -1;
}

// `used` is the first free slot, and Print goes before Help: type 4 with both bits fills slots 0
// and 1 itself, so Print gets 2 and Help 3.
void AddMessageExtraSlots(MsgSlots& slots, uint16_t typeWord, int used, int& printSlot, int& helpSlot) {
  printSlot = helpSlot = -1;
  if ((typeWord & kMessagePrintBit) != 0 && used < kMessageSlots) {
    SetSlot(slots, used, kPrint);
    printSlot = used++;
  }
  if ((typeWord & kMessageHelpBit) != 0 && used < kMessageSlots) {
    SetSlot(slots, used, kHelp);
    helpSlot = used++;
  }
}

void MessageModel::LoadRequest() {
  answered_ = false;
  for (MsgSlot& s : slots_) s.enabled = true;

  ByteReader reader(PayloadSpan(channel_.Buffer()), kOffsetTypeWord);
  const uint16_t word = reader.ReadU16be().value_or(0);
  // Masks out the Print and Help bits: 0x0045 is type 5 with a Print button.
  type_ = word & 0xFF3F;

  int used = 0;
  bool answerNow = false;
  if (type_ == 9) {
    for (int k = 1; k < kMessageSlots; ++k) slots_[static_cast<size_t>(k)].shown = false;
    MsgSlot& ok = slots_[0];
    ok.shown = true;
    ok.labelId = kOk.id;
    ok.fallback = kOk.fallback;  // the value stays as it is
    // Answers with the value left in slot 0. PressSlot sets it to 1 when OK is pressed, so the
    // next type 9 request reports the press.
    answer_ = ok.value;
    used = 1;
    answerNow = true;
  } else {
    used = std::max(0, SetMessageTypeSlots(slots_, type_));
    if (type_ == 0) {
      answer_ = 0;
      answerNow = true;
    }
  }
  AddMessageExtraSlots(slots_, word, used, printSlot_, helpSlot_);

  const auto text = reader.ReadCString();
  text_ = text ? NormaliseLineBreaks(decoder_ ? decoder_(*text) : std::string(*text)) : std::string();
  const auto title = reader.ReadCString();
  titleDefault_ = !title || title->empty();
  title_ = titleDefault_ ? std::string() : (decoder_ ? decoder_(*title) : std::string(*title));

  // Comes last because the answer goes into the buffer the text and title are read from, and
  // sending it releases the channel.
  if (answerNow) SendAnswer();
}

void MessageModel::SendAnswer() {
  ByteWriter writer(PayloadSpan(channel_.Buffer()));
  writer.WriteU16be(5);
  writer.Seek(4);
  writer.WriteU8(answer_);
  answered_ = true;
  channel_.ReleaseChannel();
}

MessageModel::PressResult MessageModel::PressSlot(int slot) {
  if (slot < 0 || slot >= kMessageSlots) return PressResult::None;
  MsgSlot& s = slots_[static_cast<size_t>(slot)];
  if (!s.shown || !s.enabled) return PressResult::None;

  PressResult result = PressResult::None;
  if (slot == 0) {
    s.enabled = false;
    if (type_ == 9) {
      s.value = 1;
      return PressResult::None;
    }
  }
  if (!answered_) {
    if (s.value != 0) {
      if (slot == 1 && (s.value == 2 || s.value == 4)) trail_.RestoreTrail();
      answer_ = s.value;
      SendAnswer();
      result = PressResult::Answered;
      channel_.NotifySession(
          MakeSessionEvent(SessionEventKind::Message, request::kMessageScreen, text_, TextOr(s.labelId, s.fallback)));
    } else if (slot == helpSlot_) {
      result = PressResult::Help;
    } else if (slot == printSlot_) {
      result = PressResult::Print;
    }
  }
  if (slot == 0) {
    for (MsgSlot& each : slots_) each.value = 0;
  }
  return result;
}

}  // namespace torqwin::core
