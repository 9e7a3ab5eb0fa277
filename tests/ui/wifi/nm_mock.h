// NetworkManager as a real D-Bus peer for tests: a private dbus-daemon started once per test
// program (made the system bus of this process before the first D-Bus use) and python3-dbusmock's
// NetworkManager template on it, started per test. Helpers add adapters and access points, make a
// method fail and read the mock's call log.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace torqwin::test {

using NmSettings = QMap<QString, QVariantMap>;

// The name the mock must own on the bus; NameOwned() asks for it, and call() sends its messages to
// it.
inline const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString kNmSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");

// The private bus; the environment points both buses of this process at it.
class PrivateBus {
 public:
  // Run this before anything in the process uses D-Bus, because Qt keeps the connection it opens
  // first. The result is false when the daemon does not start, stays silent for 20 seconds or
  // prints an empty address.
  bool start() {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon remains the process that daemon_ holds, so stop() can end it.
    // The address goes to descriptor 1, the standard output read below.
    daemon_.setArguments(
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(20000)) return false;
    // Data may arrive in pieces, so the loop waits for a whole line; each wait has its own limit
    // of 20 seconds.
    while (!daemon_.canReadLine())
      if (!daemon_.waitForReadyRead(20000)) return false;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    // Child processes inherit these variables, which is how a mock started later with --system
    // finds this bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    return !address_.isEmpty();
  }
  // Stop the mock first, since its own stop() asks this bus whether the name is gone.
  void stop() {
    daemon_.terminate();
    daemon_.waitForFinished(20000);
  }
  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// Owns one mock process, which needs a started PrivateBus. The static helpers hold no state and
// reach whichever mock owns the name.
class NmMock {
 public:
  // QtDBus has to know this nested map type before it can carry it in messages; registering it
  // again for the next mock does no harm.
  NmMock() { qDBusRegisterMetaType<NmSettings>(); }
  ~NmMock() { stop(); }

  bool start() {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                           QStringLiteral("--template"), QStringLiteral("networkmanager")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(20000)) return false;
    // A running process is not yet a reachable service, so the start counts only once the name is
    // owned.
    return QTest::qWaitFor([] { return NameOwned(); }, 30000);
  }
  void stop() {
    // A second call ends here, such as the destructor's after an explicit stop().
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(20000);
    // Waiting for the name to go keeps the next mock's start() from taking the old owner for its
    // own.
    if (!QTest::qWaitFor([] { return !NameOwned(); }, 20000)) ADD_FAILURE() << "the mock kept its name";
  }

  // Asks the bus daemon, not the mock, so it works before the mock is up. An error or no reply
  // within 5 seconds counts as not owned.
  static bool NameOwned() {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    m.setArguments({kNmService});
    const QDBusMessage r = QDBusConnection::systemBus().call(m, QDBus::Block, 5000);
    return r.type() == QDBusMessage::ReplyMessage && r.arguments().value(0).toBool();
  }

  // Calls the mock's control interface on the object at `path` and blocks for up to 20 seconds. A
  // failure comes back as an error message, which the caller has to check.
  static QDBusMessage call(const QString& path, const QString& method, const QVariantList& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(kNmService, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    m.setArguments(args);
    return QDBusConnection::systemBus().call(m, QDBus::Block, 20000);
  }

  QString addWifiDevice(const QString& name, const QString& iface) {
    const QDBusMessage r = call(kNmPath, QStringLiteral("AddWiFiDevice"), {name, iface, 100});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    return r.arguments().value(0).toString();
  }
  // security 0 = open; 0x400 = WPA2 PSK (privacy flag set).
  QString addAccessPoint(const QString& device, const QString& name, const QString& ssid, uint security) {
    // Shared by all mocks in the process, so each access point gets another last pair: the seventh
    // ends in 07. The hundredth gives 00, and after that the pairs repeat.
    static int counter = 0;
    const QString mac = QStringLiteral("00:23:F8:7E:12:%1").arg(++counter % 100, 2, 10, QLatin1Char('0'));
    // QtDBus derives the D-Bus type from the C++ type, so the unsigned suffixes and the uchar are
    // part of the call's signature; a plain int would be sent as a signed one.
    const QDBusMessage r = call(kNmPath, QStringLiteral("AddAccessPoint"),
                                {device, name, ssid, mac, 1u, 2425u, 5400u, QVariant::fromValue<uchar>(82), security});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    return r.arguments().value(0).toString();
  }
  // Replaces (or adds) a method of a mocked object.
  void addMethod(const QString& path, const QString& interface, const QString& name, const QString& in,
                 const QString& out, const QString& code) {
    // `in` and `out` are D-Bus signatures, and `code` is Python that the mock runs on each call.
    const QDBusMessage r = call(path, QStringLiteral("AddMethod"), {interface, name, in, out, code});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
  }
  // From here on the method answers each call with a PermissionDenied error; `in` must be the
  // signature its callers use.
  void refuse(const QString& path, const QString& interface, const QString& name, const QString& in,
              const QString& out) {
    addMethod(
        path, interface, name, in, out,
        QStringLiteral(
            "raise dbus.exceptions.DBusException('refused', name='org.freedesktop.NetworkManager.PermissionDenied')"));
  }

  // The arguments of every call of `method` on `path`, from the mock's call log.
  static std::vector<QVariantList> calls(const QString& path, const QString& method) {
    // Stays empty when the method was not called and also when the log cannot be read.
    std::vector<QVariantList> out;
    const QDBusMessage r = call(path, QStringLiteral("GetMethodCalls"), {method});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return out;
    // The log is an array of structures, each a time and an argument list, and must be read in
    // exactly that nesting.
    const QDBusArgument arg = r.arguments().front().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      // The time is read only to get to the arguments behind it.
      qulonglong when = 0;
      QVariantList args;
      arg.beginStructure();
      arg >> when >> args;
      arg.endStructure();
      out.push_back(args);
    }
    arg.endArray();
    return out;
  }
  // The connection settings of every AddConnection call.
  static std::vector<NmSettings> addedConnections() {
    std::vector<NmSettings> out;
    // The settings are the first argument and arrive still packed as a QDBusArgument, so they are
    // unpacked into the map here.
    for (const QVariantList& args : calls(kNmSettingsPath, QStringLiteral("AddConnection")))
      if (!args.isEmpty()) out.push_back(qdbus_cast<NmSettings>(args.front().value<QDBusArgument>()));
    return out;
  }

 private:
  QProcess process_;
};

// Gives the text of a logged argument, whether it came as an object path or as a plain string.
inline QString pathArg(const QVariant& v) {
  if (v.canConvert<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
  return v.toString();
}

// A byte array inside a logged call may still be packed as a QDBusArgument; both forms give the
// same bytes.
inline QByteArray bytesArg(const QVariant& v) {
  if (v.canConvert<QDBusArgument>()) return qdbus_cast<QByteArray>(v.value<QDBusArgument>());
  return v.toByteArray();
}

}  // namespace torqwin::test
