// The icon grid of the vehicle selection: items of 160 x 170 pixels laid out in as many columns
// and rows as the viewport holds, paged a screenful (rows x columns items) at a time, with one
// focused item. The Qt control draws from it and forwards clicks, keys and resizes.
#pragma once

#include <optional>

namespace torqwin::core {

class IconGridModel {
 public:
  static constexpr int kItemWidth = 160;
  static constexpr int kItemHeight = 170;

  enum class Key { Invalid = 0, Left, Right, Up, Down, Home, End };

  struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  // Number of items; the first visible index and the focus are kept inside it.
  void SetItemCount(int count);
  int ItemCount() const { return count_; }

  // Client size of the grid. Columns = width / 160 and rows = height / 170 (at least one each);
  // the room left over widens each column by the rounded and heightens each row by the truncated
  // share. The first visible item is realigned to the screenful holding the focus.
  void SetViewport(int width, int height);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Screenful() const { return columns_ * rows_; }

  int FirstVisible() const { return first_; }
  // Focused item relative to the first visible one; -1 when nothing is focused.
  int FocusedIndex() const { return focus_ < 0 ? -1 : focus_ - first_; }
  int FocusedItem() const { return focus_; }

  bool CanPreviousScreenful() const { return first_ > 0; }
  bool CanNextScreenful() const { return first_ + Screenful() < count_; }
  // Scroll by one screenful; the focus keeps its place on the screen (or the last item). False
  // when there is nothing to scroll to.
  bool PreviousScreenful();
  bool NextScreenful();

  // Arrow keys move the focus by one item or one row; leaving the screenful scrolls to the one
  // that holds the new focus. False when the focus did not move.
  bool MoveFocus(Key key);
  // Focus the item at `index` on the current screenful (a click). False when there is none.
  bool SetFocusedIndex(int index);
  void ClearFocus() { focus_ = -1; }

  // Cell of a visible item in grid coordinates; nothing when the item is not on the screenful.
  std::optional<Rect> ItemRect(int item) const;
  // Item under a point of the grid, -1 when none.
  int ItemAt(int x, int y) const;

 private:
  void AlignTo(int item);

  int count_ = 0;
  int columns_ = 1;
  int rows_ = 1;
  int cellWidth_ = kItemWidth;
  int cellHeight_ = kItemHeight;
  int first_ = 0;
  int focus_ = -1;
};

}  // namespace torqwin::core
