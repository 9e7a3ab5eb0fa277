// CButtonBar: the bar of command buttons under a diagnostic screen. Buttons are laid out left to
// right with equal gaps; when there are more than fit, two group buttons (9002 at the left, 9001
// at the right) page through groups of them. A click sends the button's command id.
// Function keys press buttons by position: F10 the first, F1 the tenth (PressButtonAt).
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace torqwin::ui {

class SkinButton;

class CButtonBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kButtonBitmap = 409;
  static constexpr int kButtonPressedBitmap = 410;

  explicit CButtonBar(QWidget* parent = nullptr);

  // Removes every button, the group buttons too; back to the first group.
  void ClearButtons();
  // A button with the command's label; a hidden one takes no place in the layout.
  SkinButton* AddButton(int id, bool shown);
  SkinButton* GetButton(int id) const;
  void ShowButton(int id, bool shown);
  void SetButtonLabel(int id, const QString& text);
  void SetButtonBitmaps(int id, int normal, int pressed, int disabled);
  // A screen's own placement of one button (done after the bar's layout).
  void PlaceButton(int id, const QRect& rect);
  // An enabled state the screen decides; kept through refreshes until changed or cleared.
  void setButtonEnabled(int id, bool enabled);
  void refreshEnabled(const std::function<bool(int)>& isEnabled);

  // Presses the button at `index` in the order of AddButton, when it exists and is visible and
  // enabled. False when nothing was pressed.
  bool pressButtonAt(int index);
  int buttonCount() const { return static_cast<int>(items_.size()); }
  int buttonIdAt(int index) const;
  int group() const { return group_; }
  // Buttons that fit side by side (the group buttons included when grouping).
  int slotCount() const;
  QSize buttonSize() const;

 signals:
  void commandTriggered(int id);
  // Buttons were added or shown: their enabled state is to be derived again.
  void buttonsChanged();
  // The bar has laid its buttons out (screens that place buttons themselves do it again).
  void laidOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Item {
    SkinButton* button;
    bool shown;
    std::optional<bool> forcedEnabled;
  };
  void layoutButtons();
  void showGroup(int delta);
  Item* find(int id);
  const Item* find(int id) const;
  SkinButton* makeButton(int id);

  std::vector<Item> items_;
  SkinButton* next_ = nullptr;
  SkinButton* previous_ = nullptr;
  int group_ = 1;
  int groupCount_ = 1;
};

}  // namespace torqwin::ui
