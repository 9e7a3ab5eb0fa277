/*
 * Turns a request buffer into list rows and the user's selection back into an answer. LoadRequest
 * arms the answer, rebuilds the list and reads the fields in buffer order, since the end of each
 * text fixes where the next field starts. Clicks and paging then change the list and the row and
 * page fields, and Ok or Back sends the result. The selection lives in the shared list, while
 * bits_ keeps what the program sent for items the list has no room for.
 */
#include "core/screens/multi_select_model.h"

#include <algorithm>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetLength = 0;
constexpr size_t kOffsetMode = 3;
constexpr size_t kOffsetCount = 4;
constexpr int kMarkerColumnWidth = 200;

// At least one byte, so bits_ is never empty: 0 items take 1 byte, 8 take 1 and 9 take 2.
size_t BitBytes(size_t items) { return std::max<size_t>(1, (items + 7) / 8); }

}  // namespace

MultiSelectModel::MultiSelectModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder)
    : answer_(channel), list_(list), decoder_(std::move(decoder)) {}

void MultiSelectModel::Activate() {
  answer_.Disarm();
  SetUpList();
}

// Clearing the list drops its rows and selection, so this runs before rows are added. A missing
// mode byte counts as 0, which means multiple mode.
void MultiSelectModel::SetUpList() {
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetMode);
  single_ = reader.ReadU8().value_or(0) == kMultiSelectSingleMode;
  list_.Clear();
  list_.SetAlignment(0);
  list_.SetColumns(single_ ? 2 : 1);
  list_.SetMultipleSelection(!single_);
}

void MultiSelectModel::Mark(int row) {
  // One row carries the marker: the row marked before gives it up.
  if (selectedRow_ >= 0 && selectedRow_ != row) list_.SetCellText(selectedRow_, 0, "");
  list_.SetCellText(row, 0, kMultiSelectMarker);
  selectedRow_ = row;
}

void MultiSelectModel::LoadRequest() {
  answer_.Arm();
  help_.clear();
  // The mode is read with every request: two requests in a row keep the screen active, and the
  // second may ask for the other mode.
  SetUpList();
  // The old rows are gone; a kept index would make Mark blank a cell of an unrelated new row.
  selectedRow_ = -1;

  const auto buffer = PayloadSpan(answer_.Buffer());
  ByteReader reader(buffer, kOffsetLength);
  const uint16_t total = reader.ReadU16be().value_or(0);
  reader.Seek(kOffsetCount);
  count_ = reader.ReadU16be().value_or(0);
  position_ = reader.ReadU16be().value_or(0);
  selectedPage_ = position_;
  title_ = ReadRequestText(reader, decoder_);

  const int textColumn = single_ ? 1 : 0;
  for (size_t i = 0; i < count_ && !reader.AtEnd(); ++i) {
    const auto text = reader.ReadCString();
    if (!text) break;
    if (list_.RowCount() >= MultiList::kMaxRows) continue;  // read past: the list holds 300 rows
    list_.AddRow();
    const std::string_view item = text->substr(0, kMultiSelectMaxItemBytes);
    list_.SetCellText(list_.RowCount() - 1, textColumn, DecodeText(decoder_, item));
  }

  // Bits of a request cut short, and the bits after the last item, count as clear.
  bits_.assign(BitBytes(count_), 0);
  const auto bits = reader.ReadBytes(std::min((count_ + size_t{7}) / 8, reader.Remaining()));
  if (bits) std::copy(bits->begin(), bits->end(), bits_.begin());
  // With 10 items the mask for byte 1 is 0xC0, which keeps items 8 and 9 (counted from 0). A count
  // divisible by 8 has no partial byte to mask.
  if (count_ % 8 != 0) bits_[count_ / 8] &= static_cast<uint8_t>(0xFF << (8 - count_ % 8));
  max_ = reader.ReadU16be().value_or(0);
  list_.SetMaxSelection(max_);

  // Stops at the limit, so a limit of 0 selects nothing. In single mode a later Select replaces
  // the earlier row, so with a limit above 1 the last set bit can win.
  for (int row = 0; row < list_.RowCount() && list_.SelectedCount() < max_; ++row) {
    if (!ProgramBit(static_cast<size_t>(row))) continue;
    list_.Select(row);
    if (single_) Mark(row);
  }

  const size_t helpAt = reader.Position();
  const auto help = reader.AtEnd() ? std::nullopt : reader.ReadCString();
  // Text that starts at or past the declared length does not belong to the request and is ignored.
  if (help && !help->empty() && helpAt < total) help_ = DecodeText(decoder_, *help);

  list_.ShowRow(position_);
}

bool MultiSelectModel::Click(int row) {
  if (!answer_.Open() || row < 0 || row >= list_.RowCount()) return false;
  if (!single_) {
    const bool wasSelected = list_.IsSelected(row);
    const bool selected = list_.ClickRow(row);
    // False only when the limit refused a new row; deselecting counts as a change.
    return selected || wasSelected;
  }
  list_.ClickRow(row);
  // Kept apart from position_, so paging after the click does not alter the page sent with the
  // row.
  selectedPage_ = static_cast<uint16_t>(list_.FirstRowOfPage());
  Mark(row);
  return true;
}

bool MultiSelectModel::PageUp() {
  const int before = list_.FirstRowOfPage();
  list_.PageUp();
  position_ = static_cast<uint16_t>(list_.FirstRowOfPage());
  return list_.FirstRowOfPage() != before;
}

bool MultiSelectModel::PageDown() {
  const int before = list_.FirstRowOfPage();
  list_.PageDown();
  position_ = static_cast<uint16_t>(list_.FirstRowOfPage());
  return list_.FirstRowOfPage() != before;
}

bool MultiSelectModel::OkEnabled() const { return answer_.Open() && (!single_ || selectedRow_ >= 0); }

bool MultiSelectModel::Ok() {
  if (!OkEnabled()) return false;
  if (single_) {
    return answer_.Send([this](ByteWriter& w) {
      w.WriteU16be(8);
      w.Seek(kOffsetMode);  // the answer code stands in byte 3
      w.WriteU8(kMultiSelectOk);
      w.WriteU16be(static_cast<uint16_t>(selectedRow_));
      w.WriteU16be(selectedPage_);
    });
  }
  // Rows of the list answer their selection; items beyond the list keep the program's bits.
  std::vector<uint8_t> bytes = bits_;
  for (int row = 0; row < list_.RowCount(); ++row) {
    // Row 10 is bit 0x20 of byte 1.
    const auto bit = static_cast<uint8_t>(0x80 >> (row % 8));
    uint8_t& byte = bytes[static_cast<size_t>(row) / 8];
    byte = static_cast<uint8_t>(list_.IsSelected(row) ? (byte | bit) : (byte & ~bit));
  }
  return answer_.Send([&](ByteWriter& w) {
    // The code at byte 4 and the two position bytes end at 7; 10 items add 2 bytes, giving 9.
    w.WriteU16be(static_cast<uint16_t>(7 + bytes.size()));
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(kMultiSelectOk);
    w.WriteU16be(position_);
    w.WriteBytes(bytes.data(), bytes.size());
  });
}

bool MultiSelectModel::Back() {
  if (single_) {
    return answer_.Send([](ByteWriter& w) {
      w.WriteU16be(8);
      w.Seek(kOffsetMode);
      w.WriteU8(kMultiSelectBack);
    });
  }
  return answer_.Send([](ByteWriter& w) {
    w.WriteU16be(7);
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(kMultiSelectBack);
  });
}

}  // namespace torqwin::core
