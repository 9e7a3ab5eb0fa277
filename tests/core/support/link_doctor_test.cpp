// The link check against the VCI simulator on a pseudo-terminal, through the real Link.so: a
// working link with its figures, a silent VCI, garbled replies, a port another process holds, a
// device that is not there, and the ModemManager and Wi-Fi decisions over fixed bus answers.
#include "core/support/link_doctor.h"

#include <gtest/gtest.h>
#include <spawn.h>

#include "core/settings/settings_store.h"
#include "core/vci/vci_fixture.h"

namespace torqwin::core {
namespace {

using test::VciFixture;

// Fixed answers of the system bus (the D-Bus reads themselves are tested against python3-dbusmock
// in tests/ui/support).
class FixedBus : public ILinkBus {
 public:
  // An unset value stands for a bus that gives no answer, which is not the same as a service that
  // is not running: ModemManagerDecisions expects a Warning for the first and a Pass for the
  // second.
  std::optional<ModemManagerState> mm;
  std::optional<NetworkManagerState> nm;
  std::optional<ModemManagerState> ModemManager() override { return mm; }
  std::optional<NetworkManagerState> NetworkManager() override { return nm; }
};

// Runs the whole link check against the simulator that the base fixture starts. A test sets up the
// simulator, the settings file and the bus answers first, then calls run() and looks up single
// checks in the report with find().
class LinkDoctorTest : public VciFixture {
 protected:
  // Config.xml is loaded anew on each call, so a test can rewrite the file between two runs and
  // the second run sees the new link settings.
  LinkReport run(ILinkBus* bus = nullptr, int pings = 20) {
    settings_.Load(folder_.path() + "Config.xml");
    LinkDoctorOptions options;
    options.settings = &settings_;
    // Without a bus argument the fixture's own bus_ answers, and both its values are unset until a
    // test fills them.
    options.bus = bus ? bus : &bus_;
    options.pings = pings;
    options.loaderWaitMs = 20;
    // Kept short because the silent VCI test has to sit through six time-outs.
    options.replyTimeoutMs = 300;
    return RunLinkDoctor(options);
  }
  // Returns the first check of that name, or null when the report has none; the tests use null to
  // show that a check was left out. The pointer goes into the report's own list, so the report
  // must outlive it.
  static const CheckResult* find(const LinkReport& r, const std::string& name) {
    for (const auto& c : r.checks)
      if (c.name == name) return &c;
    return nullptr;
  }
  SettingsStore settings_;
  FixedBus bus_;
};

TEST_F(LinkDoctorTest, WorkingLinkPassesEveryCheckWithItsFigures) {
  startSim({"--serial", "TQ12345678", "--system-name", "TORQWIN-VCI"});
  // With the value left unset the ModemManager check would give a Warning, and this test wants a
  // Pass from every check.
  bus_.mm = ModemManagerState{.running = false};
  const LinkReport r = run();
  // The names are compared in order and in number, so a check that is added, dropped or moved in
  // the doctor must be changed here too.
  const std::vector<std::string> order{"Device", "Other programs", "ModemManager", "Link",
                                       "VCI",    "Round trip",     "Link errors"};
  // Must stop the test on a mismatch, because the loop below indexes the checks up to the length
  // of the expected list.
  ASSERT_EQ(r.checks.size(), order.size()) << FormatLinkReport(r);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(r.checks[i].name, order[i]);
    EXPECT_EQ(r.checks[i].status, CheckStatus::Pass) << r.checks[i].name << ": " << r.checks[i].detail;
    // A check that passed carries no advice.
    EXPECT_TRUE(r.checks[i].fix.empty());
  }
  EXPECT_TRUE(r.linkWorks);
  EXPECT_EQ(r.serialNumber, "TQ12345678");
  EXPECT_EQ(r.systemName, "TORQWIN-VCI");
  EXPECT_FALSE(r.loaderVersion.empty());
  // Only the length is fixed here, not the version itself.
  EXPECT_EQ(r.firmwareVersion.size(), 4u);
  EXPECT_EQ(r.pings.sent, 20);
  EXPECT_EQ(r.pings.answered, 20);
  // Strictly above zero: a time cut to whole milliseconds could come out as 0 against a simulator
  // on the same machine.
  EXPECT_GT(r.pings.minimumMs, 0.0);
  EXPECT_LE(r.pings.minimumMs, r.pings.medianMs);
  EXPECT_LE(r.pings.medianMs, r.pings.maximumMs);
  // All four are counts, so a sum of zero means that each of them is zero.
  EXPECT_EQ(r.counters.badSums + r.counters.badLengths + r.counters.timeouts + r.retries, 0u);
  // The VCI received the loader restart, the three identity commands and exactly 20 pings.
  const auto sent = payloads();
  // 1 loader restart + 3 identity commands + 20 pings = 24. Stopping here also guards the access
  // to the first element.
  ASSERT_GE(sent.size(), 24u);
  EXPECT_EQ(sent[0], "00 FE 00");
  // One more than the 20 pings, because the same payload is also sent once outside the ping
  // series.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "00 06"), 21);
  const std::string text = FormatLinkReport(r);
  EXPECT_NE(text.find("20 of 20 pings answered: minimum "), std::string::npos) << text;
  EXPECT_NE(text.find("serial number TQ12345678"), std::string::npos) << text;
  EXPECT_NE(text.find("Result: the link works."), std::string::npos) << text;
}

TEST_F(LinkDoctorTest, SilentVciFailsWithItsFixAndCountsTimeOutsAndRetries) {
  startSim({"--silent"});
  const LinkReport r = run();
  const CheckResult* link = find(r, "Link");
  const CheckResult* vci = find(r, "VCI");
  ASSERT_NE(link, nullptr);
  ASSERT_NE(vci, nullptr) << FormatLinkReport(r);
  // Opening the port needs no answer from the other side, so the silence shows up one check later,
  // at the VCI.
  EXPECT_EQ(link->status, CheckStatus::Pass) << "the port itself opens";
  EXPECT_EQ(vci->status, CheckStatus::Failure);
  EXPECT_EQ(vci->detail, "the VCI does not answer");
  EXPECT_NE(vci->fix.find("ignition on"), std::string::npos);
  EXPECT_EQ(find(r, "Round trip"), nullptr) << "no pings after a silent identity";
  // 3 commands x 2 tries = 6 time-outs, while the retries count only the second tries and so come
  // to 3.
  EXPECT_EQ(r.counters.timeouts, 6u) << "three commands, each tried twice";
  EXPECT_EQ(r.retries, 3u);
  EXPECT_FALSE(r.linkWorks);
  EXPECT_NE(FormatLinkReport(r).find("Result: the link does not work."), std::string::npos);
}

TEST_F(LinkDoctorTest, GarbledRepliesAreCountedAndWarned) {
  // Before every reply a decoy with a wrong sum: the replies still arrive, the counter tells.
  startSim({"--bad-sum"});
  const LinkReport r = run(nullptr, 5);
  const CheckResult* errors = find(r, "Link errors");
  ASSERT_NE(errors, nullptr) << FormatLinkReport(r);
  // One decoy for each counted reply: 3 + 5 = 8, so the loader restart adds nothing to this
  // figure.
  EXPECT_EQ(r.counters.badSums, 8u) << "three identity replies and five pings";
  // Bad sums lead to a Warning and not a Failure: the real replies got through, so the round trip
  // passes and the link still counts as working.
  EXPECT_EQ(errors->status, CheckStatus::Warning);
  EXPECT_FALSE(errors->fix.empty());
  EXPECT_EQ(find(r, "Round trip")->status, CheckStatus::Pass);
  EXPECT_TRUE(r.linkWorks);
}

TEST_F(LinkDoctorTest, PortHeldByAnotherProcessNamesItAndItsPid) {
  startSim({});
  // Another program opens the VCI's port and keeps it.
  posix_spawn_file_actions_t actions;
  // The file actions run in the child, so the port is opened there as descriptor 3 and sleep
  // inherits it. The test process itself never holds this descriptor, and the PID found must be
  // the child's.
  posix_spawn_file_actions_init(&actions);
  // O_NOCTTY keeps the terminal from becoming the child's controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 3, sim_->where().c_str(), O_RDWR | O_NOCTTY, 0);
  // posix_spawnp takes an array of non-const char pointers, hence writable arrays instead of
  // string literals.
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  pid_t holder = -1;
  ASSERT_EQ(::posix_spawnp(&holder, "sleep", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Wait until the descriptor is there.
  for (int i = 0; i < 200 && ProcessesHolding(sim_->where()).empty(); ++i) ::usleep(10000);

  // The check has to run while the holder is alive. The holder is killed and reaped before the
  // first assertion, so a failing one leaves no sleep behind, and the port is free again for the
  // second run.
  const LinkReport held = run(nullptr, 2);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  const CheckResult* others = find(held, "Other programs");
  ASSERT_NE(others, nullptr);
  EXPECT_EQ(others->status, CheckStatus::Failure);
  // The detail names program and PID, and the fix holds the matching kill command, so both must
  // carry the PID of the spawned process.
  EXPECT_NE(others->detail.find("sleep (PID " + std::to_string(holder) + ")"), std::string::npos) << others->detail;
  EXPECT_NE(others->fix.find("kill " + std::to_string(holder)), std::string::npos) << others->fix;

  // The simulator itself (the master side of the terminal) is never counted.
  const LinkReport freed = run(nullptr, 2);
  EXPECT_EQ(find(freed, "Other programs")->status, CheckStatus::Pass) << find(freed, "Other programs")->detail;
}

TEST_F(LinkDoctorTest, MissingDeviceFailsAndTheLinkIsNotTried) {
  folder_.write("Config.xml",
                "<CONFIG><COMMON><VCI DEVICE=\"/dev/ttyUSB-torqwin-none\" BAUD=\"57600\"/></COMMON></CONFIG>");
  const LinkReport r = run();
  // The link settings reach the report even though the port could never be opened.
  EXPECT_EQ(r.link.baud, 57600);
  ASSERT_GE(r.checks.size(), 1u);
  EXPECT_EQ(r.checks[0].status, CheckStatus::Failure);
  EXPECT_EQ(r.checks[0].detail, "/dev/ttyUSB-torqwin-none does not exist");
  EXPECT_NE(r.checks[0].fix.find("\"DEVICE\""), std::string::npos);
  // Link stays in the report as Skipped, while the VCI check that depends on it is absent
  // altogether.
  EXPECT_EQ(find(r, "Link")->status, CheckStatus::Skipped);
  EXPECT_EQ(find(r, "VCI"), nullptr);
  EXPECT_FALSE(r.linkWorks);

  // A Bluetooth serial port that is not bound: the fix says how to bind it.
  folder_.write("Config.xml", "<CONFIG><COMMON><VCI DEVICE=\"/dev/rfcomm7\"/></COMMON></CONFIG>");
  const LinkReport bt = run();
  EXPECT_EQ(bt.checks[0].status, CheckStatus::Failure);
  // The 7 comes from the device name /dev/rfcomm7. The blank after it shows that the number ends
  // there and that more of the command follows.
  EXPECT_NE(bt.checks[0].fix.find("sudo rfcomm bind 7 "), std::string::npos) << bt.checks[0].fix;
}

TEST_F(LinkDoctorTest, ModemManagerDecisions) {
  startSim({});
  // Drops the five characters of "/dev/" from the terminal's path.
  const std::string port = sim_->where().substr(5);  // "pts/N", as ModemManager names ports
  // One bus answer with the status it must lead to; fixNamesProperty says whether the advice has
  // to mention ID_MM_DEVICE_IGNORE. A running ModemManager is only a Warning while it holds other
  // ports, and becomes a Failure once this port is in its list.
  struct Case {
    const char* what;
    std::optional<ModemManagerState> mm;
    CheckStatus status;
    bool fixNamesProperty;
  } cases[] = {
      {"no bus", std::nullopt, CheckStatus::Warning, false},
      {"not running", ModemManagerState{false, {}}, CheckStatus::Pass, false},
      {"running, other ports", ModemManagerState{true, {"ttyUSB7"}}, CheckStatus::Warning, true},
      {"running, has taken the port", ModemManagerState{true, {"ttyACM0", port}}, CheckStatus::Failure, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixedBus bus;
    bus.mm = c.mm;
    // One ping is enough, since only the ModemManager decision and the overall result are looked
    // at.
    const LinkReport r = run(&bus, 1);
    const CheckResult* mm = find(r, "ModemManager");
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->status, c.status) << mm->detail;
    EXPECT_EQ(mm->fix.find("ID_MM_DEVICE_IGNORE") != std::string::npos, c.fixNamesProperty) << mm->fix;
    // ModemManager alone never stops the link from working.
    EXPECT_TRUE(r.linkWorks);
  }
}

TEST_F(LinkDoctorTest, WifiLinkReportsNetworkManagerTheVciNetworkAndItsSignal) {
  startSim({"--tcp", "0"});
  // Here where() is an address and a port joined by a colon. It is split at the last colon, so a
  // host that holds colons itself would stay whole. SERIALNO matters too: the cases below use it
  // as the name of the VCI's network.
  folder_.write("Config.xml", "<CONFIG><COMMON><LOGIN SERIALNO=\"TQ12345678\"/><VCI TRANSPORT=\"tcp\" HOST=\"" +
                                  sim_->where().substr(0, sim_->where().rfind(':')) + "\" PORT=\"" +
                                  sim_->where().substr(sim_->where().rfind(':') + 1) + "\"/></COMMON></CONFIG>");
  // Each access point is a name, a signal in percent and whether it is joined. The name matches
  // the serial number in either letter case, as "tq12345678" shows. The signal limit lies between
  // 29 (Warning) and 30 (Pass). A network in range but not joined still has its signal judged;
  // with no matching network the signal is Skipped.
  struct Case {
    const char* what;
    std::vector<WifiAccessPoint> aps;
    bool wifiOn;
    CheckStatus nm, network, signal;
  } cases[] = {
      {"joined, strong",
       {{"OTHER", 90, false}, {"tq12345678", 64, true}},
       true,
       CheckStatus::Pass,
       CheckStatus::Pass,
       CheckStatus::Pass},
      {"joined, weak (29 %)",
       {{"TQ12345678", 29, true}},
       true,
       CheckStatus::Pass,
       CheckStatus::Pass,
       CheckStatus::Warning},
      {"joined, 30 %", {{"TQ12345678", 30, true}}, true, CheckStatus::Pass, CheckStatus::Pass, CheckStatus::Pass},
      {"in range, not joined",
       {{"TQ12345678", 70, false}},
       true,
       CheckStatus::Pass,
       CheckStatus::Failure,
       CheckStatus::Pass},
      {"not in range, Wi-Fi off",
       {{"OTHER", 70, true}},
       false,
       CheckStatus::Failure,
       CheckStatus::Failure,
       CheckStatus::Skipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixedBus bus;
    bus.nm = NetworkManagerState{true, 70, c.wifiOn, c.aps};
    const LinkReport r = run(&bus, 3);
    ASSERT_NE(find(r, "VCI network"), nullptr) << FormatLinkReport(r);
    EXPECT_EQ(find(r, "NetworkManager")->status, c.nm);
    EXPECT_EQ(find(r, "VCI network")->status, c.network) << find(r, "VCI network")->detail;
    EXPECT_EQ(find(r, "Signal")->status, c.signal) << find(r, "Signal")->detail;
    EXPECT_EQ(find(r, "Device"), nullptr) << "no serial device on a Wi-Fi link";
    // The bus answers only explain a bad link: even with Wi-Fi off and the network not found, the
    // result follows from the VCI's replies.
    EXPECT_TRUE(r.linkWorks) << "the simulator answers over TCP";
  }
}

}  // namespace
}  // namespace torqwin::core
