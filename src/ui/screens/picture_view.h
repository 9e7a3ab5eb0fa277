// CPictureView (screen 168): the picture of request 90, drawn unscaled on black in the picture
// area, with up to ten marker points blinking once a second and the answer buttons of the
// message types (3012-3016, also commands 4000-4004). A click on a point answers 0x80 | index.
#pragma once

#include <QImage>
#include <QTimer>

#include "core/screens/picture_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

// The picture area: black, the picture at the top left, white squares on the points while the
// blink phase is on. A press and release on it report the release point. By keyboard, Tab and
// the arrow keys move a focus ring from point to point and Enter or Space chooses it.
class PictureArea : public QWidget {
  Q_OBJECT
 public:
  explicit PictureArea(const core::PictureModel& model, QWidget* parent = nullptr);
  void setPicture(const QImage& picture) { picture_ = picture; }
  void setBlinkOn(bool on) { blinkOn_ = on; }
  bool blinkOn() const { return blinkOn_; }
  // A point's centre in the area's pixels.
  QPoint pointAt(int index) const;
  // The point the keyboard focus ring is on (-1: none; a new request starts at the first).
  int focusedPoint() const { return hasFocus() ? focusedPoint_ : -1; }
  void resetFocusedPoint() { focusedPoint_ = 0; }

 signals:
  void released(QPoint position);
  void pointChosen(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int pointCount() const { return static_cast<int>(model_.Points().size()); }
  // Moves the ring by `step` points; false at either end (Tab then leaves the area).
  bool moveFocus(int step);

  const core::PictureModel& model_;
  QImage picture_;
  bool blinkOn_ = true;
  bool pressed_ = false;
  int focusedPoint_ = 0;
};

class CPictureView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kPicture;
  static constexpr int kBlinkMs = 1000;
  static constexpr int kSlotAlias0 = 4000;  // 4000-4004 act as the slots
  CPictureView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  const core::PictureModel& model() const { return model_; }
  PictureArea* area() const { return area_; }
  bool blinking() const { return blink_.isActive(); }

 protected:
  void onMsgSlot(int slot) override;
  void onOtherCommand(int id) override;
  void onBack() override;
  QRect listRect() const override { return QRect(); }
  void resizeEvent(QResizeEvent* event) override;
  void leaveScreen() override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void placeArea();

  core::PictureModel model_;
  PictureArea* area_ = nullptr;
  QTimer blink_;
  QString loadedPath_;
};

}  // namespace torqwin::ui
