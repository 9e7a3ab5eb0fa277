// CDataRecordView: the screen recorder screen (493). Five buttons drive the outside recorder
// program: record (3012), pause (3013) and continue (3014) on the same spot, stop (3015) and play
// (3016), which opens the recordings (screen 494). The recorder's window is waited for in timer
// steps (the window never freezes); a recording that has run for more than an hour is split.
// The screen lives until exit, so a recording goes on while the user works on other screens.
// User-interface thread only.
#pragma once

#include <QElapsedTimer>
#include <array>
#include <memory>

#include "core/screens/screen_recorder_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QPushButton;
class QTimer;

namespace torqwin::ui {

class CPageTabBar;

class CDataRecordView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kScreenRecorder;
  static constexpr int kHeaderHeight = 48;
  static constexpr int kWaitStepMs = 100;
  static constexpr int kSegmentTickMs = 600000;
  enum Button { kRecordButton, kPauseButton, kContinueButton, kStopButton, kPlayButton, kButtonCount };

  explicit CDataRecordView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

  core::ScreenRecorderModel& model() { return *model_; }
  QPushButton* button(Button b) const { return buttons_[static_cast<size_t>(b)]; }
  // The segmenting tick (timer 2), also for tests.
  void segmentTick();

 protected:
  void onBack() override;
  void onMsgSlot(int slot) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  // Keyboard focus on the button of the next step (Stop while recording, else Record or Play),
  // so that Enter goes on with the recording, never to a disabled button or the bars.
  void focusNextStep();
  void layoutWidgets();
  void record();
  void waitStep();
  void stop();
  void play();

  std::unique_ptr<core::ScreenRecorderModel> model_;
  CPageTabBar* tabs_ = nullptr;
  std::array<QPushButton*, kButtonCount> buttons_{};
  QTimer* waitTimer_ = nullptr;
  QTimer* segmentTimer_ = nullptr;
  QElapsedTimer waited_;
};

}  // namespace torqwin::ui
