/*
 * Asks ModemManager and NetworkManager over D-Bus for their state and turns the replies into plain
 * core structures. Both queries follow one pattern: no bus connection gives nullopt, a service
 * without an owner gives a state with running false, and otherwise the details are read with
 * blocking calls. A failed read leaves its part empty or at zero, so a result can be partial. The
 * time-out applies to each message separately, and a Wi-Fi query sends several per access point,
 * so the whole query can take many times that long.
 */
#include "ui/support/dbus_link_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace torqwin::ui {
namespace {

const QString kMmService = QStringLiteral("org.freedesktop.ModemManager1");
const QString kMmPath = QStringLiteral("/org/freedesktop/ModemManager1");
const QString kMmModem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kNmWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kNmAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kDeviceTypeWifi = 2;

// An error reply, a time-out included, is not a ReplyMessage. Callers may take the first argument
// only after this test, because front() on an empty list is undefined.
bool ok(const QDBusMessage& m) { return m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty(); }

// The list may arrive still marshalled as a QDBusArgument or already converted, so both forms are
// handled; another type gives an empty list.
QList<QDBusObjectPath> pathList(const QVariant& v) {
  if (v.canConvert<QDBusArgument>()) return qdbus_cast<QList<QDBusObjectPath>>(v);
  return v.value<QList<QDBusObjectPath>>();
}

QByteArray bytesOf(const QVariant& v) {
  if (v.canConvert<QDBusArgument>()) return qdbus_cast<QByteArray>(v);
  return v.toByteArray();
}

// "Ports" of a modem: a(su), the port's name and type.
void addPorts(const QVariant& value, std::vector<std::string>& out) {
  // A modem without "Ports" yields an invalid variant, which ends here and adds nothing.
  if (!value.canConvert<QDBusArgument>()) return;
  const QDBusArgument arg = value.value<QDBusArgument>();
  if (arg.currentType() != QDBusArgument::ArrayType) return;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString name;
    uint type = 0;
    arg.beginStructure();
    // The type is not used but has to be read, because the fields of a structure are taken in
    // order.
    arg >> name >> type;
    arg.endStructure();
    if (!name.isEmpty()) out.push_back(name.toStdString());
  }
  arg.endArray();
}

}  // namespace

DBusLinkBus::DBusLinkBus() : DBusLinkBus(QDBusConnection::systemBus()) {}

DBusLinkBus::DBusLinkBus(QDBusConnection bus, int timeoutMs) : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

QDBusMessage DBusLinkBus::call(const QString& service, const QString& path, const QString& interface,
                               const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  // QDBus::Block waits without running an event loop, so the calling thread stands still for up to
  // timeoutMs_ and no other events are handled meanwhile.
  return bus_.call(message, QDBus::Block, timeoutMs_);
}

QVariant DBusLinkBus::property(const QString& service, const QString& path, const QString& interface,
                               const QString& name) {
  // Get wraps the value in a D-Bus variant, which is unpacked below. On failure the result is an
  // invalid QVariant, which the callers' conversions turn into 0, false or empty.
  const QDBusMessage reply = call(service, path, kProperties, QStringLiteral("Get"), {interface, name});
  if (!ok(reply)) return {};
  return reply.arguments().front().value<QDBusVariant>().variant();
}

// The question goes to the bus itself, not to the service, because a call addressed to an absent
// service could make the bus start it. A failed question counts as not owned.
bool DBusLinkBus::nameOwned(const QString& name) {
  const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {name});
  return ok(reply) && reply.arguments().front().toBool();
}

std::optional<core::ModemManagerState> DBusLinkBus::ModemManager() {
  if (!bus_.isConnected()) return std::nullopt;
  core::ModemManagerState state;
  state.running = nameOwned(kMmService);
  if (!state.running) return state;
  const QDBusMessage reply = call(kMmService, kMmPath, kObjectManager, QStringLiteral("GetManagedObjects"));
  if (!ok(reply) || !reply.arguments().front().canConvert<QDBusArgument>()) return state;
  // a{oa{sa{sv}}}: object, interface, properties.
  const QDBusArgument arg = reply.arguments().front().value<QDBusArgument>();
  arg.beginMap();
  while (!arg.atEnd()) {
    QDBusObjectPath path;
    arg.beginMapEntry();
    arg >> path;
    // The argument is a forward-only cursor, so each map and entry opened here must be closed in
    // reverse order before the next is read.
    arg.beginMap();
    while (!arg.atEnd()) {
      QString interface;
      QVariantMap properties;
      arg.beginMapEntry();
      arg >> interface >> properties;
      arg.endMapEntry();
      // Skipping is possible only now that the entry has been read and closed; an earlier continue
      // would leave the cursor inside it.
      if (interface != kMmModem) continue;
      addPorts(properties.value(QStringLiteral("Ports")), state.claimedPorts);
      const QString primary = properties.value(QStringLiteral("PrimaryPort")).toString();
      // The primary port may be listed in "Ports" too, so a name can occur twice: ports ttyUSB0
      // and ttyUSB1 with primary ttyUSB1 give three entries.
      if (!primary.isEmpty()) state.claimedPorts.push_back(primary.toStdString());
    }
    arg.endMap();
    arg.endMapEntry();
  }
  arg.endMap();
  return state;
}

std::optional<core::NetworkManagerState> DBusLinkBus::NetworkManager() {
  if (!bus_.isConnected()) return std::nullopt;
  core::NetworkManagerState state;
  state.running = nameOwned(kNmService);
  if (!state.running) return state;
  state.state = property(kNmService, kNmPath, kNm, QStringLiteral("State")).toUInt();
  state.wirelessEnabled = property(kNmService, kNmPath, kNm, QStringLiteral("WirelessEnabled")).toBool();
  const QDBusMessage devices = call(kNmService, kNmPath, kNm, QStringLiteral("GetDevices"));
  if (!ok(devices)) return state;
  for (const QDBusObjectPath& device : pathList(devices.arguments().front())) {
    if (property(kNmService, device.path(), kNmDevice, QStringLiteral("DeviceType")).toUInt() != kDeviceTypeWifi)
      continue;
    // With no active access point the path is "/" or, after a failed read, empty. Neither equals a
    // listed path, so no point is marked active.
    const QString active = property(kNmService, device.path(), kNmWireless, QStringLiteral("ActiveAccessPoint"))
                               .value<QDBusObjectPath>()
                               .path();
    const QDBusMessage aps = call(kNmService, device.path(), kNmWireless, QStringLiteral("GetAllAccessPoints"));
    // A device that fails to answer is passed over, and the remaining devices are still read.
    if (!ok(aps)) continue;
    for (const QDBusObjectPath& ap : pathList(aps.arguments().front())) {
      core::WifiAccessPoint point;
      // An SSID is a byte string with no fixed encoding, so its bytes are copied unchanged.
      point.ssid = bytesOf(property(kNmService, ap.path(), kNmAccessPoint, QStringLiteral("Ssid"))).toStdString();
      point.strength =
          static_cast<int>(property(kNmService, ap.path(), kNmAccessPoint, QStringLiteral("Strength")).toUInt());
      point.active = ap.path() == active;
      state.accessPoints.push_back(std::move(point));
    }
  }
  return state;
}

}  // namespace torqwin::ui
