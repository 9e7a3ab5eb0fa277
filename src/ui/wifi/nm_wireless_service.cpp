/*
 * Turns each wireless request into blocking method calls on NetworkManager's D-Bus objects, and
 * the replies into plain strings and core types. Object paths tie the calls together: Adapters
 * yields device paths, Networks takes one and puts each access point's path in the handle, and
 * activation sends both back. Joining a new network takes AddProfile first, which keeps the
 * created connection's path in addedConnection_, then ActivateProfile, which uses it. A failed
 * request comes back as an empty optional or as Refused, but a failed listing of saved connections
 * counts as none saved.
 */
#include "ui/wifi/nm_wireless_service.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QUuid>

namespace torqwin::ui {

namespace {

using ConnectionSettings = QMap<QString, QVariantMap>;

// The bus name that calls are addressed to; kManager has the same text but serves as an interface
// name.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Values of NetworkManager's own enumerations. Active-connection state 1 means still activating,
// so only 2 counts as connected.
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kActiveStateActivated = 2;

// False for an error reply, for a time-out (QtDBus reports it as an error) and for the invalid
// message that call() returns without a bus.
bool ok(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

// Unpacks a reply whose first argument is an array of object paths, which QtDBus hands over still
// packed in a QDBusArgument. A failed reply gives an empty list, so a caller that must tell
// failure from "none" checks ok() first, as Adapters and Networks do.
std::vector<QString> paths(const QDBusMessage& reply) {
  std::vector<QString> out;
  if (!ok(reply) || reply.arguments().isEmpty()) return out;
  const QVariant value = reply.arguments().front();
  if (value.canConvert<QDBusArgument>()) {
    for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(value)) out.push_back(p.path());
  }
  return out;
}

// NetworkManager writes "no object" as the path "/", because D-Bus does not allow an empty object
// path.
bool validPath(const QString& path) { return !path.isEmpty() && path != QLatin1String("/"); }

// A value that holds no object path gives an empty string, which validPath rejects.
QString pathOf(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

// Takes the bytes whether QtDBus has already converted them or still wraps them in a
// QDBusArgument. An invalid value, such as a key absent from a map, gives an empty array.
QByteArray bytesOf(const QVariant& value) {
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QByteArray>(value);
  return value.toByteArray();
}

}  // namespace

NmWirelessService::NmWirelessService() : NmWirelessService(QDBusConnection::systemBus()) {}

NmWirelessService::NmWirelessService(QDBusConnection bus, int timeoutMs) : bus_(std::move(bus)), timeoutMs_(timeoutMs) {
  qDBusRegisterMetaType<QVariantMap>();
  // QtDBus can only marshal registered types; without this the nested map that AddProfile sends
  // could not be written into a message.
  qDBusRegisterMetaType<ConnectionSettings>();
}

QDBusMessage NmWirelessService::call(const QString& path, const QString& interface, const QString& method,
                                     const QVariantList& arguments) {
  if (!bus_.isConnected()) return {};
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  // Blocks the calling thread, and the waits add up. Networks with 10 access points makes up to 15
  // calls: the list, up to 4 for the active access point and 10 for the properties. At 2000 ms
  // each that is close to 30 s at worst.
  return bus_.call(message, QDBus::Block, timeoutMs_);
}

std::optional<QVariant> NmWirelessService::property(const QString& path, const QString& interface,
                                                    const QString& name) {
  const QDBusMessage reply = call(path, kProperties, QStringLiteral("Get"), {interface, name});
  if (!ok(reply) || reply.arguments().isEmpty()) return std::nullopt;
  // Get returns its value inside a D-Bus variant, so there are two layers to take off: the
  // QDBusVariant, then the value in it.
  return reply.arguments().front().value<QDBusVariant>().variant();
}

bool NmWirelessService::serviceRunning() {
  if (!bus_.isConnected()) return false;
  // Built by hand because call() addresses NetworkManager, while this question goes to the bus
  // daemon itself.
  QDBusMessage message =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  message.setArguments({kService});
  const QDBusMessage reply = bus_.call(message, QDBus::Block, timeoutMs_);
  return ok(reply) && !reply.arguments().isEmpty() && reply.arguments().front().toBool();
}

std::optional<std::vector<std::string>> NmWirelessService::Adapters() {
  // Without NetworkManager on the bus nothing is asked of it.
  if (!serviceRunning()) return std::nullopt;
  const QDBusMessage reply = call(kManagerPath, kManager, QStringLiteral("GetDevices"));
  // An empty optional means the question failed; an empty list means there is no Wi-Fi adapter.
  if (!ok(reply)) return std::nullopt;
  std::vector<std::string> adapters;
  for (const QString& device : paths(reply)) {
    const auto type = property(device, kDevice, QStringLiteral("DeviceType"));
    // A device whose type cannot be read is left out rather than failing the whole list.
    if (type && type->toUInt() == kDeviceTypeWifi) adapters.push_back(device.toStdString());
  }
  return adapters;
}

QString NmWirelessService::activeAccessPoint(const QString& device) {
  if (const auto ap = property(device, kWireless, QStringLiteral("ActiveAccessPoint")); ap && validPath(pathOf(*ap)))
    return pathOf(*ap);
  // The access point of the adapter's activated connection.
  const auto active = property(device, kDevice, QStringLiteral("ActiveConnection"));
  if (!active || !validPath(pathOf(*active))) return {};
  const QString connection = pathOf(*active);
  const auto state = property(connection, kActive, QStringLiteral("State"));
  // While the connection is still activating, no access point is reported as the active one.
  if (!state || state->toUInt() != kActiveStateActivated) return {};
  const auto specific = property(connection, kActive, QStringLiteral("SpecificObject"));
  // This can still be "/", which matches no access point when Networks compares paths.
  return specific ? pathOf(*specific) : QString();
}

std::optional<std::vector<core::WifiNetwork>> NmWirelessService::Networks(const std::string& adapter) {
  const QString device = QString::fromStdString(adapter);
  const QDBusMessage reply = call(device, kWireless, QStringLiteral("GetAllAccessPoints"));
  if (!ok(reply)) return std::nullopt;
  // Read once before the loop, so that every network is compared with the same active path.
  const QString active = activeAccessPoint(device);
  std::vector<core::WifiNetwork> networks;
  for (const QString& ap : paths(reply)) {
    const QDBusMessage all = call(ap, kProperties, QStringLiteral("GetAll"), {kAccessPoint});
    if (!ok(all) || all.arguments().isEmpty()) continue;  // gone since the list was read
    const QVariantMap props = qdbus_cast<QVariantMap>(all.arguments().front());
    core::WifiNetwork network;
    // An SSID is raw bytes with no promised encoding, so it is copied without decoding.
    network.ssid = bytesOf(props.value(QStringLiteral("Ssid"))).toStdString();
    network.handle = ap.toStdString();
    network.connected = !active.isEmpty() && active == ap;
    // One set bit in any of the three makes the network secured; a property missing from the reply
    // reads as 0 and so counts as not set.
    network.secured = props.value(QStringLiteral("Flags")).toUInt() != 0 ||
                      props.value(QStringLiteral("WpaFlags")).toUInt() != 0 ||
                      props.value(QStringLiteral("RsnFlags")).toUInt() != 0;
    networks.push_back(std::move(network));
  }
  return networks;
}

// Either criterion is enough, and an empty argument switches its criterion off: HasSavedConnection
// passes no id, AddProfile no SSID. Connections whose settings cannot be read are skipped.
std::vector<QString> NmWirelessService::savedConnections(const std::string& ssid, const std::string& id) {
  std::vector<QString> found;
  const std::string wanted = core::UpperAscii(ssid);
  for (const QString& connection : paths(call(kSettingsPath, kSettings, QStringLiteral("ListConnections")))) {
    const QDBusMessage reply = call(connection, kConnection, QStringLiteral("GetSettings"));
    if (!ok(reply) || reply.arguments().isEmpty()) continue;
    const auto settings = qdbus_cast<ConnectionSettings>(reply.arguments().front());
    const QVariantMap wifi = settings.value(QStringLiteral("802-11-wireless"));
    const std::string savedSsid = bytesOf(wifi.value(QStringLiteral("ssid"))).toStdString();
    const std::string savedId =
        settings.value(QStringLiteral("connection")).value(QStringLiteral("id")).toString().toStdString();
    // Wired and other connections have no ssid key and can match by id only. The id is compared
    // exactly, unlike the SSID.
    const bool bySsid = !ssid.empty() && wifi.contains(QStringLiteral("ssid")) && core::UpperAscii(savedSsid) == wanted;
    const bool byId = !id.empty() && savedId == id;
    if (bySsid || byId) found.push_back(connection);
  }
  return found;
}

bool NmWirelessService::HasSavedConnection(const std::string& ssid) { return !savedConnections(ssid, {}).empty(); }

// Ok means that NetworkManager accepted the request; the connection may still be coming up or fail
// later. An empty access point is sent as "/", which leaves the choice to NetworkManager.
core::WifiCallResult NmWirelessService::activate(const QString& connection, const std::string& adapter,
                                                 const std::string& ap) {
  const QDBusMessage reply =
      call(kManagerPath, kManager, QStringLiteral("ActivateConnection"),
           {QVariant::fromValue(QDBusObjectPath(connection)),
            QVariant::fromValue(QDBusObjectPath(QString::fromStdString(adapter))),
            QVariant::fromValue(QDBusObjectPath(QString::fromStdString(ap.empty() ? "/" : ap)))});
  return ok(reply) ? core::WifiCallResult::Ok : core::WifiCallResult::Refused;
}

core::WifiCallResult NmWirelessService::ActivateSaved(const std::string& adapter, const core::WifiNetwork& network) {
  const auto saved = savedConnections(network.ssid, {});
  if (saved.empty()) return core::WifiCallResult::Refused;
  // With several saved connections for the SSID, the first one listed is used.
  return activate(saved.front(), adapter, network.handle);
}

core::WifiCallResult NmWirelessService::AddProfile(const core::WifiProfile& profile) {
  // Cleared first, so that a failed add cannot leave the path of an earlier profile for
  // ActivateProfile to use.
  addedConnection_.clear();
  // A saved connection of the same name is replaced.
  for (const QString& old : savedConnections({}, profile.name)) call(old, kConnection, QStringLiteral("Delete"));

  // Outer keys are the setting sections, inner keys the properties of each section.
  ConnectionSettings settings;
  settings[QStringLiteral("connection")] = QVariantMap{
      {QStringLiteral("id"), QString::fromStdString(profile.name)},
      {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
      {QStringLiteral("type"), QStringLiteral("802-11-wireless")},
      {QStringLiteral("autoconnect"), profile.autoConnect},
  };
  settings[QStringLiteral("802-11-wireless")] = QVariantMap{
      {QStringLiteral("ssid"), QByteArray::fromStdString(profile.ssid)},
      {QStringLiteral("mode"), QStringLiteral("infrastructure")},
  };
  // Leaving this section out is what makes the saved connection an open one.
  if (profile.secured) {
    settings[QStringLiteral("802-11-wireless-security")] = QVariantMap{
        {QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")},
        {QStringLiteral("psk"), QString::fromStdString(profile.passphrase)},
    };
  }
  settings[QStringLiteral("ipv4")] = QVariantMap{{QStringLiteral("method"), QStringLiteral("auto")}};
  settings[QStringLiteral("ipv6")] = QVariantMap{{QStringLiteral("method"), QStringLiteral("auto")}};

  const QDBusMessage reply =
      call(kSettingsPath, kSettings, QStringLiteral("AddConnection"), {QVariant::fromValue(settings)});
  if (!ok(reply) || reply.arguments().isEmpty()) return core::WifiCallResult::Refused;
  addedConnection_ = pathOf(reply.arguments().front());
  // A reply without a usable path counts as a failure, although the call itself succeeded.
  return validPath(addedConnection_) ? core::WifiCallResult::Ok : core::WifiCallResult::Refused;
}

core::WifiCallResult NmWirelessService::ActivateProfile(const std::string& adapter, const core::WifiNetwork& network,
                                                        const std::string& profileName) {
  // The path kept by AddProfile goes before profileName; the name is searched for only when there
  // is no such path.
  QString connection = addedConnection_;
  if (!validPath(connection)) {
    const auto saved = savedConnections({}, profileName);
    if (saved.empty()) return core::WifiCallResult::Refused;
    connection = saved.front();
  }
  return activate(connection, adapter, network.handle);
}

core::WifiCallResult NmWirelessService::Disconnect(const std::string& adapter) {
  // Sent to the device rather than to a connection, so it ends whichever connection is active on
  // the adapter.
  const QDBusMessage reply = call(QString::fromStdString(adapter), kDevice, QStringLiteral("Disconnect"));
  return ok(reply) ? core::WifiCallResult::Ok : core::WifiCallResult::Refused;
}

}  // namespace torqwin::ui
