/*
 * Keeps one transparent child widget of the window laid over the control that has the keyboard
 * focus. The application's focusChanged signal picks the target in follow, and an event filter on
 * the target and its containers calls place again when one of them moves, resizes, shows or hides.
 * place then either fits the ring to the visible part of the control or hides it.
 */
#include "ui/widgets/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/resources/look.h"
#include "ui/resources/theme.h"

namespace torqwin::ui {

namespace {

constexpr int kGap = 3;  // the ring stands this far outside the control
constexpr const char* kOwnFocusProperty = "torqwinDrawsOwnFocus";

bool DrawsOwnFocus(const QWidget* w) { return w->property(kOwnFocusProperty).toBool(); }

}  // namespace

void markDrawsOwnFocus(QWidget* widget) { widget->setProperty(kOwnFocusProperty, true); }

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("FocusRing"));
  // Without this the ring, lying on top, would take the clicks meant for the control.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::watch(QWidget* widget, bool on) {
  // The control and every container up to the window: a scrolled or moved parent moves it too.
  for (QWidget* w = widget; w != nullptr && w != parentWidget(); w = w->parentWidget()) {
    if (on)
      w->installEventFilter(this);
    else
      w->removeEventFilter(this);
  }
}

void FocusRing::follow(QWidget* now) {
  // The old chain is released before target_ changes, since watch starts its walk from the
  // control.
  if (target_) watch(target_, false);
  target_ = nullptr;
  if (now != nullptr && now != this && parentWidget()->isAncestorOf(now) && !DrawsOwnFocus(now)) {
    target_ = now;
    watch(target_, true);
  }
  place();
}

void FocusRing::place() {
  QWidget* window = parentWidget();
  if (!target_ || !target_->isVisible() || !target_->hasFocus()) {
    hide();
    return;
  }
  // The part of the control that is on the screen (a scrolled list clips its rows).
  QRect shown(target_->mapTo(window, QPoint(0, 0)), target_->size());
  for (QWidget* p = target_->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
    shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  if (shown.isEmpty()) {
    hide();
    return;
  }
  // One pixel more than kGap on each side, which paintEvent takes off again: a control of 100 x 30
  // gets a ring widget of 108 x 38 and a mark of 106 x 36.
  setGeometry(shown.adjusted(-kGap - 1, -kGap - 1, kGap + 1, kGap + 1));
  raise();
  show();
  update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest: place(); break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  look::drawFocusMark(p, rect().adjusted(1, 1, -1, -1), 6);
}

}  // namespace torqwin::ui
