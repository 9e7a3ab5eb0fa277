/*
 * Starts the external updater program shortly after the screen is shown. Activation arms a
 * single-shot timer, whose timeout runs startUpdater(); failures go to the frame's message box.
 * Back returns to the main page.
 */
#include "ui/online/update_view.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <array>

#include "core/common/message_box.h"
#include "core/screens/screen_table.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {

CUpdate::CUpdate(IFrameContext* frame, QWidget* parent) : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CUpdate"));
  setWindowTitle(QStringLiteral("Client update"));
  note_ = new QLabel(QStringLiteral("Starting the updater..."), this);
  note_->setFont(UiFonts::sized(16, true));
  note_->setGeometry(20, kHeaderHeight + 20, 600, 32);
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { startUpdater(); });
}

void CUpdate::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) frame()->setBottomSet(std::array{cmd::kBack});
  EnableCommand(cmd::kBack, true);
  // Returning to the event loop first lets the note be painted before the start is tried. Each
  // activation arms the timer again, so showing the screen anew makes a new attempt.
  timer_->start(kTimerMs);
}

bool CUpdate::startUpdater() {
  // A direct call cancels the pending timeout, which would otherwise start the updater a second
  // time.
  timer_->stop();
  const std::string folder = platform::GetProgramFolder();
  const std::string updater = platform::ResolvePath("Update\\Update.exe", folder);
  std::string message = core::TextOr(0x10080017, "The 'Update.exe' process could not be started!");
  bool started = false;
  // A missing file leaves the plain message; "ErrorCode=" is appended only when the file exists
  // and Process::Start failed, since only then is there a number to show.
  if (platform::FileExists(updater)) {
    std::string error;
    int number = 0;
    started = platform::Process::Start(updater, {"--home", folder}, folder, &error, &number) != nullptr;
    if (!started) message += "\r\nErrorCode=" + std::to_string(number);
  }
  if (!started && frame() != nullptr) frame()->messageBox().PopMessage(message, {1});
  if (frame() != nullptr) frame()->refreshCommandStates();
  return started;
}

void CUpdate::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

void CUpdate::paintEvent(QPaintEvent* event) {
  CFormViewEx::paintEvent(event);
  QPainter p(this);
  paintTitleHeader(p, kHeaderHeight);
}

}  // namespace torqwin::ui
