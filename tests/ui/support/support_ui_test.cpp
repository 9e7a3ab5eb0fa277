// ModemManager as a real D-Bus peer (python3-dbusmock on a private bus) read by DBusLinkBus, the
// "Link check" page and System Information's support bundle button of the settings screen, and
// the crash report offer of the next start, against the VCI simulator on a pseudo-terminal.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/common/command_ids.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/state/session_values.h"
#include "core/support/crash_reports.h"
#include "core/vci/vci_test_support.h"
#include "fake_frame.h"
#include "ui/setup/setup_view.h"
#include "ui/support/dbus_link_bus.h"
#include "ui/support/link_check_page.h"
#include "ui/support/support_bundle_task.h"
#include "wait_until.h"
#include "wifi/nm_mock.h"

namespace torqwin::ui {
namespace {

namespace fs = std::filesystem;
using test::PrivateBus;
using test::ProgramFolder;
using test::SimProcess;

// Tests the support functions inside the test process, with mock services on a private D-Bus
// daemon that the whole suite shares. The D-Bus tests start with no service on the bus, add a mock
// and compare what DBusLinkBus reads before and after. The page tests drive a settings view in a
// fake frame, which records screen changes and message boxes, while the link runs against the
// simulator. Settings, session and link are process-wide, so SetUp(), startSim() and TearDown()
// put them into a known state around each test.
PrivateBus* g_bus = nullptr;

// python3-dbusmock has no ModemManager template: the bare mock with its object manager, modems
// added through the mock interface.
class MmMock {
 public:
  // The name must be off the shared bus before the next test, which may expect ModemManager not to
  // be running.
  ~MmMock() { stop(); }
  bool start() {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                           QStringLiteral("-m"), QStringLiteral("org.freedesktop.ModemManager1"),
                           QStringLiteral("/org/freedesktop/ModemManager1"),
                           QStringLiteral("org.freedesktop.DBus.ObjectManager")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    // A started process is not yet a service: the mock can be used once it owns its bus name, so
    // this waits for both.
    return process_.waitForStarted(20000) && QTest::qWaitFor([] { return owned(); }, 30000);
  }
  void stop() {
    // Makes a second call harmless, as when a test stops the mock and the destructor follows.
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(20000);
    // Waits for the bus to drop the name as well, since the end of the process and the bus's
    // notice of it are separate events.
    if (!QTest::qWaitFor([] { return !owned(); }, 20000)) ADD_FAILURE() << "the mock kept its name";
  }
  // A modem whose ports are `ports` (ModemManager's names: "ttyUSB0", "pts/3").
  bool addModem(int index, const QStringList& ports) {
    QString list;
    // Builds the items of a Python list: "ttyUSB3" and "pts/3" give ('ttyUSB3',
    // dbus.UInt32(1)),('pts/3', dbus.UInt32(1)), and Python accepts the trailing comma.
    for (const QString& p : ports) list += QStringLiteral("('%1', dbus.UInt32(1)),").arg(p);
    // The mock lives in another process, so a short Python script calls its AddObject over the
    // bus. The first port becomes PrimaryPort. The explicit signature lets an empty port list
    // still be sent as an array of (su).
    const QString script = QStringLiteral(
                               "import dbus\n"
                               "o = dbus.SystemBus().get_object('org.freedesktop.ModemManager1', "
                               "'/org/freedesktop/ModemManager1')\n"
                               "o.AddObject('/org/freedesktop/ModemManager1/Modem/%1', "
                               "'org.freedesktop.ModemManager1.Modem', "
                               "{'Ports': dbus.Array([%2], signature='(su)'), 'PrimaryPort': '%3'}, [], "
                               "dbus_interface='org.freedesktop.DBus.Mock')\n")
                               .arg(index)
                               .arg(list)
                               .arg(ports.value(0));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    // A Python exception, for instance when the mock does not answer, ends the script with a
    // status other than 0 and so gives false.
    return python.waitForFinished(30000) && python.exitCode() == 0;
  }
  // Asks the bus daemon, not the mock, so it works whether or not the mock runs. An error reply or
  // a time-out of 5 seconds counts as not owned.
  static bool owned() {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    m.setArguments({QStringLiteral("org.freedesktop.ModemManager1")});
    const QDBusMessage r = QDBusConnection::systemBus().call(m, QDBus::Block, 5000);
    return r.type() == QDBusMessage::ReplyMessage && r.arguments().value(0).toBool();
  }

 private:
  QProcess process_;
};

class SupportUiTest : public ::testing::Test {
 protected:
  // QDBusConnection::systemBus() keeps one shared connection per process, so one daemon is started
  // before the first use and kept until the last test.
  static void SetUpTestSuite() {
    g_bus = new PrivateBus;
    ASSERT_TRUE(g_bus->start()) << "dbus-daemon did not start";
  }
  static void TearDownTestSuite() {
    g_bus->stop();
    delete g_bus;
    g_bus = nullptr;
  }
  // Clears the variables that name a VCI, so that an inherited one does not compete with the
  // settings a test loads.
  void SetUp() override {
    ::unsetenv("TORQWIN_VCI_DEVICE");
    ::unsetenv("TORQWIN_VCI_TCP");
    core::CurrentSession().runMode = "0";
  }
  // Lets go of the link and restores its default options before the simulator at its other end
  // goes away.
  void TearDown() override {
    core::ResetLink();
    core::ConfigureLink({});
    sim_.reset();
  }
  // The order matters: the simulator must run before the folder can point at it, and the settings
  // are loaded after that. The link is reset last, so a second call in the same test does not go
  // on with the link to the earlier simulator.
  void startSim(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "--pty");
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->ok());
    folder_.pointLinkAt(*sim_);
    ASSERT_TRUE(core::LoadSettings(folder_.path() + "Config.xml"));
    core::LinkOptions options;
    options.idlePollUs = 50;
    core::ConfigureLink(options);
    core::ResetLink();
  }
  // The result points into the report, so the report must outlive it; it is null when no check has
  // that name.
  static const core::CheckResult* find(const core::LinkReport& r, const std::string& name) {
    for (const auto& c : r.checks)
      if (c.name == name) return &c;
    return nullptr;
  }
  // Runs the link checks against the given bus with two pings and short waits, which keeps the
  // repeated runs quick.
  core::LinkReport doctor(core::ILinkBus& bus) {
    core::LinkDoctorOptions options;
    options.bus = &bus;
    options.pings = 2;
    options.loaderWaitMs = 20;
    options.replyTimeoutMs = 300;
    return core::RunLinkDoctor(options);
  }

  ProgramFolder folder_;
  std::unique_ptr<SimProcess> sim_;
  // Views are locals of the test bodies, so they are destroyed before the frame they were given.
  test::FakeFrame frame_;
};

// Takes one DBusLinkBus through three states: no service is a pass, a running service without our
// port a warning, a service that has claimed the port a failure.
TEST_F(SupportUiTest, ModemManagerOverDBusNotRunningProbingAndHoldingThePort) {
  startSim();
  DBusLinkBus bus;
  const auto none = bus.ModemManager();
  // A missing value would mean that the bus could not be read; a service that is absent is a value
  // with running set to false.
  ASSERT_TRUE(none.has_value()) << "the private bus is there";
  EXPECT_FALSE(none->running);
  // The temporary report lives until the end of this statement, long enough for the pointer from
  // find().
  EXPECT_EQ(find(doctor(bus), "ModemManager")->status, core::CheckStatus::Pass);

  MmMock mm;
  ASSERT_TRUE(mm.start()) << "ModemManager mock did not take its name";
  const auto empty = bus.ModemManager();
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->running);
  EXPECT_TRUE(empty->claimedPorts.empty());
  const core::LinkReport probing = doctor(bus);
  EXPECT_EQ(find(probing, "ModemManager")->status, core::CheckStatus::Warning);
  EXPECT_NE(find(probing, "ModemManager")->fix.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos);

  // Cuts off "/dev/": "/dev/pts/3" becomes "pts/3", the form in which ModemManager lists ports.
  const QString port = QString::fromStdString(sim_->where().substr(5));  // "pts/N"
  // The simulator's port comes second, so it is not the primary port and must be found through the
  // whole port list.
  ASSERT_TRUE(mm.addModem(0, {QStringLiteral("ttyUSB3"), port}));
  const auto claimed = bus.ModemManager();
  ASSERT_TRUE(claimed.has_value());
  EXPECT_NE(std::find(claimed->claimedPorts.begin(), claimed->claimedPorts.end(), port.toStdString()),
            claimed->claimedPorts.end());
  const core::LinkReport held = doctor(bus);
  const core::CheckResult* row = find(held, "ModemManager");
  EXPECT_EQ(row->status, core::CheckStatus::Failure);
  // The report gives the full device path again, although ModemManager's entry has no "/dev/".
  EXPECT_EQ(row->detail, "running; it has taken " + sim_->where() + " as a modem");
  EXPECT_NE(row->fix.find("ID_MM_DEVICE_IGNORE"), std::string::npos);
}

TEST_F(SupportUiTest, NetworkManagerOverDBusGivesTheVciNetworkAndItsSignal) {
  // Made before the mock starts and used again afterwards, so the first answer "not running" must
  // not stick.
  DBusLinkBus bus;
  const auto none = bus.NetworkManager();
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->running);

  test::NmMock nm;
  ASSERT_TRUE(nm.start()) << "NetworkManager mock did not take its name";
  const QString adapter = nm.addWifiDevice(QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"));
  nm.addAccessPoint(adapter, QStringLiteral("AP1"), QStringLiteral("TQ12345678"), 0x400);
  nm.addAccessPoint(adapter, QStringLiteral("AP2"), QStringLiteral("WORKSHOP"), 0);
  const auto state = bus.NetworkManager();
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(state->running);
  EXPECT_TRUE(state->wirelessEnabled);
  ASSERT_EQ(state->accessPoints.size(), 2u);
  // Looks the network up by name, so the order in which the access points arrive does not matter.
  const auto vci = std::find_if(state->accessPoints.begin(), state->accessPoints.end(),
                                [](const core::WifiAccessPoint& ap) { return ap.ssid == "TQ12345678"; });
  ASSERT_NE(vci, state->accessPoints.end());
  EXPECT_EQ(vci->strength, 82);
  // The test connects to neither network, so the VCI's is seen but not active.
  EXPECT_FALSE(vci->active);
}

TEST_F(SupportUiTest, LinkCheckPageRunsFromTheKeyboardAndBackStopsIt) {
  startSim();
  CSetupView::SupportHooks hooks;
  hooks.linkCheck.loaderWaitMs = 20;
  // Made after startSim(), which loads the settings that the view is given here.
  CSetupView view(&frame_, core::Settings(), hooks);
  frame_.activate(&view);
  // A click on the entry, then Enter on the page's focused button.
  QListWidget* list = view.sideList();
  QListWidgetItem* entry = list->item(list->count() - 1);
  // The entry is taken as the last row of the list; this stops the test if another entry moves
  // there.
  ASSERT_EQ(entry->text(), "Link check");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
  LinkCheckPage* page = view.linkCheckPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  EXPECT_FALSE(view.isCommandEnabled(core::cmd::kOk));
  page->checkButton()->setFocus();
  QTest::keyClick(page->checkButton(), Qt::Key_Return);
  // The check is already running when the key event returns and goes on while events are
  // processed, so the locked state can be tested before the wait below.
  ASSERT_TRUE(page->running());
  EXPECT_FALSE(list->isEnabled()) << "the side list waits for the check";
  EXPECT_FALSE(frame_.navigationEnabled);
  ASSERT_EVENTUALLY(!page->running());
  EXPECT_TRUE(list->isEnabled());
  EXPECT_TRUE(frame_.navigationEnabled);
  const QString text = page->reportView()->toPlainText();
  EXPECT_TRUE(text.contains("20 of 20 pings answered")) << text.toStdString();
  EXPECT_TRUE(text.contains("Result: the link works.")) << text.toStdString();
  // The page's stored report, which the support bundle takes over, must be the text that the user
  // sees.
  EXPECT_EQ(text.toStdString(), page->reportText());

  // A silent VCI: Back (Escape) stops the check; the screen stays until it has stopped.
  sim_.reset();
  // With no answers from the VCI the check lasts long enough for Back to arrive while it runs.
  startSim({"--silent"});
  QTest::mouseClick(page->checkButton(), Qt::LeftButton);
  ASSERT_TRUE(page->running());
  // Back has two meanings here: during a check it asks the check to stop, and once that has ended
  // the same command leaves for the main page.
  view.onCommand(core::cmd::kBack);  // Escape, as the frame's shortcut sends it
  EXPECT_TRUE(frame_.switches.empty()) << "Back during the check does not leave the screen";
  ASSERT_EVENTUALLY(!page->running());
  EXPECT_TRUE(page->reportView()->toPlainText().contains("The check was stopped.")) << page->reportText();
  view.onCommand(core::cmd::kBack);
  ASSERT_FALSE(frame_.switches.empty());
  EXPECT_EQ(frame_.switches.back(), core::screen::kMainPage);
}

TEST_F(SupportUiTest, SupportBundleButtonSavesTheBundleWithThePagesReport) {
  startSim();
  const std::string target = folder_.path() + "bundle";
  CSetupView::SupportHooks hooks;
  hooks.linkCheck.loaderWaitMs = 20;
  QString suggested;
  // Takes the place of the file dialog. It holds references to the test's locals, which are
  // declared before the view and so outlive it.
  hooks.choosePath = [&](QWidget*, const QString& s) {
    suggested = s;
    return QString::fromStdString(target);
  };
  CSetupView view(&frame_, core::Settings(), hooks);
  frame_.activate(&view);
  view.selectEntry(core::SetupEntry::LinkCheck);
  // Runs the check first, so the page has a report for the bundle to take.
  QTest::mouseClick(view.linkCheckPage()->checkButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!view.linkCheckPage()->running());

  view.selectEntry(core::SetupEntry::SystemInformation);
  ASSERT_TRUE(view.supportBundleButton()->isVisible());
  QTest::mouseClick(view.supportBundleButton(), Qt::LeftButton);
  EXPECT_TRUE(suggested.contains(QStringLiteral("torqwin-support-"))) << suggested.toStdString();
  ASSERT_EVENTUALLY(!frame_.box.texts.empty());
  // The chosen path "bundle" has no ending, so ".tar.gz" is added, both to the file and in the
  // message.
  EXPECT_EQ(frame_.box.texts.back(), "The support bundle was saved as " + target + ".tar.gz.");
  EXPECT_EQ(frame_.box.buttonCounts.back(), 1);
  ASSERT_TRUE(fs::exists(target + ".tar.gz"));
  QProcess tar;
  tar.start(QStringLiteral("tar"), {QStringLiteral("-xOzf"), QString::fromStdString(target + ".tar.gz"),
                                    QStringLiteral("torqwin-support/linkcheck.txt")});
  ASSERT_TRUE(tar.waitForFinished(20000));
  // An exact match shows that the bundle holds the report from the page; a new run would measure
  // its own ping times.
  EXPECT_EQ(tar.readAllStandardOutput().toStdString(), view.linkCheckPage()->reportText());
}

TEST_F(SupportUiTest, NextStartOffersACrashReportOnceAndSavesItInABundle) {
  folder_.write("Config.xml", "<CONFIG><COMMON/></CONFIG>");
  ASSERT_TRUE(core::LoadSettings(folder_.path() + "Config.xml"));
  fs::create_directories(core::CrashFolder(folder_.path()));
  const std::string name = "crash-20270103-100000-7.txt";
  // The temporary stream closes at the end of the statement, so the report is complete on disk
  // before the offer looks for it.
  std::ofstream(core::CrashFolder(folder_.path()) + name) << "Torqwin crash report\nEnd of report\n";
  const std::string target = folder_.path() + "offer.tar.gz";
  auto chooser = [&](QWidget*, const QString&) { return QString::fromStdString(target); };

  // No: nothing is saved, and the report is not offered again.
  frame_.box.answers = {2};
  offerCrashReports(frame_.window.get(), frame_.box, folder_.path(), chooser);
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_NE(frame_.box.texts[0].find(name), std::string::npos);
  EXPECT_EQ(frame_.box.buttonCounts[0], 2);
  // The refusal was remembered, so the second call shows no box and the count stays at 1.
  offerCrashReports(frame_.window.get(), frame_.box, folder_.path(), chooser);
  EXPECT_EQ(frame_.box.texts.size(), 1u) << "offered once";
  EXPECT_FALSE(fs::exists(target));

  // A newer report: Yes saves a bundle that holds it.
  const std::string newer = "crash-20270103-110000-8.txt";
  // The later time in the name, 110000 after 100000, makes this report newer than the one already
  // offered.
  std::ofstream(core::CrashFolder(folder_.path()) + newer) << "Torqwin crash report\nEnd of report\n";
  frame_.box.answers = {1};
  ::setenv("TORQWIN_VCI_DEVICE", "/dev/ttyUSB-torqwin-none", 1);
  // The variable set above names a device that does not exist, so a link check made for the bundle
  // meets no real VCI.
  offerCrashReports(frame_.window.get(), frame_.box, folder_.path(), chooser);
  // The bundle is finished after the call returns, so this waits for its message: one box from the
  // first offer, one from this offer and the third with the result. The variable is removed after
  // that.
  ASSERT_EVENTUALLY(frame_.box.texts.size() == 3u);
  ::unsetenv("TORQWIN_VCI_DEVICE");
  // This path already ends in ".tar.gz", so nothing is added to it.
  EXPECT_EQ(frame_.box.texts[2], "The support bundle was saved as " + target + ".");
  QProcess tar;
  tar.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), QString::fromStdString(target)});
  ASSERT_TRUE(tar.waitForFinished(20000));
  const QString listing = QString::fromUtf8(tar.readAllStandardOutput());
  EXPECT_TRUE(listing.contains(QString::fromStdString("torqwin-support/Crash/" + newer))) << listing.toStdString();
  // The report refused earlier is in the bundle too, so a bundle is not limited to the report just
  // offered.
  EXPECT_TRUE(listing.contains(QString::fromStdString("torqwin-support/Crash/" + name)));
}

}  // namespace
}  // namespace torqwin::ui
