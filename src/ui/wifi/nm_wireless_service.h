// NmWirelessService: core::IWirelessService over NetworkManager on the system D-Bus. Wi-Fi
// adapters are the devices of type 2; their networks are the access points of
// GetAllAccessPoints; a network is connected when it is the adapter's active access point (or
// the access point of its activated connection). Joining activates a saved connection of the
// same SSID, or saves a new one (infrastructure mode; WPA-PSK when the access point reports
// privacy or WPA/RSN flags, open otherwise), replacing one of the same id, and activates it.
//
// Every call is a blocking D-Bus call with a time-out (timeoutMs). Nothing of a connection's
// settings (SSID aside) is logged or kept. User-interface thread only.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include "core/wifi/wireless.h"

class QDBusMessage;

namespace torqwin::ui {

class NmWirelessService : public core::IWirelessService {
 public:
  static constexpr int kDefaultTimeoutMs = 2000;

  // The system bus (DBUS_SYSTEM_BUS_ADDRESS chooses it).
  NmWirelessService();
  explicit NmWirelessService(QDBusConnection bus, int timeoutMs = kDefaultTimeoutMs);

  std::optional<std::vector<std::string>> Adapters() override;
  std::optional<std::vector<core::WifiNetwork>> Networks(const std::string& adapter) override;
  bool HasSavedConnection(const std::string& ssid) override;
  core::WifiCallResult ActivateSaved(const std::string& adapter, const core::WifiNetwork& network) override;
  core::WifiCallResult AddProfile(const core::WifiProfile& profile) override;
  core::WifiCallResult ActivateProfile(const std::string& adapter, const core::WifiNetwork& network,
                                       const std::string& profileName) override;
  core::WifiCallResult Disconnect(const std::string& adapter) override;

 private:
  // One call with the time-out; an invalid message on a missing bus.
  QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {});
  std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name);
  bool serviceRunning();
  QString activeAccessPoint(const QString& device);
  // Saved connections whose SSID (upper case) or id equals the given one.
  std::vector<QString> savedConnections(const std::string& ssid, const std::string& id);
  core::WifiCallResult activate(const QString& connection, const std::string& adapter, const std::string& ap);

  QDBusConnection bus_;
  int timeoutMs_;
  QString addedConnection_;
};

}  // namespace torqwin::ui
