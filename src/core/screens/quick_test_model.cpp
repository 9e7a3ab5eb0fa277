#include "core/screens/quick_test_model.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetCount = 4;
constexpr uint16_t kToggleOffered = 1;
constexpr uint16_t kToggleDisabled = 2;

// The control word after the title: present only when it is 1 or 2. The reader moves past it
// then, and stays at the first row otherwise.
std::optional<uint16_t> ReadControlWord(ByteReader& reader) {
  ByteReader peek = reader;
  const auto word = peek.ReadU16be();
  if (!word || (*word != kToggleOffered && *word != kToggleDisabled)) return std::nullopt;
  reader = peek;
  return word;
}

}  // namespace

QuickTestModel::QuickTestModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder)
    : answer_(channel), list_(list), decoder_(std::move(decoder)) {}

void QuickTestModel::Activate() {
  action_ = kQuickTestNone;
  clickedRow_ = 0;
  toggleOn_ = false;
  toggleEnabled_ = true;
  list_.SetColumns(2);
  list_.SetAlignment(0);
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetCount);
  reader.Skip(2);
  reader.ReadCString();
  toggleShown_ = ReadControlWord(reader).has_value();
  toggleOn_ = toggleShown_;
}

void QuickTestModel::LoadRequest() {
  answer_.Arm();
  const auto buffer = PayloadSpan(answer_.Buffer());
  ByteReader reader(buffer, kOffsetCount);
  const uint16_t count = reader.ReadU16be().value_or(0);
  title_ = ReadRequestText(reader, decoder_);
  if (ReadControlWord(reader) == kToggleDisabled) toggleEnabled_ = false;

  // Every row is read to find where the rows end; the list keeps the first 300.
  std::vector<std::pair<std::string, std::string>> rows;
  // A row takes two texts of at least their terminator each.
  rows.reserve(
      std::min({static_cast<size_t>(count), static_cast<size_t>(MultiList::kMaxRows), reader.Remaining() / 2}));
  for (size_t i = 0; i < count && !reader.AtEnd(); ++i) {
    std::string left = ReadRequestText(reader, decoder_);
    std::string right = reader.AtEnd() ? std::string() : ReadRequestText(reader, decoder_);
    if (rows.size() < static_cast<size_t>(MultiList::kMaxRows)) rows.emplace_back(std::move(left), std::move(right));
  }
  const int shown = static_cast<int>(rows.size());
  const bool refill = list_.RowCount() != shown;
  if (refill) {
    list_.Clear();
    for (int i = 0; i < shown; ++i) list_.AddRow();
  }
  for (int i = 0; i < shown; ++i) {
    list_.SetCellText(i, 0, rows[static_cast<size_t>(i)].first);
    list_.SetCellText(i, 1, rows[static_cast<size_t>(i)].second);
  }
  if (refill) list_.ShowRow(0);

  // The action is also copied after the last row, when it fits before the key mailbox (a
  // request that fills the buffer leaves no room for it).
  const size_t copyBytes = action_ == kQuickTestRow ? 3 : 1;
  if (!reader.SawUnterminated() && reader.Ok() && reader.Remaining() >= copyBytes) {
    ByteWriter copy(buffer, reader.Position());
    copy.WriteU8(action_);
    if (action_ == kQuickTestRow) copy.WriteU16be(clickedRow_);
  }
  const uint8_t action = action_;
  const uint16_t row = clickedRow_;
  answer_.Send([action, row](ByteWriter& w) {
    w.WriteU16be(action == kQuickTestRow ? 7 : 5);
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(action);
    if (action == kQuickTestRow) w.WriteU16be(row);
  });
  action_ = kQuickTestNone;
}

bool QuickTestModel::ClickRow(int row) {
  if (row < 0 || row >= list_.RowCount()) return false;
  list_.ClickRow(row);
  action_ = kQuickTestRow;
  clickedRow_ = static_cast<uint16_t>(row);
  return true;
}

void QuickTestModel::Back() { action_ = kQuickTestBack; }

bool QuickTestModel::Toggle() {
  if (!ToggleEnabled()) return false;
  action_ = toggleOn_ ? kQuickTestStopped : kQuickTestActivated;
  toggleOn_ = !toggleOn_;
  return true;
}

}  // namespace torqwin::core
