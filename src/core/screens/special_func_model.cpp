#include "core/screens/special_func_model.h"

#include <algorithm>

#include "core/common/request_codes.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_event.h"

namespace torqwin::core {
namespace {

constexpr uint8_t kTextRowsMode = 0x80;

}  // namespace

SpecialFuncModel::SpecialFuncModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder)
    : answer_(channel), list_(list), decoder_(decoder), resolver_(decoder) {}

void SpecialFuncModel::LoadRequest() {
  answer_.Arm();
  cacheUsed_ = false;
  auto buffer = PayloadSpan(answer_.Buffer());
  const uint8_t mode = buffer.size() > 3 ? buffer[3] : 0;
  answerAtOnce_ = mode != 0xFF && mode != 0x8F;
  ByteReader reader(buffer, kAnswerPayloadOffset);
  title_ = ReadTitleAndButtons(reader, decoder_, buttons_);

  const uint8_t form = reader.ReadU8().value_or(0);
  const uint16_t rowCount = reader.ReadU16be().value_or(0);
  const int shown = std::min<int>(rowCount, MultiList::kMaxRows);
  list_.SetColumns(3);
  if (mode == kTextRowsMode) {
    std::vector<std::array<std::string, 3>> rows;
    const std::vector<TextItemBytes> read = ReadTextItems(reader, rowCount, shown);
    rows.reserve(read.size());
    for (const TextItemBytes& text : read)
      rows.push_back(
          {DecodeWith(decoder_, text.name), DecodeWith(decoder_, text.value), DecodeWith(decoder_, text.unit)});
    if (list_.RowCount() != static_cast<int>(rows.size())) {
      list_.Clear();
      for (size_t i = 0; i < rows.size(); ++i) list_.AddRow();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      for (int c = 0; c < 3; ++c) list_.SetCellText(static_cast<int>(i), c, rows[i][static_cast<size_t>(c)]);
    }
  } else {
    // Every row is read so the message after them is found; at most 300 are shown.
    const IdItems read = ReadIdItems(reader, rowCount, shown, form);
    const std::vector<ItemKey>& keys = read.keys;
    const std::vector<ItemKey>& unitKeys = read.unitKeys;
    const std::vector<std::string_view>& values = read.values;
    cacheUsed_ = !resolver_.Empty() && resolver_.Matches(keys, unitKeys);
    bool resolved = cacheUsed_;
    if (!cacheUsed_) {
      resolved = resolver_.Resolve(keys, unitKeys, form, {});
      list_.Clear();
      if (resolved) {
        for (size_t i = 0; i < keys.size(); ++i) list_.AddRow();
      }
    }
    if (resolved) {
      const auto& items = resolver_.Items();
      for (size_t i = 0; i < items.size() && i < values.size(); ++i) {
        const std::string value = DecodeWith(decoder_, values[i]);
        const std::string unit = ConvertUnitName(items[i].unit);
        const std::string shownValue = ShownValue(value, items[i]);
        list_.SetCellText(static_cast<int>(i), 0, items[i].name);
        list_.SetCellText(static_cast<int>(i), 1, shownValue);
        list_.SetCellText(static_cast<int>(i), 2, unit);
        // The status line shows the last row the table knows.
        if (items[i].name != kUnknownItemText) status_ = items[i].name + " " + value + " " + items[i].unit;
      }
    }
  }

  const auto message = reader.ReadCString();
  message_ = message ? DecodeWith(decoder_, *message) : std::string();
  if (message_.empty()) message_ = "1";
  // The first new message after a press is its result, in the record of the diagnosis.
  if (resultPending_ && message_ != "1" && message_ != messageAtPress_) {
    resultPending_ = false;
    answer_.NotifySession(MakeSessionEvent(SessionEventKind::Result, request::kSpecialFunction, message_));
  }

  const auto low = reader.ReadU16be();
  const auto high = reader.ReadU16be();
  const auto position = reader.ReadU16be();
  if (low && high && position) {
    low_ = *low;
    high_ = std::max<int>(*low, *high);  // low above high: a range of one value
    position_ = std::clamp<int>(static_cast<int16_t>(*position), low_, high_);
  }

  // A press kept from a time when no request was waiting is delivered with this request, even
  // one that would wait, but only when this request shows the buttons it was pressed on: on
  // another question it would answer what the technician did not choose.
  if (answerByte_ != kSpecialKeyNone && !SameButtons(pressedOn_, buttons_.Buttons())) {
    answerByte_ = kSpecialKeyNone;
    pressDropped_ = true;
  }
  if (answerAtOnce_ || answerByte_ != kSpecialKeyNone) {
    answer_.SendByte(answerByte_);
    answerByte_ = kSpecialKeyNone;
  }
}

bool SpecialFuncModel::ButtonEnabled(int k) const {
  const auto& buttons = buttons_.Buttons();
  return k >= 0 && k < kSpecialAnsweringButtons && k < static_cast<int>(buttons.size()) &&
         buttons[static_cast<size_t>(k)].enabled;
}

bool SpecialFuncModel::PressButton(int k) {
  if (!ButtonEnabled(k)) return false;
  answer_.NotifySession(MakeSessionEvent(SessionEventKind::Press, request::kSpecialFunction,
                                         buttons_.Buttons()[static_cast<size_t>(k)].caption, title_));
  resultPending_ = true;
  messageAtPress_ = message_;
  answerByte_ = static_cast<uint8_t>(k);  // the button base is 0
  if (!answerAtOnce_ && answer_.Open()) {
    answer_.SendByte(answerByte_);
    answerByte_ = kSpecialKeyNone;
  } else {
    pressedOn_ = buttons_.Buttons();  // kept: for a request that shows these buttons
  }
  return true;
}

bool SpecialFuncModel::TakeDroppedPress() {
  const bool dropped = pressDropped_;
  pressDropped_ = false;
  return dropped;
}

bool SpecialFuncModel::SameButtons(const std::vector<FunctionButton>& a, const std::vector<FunctionButton>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FunctionButton& x, const FunctionButton& y) {
    return x.key == y.key && x.caption == y.caption && x.enabled == y.enabled;
  });
}

}  // namespace torqwin::core
