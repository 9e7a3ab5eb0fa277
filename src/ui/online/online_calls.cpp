#include "ui/online/online_calls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace torqwin::ui {

namespace {

std::unique_ptr<core::OnlineService>& instance() {
  static std::unique_ptr<core::OnlineService> service;
  return service;
}

}  // namespace

core::OnlineService& onlineCalls() {
  std::unique_ptr<core::OnlineService>& service = instance();
  if (!service) {
    core::MarkUserInterfaceThread();
    // Ended with the application at the latest (its worker's thread state is freed then).
    qAddPostRoutine(&shutdownOnlineCalls);
    service = std::make_unique<core::OnlineService>([](std::function<void()> deliver) {
      // The worker only queues; the answer runs on the user-interface thread. Without an
      // application (at exit) nothing is handed over.
      if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
    });
  }
  return *service;
}

void shutdownOnlineCalls() {
  if (instance()) instance()->Shutdown(core::OnlineService::kShutdownLimit);
}

}  // namespace torqwin::ui
