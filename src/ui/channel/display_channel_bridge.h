// Connects the session's request dispatcher to the Qt event loop: the "Tracmon" window endpoint
// is watched with a QSocketNotifier, and the dispatcher's retries run on a single-shot QTimer.
// Lives on the user-interface thread.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/common/message_box.h"

class QSocketNotifier;
class QTimer;

namespace torqwin::platform {
class MessageWindow;
}
namespace torqwin::core {
class DiagnosisSession;
class RequestDispatcher;
}  // namespace torqwin::core

namespace torqwin::ui {

class DisplayChannelBridge : public QObject {
  Q_OBJECT
 public:
  // Starts the session's dispatcher (the session has its host); the dispatcher stops with the
  // bridge.
  DisplayChannelBridge(core::DiagnosisSession& session, core::IMessageBox& messageBox, QObject* parent = nullptr);
  ~DisplayChannelBridge() override;

  // Opens the main window's message endpoint; false (with the reason) when it cannot.
  bool start(std::string* error = nullptr);
  // Message 0x86F2 of the manual viewer: (type, value) -> the result the sender gets.
  void setViewerEventHandler(std::function<int(int type, int value)> handler) { viewerEvent_ = std::move(handler); }

 private:
  void onReadable();

  std::unique_ptr<platform::MessageWindow> window_;
  core::DiagnosisSession& session_;
  core::RequestDispatcher* started_ = nullptr;  // the dispatcher this bridge started
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retryTimer_ = nullptr;
  std::function<int(int, int)> viewerEvent_;
};

}  // namespace torqwin::ui
