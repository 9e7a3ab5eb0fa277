/*
 * Turns each request into screen contents and sends back the action the user took since the
 * previous one. PageDown, PageUp and PressButton send nothing themselves: they leave the action in
 * action_, and a page move also leaves its target in movedPosition_ and movedRows_. LoadRequest
 * takes in the new contents, answers with the stored action and sets it back to none. The table's
 * rows live in the caller's MultiList, which must outlive the model.
 */
#include "core/screens/state_model.h"

#include <utility>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetButtonCount = 4;
constexpr uint8_t kButtonEnabledBit = 0x04;
constexpr uint8_t kTableFollows = 1;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kUnitColumn = 2;
// Row count reported for a page down, because the next page's real size is known only once its
// table arrives.
constexpr uint8_t kRowsAfterPageDown = 10;

}  // namespace

StateModel::StateModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder)
    : answer_(channel), list_(list), decoder_(std::move(decoder)) {}

bool StateModel::KnownLayout(int layout) {
  return layout == kTable || layout == kTablePaged || layout == kText || layout == kTextEditable ||
         layout == kTextReadOnly;
}

void StateModel::Activate() {
  answer_.Disarm();
  layout_ = kNone;
  action_ = kStateNone;
  stack_.clear();
  pageUpEnabled_ = pageDownEnabled_ = false;
  for (StateButton& b : buttons_) b = StateButton{};
  list_.Clear();
  list_.SetColumns(3);
  list_.SetAlignment(0);
  list_.SetMultipleSelection(false);
  list_.SetMaxSelection(1);
}

void StateModel::ApplyLayout(int layout) {
  // The same layout again keeps the table and the paging flags, so a request without a table
  // leaves the page on show.
  if (layout == layout_) return;
  layout_ = layout;
  list_.Clear();
  pageDownEnabled_ = layout == kTablePaged;
  pageUpEnabled_ = layout == kTablePaged;
}

void StateModel::ReadTable(ByteReader& reader) {
  if (reader.ReadU8().value_or(0) != kTableFollows) return;
  const auto rows = reader.ReadU16be();
  const auto total = reader.ReadU16be();
  const auto first = reader.ReadU16be();
  if (!rows || !total || !first || *rows > kStateMaxTableRows) return;  // the table stays as it is
  position_ = *first;
  pageUpEnabled_ = position_ != 0;
  // With 25 rows in total, position 10 and 10 rows give 20 < 25, so there is a next page; position
  // 20 and 5 rows give 25, so there is none.
  pageDownEnabled_ = uint32_t{position_} + *rows < *total;

  struct Row {
    std::string name, unit, value;
  };
  std::vector<Row> read;
  for (int i = 0; i < *rows && !reader.AtEnd(); ++i) {
    Row r;
    // The texts arrive as name, unit, value, while the columns show name, value, unit.
    r.name = ReadRequestText(reader, decoder_);
    r.unit = reader.AtEnd() ? std::string() : ReadRequestText(reader, decoder_);
    r.value = reader.AtEnd() ? std::string() : ReadRequestText(reader, decoder_);
    read.push_back(std::move(r));
  }
  const int count = static_cast<int>(read.size());
  if (list_.RowCount() != count) {
    list_.Clear();
    for (int i = 0; i < count; ++i) list_.AddRow();
  }
  for (int i = 0; i < count; ++i) {
    const Row& r = read[static_cast<size_t>(i)];
    list_.SetCellText(i, kNameColumn, r.name);
    list_.SetCellText(i, kValueColumn, r.value);
    list_.SetCellText(i, kUnitColumn, r.unit);
  }
}

void StateModel::LoadRequest() {
  answer_.Arm();
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetButtonCount);
  const uint16_t buttons = reader.ReadU16be().value_or(0);
  // A request too short to hold a layout reads as 0, which KnownLayout refuses, so the screen
  // stays as it is.
  const uint16_t layout = reader.ReadU16be().value_or(0);
  if (buttons <= kStateButtons && KnownLayout(layout)) {
    ApplyLayout(layout);
    title_ = ReadRequestText(reader, decoder_);
    for (std::string& text : texts_) text = ReadRequestText(reader, decoder_);
    for (int i = 0; i < kStateButtons; ++i) {
      StateButton& b = buttons_[static_cast<size_t>(i)];
      if (i < buttons) {
        b.label = ReadRequestText(reader, decoder_);
        b.enabled = (reader.ReadU8().value_or(0) & kButtonEnabledBit) != 0;
      } else {
        b = StateButton{};
      }
    }
    if (HasTable()) ReadTable(reader);
  }

  // The answer: a page move reports where it leads; otherwise the position and the list's rows.
  uint16_t position = position_;
  uint8_t rows = static_cast<uint8_t>(list_.RowCount() & 0xFF);
  // This must come after ReadTable, so that the page move's target replaces a position the same
  // request may have set.
  if (action_ == kStatePageDown || action_ == kStatePageUp) {
    position = position_ = movedPosition_;
    rows = movedRows_;
  }
  const uint8_t action = action_;
  answer_.Send([&](ByteWriter& w) {
    w.WriteU16be(9);
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(action);
    w.WriteU16be(position);
    w.WriteU8(0);
    w.WriteU8(rows);
  });
  action_ = kStateNone;
}

bool StateModel::PageDown() {
  if (!PageDownEnabled()) return false;
  const uint8_t rows = static_cast<uint8_t>(list_.RowCount() & 0xFF);
  stack_.push_back({position_, rows});
  // Position 20 with 10 rows leads to 30; the page left behind is pushed as {20, 10} for PageUp.
  movedPosition_ = static_cast<uint16_t>(position_ + rows);
  movedRows_ = kRowsAfterPageDown;
  action_ = kStatePageDown;
  // A second press is refused until a table with more rows, or a change to the paged layout,
  // enables it again.
  pageDownEnabled_ = false;
  return true;
}

bool StateModel::PageUp() {
  if (!PageUpEnabled()) return false;
  const Page page = stack_.back();
  stack_.pop_back();
  movedPosition_ = page.position;
  movedRows_ = page.rows;
  action_ = kStatePageUp;
  pageUpEnabled_ = false;
  return true;
}

bool StateModel::PressButton(int index) {
  if (index < 0 || index >= kStateButtons) return false;
  const StateButton& b = buttons_[static_cast<size_t>(index)];
  if (b.label.empty() || !b.enabled) return false;
  action_ = static_cast<uint8_t>(kStateButton1 + index);
  return true;
}

}  // namespace torqwin::core
