/*
 * Loads an actuator-test request into the list and turns button presses and row picks into
 * answers. LoadRequest() reads the buffer strictly front to back: title and buttons, optional
 * column block, key mode, item count, items, help text; each part has to be consumed for the next
 * one to be found. The layout byte selects the item form and wait mode. Wait mode then decides
 * whether PressButton() answers the open request or posts to the key mailbox, and whether
 * ChooseRow() accepts a pick at all.
 */
#include "core/screens/actuator_model.h"

#include <algorithm>

#include "core/common/request_codes.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_event.h"

namespace torqwin::core {
namespace {

// Both values keep the request open. The high nibble still selects the item form: 0x8F carries
// text items, 0xFF carries keys that the resolver looks up.
constexpr uint8_t kWaitLayoutA = 0xFF;
constexpr uint8_t kWaitLayoutB = 0x8F;

}  // namespace

ActuatorModel::ActuatorModel(IScreenChannel& channel, MultiList& list, NavigationTrail& trail, TextDecoder decoder)
    : answer_(channel), keys_(channel), list_(list), trail_(trail), decoder_(decoder), resolver_(decoder) {}

void ActuatorModel::Enter() {
  help_.clear();
  headers_.clear();
  keys_.Clear();
}

void ActuatorModel::LoadRequest() {
  answer_.Arm();
  keys_.Pump();
  cacheUsed_ = false;
  auto buffer = PayloadSpan(answer_.Buffer());
  // A buffer of three bytes or fewer counts as layout 0: mailbox mode, key items and no column
  // block.
  layout_ = buffer.size() > 3 ? buffer[3] : 0;
  waitMode_ = layout_ == kWaitLayoutA || layout_ == kWaitLayoutB;
  ByteReader reader(buffer, kAnswerPayloadOffset);
  title_ = ReadTitleAndButtons(reader, decoder_, buttons_);

  int blockColumns = 0;
  columnBlock_ = (layout_ & 0x0F) == 2;
  if ((layout_ & 0x0F) == 2) {
    // Every header is read; at most six are shown.
    const uint16_t c = reader.ReadU16be().value_or(0);
    headers_.clear();
    for (int i = 0; i < c; ++i) {
      const auto header = reader.ReadCString();
      if (!header) break;
      if (i < kActuatorMaxColumns) headers_.push_back(DecodeWith(decoder_, *header));
    }
    // At least 1 even when no header was read, because 0 means "no column block" when columns_ is
    // chosen below.
    blockColumns = std::max(1, static_cast<int>(headers_.size()));
  }
  const uint8_t keyMode = reader.ReadU8().value_or(0);
  const uint16_t sent = reader.ReadU16be().value_or(0);
  const int count = std::min<int>(sent, MultiList::kMaxRows);

  std::vector<ResolvedItem> items;
  std::vector<std::string> values;
  bool keepRows = false;
  // Every item is read, so the help text after them is found even when more than 300 came.
  if (TextItems()) {
    const std::vector<TextItemBytes> read = ReadTextItems(reader, sent, count);
    items.reserve(read.size());
    values.reserve(read.size());
    for (const TextItemBytes& text : read) {
      items.push_back(TextItem(DecodeWith(decoder_, text.name), DecodeWith(decoder_, text.unit)));
      values.push_back(DecodeWith(decoder_, text.value));
    }
  } else {
    const IdItems read = ReadIdItems(reader, sent, count, keyMode);
    values.reserve(read.values.size());
    for (std::string_view value : read.values) values.push_back(DecodeWith(decoder_, value));
    // The keys are looked up again only when they changed (the screen looks the same).
    cacheUsed_ = !resolver_.Empty() && resolver_.Matches(read.keys, read.unitKeys);
    // Resolve() runs only when the cached keys differ. If it fails, the rows and columns_ stay as
    // they were, while the help text and the answer are still handled.
    if (!cacheUsed_ && !resolver_.Resolve(read.keys, read.unitKeys, keyMode, {}))
      keepRows = true;  // rows keep their content
  }
  // Text items are this request's; looked-up items stay the resolver's.
  const std::vector<ResolvedItem>& shownItems = TextItems() ? items : resolver_.Items();

  if (!keepRows) {
    // Names and values come from two separate lists, so the shorter one bounds the index into
    // both.
    const int rows = static_cast<int>(std::min(shownItems.size(), values.size()));
    if (list_.RowCount() != rows) {
      list_.Clear();
      for (int i = 0; i < rows; ++i) list_.AddRow();
    }
    bool anyUnit = false;
    for (int i = 0; i < rows; ++i) {
      const ResolvedItem& item = shownItems[static_cast<size_t>(i)];
      const std::string unit = ConvertUnitName(item.unit);
      anyUnit = anyUnit || !unit.empty();
      // Three columns are needed while cells 0 to 2 are filled; the final number is known only
      // after every unit has been seen.
      list_.SetColumns(std::max(3, list_.ColumnCount()));
      list_.SetCellText(i, 0, item.name);
      list_.SetCellText(i, 1, ShownValue(values[static_cast<size_t>(i)], item));
      list_.SetCellText(i, 2, unit);
    }
    // The first match wins: header count of the column block, 1 for low nibble 3, 3 when some unit
    // is not empty, else 2. Layout 0x82 with four headers gives 4; layout 0x83 gives 1 even if
    // units came.
    columns_ = blockColumns > 0 ? blockColumns : (layout_ & 0x0F) == 3 ? 1 : anyUnit ? 3 : 2;
    list_.SetColumns(columns_);
  }

  const auto help = reader.AtEnd() ? std::nullopt : reader.ReadCString();
  const std::string helpText = help ? DecodeWith(decoder_, *help) : std::string();
  // An empty or repeated text keeps help_ and leaves a pending press waiting for a later message.
  helpChanged_ = !helpText.empty() && helpText != help_;
  if (helpChanged_) help_ = helpText;
  // The message that follows a press is its result, in the record of the diagnosis.
  if (helpChanged_ && resultPending_) {
    resultPending_ = false;
    answer_.NotifySession(MakeSessionEvent(SessionEventKind::Result, request::kActuatorTest, help_));
  }

  if (waitMode_) {
    list_.Select(MultiList::kClearSelection);
    while (list_.PageIndex() > 0) list_.PageUp();
  } else {
    answer_.SendByte(kActuatorKeyRow);
  }
}

std::vector<int> ActuatorModel::ColumnWidths(int w) const {
  // Integer division: a width of 500 gives 300 and 200, or 300, 100 and 100 with units. Columns
  // from a column block share the width equally.
  if (columns_ == 2 && !columnBlock_) return {3 * w / 5, 2 * w / 5};
  if (columns_ == 3 && !columnBlock_) return {3 * w / 5, w / 5, w / 5};
  return std::vector<int>(static_cast<size_t>(columns_), w / std::max(1, columns_));
}

ActuatorModel::PressResult ActuatorModel::PressButton(int index) {
  const auto& buttons = buttons_.Buttons();
  if (index < 0 || index >= static_cast<int>(buttons.size()) || !buttons[static_cast<size_t>(index)].enabled) {
    return PressResult::Ignored;
  }
  answer_.NotifySession(MakeSessionEvent(SessionEventKind::Press, request::kActuatorTest,
                                         buttons[static_cast<size_t>(index)].caption, title_));
  resultPending_ = true;
  // The open request takes the index itself, the mailbox takes index + 1: the first button is sent
  // as 0 here and as 1 below.
  if (waitMode_) return answer_.SendByte(static_cast<uint8_t>(index)) ? PressResult::Answered : PressResult::Ignored;
  switch (keys_.Press(static_cast<uint8_t>(index + 1))) {
    case KeyMailboxQueue::Result::Posted: return PressResult::Posted;
    case KeyMailboxQueue::Result::Queued: return PressResult::Queued;
    case KeyMailboxQueue::Result::Full: break;
  }
  return PressResult::QueueFull;
}

bool ActuatorModel::ChooseRow(int row, const std::string& windowTitle) {
  if (!waitMode_ || !answer_.Open() || row < 0 || row >= list_.RowCount()) return false;
  if (windowTitle.find(kQuickTestTitle) != std::string::npos) {
    std::vector<std::string> items;
    for (int i = 0; i < list_.RowCount(); ++i) items.push_back(list_.GetCellText(i, 0).value_or(""));
    trail_.ChooseItem(items, row);
  }
  list_.Select(row);
  // The key byte says that a row was picked; the row follows at offset 6, high byte first, so row
  // 258 is written as 01 02.
  return answer_.Send([row](ByteWriter& w) {
    ScreenAnswer::WriteByteAnswer(w, kActuatorKeyRow);
    w.Seek(6);
    w.WriteU16be(static_cast<uint16_t>(row));
  });
}

}  // namespace torqwin::core
