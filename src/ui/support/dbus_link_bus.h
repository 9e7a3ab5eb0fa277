// The link check's system-bus reads over D-Bus: ModemManager's modems and their ports (its object
// manager) and NetworkManager's state, Wi-Fi switch and access points with their strength. Every
// call is blocking with a time-out; usable from the link check's worker thread (a QCoreApplication
// must exist).
#pragma once

#include <QDBusConnection>

#include "core/support/link_bus.h"

namespace torqwin::ui {

class DBusLinkBus : public core::ILinkBus {
 public:
  static constexpr int kDefaultTimeoutMs = 2000;
  DBusLinkBus();
  explicit DBusLinkBus(QDBusConnection bus, int timeoutMs = kDefaultTimeoutMs);

  std::optional<core::ModemManagerState> ModemManager() override;
  std::optional<core::NetworkManagerState> NetworkManager() override;

 private:
  bool nameOwned(const QString& name);
  QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {});
  QVariant property(const QString& service, const QString& path, const QString& interface, const QString& name);

  QDBusConnection bus_;
  int timeoutMs_;
};

}  // namespace torqwin::ui
