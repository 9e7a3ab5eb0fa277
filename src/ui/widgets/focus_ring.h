// The keyboard focus mark of the standard controls (check boxes, push and tool buttons, edit
// fields, lists, the store's rows): a ring drawn around the focused control on top of the
// window, so a person sees where a key will land whatever the style draws. Controls that draw
// their own mark (the paged lists, the skin buttons, the tiles and bar entries) say so with
// markDrawsOwnFocus and get no ring.
#pragma once

#include <QPointer>
#include <QWidget>

namespace torqwin::ui {

// `widget` draws its own focus mark.
void markDrawsOwnFocus(QWidget* widget);

class FocusRing : public QWidget {
  Q_OBJECT
 public:
  // Follows the keyboard focus inside `window` (the ring is its child).
  explicit FocusRing(QWidget* window);
  // The control the ring is drawn around, or nullptr when it is hidden.
  QWidget* target() const { return isVisible() ? target_.data() : nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(QWidget* now);
  void place();
  void watch(QWidget* widget, bool on);

  QPointer<QWidget> target_;
};

}  // namespace torqwin::ui
