// The page column of the vehicle selection: one tab per page (regions, then "PRO"), the current
// one marked. A click or Up/Down while it has the focus changes the page. The launch screen
// shows the same column for the screen it was called from.
#pragma once

#include <QStringList>
#include <QWidget>

namespace torqwin::ui {

class CPageTabBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 150;
  static constexpr int kTabHeight = 56;

  explicit CPageTabBar(QWidget* parent = nullptr);

  void setLabels(const QStringList& labels);
  QStringList labels() const { return labels_; }
  int count() const { return static_cast<int>(labels_.size()); }
  // Marks a tab without telling anyone; out of range: none.
  void setCurrent(int index);
  int current() const { return current_; }
  QRect tabRect(int index) const;

 signals:
  // The user picked a tab.
  void tabClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QStringList labels_;
  int current_ = -1;
};

}  // namespace torqwin::ui
