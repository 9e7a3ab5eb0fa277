#include "ui/catalogue/page_tab_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

CPageTabBar::CPageTabBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CPageTabBar"));
  setFixedWidth(kWidth);
  setFocusPolicy(Qt::TabFocus);
  markDrawsOwnFocus(this);
}

// A current index beyond the new labels is dropped: index 4 with three labels becomes -1, no tab
// marked.
void CPageTabBar::setLabels(const QStringList& labels) {
  labels_ = labels;
  if (current_ >= count()) current_ = -1;
  update();
}

void CPageTabBar::setCurrent(int index) {
  current_ = index >= 0 && index < count() ? index : -1;
  update();
}

// Tabs start 8 pixels down with gaps of 4, so tab 2 begins at 16 plus two tab heights. Painting
// and hit testing share this rectangle.
QRect CPageTabBar::tabRect(int index) const { return QRect(0, 8 + index * (kTabHeight + 4), width() - 8, kTabHeight); }

void CPageTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), theme::kRowAlt);
  p.fillRect(QRect(width() - 1, 0, 1, height()), theme::kLine);
  const QFont font = UiFonts::sized(16, true);
  p.setFont(font);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    const bool current = i == current_;
    if (current) {
      p.fillRect(r, theme::kPage);
      p.fillRect(QRect(r.left(), r.top(), 5, r.height()), theme::kAccent);
    }
    p.setPen(current ? theme::kText : theme::kMuted);
    const QRect text = r.adjusted(16, 2, -6, -2);
    // Long region names wrap onto a second line; what still does not fit is elided.
    const QString label = labels_[i];
    const QRect needed = p.fontMetrics().boundingRect(text, Qt::AlignVCenter | Qt::TextWordWrap, label);
    if (needed.height() <= text.height() && needed.width() <= text.width()) {
      p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
    } else {
      p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
    }
  }
  if (hasFocus() && current_ >= 0) {
    look::drawFocusMark(p, tabRect(current_), 2);
  }
}

void CPageTabBar::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < count(); ++i) {
    // A press in a gap or below the last tab matches nothing and goes to the base class.
    if (tabRect(i).contains(event->position().toPoint())) {
      emit tabClicked(i);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void CPageTabBar::keyPressEvent(QKeyEvent* event) {
  // With no current tab (-1), Down asks for tab 0 and Up gives -2, which is refused. At either end
  // the key passes on to the base class instead of wrapping round.
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  if (step != 0 && current_ + step >= 0 && current_ + step < count()) {
    emit tabClicked(current_ + step);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace torqwin::ui
