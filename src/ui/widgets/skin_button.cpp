/*
 * Paints a clickable picture whose bitmap is chosen at each repaint from the enabled, down and
 * checked state. The setters store what to draw and ask for a repaint; painting then stacks the
 * picture with its label, the red emphasis, the hover outline and the focus mark, in that order.
 * Enter and Return click from the key press itself, while other keys take the base class's path.
 */
#include "ui/widgets/skin_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/resources/art_registry.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

SkinButton::SkinButton(int commandId, QWidget* parent)
    : QAbstractButton(parent), commandId_(commandId), labelFont_(UiFonts::sized(15, true)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves; the hover outline, read from underMouse()
  // while painting, would otherwise go stale.
  setAttribute(Qt::WA_Hover);
  markDrawsOwnFocus(this);
}

void SkinButton::setBitmaps(int normal, int pressed, int disabled) {
  normal_ = normal;
  pressed_ = pressed;
  disabled_ = disabled;
  update();
}

void SkinButton::setEmphasised(bool on) {
  if (emphasised_ == on) return;
  emphasised_ = on;
  update();
}

void SkinButton::setLabelFont(const QFont& font) {
  labelFont_ = font;
  update();
}

QSize SkinButton::sizeHint() const {
  const QSize nominal = ArtRegistry::nominalSize(normal_);
  return nominal.isValid() ? nominal : QSize(120, 44);
}

void SkinButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  int bitmap = normal_;
  bool fade = false;
  if (!isEnabled()) {
    if (disabled_ != 0)
      bitmap = disabled_;
    else
      fade = true;
  } else if (isDown() || isChecked()) {
    // A checked button keeps the pressed picture after release.
    bitmap = pressed_ != 0 ? pressed_ : normal_;
  }
  if (fade) p.setOpacity(0.4);
  ArtRegistry::paintButton(p, rect(), bitmap, text(), labelFont_);
  p.setOpacity(1.0);
  if (emphasised_ && isEnabled()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 7, 7);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = theme::kFault;
    // The wash is translucent so that picture and label show through, and twice as strong while
    // held.
    wash.setAlpha(isDown() ? 90 : 45);
    p.fillPath(path, wash);
    p.setPen(QPen(theme::kFault, 3));
    p.drawPath(path);
  }
  if (isEnabled() && underMouse() && !isDown()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::kAccent, 2));
    p.drawPath(path);
  }
  if (hasFocus()) look::drawFocusMark(p, rect(), 7);
}

void SkinButton::keyPressEvent(QKeyEvent* event) {
  // A held key clicks once, since its auto-repeats go to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();  // at once: the screen may change before a delayed release
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace torqwin::ui
