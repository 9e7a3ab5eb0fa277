/*
 * Keeps one row of widgets for each cell in a vertical layout inside a scroll area and reports
 * what the user does by row index. setCells fits the number of rows to the data and refreshes them
 * in place; the owner of the data reacts to the signals and calls it again. The event filter and
 * focusCell keep focused_, from which keyPressEvent picks its row. Keys click the same box and
 * mark as the mouse does, so both run through the same signals.
 */
#include "ui/online/software_btn.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {

CSoftwareBtn::CSoftwareBtn(QString actionText, QWidget* parent)
    : QScrollArea(parent), actionText_(std::move(actionText)) {
  setObjectName(QStringLiteral("CSoftwareBtn"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  content_ = new QWidget(this);
  layout_ = new QVBoxLayout(content_);
  layout_->setContentsMargins(4, 4, 4, 4);
  layout_->setSpacing(4);
  // The stretch stays the last layout item and takes up spare height, so a few rows sit at the top
  // instead of spreading out.
  layout_->addStretch(1);
  setWidget(content_);
  setFocusPolicy(Qt::StrongFocus);
}

// The index is captured for good by the two connections. It stays right because setCells adds and
// removes rows at the end of rows_, never in the middle.
CSoftwareBtn::Row CSoftwareBtn::makeRow(int index) {
  Row row;
  row.cell = new QWidget(content_);
  row.cell->setObjectName(QStringLiteral("softwareCell%1").arg(index));
  row.cell->setFixedHeight(kCellHeight);
  row.cell->setFocusPolicy(Qt::StrongFocus);
  row.cell->installEventFilter(this);
  auto* h = new QHBoxLayout(row.cell);
  h->setContentsMargins(6, 2, 6, 2);
  row.box = new QCheckBox(row.cell);
  row.box->setObjectName(QStringLiteral("selectionBox"));
  row.logo = new QLabel(row.cell);
  row.logo->setFixedSize(72, 66);
  row.logo->setScaledContents(true);
  row.text = new QLabel(row.cell);
  row.text->setObjectName(QStringLiteral("cellText"));
  row.text->setFont(UiFonts::defaultText());
  row.text->installEventFilter(this);
  row.progress = new QProgressBar(row.cell);
  row.progress->setRange(0, 100);
  row.progress->setFixedWidth(140);
  row.action = new QToolButton(row.cell);
  row.action->setObjectName(QStringLiteral("actionMark"));
  row.action->setText(actionText_);
  h->addWidget(row.box);
  h->addWidget(row.logo);
  h->addWidget(row.text, 1);
  h->addWidget(row.progress);
  h->addWidget(row.action);
  // clicked is used rather than toggled: setChecked in setCells does not emit it, so a refresh
  // from the data is not reported as a user's choice.
  connect(row.box, &QCheckBox::clicked, this, [this, index](bool checked) { emit selectionClicked(index, checked); });
  connect(row.action, &QToolButton::clicked, this, [this, index] { emit actionClicked(index); });
  return row;
}

void CSoftwareBtn::setCells(const std::vector<SoftwareCell>& cells) {
  while (static_cast<int>(rows_.size()) > static_cast<int>(cells.size())) {
    delete rows_.back().cell;
    rows_.pop_back();
  }
  while (rows_.size() < cells.size()) {
    rows_.push_back(makeRow(static_cast<int>(rows_.size())));
    // The last position belongs to the stretch. With three rows the layout holds four items, and
    // the fourth row goes in at index 3.
    layout_->insertWidget(layout_->count() - 1, rows_.back().cell);
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const SoftwareCell& c = cells[i];
    Row& r = rows_[i];
    r.box->setChecked(c.selected);
    r.box->setEnabled(c.selectable);
    r.logo->setPixmap(c.logo);
    // The label shows rich text, so names and versions are escaped; a "<" or "&" in them would
    // otherwise be taken as markup.
    QString text = QStringLiteral("<b>%1</b><br>%2").arg(c.name.toHtmlEscaped(), c.version.toHtmlEscaped());
    if (!c.status.isEmpty()) text += QStringLiteral("<br>%1").arg(c.status.toHtmlEscaped());
    r.text->setText(text);
    r.progress->setVisible(c.progress >= 0);
    r.progress->setValue(std::max(0, c.progress));
    r.progress->setFormat(QStringLiteral("%p%"));
    r.action->setVisible(c.hasAction);
    r.details = c.details;
  }
  // After a shrink the focus index moves to the last row: index 4 with three cells left becomes 2,
  // and an empty list gives -1.
  if (focused_ >= count()) focused_ = count() - 1;
}

void CSoftwareBtn::focusCell(int index) {
  if (index < 0 || index >= count()) return;
  // Set here as well as in the event filter, because Qt sends no FocusIn while the window is
  // inactive or hidden.
  focused_ = index;
  rows_[static_cast<size_t>(index)].cell->setFocus(Qt::OtherFocusReason);
  ensureWidgetVisible(rows_[static_cast<size_t>(index)].cell);
}

// The scroll bar limits the value to its range, so a page step near either end stops there.
void CSoftwareBtn::pageUp() { verticalScrollBar()->setValue(verticalScrollBar()->value() - viewport()->height()); }
void CSoftwareBtn::pageDown() { verticalScrollBar()->setValue(verticalScrollBar()->value() + viewport()->height()); }

QCheckBox* CSoftwareBtn::selectionBox(int index) const {
  return index >= 0 && index < count() ? rows_[static_cast<size_t>(index)].box : nullptr;
}
QToolButton* CSoftwareBtn::actionMark(int index) const {
  return index >= 0 && index < count() ? rows_[static_cast<size_t>(index)].action : nullptr;
}
QLabel* CSoftwareBtn::textLabel(int index) const {
  return index >= 0 && index < count() ? rows_[static_cast<size_t>(index)].text : nullptr;
}
QProgressBar* CSoftwareBtn::progressBar(int index) const {
  return index >= 0 && index < count() ? rows_[static_cast<size_t>(index)].progress : nullptr;
}

// Knows the two widgets of a row that carry the event filter; anything else gives -1.
int CSoftwareBtn::indexOf(QObject* object) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].cell == object || rows_[i].text == object) return static_cast<int>(i);
  }
  return -1;
}

bool CSoftwareBtn::eventFilter(QObject* watched, QEvent* event) {
  const int index = indexOf(watched);
  if (index >= 0) {
    if (event->type() == QEvent::FocusIn) focused_ = index;
    if (event->type() == QEvent::MouseButtonRelease && watched == rows_[static_cast<size_t>(index)].text &&
        rows_[static_cast<size_t>(index)].details) {
      emit detailsClicked(index);
      return true;
    }
  }
  // QScrollArea also filters its content widget to follow its size, so events that are not used up
  // here must reach the base class.
  return QScrollArea::eventFilter(watched, event);
}

void CSoftwareBtn::keyPressEvent(QKeyEvent* event) {
  const int index = focused_;
  switch (event->key()) {
    // With nothing focused (-1) Down goes to row 0. On an empty list the target is -1 for Down and
    // 0 for Up, and focusCell refuses both.
    case Qt::Key_Down: focusCell(std::min(count() - 1, index + 1)); return;
    case Qt::Key_Up: focusCell(std::max(0, index - 1)); return;
    case Qt::Key_Space:
      if (QCheckBox* box = selectionBox(index); box && box->isEnabled()) box->click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // isHidden asks for the mark's own flag, set from hasAction, and not whether the window is
      // on screen. A row without a usable mark falls through to its details.
      if (QToolButton* mark = actionMark(index); mark && !mark->isHidden() && mark->isEnabled()) {
        mark->click();
        return;
      }
      if (index >= 0 && rows_[static_cast<size_t>(index)].details) emit detailsClicked(index);
      return;
    default: QScrollArea::keyPressEvent(event);
  }
}

}  // namespace torqwin::ui
