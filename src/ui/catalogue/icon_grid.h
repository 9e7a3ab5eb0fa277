// The icon grid of make buttons (control 3032): one page's buttons, each the make's logo above
// its name, laid out and paged by the page's IconGridModel. Click or Enter chooses the focused
// make; arrow keys, Home and End move the focus (scrolling a screenful when it leaves the
// screen); Page Up and Page Down scroll a screenful.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

namespace torqwin::core {
struct SelectionPage;
}

namespace torqwin::ui {

class CIconGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kControlId = 3032;

  explicit CIconGrid(QWidget* parent = nullptr);

  // The page shown (owned by the screen's model); null shows nothing.
  void setPage(core::SelectionPage* page);
  core::SelectionPage* page() const { return page_; }
  // Screen rectangle of the item with that index, empty when it is not on the screenful.
  QRect itemRect(int item) const;

 signals:
  // A make button was pressed (the model's focus is the button).
  void activated();
  // The first visible item or the focus changed.
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QPixmap logo(const QString& path);

  core::SelectionPage* page_ = nullptr;
  QHash<QString, QPixmap> logos_;
  int pressed_ = -1;
};

}  // namespace torqwin::ui
