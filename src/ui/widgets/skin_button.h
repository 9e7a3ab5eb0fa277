// A bitmap button: pictures for the normal, pressed and disabled states from the art registry,
// an optional label, a visible keyboard focus; Enter, Return and Space press it.
#pragma once

#include <QAbstractButton>

namespace torqwin::ui {

class SkinButton : public QAbstractButton {
  Q_OBJECT
 public:
  SkinButton(int commandId, QWidget* parent = nullptr);

  int commandId() const { return commandId_; }
  // Bitmap numbers; 0 = none (a missing disabled picture draws the normal one faded).
  void setBitmaps(int normal, int pressed, int disabled);
  int normalBitmap() const { return normal_; }
  // An emphasised button (Stop while an output runs or a recording goes on) stands out in red.
  void setEmphasised(bool on);
  bool emphasised() const { return emphasised_; }
  void setLabelFont(const QFont& font);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int commandId_;
  int normal_ = 409;
  int pressed_ = 410;
  int disabled_ = 0;
  bool emphasised_ = false;
  QFont labelFont_;
};

}  // namespace torqwin::ui
