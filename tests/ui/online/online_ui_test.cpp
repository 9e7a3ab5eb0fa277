// The online screens in the real main frame, offscreen, against the demo software server on
// 127.0.0.1: a make installed from the store appears in the vehicle selection; the Update page
// downloads the client package and starts the updater only after a complete download.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/catalogue/selection_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/online/online_names.h"
#include "core/online/online_test_support.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/frame/bars.h"
#include "ui/online/software_btn.h"
#include "ui/online/software_management_view.h"
#include "ui/online/software_store_view.h"
#include "ui/online/update_dlg.h"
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
  page.check();
  ASSERT_EQ(page.model().State(), core::ClientUpdateState::Available);
  EXPECT_TRUE(page.updateButton()->isVisible());
  QTest::mouseClick(page.updateButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return handedOver > 0; }));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].packageFileName, "Tracmon_V9.0.7z");
  EXPECT_EQ(started[0].version, "9.0");
  EXPECT_TRUE(fs::exists(core::DownloadFolder(folder_) + "Tracmon_V9.0.7z"));
  EXPECT_EQ(bars, (std::vector<bool>{false, true}));
}

TEST_F(OnlineUiTest, AFailedClientDownloadNeverStartsTheUpdater) {
  server_.setFaults(R"({"Tracmon_V9.0.7z":"truncated"})");
  int starts = 0;
  std::vector<bool> bars;
  ui::CUpdateDlg::Hooks hooks;
  hooks.startUpdater = [&](const core::UpdaterStart&, std::string*) { return ++starts > 0; };
  hooks.setBarsEnabled = [&](bool enabled) { bars.push_back(enabled); };
  ui::CUpdateDlg page(box_, hooks);
  page.open();
  page.check();
  page.onUpdate();
  // The bars come back once the page has decided on the downloaded package: that decision
  // would have started the updater.
  ASSERT_TRUE(waitFor([&] { return bars.size() == 2; }));
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::Downloaded);
  EXPECT_EQ(bars, (std::vector<bool>{false, true}));
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(fs::exists(core::DownloadFolder(folder_) + "Tracmon_V9.0.7z"));
}

TEST_F(OnlineUiTest, UpdatePageWithoutAServerSaysSo) {
  core::WriteSettingString("COMMON\\SERVER", "HOST", "");
  ui::CUpdateDlg page(box_, {});
  page.open();
  page.check();
  EXPECT_EQ(page.model().State(), core::ClientUpdateState::NoServer);
  EXPECT_TRUE(box_.saw("Login server failed!"));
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
