/*
 * Does the paging and focus arithmetic of a grid without drawing anything. Item numbers are
 * absolute, and the first visible item is kept on a multiple of the screenful, so changes of
 * count, viewport or focus go through AlignTo() when the screenful may change.
 */
#include "core/catalogue/icon_grid_model.h"

#include <algorithm>
#include <cmath>

namespace torqwin::core {

void IconGridModel::SetItemCount(int count) {
  count_ = std::max(0, count);
  // With no items this gives -1, which is also the value for no focus.
  if (focus_ >= count_) focus_ = count_ - 1;
  if (first_ >= count_) AlignTo(std::max(0, count_ - 1));
}

void IconGridModel::SetViewport(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // A viewport smaller than one item still shows one, so a screenful is never empty.
  columns_ = std::max(1, width / kItemWidth);
  rows_ = std::max(1, height / kItemHeight);
  const int extraWidth = std::max(0, width - columns_ * kItemWidth);
  const int extraHeight = std::max(0, height - rows_ * kItemHeight);
  // Width 1000 gives 6 columns with 40 pixels over: 40 / 6 rounds to 7, so cells are 167 wide and
  // the row takes 1002.
  cellWidth_ = kItemWidth + static_cast<int>(std::lround(static_cast<double>(extraWidth) / columns_));
  cellHeight_ = kItemHeight + extraHeight / rows_;
  AlignTo(focus_ >= 0 ? focus_ : first_);
}

void IconGridModel::AlignTo(int item) {
  const int n = Screenful();
  // Integer division drops the remainder: item 40 with 18 per screenful gives 36.
  first_ = item <= 0 ? 0 : (item / n) * n;
}

bool IconGridModel::PreviousScreenful() {
  if (!CanPreviousScreenful()) return false;
  const int onScreen = FocusedIndex();
  first_ = std::max(0, first_ - Screenful());
  if (onScreen >= 0) focus_ = std::min(first_ + onScreen, count_ - 1);
  return true;
}

bool IconGridModel::NextScreenful() {
  if (!CanNextScreenful()) return false;
  const int onScreen = FocusedIndex();
  first_ += Screenful();
  // With 40 items and 18 per screenful, place 17 on the page starting at 36 would be item 53, so
  // the focus stops at 39.
  if (onScreen >= 0) focus_ = std::min(first_ + onScreen, count_ - 1);
  return true;
}

bool IconGridModel::MoveFocus(Key key) {
  if (count_ == 0) return false;
  // Without a focus, any valid key just lands on the first visible item.
  int f = focus_ < 0 ? first_ : focus_;
  if (focus_ >= 0) {
    switch (key) {
      case Key::Left: f -= 1; break;
      case Key::Right: f += 1; break;
      case Key::Up: f -= columns_; break;
      case Key::Down: f += columns_; break;
      case Key::Home: f = 0; break;
      case Key::End: f = count_ - 1; break;
      case Key::Invalid: return false;
    }
  } else if (key == Key::Invalid) {
    return false;
  }
  // A move past either end is refused, not clamped: Down above a short last row stays put if no
  // item lies below.
  if (f < 0 || f >= count_ || f == focus_) return false;
  focus_ = f;
  if (focus_ < first_ || focus_ >= first_ + Screenful()) AlignTo(focus_);
  return true;
}

bool IconGridModel::SetFocusedIndex(int index) {
  if (index < 0 || index >= Screenful() || first_ + index >= count_) return false;
  focus_ = first_ + index;
  return true;
}

std::optional<IconGridModel::Rect> IconGridModel::ItemRect(int item) const {
  if (item < first_ || item >= count_ || item >= first_ + Screenful()) return std::nullopt;
  const int onScreen = item - first_;
  return Rect{(onScreen % columns_) * cellWidth_, (onScreen / columns_) * cellHeight_, cellWidth_, cellHeight_};
}

int IconGridModel::ItemAt(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const int column = x / cellWidth_;
  const int row = y / cellHeight_;
  // Rounded cell sizes can leave a strip beyond the last column or row that belongs to no item.
  if (column >= columns_ || row >= rows_) return -1;
  const int item = first_ + row * columns_ + column;
  return item < count_ ? item : -1;
}

}  // namespace torqwin::core
