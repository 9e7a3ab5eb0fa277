#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/channel/display_channel_client.h"
#include "core/common/request_codes.h"
#include "core/launch/launch_model.h"
#include "core/screens/navigation_trail.h"
#include "core/vci/vci_test_support.h"
#include "ui/base/bottom_bar.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/frame/bars.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/launch/version_view.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::test {
namespace {

constexpr int kWaitMs = 10000;

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

// The first make's MAKER.exe waits until the test lets it go, then exits with `code`.
class LaunchUiTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::Display().CreateSemaphore());
  }

  void installHeldMaker(int code) {
    install(europe(2));
    fifo_ = folder_ + "go";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    const std::string maker = "SCAN/EUROPE/ALDEN/EN/MAKER.exe";
    write(maker, "#!/bin/sh\nread line < '" + fifo_ + "'\nexit " + std::to_string(code) + "\n");
    ::chmod((folder_ + maker).c_str(), 0755);
  }

  // Chooses the first make, switches demonstration on and starts; returns once MAKER.exe runs.
  ui::CVersionView* startInDemoMode() {
    makeFrame();
    std::string error;
    EXPECT_TRUE(frame_->startChannel(&error)) << error;
    frame_->SwitchScreen(131, true);
    auto* selection = qobject_cast<ui::CMakerView*>(frame_->view(131));
    QTest::mouseClick(selection->grid(), Qt::LeftButton, {}, selection->grid()->itemRect(0).center());
    auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
    EXPECT_EQ(frame_->GetCurrentScreenId(), 136);
    EXPECT_TRUE(waitFor([&] { return !launch->descriptionTitle()->text().isEmpty(); }));
    EXPECT_FALSE(launch->manualButton()->isEnabled());  // ALDEN has no manual
    EXPECT_FALSE(launch->demoCheck()->isChecked());
    launch->demoCheck()->click();
    EXPECT_EQ(core::CurrentSession().runMode, "1");
    frame_->bottomBar()->button(3004)->click();
    EXPECT_TRUE(box_.saw("Run Mode : Demo"));
    EXPECT_TRUE(waitFor([&] { return launch->watchingProgram(); }));
    EXPECT_TRUE(core::CurrentSession().diagnosticProcess);
    maker_ = core::CurrentSession().diagnosticProcess;
    return launch;
  }

  void TearDown() override {
    if (maker_) maker_->Terminate();
    ShellFixture::TearDown();
  }

  void releaseMaker() {
    int fd = -1;
    // Opens once the script is reading the fifo.
    ASSERT_TRUE(waitFor([&] { return (fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }

  std::string fifo_;
  std::shared_ptr<platform::Process> maker_;
};

// Once the diagnosis starts, the menus' guide names the vehicle and the diagnostic screens show
// the logo of the make chosen (not of the language folder the program runs in).
TEST_F(LaunchUiTest, DiagnosisNamesTheVehicleAndShowsTheLogoOfTheMake) {
  core::SetVehicleTitle("");
  installHeldMaker(0);
  ASSERT_NE(startInDemoMode(), nullptr);
  EXPECT_EQ(core::VehicleTitle(), "Alden");
  frame_->SwitchScreen(137, true);
  EXPECT_FALSE(frame_->middleLeftBar()->logo().isNull());
  releaseMaker();
}

TEST_F(LaunchUiTest, ProgramEndingWithoutRequest254ReturnsToTheLaunchScreenWithItsExitStatus) {
  installHeldMaker(3);
  ui::CVersionView* launch = startInDemoMode();
  ASSERT_NE(launch, nullptr);
  // The program has put up a screen and marked the diagnosis running (request 255).
  frame_->SwitchScreen(137, true);
  frame_->SetNavigationBusy(true);

  releaseMaker();
  ASSERT_TRUE(waitFor([&] { return box_.saw("exit code 3"); }));
  EXPECT_EQ(frame_->GetCurrentScreenId(), 136);
  EXPECT_FALSE(core::CurrentSession().diagnosticProcess);
  EXPECT_FALSE(frame_->topBar()->busy());
  EXPECT_FALSE(frame_->middleLeftBar()->busy());
  EXPECT_TRUE(launch->statusLine()->isVisible());
  EXPECT_TRUE(launch->statusLine()->text().contains(QStringLiteral("exit code 3")));
  // The channel is free for the next program.
  ASSERT_TRUE(core::Display().TryAcquire());
  core::Display().ReleaseChannel();
  EXPECT_FALSE(launch->watchingProgram());
}

TEST_F(LaunchUiTest, ProgramEndingAfterRequest254ChangesNothingMore) {
  installHeldMaker(0);
  ui::CVersionView* launch = startInDemoMode();
  ASSERT_NE(launch, nullptr);
  frame_->SwitchScreen(137, true);

  // The program's last request, from another thread as a program would send it: the message is
  // answered by this thread's event loop.
  std::atomic<int> sent{0};
  std::thread program([&] {
    core::DisplayChannelClient client;
    sent = client.Open() && client.Post(core::request::kEndOfDiagnosis, {}) ? 1 : 2;
    client.Close();
  });
  const bool ended =
      waitFor([&] { return frame_->GetCurrentScreenId() == 136 && !core::CurrentSession().diagnosticProcess; });
  waitFor([&] { return sent != 0; });
  program.join();
  ASSERT_TRUE(ended);
  ASSERT_EQ(sent, 1);
  const size_t boxes = box_.texts.size();

  releaseMaker();
  ASSERT_TRUE(waitFor([&] { return !launch->watchingProgram(); }));
  EXPECT_EQ(box_.texts.size(), boxes);
  EXPECT_EQ(frame_->GetCurrentScreenId(), 136);
  EXPECT_FALSE(launch->statusLine()->text().contains(QStringLiteral("exit code")));
}

// A make whose program brings its own link offers no VCI action on the launch screen, and the
// end of its diagnosis names the adapter instead of the VCI; the ordinary make beside it keeps
// "VCI info".
TEST_F(LaunchUiTest, OwnLinkMakeOffersNoVciInfoAndItsEndNamesTheAdapter) {
  install(europe(2));
  write("SCAN/EUROPE/BORVA/OWNLINK.txt", "");
  fifo_ = folder_ + "go";
  ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  write("SCAN/EUROPE/BORVA/EN/MAKER.exe", "#!/bin/sh\nread line < '" + fifo_ + "'\n");
  ::chmod((folder_ + "SCAN/EUROPE/BORVA/EN/MAKER.exe").c_str(), 0755);
  makeFrame();
  std::string error;
  ASSERT_TRUE(frame_->startChannel(&error)) << error;
  frame_->SwitchScreen(131, true);
  auto* selection = qobject_cast<ui::CMakerView*>(frame_->view(131));
  auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
  const auto choose = [&](int item) {
    QTest::mouseClick(selection->grid(), Qt::LeftButton, {}, selection->grid()->itemRect(item).center());
    ASSERT_EQ(frame_->GetCurrentScreenId(), 136);
    ASSERT_TRUE(waitFor([&] { return !launch->descriptionTitle()->text().isEmpty(); }));
  };

  ASSERT_NO_FATAL_FAILURE(choose(0));  // Alden: an ordinary make
  EXPECT_TRUE(launch->versionInfoButton()->isVisible());
  EXPECT_TRUE(launch->versionInfoButton()->isEnabled());
  frame_->bottomBar()->button(3001)->click();
  ASSERT_EQ(frame_->GetCurrentScreenId(), 131);
  ASSERT_NO_FATAL_FAILURE(choose(1));  // Borva brings its own link
  EXPECT_FALSE(launch->versionInfoButton()->isVisible());
  launch->OnReadVer();  // reached some other way, it still reads nothing
  EXPECT_TRUE(box_.texts.empty());

  // Enter starts in diagnose mode: no VCI steps, the program runs.
  QTest::keyClick(launch, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return launch->watchingProgram(); }));
  maker_ = core::CurrentSession().diagnosticProcess;
  ASSERT_TRUE(maker_);
  EXPECT_EQ(core::CurrentSession().runMode, "0");
  frame_->SwitchScreen(137, true);

  std::atomic<int> sent{0};
  std::thread program([&] {
    core::DisplayChannelClient client;
    sent = client.Open() && client.Post(core::request::kEndOfDiagnosis, {}) ? 1 : 2;
    client.Close();
  });
  const bool ended =
      waitFor([&] { return frame_->GetCurrentScreenId() == 136 && !core::CurrentSession().diagnosticProcess; });
  waitFor([&] { return sent != 0; });
  program.join();
  ASSERT_TRUE(ended);
  ASSERT_EQ(sent, 1);
  EXPECT_EQ(box_.texts, std::vector<std::string>{"The diagnosis has ended. The adapter may now be unplugged."});
  EXPECT_FALSE(launch->versionInfoButton()->isVisible());
  releaseMaker();
  ASSERT_TRUE(waitFor([&] { return !launch->watchingProgram(); }));

  frame_->bottomBar()->button(3001)->click();
  ASSERT_NO_FATAL_FAILURE(choose(0));
  EXPECT_TRUE(launch->versionInfoButton()->isVisible());
}

TEST_F(LaunchUiTest, VersionDialogShowsWhatTheVciReportsAndStoresItsSerialNumber) {
  install(europe(1));
  std::filesystem::copy_file(TORQWIN_LINK_PATH, folder_ + "Link.so");
  SimProcess sim({"--pty", "--loader-layout", "--serial", "TQ00000042", "--system-name", "SIM-VCI"});
  ASSERT_TRUE(sim.ok());
  ::setenv("TORQWIN_VCI_DEVICE", sim.where().c_str(), 1);
  core::LinkOptions link;
  link.timeoutMs = 400;
  core::ConfigureShellLink(core::CurrentSession(), link);

  ui::CDiagnoseVerInfoDlg::Options options;
  options.readOnShow = false;
  options.timings.serviceReadWaitMs = 0;
  ui::CDiagnoseVerInfoDlg dlg(options);
  dlg.OnReadVer();
  ::unsetenv("TORQWIN_VCI_DEVICE");
  core::ResetLink();
  core::ConfigureLink({});

  EXPECT_EQ(dlg.fieldText(0), QStringLiteral("SIM-VCI"));
  EXPECT_EQ(dlg.fieldText(2), QStringLiteral("TQ00000042"));
  EXPECT_EQ(dlg.fieldText(3), QStringLiteral("6234"));  // "6" + the last three of 1234
  EXPECT_EQ(core::ReadSettingString("COMMON\\LOGIN", "SERIALNO", ""), "TQ00000042");
  EXPECT_EQ(core::ReadSettingString("COMMON\\WIFI", "SSID", ""), "TQ00000042");
}

TEST_F(LaunchUiTest, RunModeLogoAndManualWaitWhileAStartIsInProgress) {
  install(europe(2));
  makeFrame();
  frame_->SwitchScreen(131, true);
  auto* selection = qobject_cast<ui::CMakerView*>(frame_->view(131));
  QTest::mouseClick(selection->grid(), Qt::LeftButton, {}, selection->grid()->itemRect(0).center());
  auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
  ASSERT_TRUE(waitFor([&] { return !launch->descriptionTitle()->text().isEmpty(); }));
  EXPECT_TRUE(launch->demoCheck()->isEnabled());
  EXPECT_TRUE(launch->logoButton()->isEnabled());

  // A diagnose start: the link is opened after a pause and fails (no link library here).
  frame_->bottomBar()->button(3004)->click();
  EXPECT_FALSE(launch->demoCheck()->isEnabled());
  EXPECT_FALSE(launch->logoButton()->isEnabled());
  EXPECT_FALSE(launch->manualButton()->isEnabled());
  launch->demoCheck()->click();  // ignored while disabled
  EXPECT_EQ(core::CurrentSession().runMode, "0");

  // The start has ended: all three take input again (ALDEN has no manual to open).
  ASSERT_TRUE(waitFor([&] { return launch->demoCheck()->isEnabled(); }));
  EXPECT_TRUE(launch->logoButton()->isEnabled());
  EXPECT_FALSE(launch->manualButton()->isEnabled());
  EXPECT_FALSE(box_.texts.empty()) << "the failed connection was reported";
  launch->demoCheck()->click();
  EXPECT_EQ(core::CurrentSession().runMode, "1");
  launch->demoCheck()->click();
}

}  // namespace
}  // namespace torqwin::test
