// The rows, cells, selection and paging of the paged list that most diagnostic screens draw
// their rows with. The Qt control (CMultiCtrl) draws it and tells it how many rows fit a page.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

class MultiList {
 public:
  static constexpr int kMaxRows = 300;
  static constexpr int kMaxColumns = 10;
  static constexpr int kCells = 6;           // cell text is stored while the column count is <= 6
  static constexpr int kMaxCellChars = 255;  // longer texts are cut (at a character boundary)
  static constexpr int kClearSelection = 0x8000;

  MultiList();

  // Rows, their texts, the paging list, the current page and the selection count.
  void Clear();
  bool AddRow();
  int RowCount() const { return static_cast<int>(rows_.size()); }

  bool SetColumns(int count);
  int ColumnCount() const { return columns_; }
  // 0 left, 1 centre, 2 right; other values are ignored.
  void SetAlignment(int alignment);
  int Alignment() const { return alignment_; }

  // UTF-8 text, up to its first zero byte. False when more than six columns are set, the cell is
  // out of range or there is no text; nothing changes then.
  bool SetCellText(int row, int column, const char* text);
  bool SetCellText(int row, int column, const std::string& text) {
    return SetCellText(row, column, std::string_view(text));
  }
  bool SetCellText(int row, int column, std::string_view text);
  std::optional<std::string> GetCellText(int row, int column) const;
  void SetHeaderText(int column, const std::string& text);
  std::string HeaderText(int column) const;

  // Selection.
  int SelectedCount() const { return selectedCount_; }
  // The first selected row, or the row count when none is selected.
  int SelectedRow() const;
  // Bit 15 set clears every selection; in single-selection mode the previous row is deselected.
  void Select(int row);
  bool IsSelected(int row) const;
  void SelectAll(bool on);
  void SetMultipleSelection(bool on);
  bool MultipleSelection() const { return multiple_; }
  void SetMaxSelection(int count);
  // What a click on `row` does to the selection: single mode selects it only (true); multiple
  // mode toggles it, selecting only while fewer than the maximum are selected (true when it
  // became selected). A row that does not exist gives false.
  bool ClickRow(int row);
  // Deselects the selected rows of the current page.
  void ClearPageSelection();
  void SetChecked(int row, bool on);
  bool IsChecked(int row) const;

  // Paging. The drawing tells the list how many rows fit a page (at least 1).
  void SetPageCapacity(int rows);
  int PageCapacity() const { return capacity_; }
  int RowsOnPage() const;
  // Back to the first page (a new request pages from the start).
  void ResetPaging();
  bool PageDown();
  bool PageUp();
  bool IsFirstPage() const { return FirstRowOfPage() == 0; }
  bool IsLastPage() const { return FirstRowOfPage() + RowsOnPage() >= RowCount(); }
  int FirstRowOfPage() const { return pageStarts_[static_cast<size_t>(page_)]; }
  int PageIndex() const { return page_; }
  // Row heights (rows with an inline graph are taller): with a page height set, a page holds the
  // rows whose summed heights fit it (at least one, at most the page capacity).
  void SetPageHeight(int pixels, int rowHeight);
  void SetRowExtraHeight(int row, int extra);
  int RowHeight(int row) const;
  // Pages down until `row` is on the current page.
  void ShowRow(int row);

 private:
  struct Row {
    std::array<std::string, kCells> cells;
    bool selected = false;
    bool checked = false;
    int extraHeight = 0;
  };
  void RebuildPages();

  std::vector<Row> rows_;
  std::array<std::string, kCells> header_;
  int columns_ = 1;
  int alignment_ = 0;
  int selectedCount_ = 0;
  bool multiple_ = false;
  int maxSelection_ = kMaxRows;
  int capacity_ = 1;
  int pageHeight_ = 0;  // 0: pages hold `capacity_` rows
  int rowHeight_ = 1;
  std::vector<int> pageStarts_{0};
  int page_ = 0;
};

}  // namespace torqwin::core
