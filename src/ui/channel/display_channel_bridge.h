// Connects the core's request dispatcher to the Qt event loop: the "Tracmon" window endpoint is
// watched with a QSocketNotifier, and the dispatcher's retries run on a single-shot QTimer.
// Lives on the user-interface thread.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/common/message_box.h"
#include "core/diagnosis/screen_host.h"

class QSocketNotifier;
class QTimer;

namespace torqwin::platform {
class MessageWindow;
}
namespace torqwin::core {
class RequestDispatcher;
}

namespace torqwin::ui {

class DisplayChannelBridge : public QObject {
  Q_OBJECT
 public:
  DisplayChannelBridge(core::IScreenHost& host, core::IMessageBox& messageBox, QObject* parent = nullptr);
  ~DisplayChannelBridge() override;

  // Opens the main window's message endpoint; false (with the reason) when it cannot.
  bool start(std::string* error = nullptr);
  core::RequestDispatcher& dispatcher() { return *dispatcher_; }
  // Message 0x86F2 of the manual viewer: (type, value) -> the result the sender gets.
  void setViewerEventHandler(std::function<int(int type, int value)> handler) { viewerEvent_ = std::move(handler); }

 private:
  void onReadable();

  std::unique_ptr<platform::MessageWindow> window_;
  std::unique_ptr<core::RequestDispatcher> dispatcher_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retryTimer_ = nullptr;
  std::function<int(int, int)> viewerEvent_;
};

}  // namespace torqwin::ui
