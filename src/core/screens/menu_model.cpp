#include "core/screens/menu_model.h"

#include <algorithm>

#include "core/common/byte_cursor.h"
#include "platform/text_codec.h"

namespace torqwin::core {

MenuModel::MenuModel(IScreenChannel& channel, NavigationTrail& trail, MultiList& list, TextDecoder decoder)
    : channel_(channel), trail_(trail), list_(list), decoder_(std::move(decoder)) {}

void MenuModel::LoadRequest() {
  answering_ = false;
  lastClicked_ = -1;
  items_.clear();

  ByteReader reader(PayloadSpan(channel_.Buffer()), kOffsetPayloadMenu);
  const auto selection = reader.ReadU16be();
  const auto first = reader.ReadU16be();
  const auto count = reader.ReadU16be();
  // Read as a signed number, so 0xFFFF, like a missing field, becomes -1 and clears the selection.
  selected_ = selection ? static_cast<int16_t>(*selection) : int16_t{-1};
  firstItem_ = first.value_or(0);
  // A selection above the first shown item would be out of view, so the list starts at the top:
  // selection 3 with first 10 gives 0. The cap at 0x7FFF keeps the cast from turning negative.
  if (selected_ >= 0 && selected_ < static_cast<int16_t>(std::min<uint16_t>(firstItem_, 0x7FFF))) firstItem_ = 0;

  const auto title = reader.ReadCString();
  titleEmpty_ = !title || title->empty();

  const int wanted = std::min<int>(count.value_or(0), MultiList::kMaxRows);
  for (int i = 0; i < wanted && !reader.AtEnd(); ++i) {
    const auto text = reader.ReadCString();
    if (!text) break;
    items_.push_back(decoder_ ? decoder_(*text) : std::string(*text));
  }

  const int rows = static_cast<int>(items_.size());
  if (rows != list_.RowCount()) {
    list_.Clear();
    for (int i = 0; i < rows; ++i) list_.AddRow();
  }
  for (int i = 0; i < rows; ++i) list_.SetCellText(i, 0, items_[static_cast<size_t>(i)]);

  trail_.EnterMenu(items_);
  list_.Select(selected_ < 0 ? MultiList::kClearSelection : selected_);
  // Every request pages from the start, also when the previous menu had as many items.
  list_.ResetPaging();
  list_.ShowRow(firstItem_);
}

void MenuModel::WriteAnswer(uint16_t item, uint16_t firstItem, bool withTrail) {
  auto buffer = PayloadSpan(channel_.Buffer());
  ByteWriter writer(buffer);
  // The length stays 8 even when a trail text follows.
  writer.WriteU16be(8);
  writer.Seek(kOffsetPayloadMenu);
  writer.WriteU16be(item);
  writer.WriteU16be(firstItem);
  if (!withTrail) return;
  const std::string trailText = trail_.TrailText();
  if (trailText.empty()) return;
  std::string wide = platform::Utf8ToUtf16Le(std::string(kMenuChosenTag) + trailText);
  // A trail longer than the buffer is cut at a character, never written past the payload.
  const size_t room = writer.Remaining() >= 2 ? writer.Remaining() - 2 : 0;
  // Two bytes are already set aside for the terminator. Rounding down to an even size keeps whole
  // UTF-16 units: room 101 keeps 100 bytes.
  if (wide.size() > room) wide.resize(room & ~size_t{1});
  writer.WriteBytes(wide);
  writer.WriteU16le(0);
}

bool MenuModel::ChooseItem(int row) {
  if (answering_ || row < 0 || row >= static_cast<int>(items_.size())) return false;
  if (row == lastClicked_) return false;
  // One answer per request: the buffer belongs to the diagnostic program once it is released.
  answering_ = true;
  lastClicked_ = row;
  selected_ = static_cast<int16_t>(row);
  // Replaces the requested first item with the top of the page the user is on, which is what the
  // answer reports.
  firstItem_ = static_cast<uint16_t>(list_.FirstRowOfPage());
  list_.Select(row);
  // Has to precede WriteAnswer, which takes the trail text with this choice in it.
  trail_.ChooseItem(items_, row);
  WriteAnswer(static_cast<uint16_t>(row), firstItem_, true);
  channel_.ReleaseChannel();
  return true;
}

bool MenuModel::Back() {
  if (answering_ || trail_.SwitchInProgress()) return false;
  trail_.SetSwitchInProgress(true);
  answering_ = true;
  list_.ClearPageSelection();
  WriteAnswer(kMenuBack, static_cast<uint16_t>(list_.FirstRowOfPage()), false);
  channel_.ReleaseChannel();
  trail_.StepBack();
  return true;
}

std::string MenuModel::GuideText(const std::string& vehicleTitle) const {
  return vehicleTitle + ">>" + trail_.TrailText();
}

}  // namespace torqwin::core
