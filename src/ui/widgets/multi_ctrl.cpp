/*
 * Draws and drives a paged table whose texts, selection and paging live in a core::MultiList,
 * either owned by the widget or handed to it. The widget itself keeps the column shares, the
 * current row and the geometry. syncPageCapacity works out how many rows fit and tells the list;
 * painting, hit testing and tool tips then use the same height and column functions, so they agree
 * on where a row lies. Arrow and paging keys and the wheel go through moveCurrent or page, and
 * signals report the outcome.
 */
#include "ui/widgets/multi_ctrl.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "core/app/trace.h"
#include "ui/resources/text_fit.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

CMultiCtrl::CMultiCtrl(QWidget* parent, core::MultiList* list) : QWidget(parent) {
  // A list handed in is only pointed to and must stay alive as long as the widget uses it.
  if (list == nullptr) {
    own_ = std::make_unique<core::MultiList>();
    list = own_.get();
  }
  list_ = list;
  // Widths are shares of the widget's width that add up to 1, so columns follow a resize without
  // being set again: four columns start at 0.25 each.
  widths_.assign(static_cast<size_t>(list_->ColumnCount()), 1.0 / list_->ColumnCount());
  setFocusPolicy(Qt::StrongFocus);
  setFont(UiFonts::bold20());
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  markDrawsOwnFocus(this);
}

CMultiCtrl::~CMultiCtrl() = default;

void CMultiCtrl::Clear() {
  list_->Clear();
  setCurrent(0);
  update();
}

// The stored row counts only while the page it was set on is still shown; otherwise the page's
// first row stands in. With five rows from row 10 on, a stored 12 gives 12; once the list has
// moved on to row 15, it gives 15. Code that turns the list's page directly therefore leaves no
// stale row behind.
int CMultiCtrl::currentRow() const {
  const int first = list_->FirstRowOfPage();
  if (currentPageFirst_ == first && current_ >= first && current_ < first + list_->RowsOnPage()) return current_;
  return first;
}

// Remembers the page along with the row, so the list must already be on its final page when this
// is called.
void CMultiCtrl::setCurrent(int row) {
  current_ = row;
  currentPageFirst_ = list_->FirstRowOfPage();
}

bool CMultiCtrl::AddRow() { return list_->AddRow(); }

bool CMultiCtrl::SetColumns(int count, bool redraw) {
  if (!list_->SetColumns(count)) return false;
  widths_.assign(static_cast<size_t>(count), 1.0 / count);
  if (redraw) update();
  return true;
}

// The neighbour on the right, or on the left for the last column, pays for the change, so the
// shares still add up to 1. At a width of 400 with two equal columns, setting column 0 to 100
// gives 0.25 and 0.75. A lone column has no neighbour and is refused, as is a width that would
// leave the neighbour nothing; a refusal changes no share.
bool CMultiCtrl::SetColumnWidth(int column, int width, bool redraw) {
  const int n = static_cast<int>(widths_.size());
  if (column < 0 || column >= n || width <= 0 || this->width() <= 0) return false;
  const double share = static_cast<double>(width) / this->width();
  const int neighbour = column + 1 < n ? column + 1 : column - 1;
  if (neighbour < 0) return false;
  const double delta = share - widths_[static_cast<size_t>(column)];
  if (widths_[static_cast<size_t>(neighbour)] - delta <= 0.0) return false;
  widths_[static_cast<size_t>(column)] = share;
  widths_[static_cast<size_t>(neighbour)] -= delta;
  if (redraw) update();
  return true;
}

void CMultiCtrl::SetAlignment(int alignment, bool redraw) {
  list_->SetAlignment(alignment);
  if (redraw) update();
}

bool CMultiCtrl::SetCellText(int row, int column, const QString& text, bool redraw, int) {
  const bool ok = list_->SetCellText(row, column, text.toStdString());
  if (ok && redraw) update(rowRect(row));
  return ok;
}

// The decoder must return UTF-8, since fromStdString reads it as such; without a decoder the bytes
// are taken as UTF-8 already.
bool CMultiCtrl::SetCellTextNarrow(int row, int column, const std::string& narrow, bool redraw, int mode) {
  const std::string text = decoder_ ? decoder_(narrow) : narrow;
  return SetCellText(row, column, QString::fromStdString(text), redraw, mode);
}

QString CMultiCtrl::GetCellText(int row, int column) const {
  const auto text = list_->GetCellText(row, column);
  return text ? QString::fromStdString(*text) : QString();
}

void CMultiCtrl::Select(int row, bool redraw) {
  list_->Select(row);
  if (redraw) update();
}

bool CMultiCtrl::PageUp(bool redraw) {
  const bool more = list_->PageUp();
  // Set after the list has turned, so that the new page is the one remembered.
  setCurrent(list_->FirstRowOfPage());
  if (redraw) update();
  emit pageChanged();
  return more;
}

bool CMultiCtrl::PageDown(bool redraw) {
  const bool more = list_->PageDown();
  setCurrent(list_->FirstRowOfPage());
  if (redraw) update();
  emit pageChanged();
  return more;
}

void CMultiCtrl::ShowRow(int row, bool redraw) {
  // Which page holds the row depends on how many rows fit, so the capacity is brought up to date
  // first.
  syncPageCapacity();
  list_->ShowRow(row);
  if (redraw) update();
  emit pageChanged();
}

void CMultiCtrl::SelectAll(bool on) {
  list_->SelectAll(on);
  update();
}

void CMultiCtrl::SetMultipleSelection(bool on, bool redraw) {
  list_->SetMultipleSelection(on);
  if (redraw) update();
}

void CMultiCtrl::SetHeaderText(int column, const QString& text) {
  list_->SetHeaderText(column, text.toStdString());
  syncPageCapacity();
  update();
}

bool CMultiCtrl::hasHeader() const {
  for (int c = 0; c < core::MultiList::kCells; ++c) {
    if (!list_->HeaderText(c).empty()) return true;
  }
  return false;
}

int CMultiCtrl::headerHeight() const { return hasHeader() ? rowHeight() : 0; }

int CMultiCtrl::rowHeight() const { return std::max(look::kMinRowHeight, look::scaled(rowHeight_)); }

void CMultiCtrl::setRowHeight(int pixels) {
  rowHeight_ = std::max(16, pixels);
  syncPageCapacity();
  update();
}

void CMultiCtrl::setChipColumn(int column, ChipClassifier classify) {
  // No painted column has the number -1, so a missing classifier turns the chips off.
  chipColumn_ = classify != nullptr ? column : -1;
  classify_ = classify;
  update();
}

void CMultiCtrl::setDetailStrip(bool on) {
  if (detailStrip_ == on) return;
  detailStrip_ = on;
  syncPageCapacity();
  update();
}

namespace {
constexpr int kDetailHeight = 60;
}  // namespace

int CMultiCtrl::detailHeight() const {
  if (!detailStrip_) return 0;
  return look::scaled(kDetailHeight);  // two lines of the strip's text
}

QRect CMultiCtrl::detailRect() const {
  if (!detailStrip_) return {};
  // The strip lies directly above the covered part: at height 600 with 50 covered and a strip of
  // 60, its top is at 490.
  return QRect(0, height() - coveredBottom_ - detailHeight(), width(), detailHeight());
}

QString CMultiCtrl::rowFullText(int row) const {
  QStringList cells;
  for (int c = 0; c < std::min(list_->ColumnCount(), core::MultiList::kCells); ++c) {
    const QString text = GetCellText(row, c).trimmed();
    if (!text.isEmpty()) cells << text;
  }
  return cells.join(QStringLiteral("  -  "));
}

void CMultiCtrl::applyScale() {
  // Text follows the window's height (and the text size setting) as the rows do.
  if (fontScale_ == look::scale()) return;
  fontScale_ = look::scale();
  QFont f = font();
  // Worked out from bold20 each time and not from the present font, so repeated changes of scale
  // do not multiply.
  f.setPixelSize(look::scaled(UiFonts::bold20().pixelSize()));
  setFont(f);
}

void CMultiCtrl::syncPageCapacity() {
  applyScale();
  // RowHeight(-1) serves as the height of a plain row. Only rows already taller than that are
  // raised: with a floor of 90, an extra of 40 becomes 90, while 120 and 0 stay.
  if (minExtra_ > 0) {
    const int floor = look::scaled(minExtra_);
    for (int row = 0; row < list_->RowCount(); ++row) {
      const int extra = list_->RowHeight(row) - list_->RowHeight(-1);
      if (extra > 0 && extra < floor) list_->SetRowExtraHeight(row, floor);
    }
  }
  // What header, covered part and strip leave for rows. At height 600 with a header of 40, nothing
  // covered, a strip of 60 and rows of 40, the room is 500 and the capacity 12, unless
  // maxRowsPerPage_ is lower. Without enough room the capacity is still 1.
  const int room = height() - headerHeight() - coveredBottom_ - detailHeight();
  const int capacity = std::min(maxRowsPerPage_, std::max(1, room / rowHeight()));
  const int before = list_->RowsOnPage();
  const int first = list_->FirstRowOfPage();
  if (capacity != list_->PageCapacity()) list_->SetPageCapacity(capacity);
  // Taller rows (an inline graph) take their height from the page.
  list_->SetPageHeight(room, rowHeight());
  // Compared with the values taken before the list was told. paintEvent comes through here too, so
  // an unconditional signal would go out with each paint.
  if (before != list_->RowsOnPage() || first != list_->FirstRowOfPage()) emit pageChanged();
}

void CMultiCtrl::setCoveredBottom(int pixels) {
  pixels = std::clamp(pixels, 0, height());
  if (pixels == coveredBottom_) return;
  coveredBottom_ = pixels;
  syncPageCapacity();
  update();
}

void CMultiCtrl::setMaxRowsPerPage(int rows) {
  // A limit of 0 would win over the minimum of one row in syncPageCapacity and leave the page
  // without capacity.
  maxRowsPerPage_ = std::max(1, rows);
  syncPageCapacity();
}

int CMultiCtrl::drawnRowHeight(int row) const {
  const int own = list_->RowHeight(row);
  // Plain rows keep their height, and without a painter nothing would fill the gain.
  if (!rowExtraPainter_ || own <= list_->RowHeight(-1)) return own;
  // The page's free height below its last row goes to its taller rows (the inline graphs), shared
  // evenly: it only draws larger, the rows on the page stay the same.
  const int first = list_->FirstRowOfPage();
  int used = 0;
  int taller = 0;
  for (int r = first; r < first + list_->RowsOnPage(); ++r) {
    used += list_->RowHeight(r);
    taller += list_->RowHeight(r) > list_->RowHeight(-1) ? 1 : 0;
  }
  // With 500 for rows, five plain rows of 40 and two taller ones of 120 use 440; the free 60 gives
  // each taller row 30 more, so it is drawn 150 high. A remainder of the division stays empty
  // below.
  const int free = height() - headerHeight() - coveredBottom_ - detailHeight() - used;
  return free > 0 && taller > 0 ? own + free / taller : own;
}

// Meant for rows of the present page; rowRect checks this before it asks.
int CMultiCtrl::rowTop(int row) const {
  int y = headerHeight();
  for (int r = list_->FirstRowOfPage(); r < row; ++r) y += drawnRowHeight(r);
  return y;
}

// Sums the shares first and rounds down once, so a column ends exactly where the next begins.
// Three equal columns on 100 pixels start at 0, 33 and 66, and the last one takes the remaining
// 34.
int CMultiCtrl::columnLeft(int column) const {
  double x = 0;
  for (int c = 0; c < column && c < static_cast<int>(widths_.size()); ++c) x += widths_[static_cast<size_t>(c)];
  return static_cast<int>(x * width());
}

int CMultiCtrl::columnWidth(int column) const {
  if (column + 1 >= static_cast<int>(widths_.size())) return width() - columnLeft(column);
  return columnLeft(column + 1) - columnLeft(column);
}

QRect CMultiCtrl::rowRect(int row) const {
  const int first = list_->FirstRowOfPage();
  // A row off the page gives an empty rectangle, which cellRect passes on.
  if (row < first || row >= first + list_->RowsOnPage()) return {};
  return QRect(0, rowTop(row), width(), drawnRowHeight(row));
}

QRect CMultiCtrl::cellRect(int row, int column) const {
  const QRect r = rowRect(row);
  if (r.isEmpty()) return {};
  // One plain row high even in a taller row: the cell is the text part, without the graph below
  // it.
  return QRect(columnLeft(column), r.top(), columnWidth(column), rowHeight());
}

// Gives -1 for the header, for points beside the widget and for the space below the last row. The
// graph of a taller row belongs to its row.
int CMultiCtrl::rowAt(const QPoint& point) const {
  if (point.x() < 0 || point.x() >= width() || point.y() < headerHeight()) return -1;
  const int first = list_->FirstRowOfPage();
  int y = headerHeight();
  for (int row = first; row < first + list_->RowsOnPage(); ++row) {
    y += drawnRowHeight(row);
    if (point.y() < y) return row;
  }
  return -1;
}

// Unlike a mouse press, this also clicks the row in the list and so can change the selection; the
// result is what ClickRow returned. Off the rows it returns false and leaves *row as it was.
bool CMultiCtrl::HitTest(const QPoint& point, int* row) {
  const int hit = rowAt(point);
  if (hit < 0) return false;
  if (row != nullptr) *row = hit;
  const bool selected = list_->ClickRow(hit);
  setCurrent(hit);
  update();
  return selected;
}

void CMultiCtrl::setCurrentRow(int row) {
  // Does not turn the page: for a row elsewhere, currentRow keeps giving the page's first row. The
  // inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in order.
  setCurrent(std::clamp(row, 0, std::max(0, list_->RowCount() - 1)));
  update();
}

void CMultiCtrl::moveCurrent(int row) {
  if (list_->RowCount() == 0) return;
  row = std::clamp(row, 0, list_->RowCount() - 1);
  bool paged = false;
  // Turns the list itself and not through PageUp, so that pageChanged goes out once, after the row
  // is stored. With pages of ten, going from row 9 to row 25 turns two pages and sends one signal.
  while (row < list_->FirstRowOfPage() && list_->PageIndex() > 0) {
    list_->PageUp();
    paged = true;
  }
  while (row >= list_->FirstRowOfPage() + list_->RowsOnPage() && !list_->IsLastPage()) {
    list_->PageDown();
    paged = true;
  }
  setCurrent(row);
  if (paged) emit pageChanged();
  focusMoved();
}

void CMultiCtrl::paintEvent(QPaintEvent*) {
  // Measured again first, since the list's rows or the scale may have changed without a resize. It
  // can also set a new font, so the metrics are taken after it.
  syncPageCapacity();
  QPainter p(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole widget has to be
  // filled here.
  p.fillRect(rect(), theme::kPage);
  const QFontMetrics fm(font());
  const int columns = std::min(list_->ColumnCount(), core::MultiList::kCells);
  const int align = list_->Alignment() == 1   ? Qt::AlignHCenter
                    : list_->Alignment() == 2 ? Qt::AlignRight
                                              : Qt::AlignLeft;
  constexpr int kPad = 14;
  const int focus = currentRow();
  const int rh = rowHeight();

  if (hasHeader()) {
    const QRect header(0, 0, width(), rh);
    p.fillRect(header, theme::kChromeLight);
    p.setPen(theme::kChromeText);
    for (int c = 0; c < columns; ++c) {
      const QRect cell(columnLeft(c) + kPad, 0, columnWidth(c) - 2 * kPad, rh);
      const QString text = QString::fromStdString(list_->HeaderText(c));
      p.drawText(cell, align | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, cell.width()));
    }
  }

  const int first = list_->FirstRowOfPage();
  const int onPage = list_->RowsOnPage();
  int top = headerHeight();
  for (int i = 0; i < onPage; ++i) {
    const int row = first + i;
    const int fullHeight = drawnRowHeight(row);
    const QRect full(0, top, width(), fullHeight);
    top += fullHeight;
    // A taller row draws its text in the first row height and its graph below.
    const QRect r(0, full.top(), width(), rh);
    const bool selected = list_->IsSelected(row);
    // The stripes go by the place on the page, so each page starts with the plain colour.
    p.fillRect(r, selected ? theme::kSelection : (i % 2 == 1 ? theme::kRowAlt : theme::kPage));
    if (selected) p.fillRect(QRect(r.left(), r.top(), 6, r.height()), theme::kAccent);
    p.setPen(theme::kLine);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(theme::kText);
    for (int c = 0; c < columns; ++c) {
      const QRect cell(columnLeft(c) + kPad, r.top(), columnWidth(c) - 2 * kPad, r.height());
      const auto text = list_->GetCellText(row, c);
      if (!text || text->empty()) continue;
      const QString whole = QString::fromStdString(*text);
      if (c == chipColumn_ && classify_ != nullptr) {
        const look::Status status = classify_(whole);
        // Status None falls through to the ordinary text below.
        if (status != look::Status::None) {
          look::drawChip(p, cell.adjusted(0, 4, 0, -4), status, whole, font(), Qt::Alignment(align));
          p.setPen(theme::kText);
          continue;
        }
      }
      const QString shown = fm.elidedText(whole, Qt::ElideRight, cell.width());
      p.drawText(cell, align | Qt::AlignVCenter, shown);
    }
    if (columns > 1) {
      p.setPen(theme::kLine);
      for (int c = 1; c < columns; ++c) p.drawLine(columnLeft(c), r.top(), columnLeft(c), r.bottom());
    }
    // Drawn after the texts so that it lies on top. Its side is the row height less 16, up to 26:
    // 24 in a row of 40, 26 in a row of 50.
    if (selected && list_->MultipleSelection()) {
      // A chosen row of a multiple selection says so with a tick, not by its colour alone.
      const int side = std::min(rh - 16, 26);
      p.save();
      p.setPen(theme::kAccentDark);
      look::drawStatusIcon(p, QRectF(r.right() - kPad - side, r.center().y() - side / 2.0, side, side),
                           look::Status::Ok);
      p.restore();
    }
    // The clip keeps the painter out of the neighbouring rows, and save and restore undo whatever
    // it sets on p.
    if (fullHeight > rh && rowExtraPainter_) {
      const QRect extra(0, r.bottom() + 1, width(), fullHeight - rh);
      p.save();
      p.setClipRect(extra);
      rowExtraPainter_(p, row, extra);
      p.restore();
      p.setPen(theme::kLine);
      p.drawLine(full.bottomLeft(), full.bottomRight());
    }
    if (hasFocus() && row == focus) look::drawFocusMark(p, full, 2);
  }
  // With no row to mark, the focus shows around the whole widget; the constructor has declined the
  // window's focus ring.
  if (onPage == 0 && hasFocus()) look::drawFocusMark(p, rect(), 2);
  if (detailStrip_) {
    const QRect strip = detailRect();
    p.fillRect(strip, theme::kRowAlt);
    p.setPen(theme::kLine);
    p.drawLine(strip.topLeft(), strip.topRight());
    if (onPage > 0) {
      p.setPen(theme::kText);
      // The text is cut with the same lighter font it is drawn in; measuring with the bold one
      // would break the lines elsewhere.
      QFont f = font();
      f.setBold(false);
      p.setFont(f);
      const QRect text = strip.adjusted(kPad, 8, -kPad, -8);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                 elideToLines(rowFullText(focus), f, text.width(), 2));
      p.setFont(font());
    }
  }
}

void CMultiCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  syncPageCapacity();
}

void CMultiCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const int row = rowAt(event->position().toPoint());
  // Only the current row moves here; the selection is left to the receiver of rowClicked, which
  // also gets -1 for a press off the rows.
  if (row >= 0) {
    setCurrent(row);
    update();
  }
  emit rowClicked(row);
}

// The press before it has acted on the row: a double-click is one click, not two.
void CMultiCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CMultiCtrl::keyPressEvent(QKeyEvent* event) {
  const int current = currentRow();
  const int first = list_->FirstRowOfPage();
  // On an empty page this is first - 1, which the current row does not equal, so Down goes to
  // moveCurrent, and that does nothing for an empty list.
  const int last = first + list_->RowsOnPage() - 1;
  switch (event->key()) {
    case Qt::Key_Up:
      if (current == first && pager_)  // the screen's paging decides whether a page lies before
        page(-1);
      else
        moveCurrent(current - 1);
      break;
    case Qt::Key_Down:
      if (current == last && pager_)  // also where the program holds the next page, not the list
        page(+1);
      else
        moveCurrent(current + 1);
      break;
    // With a pager the list may hold just the page shown, so Home and End stay on it; without one
    // they go to the ends of the list.
    case Qt::Key_Home:
      if (pager_)
        moveCurrent(first);
      else
        moveCurrent(0);
      break;
    case Qt::Key_End:
      if (pager_)
        moveCurrent(last);
      else
        moveCurrent(list_->RowCount() - 1);
      break;
    case Qt::Key_PageUp:
      if (pager_)
        page(-1);
      else
        moveCurrent(std::max(0, first - list_->PageCapacity()));
      break;
    // Without a pager the target is the first row after this page; past the end moveCurrent takes
    // the last row.
    case Qt::Key_PageDown:
      if (pager_)
        page(+1);
      else
        moveCurrent(first + list_->RowsOnPage());
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (event->isAutoRepeat()) break;  // a held key acts once
      if (current >= 0 && current < list_->RowCount()) {
        setCurrent(current);
        emit rowActivated(current);
      }
      break;
    // Returns without accepting, so that the base class decides whether the key goes on to the
    // parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

// A pager decides alone, even at the list's ends. Otherwise PageDown and PageUp make the new
// page's first row current.
void CMultiCtrl::page(int direction) {
  if (pager_) {
    pager_(direction);
  } else if (direction > 0) {
    if (!list_->IsLastPage()) PageDown();
  } else {
    if (!list_->IsFirstPage()) PageUp();
  }
  focusMoved();
}

// Also reached when a key at either end leaves the row where it was, so receivers can get the same
// row again.
void CMultiCtrl::focusMoved() {
  update();
  const int row = currentRow();
  core::Trace("row " + GetCellText(row, 0).toStdString());  // the end-to-end walk finds rows by their text
  emit focusRowMoved(row);
}

void CMultiCtrl::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() < 0) {
    if (!list_->IsLastPage()) page(+1);
  } else if (event->angleDelta().y() > 0) {
    if (!list_->IsFirstPage()) page(-1);
  }
  // Accepted at the ends too, so that a surrounding scroll area does not start to move. One event
  // turns at most one page, however large its delta.
  event->accept();
}

bool CMultiCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos());
    const QFontMetrics fm(font());
    QString tip;
    if (row >= 0) {
      for (int c = 0; c < std::min(list_->ColumnCount(), core::MultiList::kCells); ++c) {
        const QString text = GetCellText(row, c);
        // 28 is twice the kPad of paintEvent, so the tip appears when the drawn text is cut: in a
        // column of 200, from 173 pixels on. One cut cell brings up the whole row.
        if (fm.horizontalAdvance(text) > columnWidth(c) - 28) tip = rowFullText(row);
      }
    } else if (help->pos().y() < headerHeight()) {
      // A header cut with an ellipsis (a translated header is often longer) shows itself whole.
      for (int c = 0; c < std::min(list_->ColumnCount(), core::MultiList::kCells); ++c) {
        if (help->pos().x() < columnLeft(c) || help->pos().x() >= columnLeft(c) + columnWidth(c)) continue;
        const QString text = QString::fromStdString(list_->HeaderText(c));
        if (fm.horizontalAdvance(text) > columnWidth(c) - 28) tip = text;
      }
    }
    // Hiding matters when the pointer comes from a cut text to a whole one, as the old tip would
    // stay.
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace torqwin::ui
