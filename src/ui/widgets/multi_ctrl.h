// CMultiCtrl: the paged list of the diagnostic screens, at most 300 rows of up to six text
// columns. Rows, selection and paging live in core::MultiList; this control draws the current
// page, works out how many rows fit, and turns clicks and keys into row events.
// Keyboard: Up/Down move the focus row (paging as needed), Page Up/Down, Home/End, Enter or
// Space activate the focus row.
#pragma once

#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "ui/resources/look.h"

class QPainter;

namespace torqwin::ui {

class CMultiCtrl : public QWidget {
  Q_OBJECT
 public:
  // Draws `list` when given (a screen model's list), else a list of its own.
  explicit CMultiCtrl(QWidget* parent = nullptr, core::MultiList* list = nullptr);
  ~CMultiCtrl() override;

  core::MultiList& list() { return *list_; }
  const core::MultiList& list() const { return *list_; }
  // Decoder of SetCellTextNarrow (the database text encoding); plain bytes when none is set.
  void setDecoder(core::TextDecoder decoder) { decoder_ = std::move(decoder); }

  void Clear();
  bool AddRow();
  bool SetColumns(int count, bool redraw = true);
  bool SetColumnWidth(int column, int width, bool redraw = true);
  void SetAlignment(int alignment, bool redraw = true);
  bool SetCellText(int row, int column, const QString& text, bool redraw = true, int mode = 0);
  bool SetCellTextNarrow(int row, int column, const std::string& narrow, bool redraw = true, int mode = 0);
  QString GetCellText(int row, int column) const;
  int RowCount() const { return list_->RowCount(); }
  int SelectedCount() const { return list_->SelectedCount(); }
  int SelectedRow() const { return list_->SelectedRow(); }
  void Select(int row, bool redraw = true);
  bool PageUp(bool redraw = true);
  bool PageDown(bool redraw = true);
  bool IsFirstPage() const { return list_->IsFirstPage(); }
  bool IsLastPage() const { return list_->IsLastPage(); }
  int FirstRowOfPage() const { return list_->FirstRowOfPage(); }
  void ShowRow(int row, bool redraw = true);
  bool IsSelected(int row) const { return list_->IsSelected(row); }
  void SelectAll(bool on);
  void SetMultipleSelection(bool on, bool redraw = true);
  void SetMaxSelection(int count) { list_->SetMaxSelection(count); }
  void SetHeaderText(int column, const QString& text);
  // The row under `point` goes to `row`; the click selects as the list's mode says. False for a
  // point outside the rows, or when the click deselected or could not select.
  bool HitTest(const QPoint& point, int* row);
  // The row at `point` without selecting, -1 when none.
  int rowAt(const QPoint& point) const;

  // The keyboard focus row: the row last clicked or moved to while its page is shown; after
  // any change of page (buttons, keys, wheel, the program's paging) the first row of the page.
  int currentRow() const;
  void setCurrentRow(int row);
  // Paging asked for by a key or the wheel (+1 down, -1 up) goes to `pager` when one is set (the
  // screen pages as its paging buttons do); without one the list pages by itself.
  void setPager(std::function<void(int direction)> pager) { pager_ = std::move(pager); }
  // The row height in use: the screen's row height at the window's scale.
  int rowHeight() const;
  // The row height the screen set, before the window's scale.
  int baseRowHeight() const { return rowHeight_; }
  void setRowHeight(int pixels);
  // The cells of `column` show a status chip (icon, colour, text) of what `classify` makes of
  // their text; a text it calls Status::None stays plain. -1 turns chips off.
  using ChipClassifier = look::Status (*)(const QString&);
  void setChipColumn(int column, ChipClassifier classify);
  // A strip at the bottom of the list shows the focus row's whole text, word-wrapped, so a
  // cell cut with an ellipsis can still be read with the keyboard alone.
  void setDetailStrip(bool on);
  bool hasDetailStrip() const { return detailStrip_; }
  QRect detailRect() const;
  // The focus row's cells, whole, as the strip and the tooltip show them.
  QString rowFullText(int row) const;
  // Makes the page capacity match the control's height now (done on every resize and paint).
  void syncPageCapacity();
  QRect rowRect(int row) const;
  // A row's height as drawn: its own, and for a taller row (a graph) a share of the page's free
  // height below the last row.
  int drawnRowHeight(int row) const;
  // The value column's rectangle of `row` (for repainting only what changed); empty when the
  // row is not on the page.
  QRect cellRect(int row, int column) const;
  // A page shows at most this many rows (the live-data screen: 20).
  void setMaxRowsPerPage(int rows);
  // Another widget covers the bottom `pixels` of the list: a page holds only the rows above it.
  void setCoveredBottom(int pixels);
  // Draws what a taller row shows below its text (an inline graph): painter, row, area.
  using RowExtraPainter = std::function<void(QPainter&, int, const QRect&)>;
  // `minExtra` (at scale 1): a row that is taller at all is at least this much taller, so an
  // inline graph has room to be read.
  void setRowExtraPainter(RowExtraPainter painter, int minExtra = 0) {
    rowExtraPainter_ = std::move(painter);
    minExtra_ = std::max(0, minExtra);
  }

 signals:
  // A left-button press on the rows (the press of a double-click only); `row` is -1 outside them.
  void rowClicked(int row);
  // Enter or Space on the focus row.
  void rowActivated(int row);
  // The focus row was moved by a key (arrows, Page keys, Home, End).
  void focusRowMoved(int row);
  void pageChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool hasHeader() const;
  int headerHeight() const;
  int columnLeft(int column) const;
  int columnWidth(int column) const;
  void moveCurrent(int row);
  void setCurrent(int row);
  void page(int direction);
  // Repaints and tells the screen (and the trace) where the focus row is now.
  void focusMoved();
  int rowTop(int row) const;

  std::unique_ptr<core::MultiList> own_;
  core::MultiList* list_;
  core::TextDecoder decoder_;
  std::vector<double> widths_;  // shares of the width, one per column
  int rowHeight_ = 46;          // at scale 1
  int chipColumn_ = -1;
  int minExtra_ = 0;
  ChipClassifier classify_ = nullptr;
  bool detailStrip_ = false;
  int detailHeight() const;
  void applyScale();
  double fontScale_ = 0;
  int current_ = 0;
  int currentPageFirst_ = 0;  // the first row of the page shown when current_ was set
  int maxRowsPerPage_ = core::MultiList::kMaxRows;
  int coveredBottom_ = 0;
  RowExtraPainter rowExtraPainter_;
  std::function<void(int)> pager_;
};

}  // namespace torqwin::ui
