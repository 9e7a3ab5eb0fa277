// CSoftwareBtn: the scrolling list of software cells of the store and management screens. A cell
// shows a selection box, the logo, the texts (name, version, status), the progress and, when the
// item allows it, an action mark (download on the store, delete on the management screen).
// Keyboard: Up/Down move between cells, Space switches the focused cell's selection box, Enter
// presses the focused cell's action mark (Tab reaches the boxes and marks as well).
// User-interface thread only.
#pragma once

#include <QPixmap>
#include <QScrollArea>
#include <QString>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace torqwin::ui {

struct SoftwareCell {
  QPixmap logo;
  QString name;
  QString version;
  QString status;
  int progress = -1;  // -1: no progress shown
  bool selected = false;
  bool selectable = false;
  bool hasAction = false;
  bool details = true;
};

class CSoftwareBtn : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kCellHeight = 76;

  CSoftwareBtn(QString actionText, QWidget* parent = nullptr);

  // Replaces every cell (the focused index is kept when it still exists).
  void setCells(const std::vector<SoftwareCell>& cells);
  int count() const { return static_cast<int>(rows_.size()); }
  int focusedIndex() const { return focused_; }
  void focusCell(int index);
  void pageUp();
  void pageDown();

  QCheckBox* selectionBox(int index) const;
  QToolButton* actionMark(int index) const;
  QLabel* textLabel(int index) const;
  QProgressBar* progressBar(int index) const;

 signals:
  // 3135: the selection box of a selectable cell.
  void selectionClicked(int index, bool selected);
  // 1134: the action mark.
  void actionClicked(int index);
  // 1129: the text area of a cell whose details are enabled.
  void detailsClicked(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Row {
    QWidget* cell = nullptr;
    QCheckBox* box = nullptr;
    QLabel* logo = nullptr;
    QLabel* text = nullptr;
    QProgressBar* progress = nullptr;
    QToolButton* action = nullptr;
    bool details = false;
  };
  Row makeRow(int index);
  int indexOf(QObject* object) const;

  QString actionText_;
  QWidget* content_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  std::vector<Row> rows_;
  int focused_ = -1;
};

}  // namespace torqwin::ui
