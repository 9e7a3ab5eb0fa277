// The online screens in the real main frame, offscreen, against the demo software server on
// 127.0.0.1: a make installed from the store appears in the vehicle selection; the Update page
// downloads the client package and starts the updater only after a complete download.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/catalogue/selection_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/online/online_names.h"
#include "core/online/online_test_support.h"
#include "core/online/server_api.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/setup/setup_model.h"
#include "core/texts/res_api.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/frame/bars.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/online/client_update_offer.h"
#include "ui/online/online_calls.h"
#include "ui/online/software_btn.h"
#include "ui/online/software_management_view.h"
#include "ui/online/software_store_view.h"
#include "ui/online/update_dlg.h"
#include "ui/resources/look.h"
#include "ui/setup/setup_view.h"
#include "ui/test_session.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::test {
namespace {

namespace fs = std::filesystem;

// A program folder with the build's demo settings, pointed at a demo server; the demo makes
// are copied only by the test that needs them installed (copyDemoMakes).
class OnlineUiTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(fs::exists(demo() + "LOGO/KORSA.BMP")) << "demo folder not built";
    fs::copy(demo() + "Config.xml", folder_ + "Config.xml");
    ASSERT_NE(server_.port(), 0);
    ASSERT_TRUE(core::LoadSettings(folder_ + "Config.xml"));
    const std::string port = std::to_string(server_.port());
    core::WriteSettingString("COMMON\\SERVER", "HOST", "127.0.0.1");
    core::WriteSettingString("COMMON\\SERVER", "PORT", port);
    core::WriteSettingString("COMMON\\SERVER", "DOWNLOADPORT", port);
    core::CResAPI::SetLanguage("EN");
    core::CatalogueOptions options;
    options.programFolder = folder_;
    options.language = "EN";
    options.discoverLanguages = [](const std::string&, int) { return std::vector<std::string>{"EN"}; };
    core::Catalogue().SetOptions(options);
    core::Catalogue().RescanCatalogue();
    core::Catalogue().SetAppVersion(8.9f);
    // The start-up offer of a newer client is tested on its own (OfferedOnceAfterTheMainPage).
    ui::resetClientUpdateOffer(true);
  }

  static std::string demo() { return std::string(TORQWIN_BUILD_DIR) + "/demo/"; }
  // The demo makes and their logos, installed in the program folder and scanned.
  void copyDemoMakes() {
    for (const char* part : {"LOGO", "SCAN"}) fs::copy(demo() + part, folder_ + part, fs::copy_options::recursive);
    core::Catalogue().RescanCatalogue();
  }

  // Runs the event loop until `done` holds (generous limit; the test fails when it never does).
  template <typename F>
  bool waitFor(F done) {
    for (int i = 0; i < 2000 && !done(); ++i) QTest::qWait(10);
    return done();
  }

  // Installs Korsa from the store of `frame` by keyboard and waits for the run to end.
  ui::CSoftwareStoreView* installKorsa(ui::CMainFrame& frame) {
    frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
    auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
    if (store == nullptr || !waitFor([&] { return !store->querying(); })) return nullptr;
    if (store->model().Rows().size() != 3u || store->model().Rows()[2].displayName != "Korsa") return nullptr;
    store->grid()->focusCell(2);
    QTest::keyClick(store->grid(), Qt::Key_Return);
    if (!waitFor([&] { return !store->model().Busy(); })) return nullptr;
    return store;
  }
  // The status line is shown whole and covers neither the buttons nor the grid.
  static void expectWhole(ui::CSoftwareStoreView* store) {
    const QLabel* line = store->statusLine();
    EXPECT_LE(line->heightForWidth(line->width()), line->height()) << line->text().toStdString();
    EXPECT_FALSE(line->geometry().intersects(store->grid()->geometry()));
    EXPECT_FALSE(line->geometry().intersects(store->downloadButton()->geometry()));
    EXPECT_FALSE(line->geometry().intersects(store->downloadAllSwitch()->geometry()));
    EXPECT_GE(store->grid()->height(), store->height() / 2);
  }
  static QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
  // The Update page's title strip shows the state as a chip: its word, and its colour drawn in
  // the strip's right half.
  static void expectChip(ui::CUpdateDlg& page, ui::look::Status status, const char* word) {
    EXPECT_EQ(page.stateStatus(), status);
    EXPECT_EQ(page.stateWord().toStdString(), word);
    const QImage image = page.grab().toImage();
    const QRgb want = ui::look::statusColour(status).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < ui::CUpdateDlg::kHeaderHeight; ++y)
      for (int x = image.width() / 2; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == want ? 1 : 0;
    EXPECT_GT(n, 200) << word;
  }

  core::test::DemoServer server_;
};

TEST_F(OnlineUiTest, UpdatePageDownloadsThePackageAndHandsItOver) {
  std::vector<core::UpdaterStart> started;
  int handedOver = 0;
  std::vector<bool> bars;
  ui::CUpdateDlg::Hooks hooks;
  hooks.setBarsEnabled = [&](bool enabled) { bars.push_back(enabled); };
  hooks.handedOver = [&] { ++handedOver; };
  hooks.startUpdater = [&](const core::UpdaterStart& s, std::string*) {
    started.push_back(s);
    return true;
  };
  ui::CUpdateDlg page(box_, hooks);
  page.show();
  page.open();
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::Checking);
  EXPECT_EQ(page.stateLabel()->text(), "Logging in, please wait...");
  expectChip(page, ui::look::Status::Running, "Checking");
  page.check();
  // The server is asked on the online service's worker: the page says so until the answer comes.
  EXPECT_TRUE(page.checking());
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::Checking);
  ASSERT_TRUE(waitFor([&] { return !page.checking(); }));
  ASSERT_EQ(page.model().State(), core::ClientUpdateState::Available);
  expectChip(page, ui::look::Status::Warning, "Update available");
  EXPECT_TRUE(page.updateButton()->isVisible());
  QTest::mouseClick(page.updateButton(), Qt::LeftButton);
  EXPECT_TRUE(page.busy());
  // Choosing "Update" again (the settings screen opens the page again) keeps the download.
  page.open();
  EXPECT_TRUE(page.busy());
  ASSERT_TRUE(waitFor([&] { return handedOver > 0; }));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].packageFileName, "Tracmon_V9.0.exe");
  EXPECT_EQ(started[0].version, "9.0");
  EXPECT_TRUE(fs::exists(core::DownloadFolder(folder_) + "Tracmon_V9.0.exe"));
  EXPECT_EQ(bars, (std::vector<bool>{false, true}));
  // The finished download says so and what happens next, in the status colour of success.
  EXPECT_EQ(page.stateLabel()->text(),
            "Version 9.0 is downloaded. The program now closes; the updater installs the "
            "new version and starts the program again.");
  EXPECT_EQ(textColour(page.stateLabel()), ui::look::statusColour(ui::look::Status::Ok));
  expectChip(page, ui::look::Status::Ok, "Downloaded");
}

// An updater that does not start: the page says so (the reason is in the message box) and
// Update tries again, which then hands over.
TEST_F(OnlineUiTest, AnUpdaterThatDoesNotStartIsSaidOnThePage) {
  int starts = 0;
  int handedOver = 0;
  ui::CUpdateDlg::Hooks hooks;
  hooks.startUpdater = [&](const core::UpdaterStart&, std::string* error) {
    if (++starts > 1) return true;
    *error = "Update.exe is missing";
    return false;
  };
  hooks.handedOver = [&] { ++handedOver; };
  ui::CUpdateDlg page(box_, hooks);
  page.show();
  page.open();
  page.check();
  ASSERT_TRUE(waitFor([&] { return page.model().State() == core::ClientUpdateState::Available; }));
  page.onUpdate();
  ASSERT_TRUE(waitFor([&] { return starts == 1; }));
  EXPECT_TRUE(box_.saw("Update.exe is missing"));
  EXPECT_EQ(page.stateLabel()->text(),
            "Version 9.0 is downloaded, but the updater did not start. Press Update to try again.");
  EXPECT_EQ(textColour(page.stateLabel()), ui::look::statusColour(ui::look::Status::Fault));
  expectChip(page, ui::look::Status::Fault, "Updater not started");
  ASSERT_TRUE(page.updateButton()->isVisible());
  ASSERT_TRUE(page.updateButton()->isEnabled());
  QTest::mouseClick(page.updateButton(), Qt::LeftButton);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(handedOver, 1);
  EXPECT_TRUE(page.stateLabel()->text().startsWith("Version 9.0 is downloaded. The program now closes;"));
}

// A 404 and a refused package (a signature by another key) each bring the page back to the
// update offer with the reason in a message box; the bars come back and Update works again.
TEST_F(OnlineUiTest, AFailedClientDownloadBringsThePageBackWithTheReason) {
  struct Case {
    const char* name;
    const char* faults;
    const char* publicKey;
    const char* reason;
  };
  const Case cases[] = {
      {"404", R"({"Tracmon_V9.0.exe":"notfound"})", "", "HTTP status 404"},
      {"refused", "{}", "0000000000000000000000000000000000000000000000000000000000000000",
       "The package signature is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.setFaults(c.faults);
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", c.publicKey);
    int starts = 0;
    std::vector<bool> bars;
    ui::CUpdateDlg::Hooks hooks;
    hooks.startUpdater = [&](const core::UpdaterStart&, std::string*) { return ++starts > 0; };
    hooks.setBarsEnabled = [&](bool enabled) { bars.push_back(enabled); };
    ui::CUpdateDlg page(box_, hooks);
    page.show();
    page.open();
    page.check();
    ASSERT_TRUE(waitFor([&] { return page.model().State() == core::ClientUpdateState::Available; }));
    QTest::mouseClick(page.updateButton(), Qt::LeftButton);
    EXPECT_FALSE(page.updateButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return bars.size() == 2; }));
    EXPECT_EQ(bars, (std::vector<bool>{false, true}));
    EXPECT_EQ(page.model().State(), core::ClientUpdateState::Available);
    EXPECT_FALSE(page.busy());
    EXPECT_TRUE(box_.saw(c.reason));
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(page.progressBar()->isVisible());
    EXPECT_TRUE(page.updateButton()->isVisible());
    EXPECT_TRUE(page.updateButton()->isEnabled());
    EXPECT_FALSE(fs::exists(core::DownloadFolder(folder_) + "Tracmon_V9.0.exe"));
    // The page itself says it failed and what to press (the reason is the box's).
    EXPECT_EQ(page.stateLabel()->text(), "Latest Version: 9.0\nThe download failed. Press Update to try again.");
    EXPECT_EQ(textColour(page.stateLabel()), ui::look::statusColour(ui::look::Status::Fault));
    expectChip(page, ui::look::Status::Fault, "Download failed");
  }
  // Once the server serves the package, the same page installs it.
  server_.setFaults("{}");
  core::WriteSettingString("COMMON\\SERVER", "PUBKEY", "");
  int starts = 0;
  ui::CUpdateDlg::Hooks hooks;
  hooks.startUpdater = [&](const core::UpdaterStart&, std::string*) { return ++starts > 0; };
  hooks.handedOver = [] {};
  ui::CUpdateDlg page(box_, hooks);
  page.open();
  page.check();
  ASSERT_TRUE(waitFor([&] { return page.model().State() == core::ClientUpdateState::Available; }));
  page.onUpdate();
  ASSERT_TRUE(waitFor([&] { return starts == 1; }));
  EXPECT_TRUE(page.stateLabel()->text().startsWith("Version 9.0 is downloaded."));
}

// The window never blocks on a server that does not answer: a timer of the user-interface thread
// keeps firing every 50 ms while the store's lists and the update check wait; leaving the
// screen drops the calls, and none of them ran on the user-interface thread.
TEST_F(OnlineUiTest, ASilentServerNeverBlocksTheWindow) {
  const int64_t before = core::ServerCallsOnUserInterfaceThread();
  server_.setFaults(R"({"api":"hang"})");
  ui::CMainFrame& frame = makeFrame();
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longestGap = 0;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
    ++ticks;
  });
  clock.start();
  timer.start();
  frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
  auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->querying());
  ui::CUpdateDlg page(box_, {});
  page.open();
  page.check();
  QTest::qWait(1500);
  EXPECT_GE(ticks, 15);
  EXPECT_LT(longestGap, 500) << "the window was blocked";
  EXPECT_TRUE(store->querying());
  EXPECT_TRUE(page.checking());
  EXPECT_EQ(store->statusLine()->text(), "Logging in, please wait...");
  // Leaving the store (and the Update page) drops their calls.
  frame.SwitchScreen(core::screen::kMainPage, true);
  page.leave();
  EXPECT_FALSE(store->querying());
  EXPECT_FALSE(page.checking());
  // The call in the silent server ends soon after (its cancel is read about once a second).
  EXPECT_TRUE(QTest::qWaitFor([] { return ui::onlineCalls().Idle(); }, 2000));
  EXPECT_EQ(core::ServerCallsOnUserInterfaceThread(), before);
  EXPECT_FALSE(server_.requests().empty());
}

// Once per start, after the main page has appeared, a newer client on the server is offered; the
// start is not held up by the question, and Yes opens the settings screen on its Update page.
TEST_F(OnlineUiTest, ANewerClientIsOfferedOnceAfterTheMainPage) {
  const int64_t before = core::ServerCallsOnUserInterfaceThread();
  ui::resetClientUpdateOffer(false);
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(core::screen::kMainPage, true);      // as the shell starts
  EXPECT_FALSE(box_.saw("New client version detected"));  // asked in the background
  ASSERT_TRUE(waitFor([&] { return box_.saw("New client version detected, please click Yes to update."); }));
  ASSERT_TRUE(waitFor([&] { return frame.GetCurrentScreenId() == core::screen::kSettings; }));
  auto* setup = dynamic_cast<ui::CSetupView*>(frame.activeView());
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(setup->updatePage(), nullptr);
  EXPECT_TRUE(setup->updatePage()->isVisible());
  ASSERT_TRUE(waitFor([&] { return setup->updatePage()->model().State() == core::ClientUpdateState::Available; }));
  // Back on the main page nothing is offered again.
  frame.SwitchScreen(core::screen::kMainPage, true);
  EXPECT_FALSE(ui::OfferClientUpdate(frame));
  QTest::qWait(100);
  EXPECT_EQ(std::count_if(box_.texts.begin(), box_.texts.end(),
                          [](const std::string& t) { return t.find("New client version") != std::string::npos; }),
            1);
  EXPECT_EQ(core::ServerCallsOnUserInterfaceThread(), before);
}

// No answers "No": the main page stays.
TEST_F(OnlineUiTest, NoKeepsTheMainPageAndAnUpToDateClientIsNotOffered) {
  ui::resetClientUpdateOffer(false);
  box_.answers = {2};
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(core::screen::kMainPage, true);
  ASSERT_TRUE(waitFor([&] { return box_.saw("New client version detected"); }));
  QTest::qWait(100);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kMainPage);

  core::Catalogue().SetAppVersion(9.0f);
  ui::resetClientUpdateOffer(false);
  box_.texts.clear();
  EXPECT_TRUE(ui::OfferClientUpdate(frame));
  ASSERT_TRUE(waitFor([] { return ui::onlineCalls().Idle(); }));
  QTest::qWait(100);
  EXPECT_FALSE(box_.saw("New client version detected"));
}

// Pictures of the pages this work changed, at both window sizes, for a person to look at:
// the Update page with a newer client and after a refused package, and the System Information
// page reading the versions as it opens. Saved in build/<preset>/online-shots/.
TEST_F(OnlineUiTest, ShotsOfTheUpdateAndSystemInformationPages) {
  const std::string shots = std::string(TORQWIN_BUILD_DIR) + "/online-shots/";
  fs::create_directories(shots);
  for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
    ui::CMainFrame::Options options;
    options.size = size;
    frame_ = std::make_unique<ui::CMainFrame>(torqwin::test::TestSession(), box_, options);
    frame_->show();
    frame_->session().RequestSetupEntry(core::SetupEntry::Update);
    frame_->SwitchScreen(core::screen::kSettings, true);
    auto* setup = dynamic_cast<ui::CSetupView*>(frame_->activeView());
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(waitFor([&] { return setup->updatePage()->model().State() == core::ClientUpdateState::Available; }));
    QTest::qWait(50);
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(shots + tag + "-update-available.png")));
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", std::string(64, '0'));
    box_.onPop = [&](const std::string&) {
      frame_->grab().save(QString::fromStdString(shots + tag + "-update-refused.png"));
    };
    setup->updatePage()->onUpdate();
    ASSERT_TRUE(waitFor([&] { return box_.saw("The package signature is not valid"); }));
    box_.onPop = nullptr;
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", "");
    QTest::qWait(50);
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(shots + tag + "-update-back.png")));
    setup->selectEntry(core::SetupEntry::SystemInformation);
    ASSERT_TRUE(waitFor([&] { return setup->versionsPage()->messageLabel()->text() == "Version information"; }));
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(shots + tag + "-system-information.png")));
    box_.texts.clear();
    frame_.reset();
  }
}

// Pictures of a finished store download (installed, then refused) and of the Update page once
// its package has come, at both window sizes. Saved in build/<preset>/online-shots/.
TEST_F(OnlineUiTest, ShotsOfFinishedDownloads) {
  const std::string shots = std::string(TORQWIN_BUILD_DIR) + "/online-shots/";
  fs::create_directories(shots);
  copyDemoMakes();
  for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
    fs::remove_all(folder_ + "SCAN/EUROPE/KORSA");
    core::Catalogue().RescanCatalogue();
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", "");
    ui::CMainFrame::Options options;
    options.size = size;
    frame_ = std::make_unique<ui::CMainFrame>(torqwin::test::TestSession(), box_, options);
    frame_->show();
    ui::CSoftwareStoreView* store = installKorsa(*frame_);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->statusLine()->text().startsWith("Korsa installed."));
    // The whole line is shown: it fits its label at this size.
    expectWhole(store);
    QTest::qWait(50);
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(shots + tag + "-store-installed.png")));
    fs::remove_all(folder_ + "SCAN/EUROPE/KORSA");
    core::Catalogue().RescanCatalogue();
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", std::string(64, 'a'));
    frame_->SwitchScreen(core::screen::kMainPage, true);
    store = installKorsa(*frame_);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->statusLine()->text().startsWith("Korsa failed:"));
    expectWhole(store);
    QTest::qWait(50);
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString(shots + tag + "-store-failed.png")));
    frame_.reset();
    core::WriteSettingString("COMMON\\SERVER", "PUBKEY", "");

    ui::CUpdateDlg::Hooks hooks;
    hooks.startUpdater = [](const core::UpdaterStart&, std::string*) { return true; };
    hooks.handedOver = [] {};
    ui::CUpdateDlg page(box_, hooks);
    page.resize(size.width() * 3 / 4, size.height() * 3 / 4);
    page.show();
    page.open();
    page.check();
    ASSERT_TRUE(waitFor([&] { return page.model().State() == core::ClientUpdateState::Available; }));
    page.onUpdate();
    ASSERT_TRUE(waitFor([&] { return page.model().State() == core::ClientUpdateState::Downloaded; }));
    QTest::qWait(50);
    EXPECT_TRUE(page.grab().save(QString::fromStdString(shots + tag + "-update-downloaded.png")));
  }
}

// With a key the server's packages are not signed by, the store refuses the item: "Update
// failed" in its row, and the status line names the item and says why.
TEST_F(OnlineUiTest, TheStoreRefusesAPackageWhoseSignatureIsNotValid) {
  copyDemoMakes();
  core::WriteSettingString("COMMON\\SERVER", "PUBKEY", std::string(64, 'a'));
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
  auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(waitFor([&] { return !store->querying(); }));
  ASSERT_EQ(store->model().Rows().size(), 3u);
  ASSERT_EQ(store->model().Rows()[2].displayName, "Korsa");
  store->grid()->focusCell(2);
  QTest::keyClick(store->grid(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !store->model().Busy(); }));
  EXPECT_EQ(store->model().Rows()[2].status, core::kTextUpdateFailed);
  // The run's end says it failed, why, and what to press.
  EXPECT_EQ(store->statusLine()->text(),
            "Korsa failed: The package signature is not valid. Press Back to return, or press its Download mark to "
            "try again.");
  EXPECT_EQ(textColour(store->statusLine()), ui::look::statusColour(ui::look::Status::Fault));
  EXPECT_FALSE(fs::exists(folder_ + "SCAN/EUROPE/KORSA"));
  EXPECT_TRUE(fs::is_empty(core::DownloadFolder(folder_)));
}

// Minimising the window (a spontaneous hide) is not leaving the store: the download goes on.
TEST_F(OnlineUiTest, MinimisingNeverStopsAStoreDownload) {
  copyDemoMakes();
  server_.setFaults(R"({"Scan_VEHICLE_KORSA_V2.00.7z":"slow"})");
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
  auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(waitFor([&] { return !store->querying(); }));
  ASSERT_EQ(store->model().Rows().size(), 3u);
  ASSERT_EQ(store->model().Rows()[2].displayName, "Korsa");
  store->grid()->focusCell(2);
  QTest::keyClick(store->grid(), Qt::Key_Return);
  ASSERT_TRUE(store->pipeline().Running());
  frame.showMinimized();
  QApplication::processEvents();
  QTest::qWait(200);
  EXPECT_TRUE(store->pipeline().Running());
  EXPECT_TRUE(store->model().Busy());
  frame.showNormal();
  EXPECT_TRUE(store->pipeline().Running());
  // Leaving the screen does stop it.
  frame.SwitchScreen(core::screen::kMainPage, true);
  EXPECT_FALSE(store->pipeline().Running());
  EXPECT_FALSE(store->model().Busy());
}

TEST_F(OnlineUiTest, UpdatePageWithoutAServerSaysSo) {
  core::WriteSettingString("COMMON\\SERVER", "HOST", "");
  ui::CUpdateDlg page(box_, {});
  page.open();
  page.check();
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::NoServer);
  EXPECT_TRUE(box_.saw("Login server failed!"));
  EXPECT_TRUE(server_.requests().empty());

  // A serial number that cannot be sent as it is: nothing is sent, and the page says why.
  core::WriteSettingString("COMMON\\SERVER", "HOST", "127.0.0.1");
  core::WriteSettingString("COMMON\\LOGIN", "SERIALNO", "SN&iType=1");
  page.open();
  page.check();
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::NoServer);
  EXPECT_TRUE(box_.saw("The serial number holds a character that cannot be sent"));
  QTest::qWait(100);
  EXPECT_TRUE(server_.requests().empty());
}

// The real shell: the store installs Korsa by keyboard, the vehicle selection lists it after the
// rescan, and the management screen deletes it again after a confirmation.
TEST_F(OnlineUiTest, AMakeInstalledFromTheStoreAppearsInTheVehicleSelection) {
  copyDemoMakes();
  ui::CMainFrame& frame = makeFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
  auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
  ASSERT_NE(store, nullptr);
  // The lists are asked for on a worker: the window says so and keeps working meanwhile.
  EXPECT_TRUE(store->querying());
  EXPECT_EQ(store->statusLine()->text(), "Logging in, please wait...");
  ASSERT_TRUE(waitFor([&] { return !store->querying(); }));
  EXPECT_EQ(store->statusLine()->text(), "");
  ASSERT_EQ(store->model().Rows().size(), 3u);
  EXPECT_EQ(store->model().Rows()[2].displayName, "Korsa");
  EXPECT_TRUE(store->model().Rows()[0].installed);

  // Down twice to Korsa, Enter presses its download mark.
  ui::CSoftwareBtn* grid = store->grid();
  ASSERT_TRUE(waitFor([&] { return grid->focusedIndex() == 0; }));
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->focusedIndex(), 2);
  // The focused control is ringed where a person can see it.
  grid->focusCell(2);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  ASSERT_EQ(frame.focusRing()->target(), focused);
  EXPECT_TRUE(frame.focusRing()->isVisible());
  EXPECT_TRUE(frame.focusRing()->geometry().contains(QRect(focused->mapTo(&frame, QPoint(0, 0)), focused->size())));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(store->model().Busy());
  // Busy mode: software management (which deletes makes) cannot be opened from the top bar.
  QAbstractButton* management = frame.topBar()->entry(1102);
  ASSERT_NE(management, nullptr);
  EXPECT_FALSE(management->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !store->model().Busy(); }));
  EXPECT_TRUE(management->isEnabled());
  EXPECT_EQ(store->model().Rows()[2].status, core::kTextUpdateSuccessful);
  EXPECT_TRUE(fs::exists(folder_ + "SCAN/EUROPE/KORSA/EN/MAKER.exe"));
  // The finished download says so and what to press next, in the colour of success.
  EXPECT_EQ(store->statusLine()->text(), "Korsa installed. Press Back to return, or choose another make.");
  EXPECT_EQ(textColour(store->statusLine()), ui::look::statusColour(ui::look::Status::Ok));
  EXPECT_TRUE(store->statusLine()->isVisible());

  frame.SwitchScreen(core::kMakerScreenId, true);
  auto* selection = dynamic_cast<ui::CVehicleSelectionView*>(frame.activeView());
  ASSERT_NE(selection, nullptr);
  bool listed = false;
  for (const auto& b : selection->model().Pages().front().buttons) listed |= b.make == "KORSA";
  EXPECT_TRUE(listed);

  frame.SwitchScreen(ui::CSoftwareManagementView::kScreenId, true);
  auto* managementView = dynamic_cast<ui::CSoftwareManagementView*>(frame.activeView());
  ASSERT_NE(managementView, nullptr);
  const auto& vehicles = managementView->model().Vehicles();
  const auto korsa = std::find_if(vehicles.begin(), vehicles.end(), [](const auto& v) { return v.make == "KORSA"; });
  ASSERT_NE(korsa, vehicles.end());
  managementView->grid()->focusCell(static_cast<int>(korsa - vehicles.begin()));
  box_.answers = {2};  // No: nothing is deleted
  QTest::keyClick(managementView->grid(), Qt::Key_Return);
  EXPECT_TRUE(fs::exists(folder_ + "SCAN/EUROPE/KORSA"));
  box_.answers = {1};
  managementView->grid()->focusCell(static_cast<int>(korsa - vehicles.begin()));
  QTest::keyClick(managementView->grid(), Qt::Key_Return);
  EXPECT_FALSE(fs::exists(folder_ + "SCAN/EUROPE/KORSA"));
  EXPECT_FALSE(core::Catalogue().RescanNeeded());

  // Escape is Back: to the main page.
  QTest::keyClick(managementView->grid(), Qt::Key_Escape);
  EXPECT_EQ(frame.GetCurrentScreenId(), 286);
}

TEST_F(OnlineUiTest, TheStoreWithoutAServerSaysSoAndSendsNothing) {
  core::WriteSettingString("COMMON\\SERVER", "HOST", "");
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(ui::CSoftwareStoreView::kScreenId, true);
  auto* store = dynamic_cast<ui::CSoftwareStoreView*>(frame.activeView());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->statusLine()->text(), "Login server failed!");
  EXPECT_TRUE(store->model().Rows().empty());
  QTest::mouseClick(store->downloadAllSwitch(), Qt::LeftButton);
  EXPECT_TRUE(box_.saw("Login server failed!"));
  EXPECT_FALSE(store->model().Busy());
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace torqwin::test
