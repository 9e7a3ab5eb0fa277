/*
 * Keeps up to 300 rows of cell text together with their selection and a list of page starts. A row
 * must be added before its cells can be set, and the selecting methods keep selectedCount_ equal
 * to the number of rows marked selected. Pages are worked out on the way forward: RowsOnPage
 * measures the current page, PageDown records where the next one starts, and PageUp steps back
 * through the recorded starts. A new capacity or row height makes those starts stale, so its
 * setter rebuilds them.
 */
#include "core/screens/multi_list.h"

#include <algorithm>

namespace torqwin::core {
namespace {

// Stores UTF-8 text in `out`, cut after `maxChars` characters, never inside a character. The
// storage is reused: a refresh of many cells allocates nothing.
void StoreCut(std::string& out, std::string_view text, int maxChars) {
  // At most maxChars bytes: no character to count.
  if (text.size() <= static_cast<size_t>(maxChars)) {
    out.assign(text);
    return;
  }
  size_t end = 0;
  int chars = 0;
  // Stops at the first byte of character maxChars + 1: 300 two-byte characters with a limit of 255
  // are cut at byte 510.
  for (; end < text.size(); ++end) {
    const auto byte = static_cast<unsigned char>(text[end]);
    const bool startsCharacter = (byte & 0xC0) != 0x80;
    if (startsCharacter && ++chars > maxChars) break;
  }
  out.assign(text.substr(0, end));
}

}  // namespace

MultiList::MultiList() { rows_.reserve(kMaxRows); }

// Column count, headers, selection mode and page size stay. pageStarts_ keeps one entry because
// FirstRowOfPage indexes it without a check.
void MultiList::Clear() {
  rows_.clear();
  pageStarts_.assign(1, 0);
  page_ = 0;
  selectedCount_ = 0;
}

bool MultiList::AddRow() {
  if (RowCount() >= kMaxRows) return false;
  rows_.emplace_back();
  return true;
}

bool MultiList::SetColumns(int count) {
  if (count < 1 || count > kMaxColumns) return false;
  columns_ = count;
  return true;
}

void MultiList::SetAlignment(int alignment) {
  if (alignment >= 0 && alignment <= 2) alignment_ = alignment;
}

bool MultiList::SetCellText(int row, int column, const char* text) {
  if (text == nullptr) return false;
  return SetCellText(row, column, std::string_view(text));
}

bool MultiList::SetCellText(int row, int column, std::string_view text) {
  if (columns_ > kCells) return false;
  if (row < 0 || row >= RowCount() || column < 0 || column >= columns_) return false;
  StoreCut(rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)], text.substr(0, text.find('\0')),
           kMaxCellChars);
  return true;
}

std::optional<std::string> MultiList::GetCellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kCells) return std::nullopt;
  return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

void MultiList::SetHeaderText(int column, const std::string& text) {
  if (column < 0 || column >= kCells) return;
  const std::string_view view(text.c_str());
  StoreCut(header_[static_cast<size_t>(column)], view, kMaxCellChars);
}

std::string MultiList::HeaderText(int column) const {
  if (column < 0 || column >= kCells) return {};
  return header_[static_cast<size_t>(column)];
}

int MultiList::SelectedRow() const {
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[static_cast<size_t>(i)].selected) return i;
  }
  return RowCount();
}

// Unlike a click in multiple mode, this ignores maxSelection_, so a caller has to check the limit
// itself.
void MultiList::Select(int row) {
  if (row < 0 || (row & kClearSelection) != 0) {
    SelectAll(false);
    return;
  }
  if (row >= RowCount()) return;
  if (!multiple_) SelectAll(false);
  Row& r = rows_[static_cast<size_t>(row)];
  if (!r.selected) {
    r.selected = true;
    ++selectedCount_;
  }
}

bool MultiList::IsSelected(int row) const {
  return row >= 0 && row < RowCount() && row < kMaxRows && selectedCount_ > 0 &&
         rows_[static_cast<size_t>(row)].selected;
}

void MultiList::SelectAll(bool on) {
  for (Row& r : rows_) r.selected = on;
  selectedCount_ = on ? RowCount() : 0;
}

void MultiList::SetMultipleSelection(bool on) { multiple_ = on; }

void MultiList::SetMaxSelection(int count) { maxSelection_ = std::clamp(count, 0, kMaxRows); }

// In multiple mode false covers both a row just deselected and a refusal at the limit; a caller
// who must tell them apart asks IsSelected first. Single mode ignores the limit.
bool MultiList::ClickRow(int row) {
  if (row < 0 || row >= RowCount()) return false;
  Row& r = rows_[static_cast<size_t>(row)];
  if (!multiple_) {
    SelectAll(false);
    r.selected = true;
    selectedCount_ = 1;
    return true;
  }
  if (r.selected) {
    r.selected = false;
    --selectedCount_;
    return false;
  }
  if (selectedCount_ >= maxSelection_) return false;
  r.selected = true;
  ++selectedCount_;
  return true;
}

void MultiList::ClearPageSelection() {
  const int first = FirstRowOfPage();
  const int end = std::min(RowCount(), first + RowsOnPage());
  for (int i = first; i < end; ++i) {
    Row& r = rows_[static_cast<size_t>(i)];
    if (r.selected) {
      r.selected = false;
      --selectedCount_;
    }
  }
}

void MultiList::SetChecked(int row, bool on) {
  if (row >= 0 && row < RowCount()) rows_[static_cast<size_t>(row)].checked = on;
}

bool MultiList::IsChecked(int row) const {
  return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].checked;
}

void MultiList::SetPageCapacity(int rows) {
  rows = std::max(1, rows);
  if (rows == capacity_) return;
  capacity_ = rows;
  RebuildPages();
}

void MultiList::RebuildPages() {
  // A new page height: rebuild the page list so that the first row shown stays on screen.
  const int first = FirstRowOfPage();
  pageStarts_.assign(1, 0);
  page_ = 0;
  // The row need not come out on top: with row 10 first and the capacity going from 10 to 7, pages
  // start at 0, 7 and 14, and the one from 7 is shown.
  ShowRow(first);
}

void MultiList::SetPageHeight(int pixels, int rowHeight) {
  pixels = std::max(0, pixels);
  rowHeight = std::max(1, rowHeight);
  if (pixels == pageHeight_ && rowHeight == rowHeight_) return;
  pageHeight_ = pixels;
  rowHeight_ = rowHeight;
  RebuildPages();
}

void MultiList::SetRowExtraHeight(int row, int extra) {
  if (row < 0 || row >= RowCount()) return;
  extra = std::max(0, extra);
  if (rows_[static_cast<size_t>(row)].extraHeight == extra) return;
  rows_[static_cast<size_t>(row)].extraHeight = extra;
  RebuildPages();
}

int MultiList::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return rowHeight_;
  return rowHeight_ + rows_[static_cast<size_t>(row)].extraHeight;
}

int MultiList::RowsOnPage() const {
  const int start = FirstRowOfPage();
  const auto next = static_cast<size_t>(page_) + 1;
  // A recorded next start settles the page length; only the furthest page reached is measured
  // here.
  if (next < pageStarts_.size()) return pageStarts_[next] - start;
  const int left = std::max(0, std::min(capacity_, RowCount() - start));
  if (pageHeight_ <= 0 || left == 0) return left;
  int rows = 0;
  // Page height 100 and rows of 30 give sums of 30, 60, 90 and 120, so 3 rows fit. `rows > 0` lets
  // a first row taller than the page through; without it PageDown could not get past that row.
  for (int used = 0; rows < left; ++rows) {
    used += RowHeight(start + rows);
    if (used > pageHeight_ && rows > 0) break;
  }
  return rows;
}

void MultiList::ResetPaging() {
  pageStarts_.assign(1, 0);
  page_ = 0;
}

// The result tells whether more pages follow, not whether the page moved: with 25 rows at 10 a
// page, the first call returns true, and the second moves to row 20 but returns false.
bool MultiList::PageDown() {
  const int start = FirstRowOfPage();
  const int onPage = RowsOnPage();
  if (onPage <= 0 || start + onPage >= RowCount()) return false;
  const auto next = static_cast<size_t>(page_) + 1;
  if (next >= pageStarts_.size()) pageStarts_.push_back(start + onPage);
  ++page_;
  return !IsLastPage();
}

// Returns whether an earlier page is left, so the step onto the first page already gives false.
bool MultiList::PageUp() {
  if (page_ > 0) --page_;
  return FirstRowOfPage() > 0;
}

// Goes forward only: a row on an earlier page changes nothing, which is why RebuildPages returns
// to page 0 first.
void MultiList::ShowRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  while (row >= FirstRowOfPage() + RowsOnPage() && !IsLastPage()) PageDown();
}

}  // namespace torqwin::core
