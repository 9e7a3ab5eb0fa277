/*
 * Draws one page of make buttons and turns mouse and key input into changes of that page's grid
 * model, which holds layout, scroll position and focus. The widget itself keeps just the page
 * pointer, the pressed button and a cache of logos. Input changes the model first; changed() then
 * lets the owner refresh, and activated() reports a choice that the receiver reads from the
 * model's focus. The page is not owned, so setPage must replace it before it is destroyed.
 */
#include "ui/catalogue/icon_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/catalogue/selection_model.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {
namespace {

using Key = core::IconGridModel::Key;

// Larger logos are scaled down to fit this box; smaller ones keep their size.
constexpr int kLogoWidth = 128;
constexpr int kLogoHeight = 96;

}  // namespace

CIconGrid::CIconGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CIconGrid"));
  setFocusPolicy(Qt::StrongFocus);
  markDrawsOwnFocus(this);
}

void CIconGrid::setPage(core::SelectionPage* page) {
  page_ = page;
  // A press begun on the old page must not complete as a click on the new one.
  pressed_ = -1;
  // The new page's grid may have been laid out for another size, so it gets the current one before
  // painting.
  if (page_ != nullptr) page_->grid.SetViewport(width(), height());
  update();
}

QPixmap CIconGrid::logo(const QString& path) {
  auto it = logos_.find(path);
  if (it != logos_.end()) return *it;
  // A logo that cannot be loaded leaves the button without a picture.
  QPixmap pm(path);
  if (!pm.isNull() && (pm.width() > kLogoWidth || pm.height() > kLogoHeight)) {
    pm = pm.scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // A failed load is cached too, so a missing file is tried once per path and a file added later
  // is not picked up by this widget. Scaling keeps proportions: 256 by 96 becomes 128 by 48.
  logos_.insert(path, pm);
  return pm;
}

QRect CIconGrid::itemRect(int item) const {
  if (page_ == nullptr) return {};
  const auto r = page_->grid.ItemRect(item);
  return r ? QRect(r->x, r->y, r->width, r->height) : QRect();
}

void CIconGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), theme::kPage);
  if (page_ == nullptr) return;
  const core::IconGridModel& grid = page_->grid;
  const QFont nameFont = UiFonts::sized(15, true);
  p.setFont(nameFont);
  // Stops at the last item on a short screenful: with 10 items, first visible 8 and a screenful of
  // 6, items 8 and 9 are drawn.
  const int last = std::min(grid.ItemCount(), grid.FirstVisible() + grid.Screenful());
  for (int item = grid.FirstVisible(); item < last; ++item) {
    const QRect cell = itemRect(item);
    const auto& button = page_->buttons[static_cast<size_t>(item)];
    // The button keeps its item size inside a cell widened by the room left over.
    const int cardWidth = std::min(cell.width(), core::IconGridModel::kItemWidth) - 12;
    const int cardHeight = std::min(cell.height(), core::IconGridModel::kItemHeight) - 12;
    // A cell of exactly the item size leaves 6 pixels around the card; extra room is split evenly
    // on both sides.
    const QRect card(cell.left() + (cell.width() - cardWidth) / 2, cell.top() + (cell.height() - cardHeight) / 2,
                     cardWidth, cardHeight);
    const bool focused = item == grid.FocusedItem();
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    p.fillPath(path, item == pressed_ ? theme::kSelection : theme::kRowAlt);
    p.setPen(QPen(theme::kLine, 1));
    p.drawPath(path);
    if (focused && hasFocus()) look::drawFocusMark(p, card, 10);

    const QPixmap pm = logo(QString::fromStdString(button.logoPath));
    const QRect logoArea(card.left() + (card.width() - kLogoWidth) / 2, card.top() + 10, kLogoWidth, kLogoHeight);
    if (!pm.isNull()) p.drawPixmap(logoArea.center() - pm.rect().center(), pm);

    // With the card's top at 0, the logo area covers rows 10 to 105 and the name starts at 111.
    const QRect nameRect(card.left() + 6, logoArea.bottom() + 6, card.width() - 12,
                         card.bottom() - logoArea.bottom() - 10);
    p.setPen(theme::kText);
    const QString name = QString::fromStdString(button.displayName);
    const QRect needed =
        p.fontMetrics().boundingRect(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
    // A name that doesn't fit when wrapped, in height or through one overlong word, is drawn as a
    // single line with an ellipsis.
    if (needed.height() <= nameRect.height() && needed.width() <= nameRect.width()) {
      p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
    } else {
      p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                 p.fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
    }
  }
}

void CIconGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (page_ != nullptr) {
    page_->grid.SetViewport(width(), height());
    // A new size can change how many items fit, and with that which paging commands apply.
    emit changed();
  }
}

void CIconGrid::mousePressEvent(QMouseEvent* event) {
  if (page_ == nullptr || event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  pressed_ = page_->grid.ItemAt(at.x(), at.y());
  if (pressed_ >= 0) {
    // The model's focus index counts from the first visible item: item 14 with first visible 12
    // gives index 2.
    page_->grid.SetFocusedIndex(pressed_ - page_->grid.FirstVisible());
    emit changed();
  }
  update();
}

void CIconGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (page_ == nullptr || event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const int item = page_->grid.ItemAt(at.x(), at.y());
  // Press and release must be on the same button, so dragging off it cancels the click.
  const bool click = item >= 0 && item == pressed_;
  // Cleared before activated() is emitted, because a receiver may switch the screen or the page.
  pressed_ = -1;
  update();
  if (click) emit activated();
}

void CIconGrid::keyPressEvent(QKeyEvent* event) {
  if (page_ == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  core::IconGridModel& grid = page_->grid;
  Key key = Key::Invalid;
  switch (event->key()) {
    case Qt::Key_Left: key = Key::Left; break;
    case Qt::Key_Right: key = Key::Right; break;
    case Qt::Key_Up: key = Key::Up; break;
    case Qt::Key_Down: key = Key::Down; break;
    case Qt::Key_Home: key = Key::Home; break;
    case Qt::Key_End: key = Key::End; break;
    case Qt::Key_PageUp:
      if (grid.PreviousScreenful()) emit changed();
      update();
      return;
    case Qt::Key_PageDown:
      if (grid.NextScreenful()) emit changed();
      update();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Without a focused button the key is consumed and nothing is chosen.
      if (grid.FocusedIndex() >= 0) emit activated();
      return;
    // Other keys go to the base class, which leaves them for the parent widget.
    default: QWidget::keyPressEvent(event); return;
  }
  // The first arrow key focuses the first button of the screenful.
  if (grid.MoveFocus(key)) emit changed();
  update();
}

void CIconGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus mark is drawn only while the widget has keyboard focus, so gaining or losing it
  // needs a repaint.
  update();
}

void CIconGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace torqwin::ui
