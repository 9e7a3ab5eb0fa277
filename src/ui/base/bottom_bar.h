// CBottomBar: the dark bar along the bottom edge. Screens ask for its fixed command buttons with
// SetBottomButton (Back, page up and down, OK, Print, snapshot, ...). The common commands each
// have a fixed place at the right, in the order of the standard diagnostic set, whatever a
// screen asks for: a common command the screen does not offer is shown as a disabled vacant
// button, so Back and OK never move. Other commands stand left of them in the order asked for.
// The left end shows the status text and, while a diagnosis runs, the busy mark.
#pragma once

#include <QFont>
#include <QRect>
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
  // The disabled stand-in shown at a common command's place while it is not offered.
  SkinButton* vacantSlot(int id) const;
  void ClearButtons();
  bool hasButtons() const { return !buttons_.empty(); }
  void refreshEnabled(const std::function<bool(int)>& isEnabled);

  void setBusy(bool busy);
  bool busy() const { return busy_; }
  void setStatusText(const QString& text);
  const QString& statusText() const { return status_; }

  // Where the left end's busy mark and status text stand, and the text's font: beside each other
  // where the text fits, else the text under the mark in a smaller font.
  struct StatusLayout {
    QRect badge;  // empty while no diagnosis runs
    QRect text;
    QFont font;
  };
  StatusLayout statusLayout() const;

 signals:
  void commandTriggered(int id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutButtons();
  void sizeButton(SkinButton* b) const;  // at the bar's scale
  int slotsWidth() const;

  std::vector<SkinButton*> buttons_;
  std::vector<SkinButton*> vacant_;  // one per common command, shown where it is not offered
  bool busy_ = false;
  QString status_;
};

}  // namespace torqwin::ui
