// The wireless connection set-up against real peers: NetworkManager (python3-dbusmock on a
// private bus) for the wireless side, and the VCI simulator on a pseudo-terminal behind the real
// link library for the VCI side.
#include <QEvent>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app/restart.h"
#include "core/settings/settings_store.h"
#include "core/setup/setup_model.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vci/vci_test_support.h"
#include "core/wifi/check_connect_model.h"
#include "core/wifi/wireless.h"
#include "fake_frame.h"
#include "nm_mock.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/setup/check_connect_dlg.h"
#include "ui/setup/setup_view.h"
#include "ui/widgets/skin_button.h"
#include "ui/wifi/nm_wireless_service.h"

namespace torqwin::test {
namespace {

using ::testing::ElementsAre;

// The last eight of its ten characters, "12345678", are the network key the tests expect when no
// other key is given. loadSettings stores it as the serial number, and most tests also use it as
// the name of the VCI's network.
constexpr const char* kSerial = "TQ12345678";
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
// The D-Bus interface on which tests add a working Disconnect to a mock adapter.
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");

// Owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and shared by the
// tests in between.
PrivateBus* g_bus = nullptr;

// Fixture for the wireless functions, the VCI Connect page and the version dialog. The core keeps
// its wireless service, Wi-Fi state, restart request, session and link outside the fixture, so
// SetUp and TearDown put them back around every test. The peers are optional: a test without
// startMock finds no NetworkManager on the bus, and one without startSim has no simulator behind
// the link.
class WifiTest : public ::testing::Test {
 protected:
  // GoogleTest runs this before the first fixture object is constructed, so the bus is started
  // before any mock_ or service_ exists.
  static void SetUpTestSuite() {
    g_bus = new PrivateBus;
    ASSERT_TRUE(g_bus->start()) << "dbus-daemon did not start";
  }
  static void TearDownTestSuite() {
    g_bus->stop();
    delete g_bus;
    g_bus = nullptr;
  }

  // Starts each test from Wi-Fi state 0, no restart request and run mode "0". The two environment
  // variables are removed so that values set in the calling shell do not reach the test.
  void SetUp() override {
    ::unsetenv("TORQWIN_VCI_DEVICE");
    ::unsetenv("TORQWIN_VCI_TCP");
    // The core receives the address of a fixture member, so TearDown has to take it back before
    // the fixture is destroyed.
    core::SetWirelessService(&service_);
    core::SetWifiState(0);
    core::ClearRestartRequest();
    core::CurrentSession().runMode = "0";
  }
  // The order matters: the wireless service is withdrawn while service_ still exists, and the link
  // is reset and given default options before the simulator at its other end is ended.
  void TearDown() override {
    core::SetWirelessService(nullptr);
    core::ClearRestartRequest();
    core::ResetLink();
    core::ConfigureLink({});
    sim_.reset();
  }

  // Has to come before any call that adds adapters, access points or methods to the mock. It is a
  // separate step so that a test can first look at the state without NetworkManager, or leave it
  // out altogether.
  void startMock() { ASSERT_TRUE(mock_.start()) << "NetworkManager mock did not take its name"; }

  // The simulator on a pty, the link pointed at it, the settings of a Wi-Fi VCI.
  void startSim() {
    // The trace file records the payloads that reached the simulator. Tests read it back with
    // TracedPayloads and compare it with what the communication log claims.
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--pty", "--trace", folder_.path() + "sim.trace"});
    ASSERT_TRUE(sim_->ok());
    // The link is pointed at the simulator first, because loadSettings then loads the settings,
    // configures the link and resets it.
    folder_.pointLinkAt(*sim_);
    loadSettings();
  }
  void loadSettings() {
    // An empty configuration is written only if the file has no content yet, so a Config.xml
    // prepared by the test, such as the one naming a device that does not exist, is kept.
    if (folder_.read("Config.xml").empty()) folder_.write("Config.xml", "<?xml version=\"1.0\"?>\n<CONFIG/>\n");
    ASSERT_TRUE(core::LoadSettings(folder_.path() + "Config.xml"));
    // Stored after loading, so the serial number is there whatever Config.xml held. A test that
    // needs another value writes it after loadSettings.
    core::WriteSettingString("COMMON\\LOGIN", "SERIALNO", kSerial);
    core::LinkOptions options;
    options.timeoutMs = 400;
    options.idlePollUs = 50;
    // The run mode is looked up when the link asks, not when the options are built, so a test may
    // switch the session to demonstration mode after loadSettings and the link sees it.
    options.demoMode = [] { return core::CurrentSession().runMode == "1"; };
    core::ConfigureLink(options);
    core::ResetLink();
  }

  // Timings for a quick run: both timers fire without delay and the four waits last 20 ms each. A
  // test that needs longer waits changes a copy.
  static core::CheckConnectTimings fast() {
    core::CheckConnectTimings t;
    t.connectTimerMs = 0;
    t.configureTimerMs = 0;
    t.joinWaitMs = 20;
    t.pollWaitMs = 20;
    t.checkWaitMs = 20;
    t.configWaitMs = 20;
    return t;
  }

  // The page reports to frame_ and frame_.box, where tests read the navigation state and the
  // messages. The caller owns the page and lets it go at the end of the test body, before frame_
  // is destroyed. It is shown at a real size so that it receives paint events.
  std::unique_ptr<ui::CCheckConnectDlg> makePage(core::CheckConnectTimings timings = fast()) {
    auto page = std::make_unique<ui::CCheckConnectDlg>(&frame_, frame_.box, nullptr, timings);
    page->resize(700, 500);
    page->show();
    return page;
  }
  // Runs the event loop until the page is no longer busy, for at most 60 seconds. The condition is
  // checked before the first turn, so the page must already be busy when this is called; that is
  // why it follows onConnect or onConfig directly.
  static void runToEnd(ui::CCheckConnectDlg& page) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.busy(); }, 60000)) << "the page did not finish";
  }

  // The communication log with every occurrence of `ssid` taken out.
  std::string logWithout(const std::string& ssid) const {
    std::string text = folder_.read("Commlog.dat");
    // The name ends in the key, so it must be removed before the log is searched for the key:
    // "TQ12345678" would otherwise count as a leak of "12345678". An empty name is ruled out
    // first, since find would match it at position 0 forever and erase nothing.
    for (size_t at; !ssid.empty() && (at = text.find(ssid)) != std::string::npos;) text.erase(at, ssid.size());
    return text;
  }

  static std::string text(uint32_t id) { return core::CheckConnectText(id); }

  // Members are destroyed in reverse order, so the folder outlives the simulator that writes its
  // trace there.
  ProgramFolder folder_;
  // Null unless the test calls startSim.
  std::unique_ptr<SimProcess> sim_;
  NmMock mock_;
  ui::NmWirelessService service_;
  FakeFrame frame_;
};

// ---- The wireless service against NetworkManager ----

TEST_F(WifiTest, VciNetworkInRangeIsJoinedWithItsKeyAndThenConnected) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("other"), QStringLiteral("Cafe"), 0x400);
  // Lower case on purpose: the serial number is "TQ12345678", so the network is found only if case
  // is ignored.
  const QString ap = mock_.addAccessPoint(dev, QStringLiteral("vci"), QStringLiteral("tq12345678"), 0x400);

  // Compared in upper case.
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiInRange);
  // No keys are passed, so the key has to come from the network name itself.
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnected);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiConnected);

  const auto added = NmMock::addedConnections();
  ASSERT_EQ(added.size(), 1u);
  const NmSettings& s = added.front();
  // The profile carries the name as the access point spells it, not as the serial number does. An
  // SSID is matched byte by byte, so the upper-case form would be a different network.
  EXPECT_EQ(bytesArg(s["802-11-wireless"]["ssid"]), QByteArray("tq12345678"));
  EXPECT_EQ(s["802-11-wireless"]["mode"].toString(), QStringLiteral("infrastructure"));
  EXPECT_EQ(s["802-11-wireless-security"]["key-mgmt"].toString(), QStringLiteral("wpa-psk"));
  // "tq12345678" has ten characters; without the first two, the last eight remain as the key.
  EXPECT_EQ(s["802-11-wireless-security"]["psk"].toString(), QStringLiteral("12345678"));
  EXPECT_EQ(s["connection"]["id"].toString(), QStringLiteral("tq12345678"));

  const auto activations = NmMock::calls(kNmPath, QStringLiteral("ActivateConnection"));
  ASSERT_EQ(activations.size(), 1u);
  // The arguments of ActivateConnection are the connection, the device and the access point, so
  // values 1 and 2 show that the join went to this adapter and to the VCI's access point rather
  // than "Cafe".
  EXPECT_EQ(pathArg(activations[0].value(1)), dev);
  EXPECT_EQ(pathArg(activations[0].value(2)), ap);

  // Joined already: nothing more is asked of NetworkManager.
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnected);
  // The count is still one after the second join.
  EXPECT_EQ(NmMock::calls(kNmPath, QStringLiteral("ActivateConnection")).size(), 1u);
}

// Covers the two cases in which the key is not cut from the name: a network added with flags 0
// needs none, and "VCI7654" has seven characters, one too few for an eight-character key, so the
// default key from WifiKeys is used.
TEST_F(WifiTest, OpenNetworkGetsNoSecuritySectionAndShortNameUsesTheDefaultKey) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("open"), QStringLiteral("OPENVCI"), 0);
  mock_.addAccessPoint(dev, QStringLiteral("short"), QStringLiteral("VCI7654"), 0x400);

  EXPECT_EQ(core::JoinWifiNetwork(service_, "OPENVCI", {}), core::kWifiConnected);
  core::WifiKeys keys;
  keys.defaultKey = "24681357";
  EXPECT_EQ(core::JoinWifiNetwork(service_, "VCI7654", keys), core::kWifiConnected);

  const auto added = NmMock::addedConnections();
  // The list follows the order of the joins: entry 0 is the open network, entry 1 the one with the
  // short name.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_FALSE(added[0].contains("802-11-wireless-security"));
  EXPECT_EQ(bytesArg(added[0]["802-11-wireless"]["ssid"]), QByteArray("OPENVCI"));
  EXPECT_EQ(added[1]["802-11-wireless-security"]["psk"].toString(), QStringLiteral("24681357"));
  // The VCI's own networks may be joined again by the system.
  EXPECT_TRUE(added[0]["connection"]["autoconnect"].toBool());
  EXPECT_TRUE(added[1]["connection"]["autoconnect"].toBool());
}

TEST_F(WifiTest, RefusedActivationGivesFour) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  // Only the activation is refused. Adding the profile still works, so the failed attempt leaves a
  // saved profile behind for the second one to find.
  mock_.refuse(kNmPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActivateConnection"),
               QStringLiteral("ooo"), QStringLiteral("o"));
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnectRefused);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiInRange);
  // The profile saved by the first attempt is found by its SSID and activated again.
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnectRefused);
  // Two attempts, one profile: the second join did not add a duplicate.
  EXPECT_EQ(NmMock::addedConnections().size(), 1u);
}

TEST_F(WifiTest, RefusedProfileGivesNine) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  // Here the step before activation fails: NetworkManager refuses to store the profile, which has
  // its own result code.
  mock_.refuse(kNmSettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
               QStringLiteral("AddConnection"), QStringLiteral("a{sa{sv}}"), QStringLiteral("o"));
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiProfileRefused);
  // Without a profile there is nothing to activate, so the join must stop before that call.
  EXPECT_TRUE(NmMock::calls(kNmPath, QStringLiteral("ActivateConnection")).empty());
}

TEST_F(WifiTest, ActivationThatDoesNotAnswerInTimeCountsAsRefused) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  // The mock sleeps two seconds before it answers, far beyond the 300 ms that the service below is
  // given.
  mock_.addMethod(kNmPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActivateConnection"),
                  QStringLiteral("ooo"), QStringLiteral("o"), QStringLiteral("import time; time.sleep(2); ret = '/'"));
  ui::NmWirelessService impatient(QDBusConnection::systemBus(), 300);
  // A missing answer gives the same code as an explicit refusal, so callers need not tell the two
  // apart.
  EXPECT_EQ(core::JoinWifiNetwork(impatient, kSerial, {}), core::kWifiConnectRefused);
}

TEST_F(WifiTest, SavedConnectionOfTheSsidIsActivatedWithoutANewProfile) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x100);  // PSK key management
  // The profile is put straight into the mock under the name "saved", which differs from the SSID.
  // The join can therefore find it by its SSID but not by its connection name.
  const QDBusMessage r =
      NmMock::call(kNmPath, QStringLiteral("AddWiFiConnection"),
                   {dev, QStringLiteral("saved"), QString::fromLatin1(kSerial), QStringLiteral("wpa-psk")});
  ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnected);
  // The profile made through the mock's own AddWiFiConnection is not in this list, so an empty
  // list means that the join added none.
  EXPECT_TRUE(NmMock::addedConnections().empty());
  const auto activations = NmMock::calls(kNmPath, QStringLiteral("ActivateConnection"));
  ASSERT_EQ(activations.size(), 1u);
  // Argument 0 is the connection, and it must be the very path that AddWiFiConnection returned.
  EXPECT_EQ(pathArg(activations[0].value(0)), r.arguments().value(0).toString());
}

// Walks through three stages on one mock. No adapter and an adapter that sees no network both give
// kWifiNoService; kWifiNotInRange needs at least one network in the scan, here a foreign one.
TEST_F(WifiTest, NotInRangeAndNoNetworkAtAll) {
  startMock();
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiNoService);  // no adapter
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiNoService);  // no network seen
  mock_.addAccessPoint(dev, QStringLiteral("other"), QStringLiteral("Cafe"), 0x400);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiNotInRange);
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiNotInRange);
}

// The VCI's network with another network after it in the same scan list: the match stands,
// in range and then connected.
TEST_F(WifiTest, TheVciNetworkStaysFoundWhenAnotherFollowsItInTheScan) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  mock_.addAccessPoint(dev, QStringLiteral("other"), QStringLiteral("Cafe"), 0x400);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiInRange);
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnected);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiConnected);
}

TEST_F(WifiTest, TwoAdaptersKeepTheBestResult) {
  startMock();
  const QString first = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  // Added second and without the VCI's network, so a result that simply kept the last adapter's
  // answer would be wrong.
  const QString second = mock_.addWifiDevice(QStringLiteral("mock_wlan1"), QStringLiteral("wlan1"));
  const QString ap = mock_.addAccessPoint(first, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  mock_.addAccessPoint(second, QStringLiteral("other"), QStringLiteral("Cafe"), 0x400);

  // The second adapter does not see the VCI: its "not in range" does not hide the first's match.
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiInRange);
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiConnected);
  const auto activations = NmMock::calls(kNmPath, QStringLiteral("ActivateConnection"));
  ASSERT_EQ(activations.size(), 1u);
  // The join has to use the adapter that sees the VCI, together with that adapter's access point.
  EXPECT_EQ(pathArg(activations[0].value(1)), first);
  EXPECT_EQ(pathArg(activations[0].value(2)), ap);
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiConnected);
}

// The result of a disconnect uses the same codes as the Wi-Fi state: 2 (kWifiInRange) once the
// connection is gone, 3 (kWifiConnected) when the call fails and the connection is taken to stand.
TEST_F(WifiTest, DisconnectGivesTwoOnSuccessAndThreeOnFailure) {
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  EXPECT_EQ(core::DisconnectWifi(service_), core::kWifiConnected);  // the call is refused
  // Until this line the mock device has no Disconnect method, which is what makes the first call
  // fail.
  mock_.addMethod(dev, kDevice, QStringLiteral("Disconnect"), QString(), QString(), QString());
  EXPECT_EQ(core::DisconnectWifi(service_), core::kWifiInRange);
  EXPECT_EQ(NmMock::calls(dev, QStringLiteral("Disconnect")).size(), 1u);
}

// startMock is left out, so nothing on the private bus answers for NetworkManager, and all three
// operations report 0 instead of an error of their own.
TEST_F(WifiTest, WithoutNetworkManagerEveryOperationGivesZero) {
  EXPECT_EQ(core::QueryWifiState(service_, kSerial), core::kWifiNoService);
  EXPECT_EQ(core::JoinWifiNetwork(service_, kSerial, {}), core::kWifiNoService);
  EXPECT_EQ(core::DisconnectWifi(service_), core::kWifiNoService);
}

// ---- The VCI Connect page ----

TEST_F(WifiTest, ConnectJoinsTheVciNetworkAndChecksTheLink) {
  startMock();
  startSim();
  core::CurrentSession().runMode = "1";  // demonstration mode is left for the exchanges and restored
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  auto page = makePage();
  EXPECT_EQ(page->serialText(), QString::fromLatin1(kSerial));
  EXPECT_FALSE(page->configureButton()->isEnabled());

  page->onConnect();
  // Checked before the event loop runs again: navigation and the Connect button must be locked by
  // the time onConnect returns, so that no second run can be started from the page.
  EXPECT_FALSE(frame_.navigationEnabled);
  EXPECT_FALSE(page->connectButton()->isEnabled());
  runToEnd(*page);

  EXPECT_EQ(page->statusText().toStdString(), text(core::kTextVciConnected));
  // Connect stays disabled after a success, while navigation is given back.
  EXPECT_FALSE(page->connectButton()->isEnabled());
  EXPECT_TRUE(frame_.navigationEnabled);
  EXPECT_EQ(core::WifiState(), core::kWifiConnected);
  // The session and the stored setting must both be back at "1". That the mode was really left in
  // between shows in the simulator's trace below, which holds real exchanges.
  EXPECT_EQ(core::CurrentSession().runMode, "1");
  EXPECT_EQ(core::ReadSettingString("COMMON\\DEMOMODE", "MODE", ""), "1");
  // ElementsAre checks order and number, so one extra log line fails the test. The LinkMode
  // literal is split before the digit because a hex escape takes every hex digit that follows:
  // "\x9A3" would be read as one escape.
  EXPECT_THAT(folder_.commLog(), ElementsAre("OnConnect() start", "WIFISetProfile(SN)", "WIFISetProfile(SN) OK",
                                             "CheckCommunication() start", "02 00 06 05 ok", "03 00 01 01 ok",
                                             " 04 00 F0 F1 ok", "CheckCommunication() stop",
                                             "LinkMode \xEF\xBC\x9A"
                                             "3\xEF\xBC\x8C" +
                                                 text(core::kTextVciConnected)));
  // What the simulator received: one frame ahead of the three requests that the check logs as ok.
  EXPECT_THAT(TracedPayloads(folder_.path() + "sim.trace"), ElementsAre("00 FE 00", "00 06", "00 01", "00 F0"));
  // The key handed to NetworkManager is the last eight characters of the name, never logged.
  ASSERT_EQ(NmMock::addedConnections().size(), 1u);
  EXPECT_EQ(NmMock::addedConnections()[0]["802-11-wireless-security"]["psk"].toString(), QStringLiteral("12345678"));
  EXPECT_EQ(logWithout(kSerial).find("12345678"), std::string::npos);
  EXPECT_TRUE(frame_.box.texts.empty());
}

TEST_F(WifiTest, FactoryModuleIsJoinedConfiguredWith0607AndTheShellRestarts) {
  startMock();
  startSim();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("factory"), QStringLiteral("HF-LPT120"), 0x400);
  // onConfig disconnects from the module at its end. Without this method the mock would refuse the
  // call and the state would be 3 instead of 2.
  mock_.addMethod(dev, kDevice, QStringLiteral("Disconnect"), QString(), QString(), QString());
  auto page = makePage();

  page->onConnect();
  runToEnd(*page);
  const std::string factoryText = text(core::kTextFactoryConnected);
  // Joining the factory module is not yet a success for the page: the status still says that the
  // VCI was not found, and Configure becomes available as the next step.
  EXPECT_TRUE(page->model().FactoryConnected());
  EXPECT_TRUE(page->configureButton()->isEnabled());
  EXPECT_EQ(page->statusText().toStdString(), text(core::kTextNotFound));
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_EQ(frame_.box.buttonCounts[0], 1);
  // The state describes the network named by the serial number, which is not in the scan, even
  // though the PC is now joined to the factory module.
  EXPECT_EQ(core::WifiState(), core::kWifiNotInRange);
  ASSERT_EQ(NmMock::addedConnections().size(), 1u);
  // "HF-LPT120" is nine characters: its last eight are the key.
  EXPECT_EQ(NmMock::addedConnections()[0]["802-11-wireless-security"]["psk"].toString(), QStringLiteral("F-LPT120"));
  // The PC never joins a network of the factory name on its own: the shell joins it when needed.
  EXPECT_FALSE(NmMock::addedConnections()[0]["connection"]["autoconnect"].toBool());
  // Connecting sends nothing over the link; the first frames come with onConfig.
  EXPECT_TRUE(TracedPayloads(folder_.path() + "sim.trace").empty());

  page->onConfig();
  EXPECT_FALSE(page->configureButton()->isEnabled());
  runToEnd(*page);
  EXPECT_THAT(TracedPayloads(folder_.path() + "sim.trace"), ElementsAre("00 FE 00", "06 07"));
  EXPECT_EQ(NmMock::calls(dev, QStringLiteral("Disconnect")).size(), 1u);
  // The VCI's own network was never added to the mock, so a scan would still give kWifiNotInRange.
  // kWifiInRange is the result of the successful disconnect.
  EXPECT_EQ(core::WifiState(), core::kWifiInRange);
  EXPECT_FALSE(page->model().FactoryConnected());
  EXPECT_TRUE(core::RestartRequested());
  // The restart is requested without the stored flag, so TakeRestartFlag has nothing to report at
  // the next start. This differs from the restart when no VCI is found.
  EXPECT_EQ(core::ReadSettingString("COMMON\\RESTART", "MODE", "0"), "0");
  // The configured module is not asked to be configured again.
  EXPECT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_TRUE(frame_.navigationEnabled);

  const auto log = folder_.commLog();
  // The whole run in one list: Connect ends with state 1 and the factory message, then Configure
  // logs its command and the reply and ends with state 2.
  const std::vector<std::string> expected{"OnConnect() start",
                                          "WIFISetProfile(HF-LPT120)",
                                          "LinkMode \xEF\xBC\x9A"
                                          "1\xEF\xBC\x8C" +
                                              text(core::kTextNotFound),
                                          factoryText,
                                          "OnConfig() start",
                                          "WifiConfigCommand() start",
                                          "send 06 07",
                                          "WifiConfigCommand() 06 07 ok",
                                          "rev 6 7 0 ",
                                          "WifiConfigCommand() stop",
                                          "LinkMode \xEF\xBC\x9A"
                                          "2\xEF\xBC\x8C" +
                                              text(core::kTextInRange)};
  EXPECT_EQ(log, expected);
  // The network name is logged and contains the key "F-LPT120", so it is taken out before the
  // search.
  EXPECT_EQ(logWithout("HF-LPT120").find("F-LPT120"), std::string::npos);
}

// With no NetworkManager the state is 0, and the page falls back to opening the link itself.
// Because that succeeds, the normal communication check follows and the state becomes 3 without
// any wireless step.
TEST_F(WifiTest, WithoutNetworkManagerConnectTriesTheVciDirectly) {
  startSim();
  auto page = makePage();
  page->onConnect();
  runToEnd(*page);
  EXPECT_EQ(page->statusText().toStdString(), text(core::kTextVciConnected));
  EXPECT_EQ(core::WifiState(), core::kWifiConnected);
  EXPECT_FALSE(core::RestartRequested());
  EXPECT_THAT(folder_.commLog(),
              ElementsAre("OnConnect() start",
                          "LinkMode \xEF\xBC\x9A"
                          "0\xEF\xBC\x8C",
                          "TryConnect() start", "TryConnect() stop", "CheckCommunication() start", "02 00 06 05 ok",
                          "03 00 01 01 ok", " 04 00 F0 F1 ok", "CheckCommunication() stop",
                          "LinkMode \xEF\xBC\x9A"
                          "3\xEF\xBC\x8C" +
                              text(core::kTextVciConnected)));
  // TryConnect closes the link right after its frame: the simulator may or may not read it
  // before the pty closes. The check's requests follow it.
  const auto payloads = TracedPayloads(folder_.path() + "sim.trace");
  // Guards the end() - 4 below, which would point before the start of a shorter list.
  ASSERT_GE(payloads.size(), 4u);
  // Only the last four payloads are compared, so a frame left by TryConnect may stand before them
  // or be missing.
  EXPECT_THAT(std::vector<std::string>(payloads.end() - 4, payloads.end()),
              ElementsAre("00 FE 00", "00 06", "00 01", "00 F0"));
}

TEST_F(WifiTest, NoVciAtAllRestartsTheShellWithTheFlagThatReopensThePage) {
  // A link pointed at a device that does not exist.
  folder_.write("Config.xml",
                "<?xml version=\"1.0\"?>\n<CONFIG><COMMON><VCI TRANSPORT=\"serial\" DEVICE=\"/nonexistent/tty\" "
                "BAUD=\"115200\"/></COMMON></CONFIG>\n");
  // Used instead of startSim, so the device path written above stays in force.
  loadSettings();
  auto page = makePage();
  page->onConnect();
  runToEnd(*page);
  EXPECT_TRUE(core::RestartRequested());
  EXPECT_THAT(folder_.commLog(), ElementsAre("OnConnect() start",
                                             "LinkMode \xEF\xBC\x9A"
                                             "0\xEF\xBC\x8C",
                                             "TryConnect() start", "TryConnect() OpenPort error", "TryConnect() stop"));

  // The next start: the flag is read once and reset, and the settings screen opens at the page.
  EXPECT_TRUE(core::TakeRestartFlag());
  // The default here is an empty string, so "0" proves that the flag was written back and not just
  // absent.
  EXPECT_EQ(core::ReadSettingString("COMMON\\RESTART", "MODE", ""), "0");
  EXPECT_FALSE(core::TakeRestartFlag());
  // The entry has to be requested before the view is activated, since the view opens at the
  // requested page.
  frame_.session().RequestSetupEntry(core::SetupEntry::VciConnect);
  ui::CSetupView setup(&frame_);
  frame_.activate(&setup);
  EXPECT_EQ(setup.model().Visible(), core::SetupEntry::VciConnect);
  ASSERT_NE(setup.checkConnectPage(), nullptr);
  EXPECT_TRUE(setup.checkConnectPage()->isVisible());
  // setup is a local object and is destroyed before frame_, so the frame must not keep pointing at
  // it.
  frame_.active = nullptr;
}

TEST_F(WifiTest, WindowKeepsPaintingWhileThePollsWaitAndFivePollsEndQuietly) {
  startMock();
  startSim();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  // NetworkManager takes the request but never connects.
  mock_.addMethod(kNmPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActivateConnection"),
                  QStringLiteral("ooo"), QStringLiteral("o"), QStringLiteral("ret = '/'"));
  // Waits of 100 ms give the event loop time for several paints in each one; the 20 ms of fast()
  // would leave little margin.
  core::CheckConnectTimings timings = fast();
  timings.joinWaitMs = 100;
  timings.pollWaitMs = 100;
  auto page = makePage(timings);

  // Count the paints the page gets while it is busy; a probe asks for one on every turn of the
  // event loop. A sequence that blocks the loop for its waits gets none.
  struct PaintCounter : QObject {
    ui::CCheckConnectDlg* page = nullptr;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      // Paints outside a run do not count: the first one after show() would otherwise raise the
      // number without proving anything.
      if (e->type() == QEvent::Paint && page->busy()) ++paints;
      // Returning false passes the event on, so the page still paints itself.
      return false;
    }
  } counter;
  // Set before the filter is installed, because eventFilter dereferences this pointer.
  counter.page = page.get();
  page->installEventFilter(&counter);
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, page.get(), [&] { page->update(); });
  // An interval of 0 fires on every turn of the event loop. update() only queues a paint, so one
  // appears only if control really returns to the loop during the waits.
  probe.start(0);
  page->onConnect();
  runToEnd(*page);
  probe.stop();

  EXPECT_GE(counter.paints, 7);  // at least one paint in each of the seven waits
  // The network was seen but never became connected, so the run ends at "in range", with no
  // message box and no restart of the polling.
  EXPECT_EQ(page->statusText().toStdString(), text(core::kTextInRange));
  EXPECT_EQ(core::WifiState(), core::kWifiInRange);
  EXPECT_TRUE(frame_.box.texts.empty());
  EXPECT_TRUE(frame_.navigationEnabled);
  const auto log = folder_.commLog();
  // The OK line belongs to a completed join and must be missing here.
  EXPECT_EQ(std::count(log.begin(), log.end(), "WIFISetProfile(SN) OK"), 0);
}

TEST_F(WifiTest, BluetoothSettingIsComparedExactly) {
  loadSettings();
  // "Y": the page says the Wi-Fi set-up is not needed.
  core::WriteSettingString("COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "Y");
  auto page = makePage();
  // prepare reads the setting and puts up the message; the page's constructor alone does not bring
  // it.
  page->prepare();
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_EQ(frame_.box.texts[0], text(core::kTextBluetoothVci));
  EXPECT_FALSE(page->model().WifiVci());

  // "y": neither Bluetooth nor Wi-Fi: no message, and connect takes no wireless step.
  core::WriteSettingString("COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "y");
  auto other = makePage();
  other->prepare();
  // Both pages share one message box, so the count of one is still the message of the first page.
  EXPECT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_FALSE(other->model().WifiVci());
  startMock();
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QString::fromLatin1(kSerial), 0x400);
  // Set by hand, because this page makes no scan; the status text at the end can only come from
  // this stored state.
  core::SetWifiState(core::kWifiInRange);
  other->onConnect();
  runToEnd(*other);
  // The access point is in range and NetworkManager is running, yet the adapter was never asked
  // for its networks: the wireless step was really skipped.
  EXPECT_TRUE(NmMock::calls(dev, QStringLiteral("GetAllAccessPoints")).empty());
  EXPECT_EQ(other->statusText().toStdString(), text(core::kTextInRange));
}

TEST_F(WifiTest, PageWithoutSerialNumberHasNoControlsUntilOneIsStored) {
  loadSettings();
  // Blanks count as no serial number, so the page is built without its controls and
  // connectButton() gives null.
  core::WriteSettingString("COMMON\\LOGIN", "SERIALNO", "  ");
  auto page = makePage();
  EXPECT_FALSE(page->model().PageReady());
  EXPECT_EQ(page->connectButton(), nullptr);
  core::WriteSettingString("COMMON\\LOGIN", "SERIALNO", " tq00000042 ");
  // The same page object gains its controls once a number is stored. " tq00000042 " is trimmed and
  // turned into upper case for display.
  page->prepare();
  ASSERT_NE(page->connectButton(), nullptr);
  EXPECT_EQ(page->serialText(), QStringLiteral("TQ00000042"));
}

TEST_F(WifiTest, VersionDialogAsksTheWirelessServiceForItsNetwork) {
  startMock();
  loadSettings();
  // The dialog takes the network name from this setting and not from the serial number:
  // "TQ12345678" is stored as the serial but is not in the scan, so "in range" below can only come
  // from the SSID. Case is ignored here too.
  core::WriteSettingString("COMMON\\WIFI", "SSID", "tq00000042");
  const QString dev = mock_.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  mock_.addAccessPoint(dev, QStringLiteral("vci"), QStringLiteral("TQ00000042"), 0x400);
  ui::CDiagnoseVerInfoDlg::Options options;
  // Keeps the dialog from reading on show, so the explicit OnReadVer call accounts for the single
  // scan counted below.
  options.readOnShow = false;
  ui::CDiagnoseVerInfoDlg dialog(options);
  dialog.OnReadVer();
  // In range but not connected: nothing is read from the VCI.
  EXPECT_EQ(core::WifiState(), core::kWifiInRange);
  EXPECT_EQ(NmMock::calls(dev, QStringLiteral("GetAllAccessPoints")).size(), 1u);
  EXPECT_TRUE(folder_.commLog().empty());
}

}  // namespace
}  // namespace torqwin::test
