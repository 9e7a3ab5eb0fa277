// "torqwin --link-check" and "torqwin --support-bundle FILE" of the real executable against the
// VCI simulator on a pseudo-terminal: the report on standard output with its exit status for a
// working link, a silent VCI, a port held by another process and, run as the unprivileged user
// "nobody", a device the user may not open; the bundle with the secrets of its settings taken out.
#include <QProcess>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/vci/vci_test_support.h"

namespace torqwin::ui {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;
using test::SimProcess;

// Runs the built executable as a child process and judges it from outside, by its exit status, its
// standard output and the files it leaves. The fixture holds a program folder and, once startSim()
// has run, a simulator whose device path run() hands to the child through the environment, so a
// test starts its simulator before it calls run(). The crash test needs a shell that stays up, so
// it starts the process itself and follows it through a trace file.
struct CliRun {
  // Stays -1 when the program times out or dies from a signal, which keeps both apart from the
  // statuses 0, 1 and 2 that the tests expect.
  int exitCode = -1;
  std::string out;
};

class SupportCliTest : public ::testing::Test {
 protected:
  // Other users must be able to enter and read the folder, because one test runs the program as
  // "nobody" with this folder as its home.
  void SetUp() override { ::chmod(folder_.path().c_str(), 0755); }
  void startSim(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "--pty");
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->ok());
  }
  // Runs the program to its end and collects the result. A wrapper is a command line put in front
  // of the program, used here to change the user.
  CliRun run(QStringList args, const QString& wrapper = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A TCP address inherited from the caller's environment must not reach the child, which is to
    // use the simulator's device.
    env.remove(QStringLiteral("TORQWIN_VCI_TCP"));
    // No system bus: the bus checks say so (the bus reads are tested against dbusmock).
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent-torqwin-bus"));
    if (sim_) env.insert(QStringLiteral("TORQWIN_VCI_DEVICE"), QString::fromStdString(sim_->where()));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    // Error output goes straight to the test's own, so CliRun::out holds standard output alone.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    args << QStringLiteral("--home") << QString::fromStdString(folder_.path());
    if (wrapper.isEmpty()) {
      p.start(QStringLiteral(TORQWIN_SHELL_PATH), args);
    } else {
      args.prepend(QStringLiteral(TORQWIN_SHELL_PATH));
      // The wrapper is cut at single spaces, so none of its arguments may contain one.
      // "/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups" gives the program
      // /usr/bin/setpriv and three arguments, followed by the shell's path and the shell's own
      // arguments.
      p.start(wrapper.section(' ', 0, 0), wrapper.section(' ', 1).split(' ') + args);
    }
    CliRun r;
    // After 120 seconds the result is returned as it was made, with -1 and no output; the QProcess
    // destructor then kills the child.
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    return r;
  }
  static bool has(const CliRun& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

  ProgramFolder folder_;
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(SupportCliTest, WorkingLinkPrintsEveryCheckWithItsFiguresAndExitsZero) {
  startSim({"--serial", "TQ12345678"});
  const CliRun r = run({QStringLiteral("--link-check")});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The texts are searched one by one, so their order in the report is not tested. Several stop
  // before a figure that varies, such as the firmware or the ping times. The ModemManager warning
  // comes from the unreachable system bus and does not change the exit status 0.
  for (const char* line :
       {"Link: serial device ", "Serial devices:", "PASS  Device:", "PASS  Other programs:", "WARN  ModemManager:",
        "PASS  Link:           opened at 115200 baud", "PASS  VCI:            serial number TQ12345678, firmware ",
        "PASS  Round trip:     20 of 20 pings answered: minimum ",
        "PASS  Link errors:    bad sums 0, bad lengths 0, time-outs 0, retries 0", "Result: the link works."})
    EXPECT_TRUE(has(r, line)) << line << " in\n" << r.out;
}

TEST_F(SupportCliTest, EachPlantedFaultGivesItsFailureAndFix) {
  startSim({"--silent"});
  const CliRun silent = run({QStringLiteral("--link-check")});
  EXPECT_EQ(silent.exitCode, 1) << silent.out;
  EXPECT_TRUE(has(silent, "FAIL  VCI:            the VCI does not answer\n        Fix: Plug the VCI into"))
      << silent.out;
  EXPECT_TRUE(has(silent, "Result: the link does not work."));

  // Ends the silent simulator first; the assignment in startSim() alone would start the new one
  // while the old one still ran.
  sim_.reset();
  startSim();
  QProcess holder;
  // The shell opens the port for reading and writing as descriptor 3, then replaces itself with
  // sleep. The descriptor and the PID both survive the exec, so the report has to name sleep with
  // the PID of this process.
  holder.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"), QStringLiteral("exec 3<>%1; exec sleep 60").arg(QString::fromStdString(sim_->where()))});
  ASSERT_TRUE(holder.waitForStarted());
  // waitForStarted() tells only that sh runs; the pause gives it time to open the port and become
  // sleep.
  QTest::qWait(300);
  // Read while the holder lives, because processId() is 0 once the process has ended.
  const qint64 holderPid = holder.processId();
  const CliRun held = run({QStringLiteral("--link-check")});
  holder.kill();
  holder.waitForFinished();
  EXPECT_TRUE(
      has(held, "FAIL  Other programs: " + sim_->where() + " is held by sleep (PID " + std::to_string(holderPid) + ")"))
      << held.out;
  EXPECT_TRUE(has(held, "Fix: Close sleep (or: kill ")) << held.out;
}

TEST_F(SupportCliTest, DeviceTheUserMayNotOpenNamesTheGroupCommand) {
  // Changing the user with setpriv and handing the device to another group both need root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the check as another user (nobody)";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
  if (::getpwnam("nobody") == nullptr) GTEST_SKIP() << "there is no user nobody";
  startSim();
  // The port as a distribution sets up serial devices: the group dialout may read and write it.
  ASSERT_EQ(::chmod(sim_->where().c_str(), 0660), 0);
  // execute() returns a negative number when chgrp cannot start or crashes, so comparing with 0
  // covers these cases too.
  ASSERT_TRUE(QProcess::execute(QStringLiteral("chgrp"),
                                {QStringLiteral("dialout"), QString::fromStdString(sim_->where())}) == 0);
  // --clear-groups drops the supplementary groups inherited from root, so "nobody" is surely
  // outside dialout.
  const CliRun r = run({QStringLiteral("--link-check")},
                       QStringLiteral("/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups"));
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // The mode 0660 set above appears as crw-rw----, and the fix names both the device's group and
  // the user who ran the check.
  EXPECT_TRUE(has(r, "FAIL  Device:         " + sim_->where() +
                         " may not be opened by nobody (crw-rw----, owner root, "
                         "group dialout)\n"
                         "        Fix: sudo usermod -aG dialout nobody, then "
                         "log out and log in again"))
      << r.out;
  // A check that depends on the device is reported as skipped, not as a second failure.
  EXPECT_TRUE(has(r, "SKIP  Link:           not tried: the link is not open")) << r.out;

  // In the group: the device opens and the link works.
  const CliRun member = run({QStringLiteral("--link-check")},
                            QStringLiteral("/usr/bin/setpriv --reuid=nobody --regid=nogroup --groups=dialout"));
  EXPECT_EQ(member.exitCode, 0) << member.out;
  EXPECT_TRUE(has(member, "PASS  Device:         " + sim_->where() + " can be opened")) << member.out;

  // The group may not write: joining it would not help, the fix says what would.
  ASSERT_EQ(::chmod(sim_->where().c_str(), 0640), 0);
  // With 0640 the group keeps read access only, so the same member of dialout that passed before
  // now fails.
  const CliRun readOnly = run({QStringLiteral("--link-check")},
                              QStringLiteral("/usr/bin/setpriv --reuid=nobody --regid=nogroup --groups=dialout"));
  EXPECT_EQ(readOnly.exitCode, 1) << readOnly.out;
  EXPECT_TRUE(has(readOnly, "Fix: The group dialout may not write to it: give it MODE=\"0660\" in a udev rule"))
      << readOnly.out;
}

TEST_F(SupportCliTest, SupportBundleFromTheCommandLineHoldsNoSecret) {
  startSim();
  folder_.write("Config.xml",
                "<CONFIG><COMMON><FEEDBACK USER=\"shop\" PASSWORD=\"cli-Secr3t\"/><WIFI DEFAULTKEY=\"97531864\"/>"
                "</COMMON></CONFIG>");
  // The password also stands in a log as plain text, outside any XML attribute, so cleaning the
  // settings file alone would not pass this test.
  folder_.write("Commlog.dat", "\r\n20270103-10:00:00\tsent cli-Secr3t by mistake");
  const std::string target = folder_.path() + "cli.tar.gz";
  const CliRun r = run({QStringLiteral("--support-bundle"), QString::fromStdString(target)});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(has(r, "Support bundle written: " + target)) << r.out;
  for (const char* entry : {"torqwin-support/MANIFEST.txt", "torqwin-support/Config.xml",
                            "torqwin-support/logs/Commlog.dat", "torqwin-support/linkcheck.txt"})
    EXPECT_TRUE(has(r, entry)) << entry;
  QProcess tar;
  // Unpacks all entries to standard output as one text, so a single search covers the whole
  // bundle.
  tar.start(QStringLiteral("tar"), {QStringLiteral("-xOzf"), QString::fromStdString(target)});
  ASSERT_TRUE(tar.waitForFinished(20000));
  const std::string all = tar.readAllStandardOutput().toStdString();
  // These two finds also prove that tar gave output; on an empty text the searches for the secrets
  // below would pass without meaning.
  EXPECT_NE(all.find("Result: the link works."), std::string::npos) << "the link check ran";
  EXPECT_NE(all.find("USER=\"shop\""), std::string::npos);
  EXPECT_EQ(all.find("cli-Secr3t"), std::string::npos);
  EXPECT_EQ(all.find("97531864"), std::string::npos);

  // run() appends --home, so the option is followed by another option instead of a file name; this
  // is a usage error with status 2.
  const CliRun missing = run({QStringLiteral("--support-bundle")});
  EXPECT_EQ(missing.exitCode, 2);
}

// The real shell on a copy of the demo program folder, killed with SIGSEGV on its main page: the
// report is in "Crash/", and the next start offers it once.
TEST_F(SupportCliTest, ForcedCrashOfTheShellLeavesAReportThatTheNextStartOffers) {
  const fs::path home = fs::path(folder_.path()) / "home";
  // The shell writes reports and settings into its home, so it gets a copy and the demo folder
  // stays unchanged.
  fs::copy(TORQWIN_DEMO_DIR, home, fs::copy_options::recursive);
  const std::string trace = folder_.path() + "trace.txt";
  // Starts the shell without waiting for its end. Both starts share the trace file and the IPC
  // namespace, whose name holds the test's PID to keep it apart from other shells.
  auto start = [&](QProcess& shell) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TORQWIN_TRACE"), QString::fromStdString(trace));
    env.insert(QStringLiteral("TORQWIN_IPC_NAMESPACE"), QStringLiteral("torqwin-crash-%1").arg(::getpid()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent-torqwin-bus"));
    shell.setProcessEnvironment(env);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(QStringLiteral(TORQWIN_SHELL_PATH), {QStringLiteral("--home"), QString::fromStdString(home.string())});
    return shell.waitForStarted(20000);
  };
  // Counts the lines equal to the whole text. A trace file that does not exist yet gives 0, so
  // this can be polled from the start.
  auto traced = [&](const std::string& line) {
    std::ifstream in(trace);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) n += l == line;
    return n;
  };

  QProcess first;
  ASSERT_TRUE(start(first));
  // The signal must wait for the main page, since the report is expected to name screen 286.
  ASSERT_TRUE(QTest::qWaitFor([&] { return traced("screen 286") > 0; }, 120000)) << "the main page did not show";
  ::kill(static_cast<pid_t>(first.processId()), SIGSEGV);
  ASSERT_TRUE(first.waitForFinished(60000));
  // The process still ends by the signal after its report is written, so its parent sees a crash.
  EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
  std::vector<fs::path> reports;
  for (const auto& e : fs::directory_iterator(home / "Crash")) reports.push_back(e.path());
  ASSERT_EQ(reports.size(), 1u);
  std::ifstream in(reports[0]);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Signal: 11 (SIGSEGV)"), std::string::npos) << text;
  EXPECT_NE(text.find("Screen: 286"), std::string::npos) << text;
  EXPECT_NE(text.find("Last request: -1"), std::string::npos) << "no diagnosis ran";
  EXPECT_NE(text.find("/torqwin+0x"), std::string::npos) << text;
  // The closing line shows that the report was written to its end.
  EXPECT_TRUE(text.ends_with("End of report\n"));

  // The next start says so in a message box on its main page.
  fs::remove(trace);
  QProcess second;
  ASSERT_TRUE(start(second));
  // The old trace was removed, so this line and the screen line can come only from the second
  // start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return traced("message box") > 0; }, 120000)) << "no offer";
  EXPECT_GE(traced("screen 286"), 1);
  // The box is still unanswered, and a kill leaves no chance to save on exit. LASTOFFERED must
  // therefore already be in Config.xml, or the same report would be offered again.
  second.kill();
  second.waitForFinished(20000);
  std::ifstream config(home / "Config.xml");
  const std::string settings((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
  EXPECT_NE(settings.find("LASTOFFERED=\"" + reports[0].filename().string() + "\""), std::string::npos)
      << "offered once";
}

}  // namespace
}  // namespace torqwin::ui
