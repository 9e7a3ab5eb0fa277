#include "ui/channel/display_channel_bridge.h"

#include <QSocketNotifier>
#include <QTimer>

#include "core/channel/display_channel.h"
#include "core/diagnosis/dispatcher.h"
#include "platform/message_window.h"

namespace torqwin::ui {

DisplayChannelBridge::DisplayChannelBridge(core::IScreenHost& host, core::IMessageBox& messageBox, QObject* parent)
    : QObject(parent) {
  retryTimer_ = new QTimer(this);
  retryTimer_->setSingleShot(true);
  dispatcher_ = std::make_unique<core::RequestDispatcher>(core::Display(), host, messageBox,
                                                          [this](int delayMs) { retryTimer_->start(delayMs); });
  connect(retryTimer_, &QTimer::timeout, this, [this] { dispatcher_->RetryPending(); });
}

DisplayChannelBridge::~DisplayChannelBridge() = default;

bool DisplayChannelBridge::start(std::string* error) {
  window_ = platform::MessageWindow::Create(core::kMainWindowTitle, error);
  if (!window_) return false;
  window_->SetHandler([this](const platform::WindowMessage& msg, platform::PendingReply reply) {
    if (msg.message == core::kDisplayRequestMessage) {
      dispatcher_->OnDisplayRequest(std::move(reply));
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
