#include "ui/channel/display_channel_bridge.h"

#include <QSocketNotifier>
#include <QTimer>

#include "core/channel/display_channel.h"
#include "core/diagnosis/diagnosis_session.h"
#include "platform/message_window.h"

namespace torqwin::ui {

DisplayChannelBridge::DisplayChannelBridge(core::DiagnosisSession& session, core::IMessageBox& messageBox,
                                           QObject* parent)
    : QObject(parent), session_(session) {
  retryTimer_ = new QTimer(this);
  retryTimer_->setSingleShot(true);
  started_ = &session_.StartDispatcher(messageBox, [this](int delayMs) { retryTimer_->start(delayMs); });
  connect(retryTimer_, &QTimer::timeout, this, [this] {
    if (core::RequestDispatcher* dispatcher = session_.Dispatcher()) dispatcher->RetryPending();
  });
}

DisplayChannelBridge::~DisplayChannelBridge() {
  if (session_.Dispatcher() == started_) session_.StopDispatcher();
}

bool DisplayChannelBridge::start(std::string* error) {
  window_ = platform::MessageWindow::Create(core::kMainWindowTitle, error);
  if (!window_) return false;
  window_->SetHandler([this](const platform::WindowMessage& msg, platform::PendingReply reply) {
    core::RequestDispatcher* dispatcher = session_.Dispatcher();
    if (msg.message == core::kDisplayRequestMessage && dispatcher != nullptr) {
      dispatcher->OnDisplayRequest(std::move(reply));
    } else if (msg.message == core::kViewerEventMessage && viewerEvent_) {
      reply.Answer(viewerEvent_(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)));
    } else {
      reply.Answer(0);
    }
  });
  notifier_ = new QSocketNotifier(window_->WaitFd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DisplayChannelBridge::onReadable);
  return true;
}

void DisplayChannelBridge::onReadable() {
  // A handler may open a modal box whose nested loop fires this notifier again; the window's
  // ProcessEvents and the dispatcher are both safe to re-enter.
  window_->ProcessEvents();
}

}  // namespace torqwin::ui
