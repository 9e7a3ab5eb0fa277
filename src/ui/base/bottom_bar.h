// CBottomBar: the dark bar along the bottom edge. Screens ask for its fixed command buttons with
// SetBottomButton (Back, page up and down, OK, Print, snapshot, ...); they stand at the right in
// the order asked for. The left end shows the status text and, while a diagnosis runs, the busy
// mark.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace torqwin::ui {

class SkinButton;

class CBottomBar : public QWidget {
  Q_OBJECT
 public:
  explicit CBottomBar(QWidget* parent = nullptr);

  // Creates (or replaces) the button of a command that has bottom-bar pictures; other ids
  // create nothing.
  void SetBottomButton(int id);
  SkinButton* button(int id) const;
  void ClearButtons();
  bool hasButtons() const { return !buttons_.empty(); }
  void refreshEnabled(const std::function<bool(int)>& isEnabled);

  void setBusy(bool busy);
  bool busy() const { return busy_; }
  void setStatusText(const QString& text);

 signals:
  void commandTriggered(int id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutButtons();

  std::vector<SkinButton*> buttons_;
  bool busy_ = false;
  QString status_;
};

}  // namespace torqwin::ui
