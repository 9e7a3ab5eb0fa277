// PopMsgDlg: the modal message box shown over any screen. A text and one or two large buttons;
// DoModal gives 1 for the first button and 2 for the second, for Escape and for a close.
// Lives for one DoModal; user-interface thread only.
#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;

namespace torqwin::ui {

class SkinButton;

class PopMsgDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kFirstButton = 9003;
  static constexpr int kSecondButton = 9004;

  explicit PopMsgDlg(QWidget* parent = nullptr);

  void SetMessage(const QString& text);
  // 1 or 2; any other count is refused and the setting kept.
  bool SetButtonCount(int count);
  void SetLongTextMode(bool on);
  int DoModal();

  int buttonCount() const { return buttonCount_; }
  // The dialog opens with the second button focused (two buttons only).
  void setSecondFocused(bool on) { secondFocused_ = on; }
  SkinButton* firstButton() const { return first_; }
  SkinButton* secondButton() const { return second_; }
  QLabel* textLabel() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();

  QScrollArea* scroll_ = nullptr;
  QLabel* text_ = nullptr;
  SkinButton* first_ = nullptr;
  SkinButton* second_ = nullptr;
  bool secondFocused_ = false;
  int buttonCount_ = 2;
  bool longText_ = false;
};

}  // namespace torqwin::ui
