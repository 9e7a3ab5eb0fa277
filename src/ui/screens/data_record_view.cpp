#include "ui/screens/data_record_view.h"

#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <ctime>
#include <utility>

#include "core/app/trace.h"
#include "core/common/command_ids.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/page_tab_bar.h"

namespace torqwin::ui {

namespace {

// Whole seconds of wall-clock time, used both for the start passed to Record and for the check in
// SegmentDue, so the two can be compared.
int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

CDataRecordView::CDataRecordView(IFrameContext* frame, QWidget* parent) : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CDataRecordView"));
  setWindowTitle(QString::fromStdString(core::TextOr(0x20000171, "Screen Recorder")));
  model_ = std::make_unique<core::ScreenRecorderModel>(platform::GetProgramFolder(),
                                                       frame->session().Values().screenRecorderProcess);
  createWidgets();
  connectWidgets();
  layoutWidgets();
  updateWidgets();
}

void CDataRecordView::createWidgets() {
  tabs_ = new CPageTabBar(this);
  tabs_->setLabels({QString::fromStdString(core::TextOr(0x20000171, "Screen Recorder"))});
  tabs_->setCurrent(0);
  // The position in this table is the button's number everywhere: it gives the command id, the
  // object name and the place in layoutWidgets. Moving a row means changing those as well.
  const std::array<std::pair<uint32_t, const char*>, kButtonCount> captions{{
      {0x10000914, "Record"},
      {0x10000917, "Pause"},
      {0x20000175, "Continue"},
      {0x10000913, "Stop"},
      {0x10000918, "Play"},
  }};
  for (int b = 0; b < kButtonCount; ++b) {
    auto* button = new QPushButton(QString::fromStdString(core::TextOr(captions[static_cast<size_t>(b)].first,
                                                                       captions[static_cast<size_t>(b)].second)),
                                   this);
    button->setObjectName(QStringLiteral("button%1").arg(cmd::kMsgSlot0 + b));
    button->setMinimumHeight(64);
    buttons_[static_cast<size_t>(b)] = button;
  }
  waitTimer_ = new QTimer(this);
  waitTimer_->setInterval(kWaitStepMs);
  segmentTimer_ = new QTimer(this);
  segmentTimer_->setInterval(kSegmentTickMs);
}

void CDataRecordView::connectWidgets() {
  for (int b = 0; b < kButtonCount; ++b) {
    // Clicks go through onCommand, so a button and its command id take the same path.
    connect(buttons_[static_cast<size_t>(b)], &QPushButton::clicked, this,
            [this, b] { onCommand(cmd::kMsgSlot0 + b); });
  }
  connect(waitTimer_, &QTimer::timeout, this, &CDataRecordView::waitStep);
  connect(segmentTimer_, &QTimer::timeout, this, &CDataRecordView::segmentTick);
}

void CDataRecordView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) {
    frame()->setBottomSet(
        std::array{cmd::kOk, cmd::kBack, cmd::kPrint, cmd::kSnapshot, cmd::kPageUp, cmd::kPageDown, cmd::kExit});
  }
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  for (int id : {cmd::kBack, cmd::kSnapshot, cmd::kExit}) EnableCommand(id, true);
  updateWidgets();
  // Focus is set after updateWidgets because focusNextStep skips disabled buttons.
  focusNextStep();
  if (frame() != nullptr) frame()->refreshCommandStates();
}

void CDataRecordView::updateWidgets() {
  const core::RecorderState state = model_->State();
  // The buttons are derived from the recorder state alone. Pause and Continue share one place, so
  // exactly one is visible: Continue while paused, Pause in every other state. Record also needs
  // the recorder program to exist, and Play needs at least one recording in the folder, which is
  // listed anew on each call.
  const bool idle = state == core::RecorderState::Idle;
  const bool paused = state == core::RecorderState::Paused;
  const bool running = state == core::RecorderState::Recording || paused;
  button(kRecordButton)->setEnabled(idle && model_->ProgramExists());
  button(kPauseButton)->setVisible(!paused);
  button(kPauseButton)->setEnabled(state == core::RecorderState::Recording);
  button(kContinueButton)->setVisible(paused);
  button(kContinueButton)->setEnabled(paused);
  button(kStopButton)->setEnabled(running);
  button(kPlayButton)->setEnabled(idle && !core::ListScreenRecordings(platform::GetProgramFolder()).empty());
}

void CDataRecordView::focusNextStep() {
  if (!isVisible()) return;
  const core::RecorderState state = model_->State();
  const bool running = state == core::RecorderState::Recording || state == core::RecorderState::Paused;
  // While recording or paused, Stop is tried first, otherwise Record; Play is the second choice.
  // If neither can take it, the focus stays where it is.
  for (Button b : {running ? kStopButton : kRecordButton, kPlayButton}) {
    if (button(b)->isEnabled() && button(b)->isVisible()) {
      button(b)->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void CDataRecordView::onMsgSlot(int slot) {
  switch (slot) {
    case kRecordButton: record(); break;
    case kPauseButton: model_->Pause(); break;
    case kContinueButton: model_->Resume(); break;
    case kStopButton: stop(); break;
    case kPlayButton: play(); break;
    default: break;
  }
  updateWidgets();
  focusNextStep();
}

void CDataRecordView::record() {
  // A second start is ignored unless the model is idle. segmentTick relies on this order too,
  // calling stop() before record().
  if (model_->State() != core::RecorderState::Idle) return;
  segmentTimer_->start();
  // Record returning false is reported with the model's own message, and no wait for a window
  // begins.
  if (!model_->Record(now())) {
    if (frame() != nullptr) frame()->messageBox().PopMessage(model_->MissingProgramMessage(), {.buttonCount = 1});
    return;
  }
  // The recorder's window is looked for in steps; the window stays live meanwhile.
  waited_.start();
  waitTimer_->start();
  for (QPushButton* b : buttons_) b->setEnabled(false);
}

void CDataRecordView::waitStep() {
  // The model gets the milliseconds since record() started waited_ and decides itself when to give
  // up. While it answers Waiting the timer goes on; any other answer ends the wait.
  const auto result = model_->PollWindow(static_cast<int>(waited_.elapsed()));
  if (result == core::ScreenRecorderModel::Poll::Waiting) return;
  // The timer stops before the message box, so no further tick can poll while the message is open.
  waitTimer_->stop();
  updateWidgets();
  focusNextStep();
  if (result != core::ScreenRecorderModel::Poll::Missing) core::Trace("ready " + std::to_string(kScreenId));
  if (result == core::ScreenRecorderModel::Poll::Missing && frame() != nullptr) {
    frame()->messageBox().PopMessage(model_->MissingProgramMessage(), {.buttonCount = 1});
  }
}

// Both timers stop before the model does, so neither a window poll nor a segment check can run for
// a recording that is ending.
void CDataRecordView::stop() {
  waitTimer_->stop();
  segmentTimer_->stop();
  model_->Stop();
}

void CDataRecordView::segmentTick() {
  // A recording that has run for more than an hour goes on in a new file (not while paused).
  if (!model_->SegmentDue(now())) return;
  // stop() also halts the segment timer, and record() starts it again for the new file. The window
  // wait runs again too, just as after a click on Record.
  stop();
  record();
  updateWidgets();
}

void CDataRecordView::play() {
  // The folder is read again here, as the recordings may have gone since the Play button was
  // enabled.
  if (core::ListScreenRecordings(platform::GetProgramFolder()).empty()) {
    if (frame() != nullptr) {
      frame()->messageBox().PopMessage(core::TextOr(core::kTextPlaybackEmpty, "Playback list is empty, please record"),
                                       {.buttonCount = 1});
    }
    return;
  }
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kRecordingPlayback, true);
}

void CDataRecordView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

void CDataRecordView::layoutWidgets() {
  const int top = kHeaderHeight;
  tabs_->setGeometry(0, top, CPageTabBar::kWidth, std::max(0, height() - top));
  const int left = CPageTabBar::kWidth;
  const int client = std::max(0, width() - left);
  // A button takes a sixth of the free width, held between 60 and 160 pixels. Four widths and five
  // equal gaps fill the row: with 1000 pixels free, w is 160 and d is (1000 - 640) / 5 = 72.
  const int w = std::min(160, std::max(60, client / 6));
  const int h = 80;
  const int d = (client - 4 * w) / 5;
  const int y = top + std::max(20, (height() - top - h) / 2);
  // Buttons 1 and 2, Pause and Continue, get the same x because only one of them shows at a time.
  // With w 160 and d 72 the places are 72, 304, 304, 536 and 768 from the left edge of the free
  // area.
  const int x[kButtonCount] = {left + d, left + 2 * d + w, left + 2 * d + w, left + 3 * d + 2 * w,
                               left + 4 * d + 3 * w};
  for (int b = 0; b < kButtonCount; ++b) buttons_[static_cast<size_t>(b)]->setGeometry(x[b], y, w, h);
}

void CDataRecordView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  layoutWidgets();
}

void CDataRecordView::paintEvent(QPaintEvent* event) {
  CFormViewEx::paintEvent(event);
  QPainter p(this);
  // The header is drawn after the base class has painted, so it lies on top of that background.
  paintTitleHeader(p, kHeaderHeight);
}

}  // namespace torqwin::ui
