/*
 * Drives the splash, vehicle selection, launch and settings screens with real clicks and key
 * presses, and checks what the user sees next to what the program keeps. Tests first install
 * makes, which writes the configuration and scans the catalogue, and then build the frame on that
 * result. Choosing a make on screen 131 stores the launch choice in the test session and moves the
 * frame to screen 136, so both are checked together. Screens and bottom bar buttons are addressed
 * by their numbers.
 */
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/texts/res_api.h"
#include "shell_fixture.h"
#include "ui/base/bottom_bar.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/catalogue/start_dlg.h"
#include "ui/launch/version_view.h"
#include "ui/setup/setup_view.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::test {
namespace {

// An upper bound, not a pause: the wait runs the event loop and returns as soon as its condition
// holds.
constexpr int kWaitMs = 10000;

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

class SelectionTest : public ShellFixture {
 protected:
  // Each call builds a new frame, so view pointers from an earlier call are no longer valid. The
  // cast gives null if screen 131 has a view of another type.
  ui::CMakerView* showSelection() {
    makeFrame().SwitchScreen(131, true);
    return qobject_cast<ui::CMakerView*>(frame_->view(131));
  }
  void press(int command) { frame_->bottomBar()->button(command)->click(); }
  // The item number counts over the whole page, not from the first visible item, so the page must
  // already be scrolled to it. A failed assertion here leaves only this helper; the calling test
  // goes on.
  void clickItem(ui::CIconGrid* grid, int item) {
    const QRect r = grid->itemRect(item);
    ASSERT_FALSE(r.isEmpty()) << "item " << item << " is not on the screenful";
    QTest::mouseClick(grid, Qt::LeftButton, {}, r.center());
  }
  // Returns an empty string while nothing is chosen. The fixture clears the choice before each
  // test, so a value seen here comes from the running test.
  std::string chosenMake() const {
    const auto& choice = torqwin::test::TestSession().LaunchChoice();
    return choice ? choice->make : std::string();
  }
};

TEST_F(SelectionTest, SplashPlaysWhileTheScanRunsAndClosesOnTheFourthTickAfterIt) {
  install(europe(3));
  const std::string gif = std::string(TORQWIN_DEMO_DIR) + "/logo/start.gif";
  ASSERT_TRUE(platform::FileExists(gif));
  std::filesystem::create_directories(folder_ + "logo");
  std::filesystem::copy_file(gif, folder_ + "logo/start.gif");
  // Installing has already scanned the makes. Emptying the catalogue and taking back the finished
  // flag gives the splash a scan to wait for, and makes the count of 3 at the end proof that it
  // ran.
  core::Catalogue().ClearCatalogue();
  core::Catalogue().SetScanFinished(false);

  std::atomic<bool> beforeScan{false};
  ui::CStartDlg::Options options;
  options.tickMs = 20;
  // The flag is atomic, so the test may read it whichever thread runs the callback.
  options.beforeScan = [&] { beforeScan = true; };
  ui::CStartDlg splash(options);
  splash.show();
  EXPECT_EQ(splash.movie()->state(), QMovie::Running);
  // The user cannot close it.
  splash.reject();
  // Both ways of dismissing a dialog are tried while the scan is awaited; neither may hide it.
  splash.close();
  EXPECT_TRUE(splash.isVisible());

  EXPECT_TRUE(waitFor([&] { return !splash.isVisible(); }));
  EXPECT_EQ(splash.result(), QDialog::Accepted);
  // The splash counts ticks only from the end of the scan: at 20 ms a tick, four ticks are about
  // 80 ms more on the screen.
  EXPECT_EQ(splash.ticksSinceFinished(), 4);
  EXPECT_EQ(splash.movie()->state(), QMovie::NotRunning);
  EXPECT_TRUE(beforeScan);
  EXPECT_TRUE(core::Catalogue().ScanFinished());
  EXPECT_EQ(core::Catalogue().VehicleCount(core::kSlotVehicle), 3u);
}

TEST_F(SelectionTest, MakeOnTheSecondScreenfulIsHandedOverToTheLaunchScreen) {
  install(europe(14));
  ui::CMakerView* view = showSelection();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(core::Display().HasBuffer());  // made on the first showing
  // This is a reference into the view's model, so the first visible item read after paging is the
  // new one.
  const core::IconGridModel& grid = view->model().Page(0)->grid;
  const int screenful = grid.Screenful();
  // The layout decides how many makes fit, so the test checks its own ground: more than one per
  // screenful, and item screenful + 1 among the 14. With 8 to a screenful, paging would start at
  // item 8 and the click would go to item 9.
  ASSERT_GT(screenful, 1);
  ASSERT_LT(screenful + 1, 14);
  // On the first screenful there is nothing to page back to, so 3002 is off while 3003, which
  // pages forward, is on. Paging once turns 3002 on.
  EXPECT_FALSE(view->isCommandEnabled(3002));
  EXPECT_TRUE(view->isCommandEnabled(3003));
  EXPECT_FALSE(view->isCommandEnabled(3004));
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Vehicle selection---Europe"));

  press(3003);
  EXPECT_EQ(grid.FirstVisible(), screenful);
  EXPECT_TRUE(view->isCommandEnabled(3002));
  clickItem(view->grid(), screenful + 1);

  // The list is rebuilt rather than kept, which works because the helper gives the same makes in
  // the same order each time. Its names are in alphabetical order, so the index fits the grid
  // whether makes are sorted or kept as written.
  const MakeDefinition expected = europe(14)[static_cast<size_t>(screenful + 1)];
  EXPECT_EQ(chosenMake(), expected.make);
  EXPECT_EQ(frame_->GetCurrentScreenId(), 136);
  EXPECT_EQ(core::CurrentSession().runMode, "0");
  EXPECT_EQ(core::CurrentVehicleName(), expected.name);
  auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
  ASSERT_NE(launch, nullptr);
  // The description is not there at once after the switch, so the test waits for its title before
  // comparing it. The expected title is the first line of the make's EN.txt.
  EXPECT_TRUE(waitFor([&] { return !launch->descriptionTitle()->text().isEmpty(); }));
  EXPECT_EQ(core::CurrentSession().vehicleDataDirectory, folder_ + "SCAN/EUROPE/" + expected.make + "/EN/");
  EXPECT_EQ(launch->descriptionTitle()->text().toStdString(), expected.name + " V1.00");
}

TEST_F(SelectionTest, ArrowKeysAndEnterChooseAMake) {
  install(europe(10));
  ui::CMakerView* view = showSelection();
  ui::CIconGrid* grid = view->grid();
  const int columns = view->model().Page(0)->grid.Columns();
  ASSERT_GT(columns, 1);
  // The focus goes to item 0, then 1, then one row down to 1 + columns. With 4 columns that is
  // item 5, "FENNO".
  QTest::keyClick(grid, Qt::Key_Right);  // the first key focuses the first make
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(chosenMake(), europe(10)[static_cast<size_t>(1 + columns)].make);
  EXPECT_EQ(frame_->GetCurrentScreenId(), 136);
}

TEST_F(SelectionTest, BackFromTheLaunchScreenShowsThePageOfTheChoice) {
  // Three regions give three tabs, numbered from 0: Europe, Asia and PRO. Item numbers start again
  // on each page, so item 1 of the Asia page is "IZUMA".
  std::vector<MakeDefinition> makes = europe(3);
  makes.push_back({"ASIA", "HOKU", "Hoku"});
  makes.push_back({"ASIA", "IZUMA", "Izuma"});
  makes.push_back({"PRO", "PROMAKE", "Pro make"});
  install(makes);
  ui::CMakerView* view = showSelection();
  EXPECT_EQ(view->tabs()->labels(), (QStringList{"Europe", "Asia", "PRO"}));

  QTest::mouseClick(view->tabs(), Qt::LeftButton, {}, view->tabs()->tabRect(1).center());
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Vehicle selection---Asia"));
  clickItem(view->grid(), 1);
  EXPECT_EQ(chosenMake(), "IZUMA");
  auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
  // The launch screen has a tab bar of its own, which must show the page the make was chosen from.
  EXPECT_EQ(launch->findChild<ui::CPageTabBar*>()->current(), 1);

  // Going back must keep the Asia page instead of returning to the first tab.
  press(3001);
  EXPECT_EQ(frame_->GetCurrentScreenId(), 131);
  EXPECT_EQ(view->tabs()->current(), 1);
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Vehicle selection---Asia"));

  // The "PRO" page holds the expert makes; its title has no label.
  QTest::mouseClick(view->tabs(), Qt::LeftButton, {}, view->tabs()->tabRect(2).center());
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Vehicle selection---"));
  clickItem(view->grid(), 0);
  EXPECT_EQ(chosenMake(), "PROMAKE");
  press(3001);
  EXPECT_EQ(view->tabs()->current(), 2);
}

TEST_F(SelectionTest, EmptyCatalogueSendsTheUserToTheStore) {
  install({});
  showSelection();
  // Exactly one message is expected. The recording box answers it at once, so the frame has
  // already moved on to screen 446 when the switch returns.
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_EQ(box_.texts[0], "No vehicle model directory was found.\nPlease contact the dealer or manufacturer.");
  EXPECT_EQ(frame_->GetCurrentScreenId(), 446);
  EXPECT_EQ(core::CurrentCategory(), 0);
}

TEST_F(SelectionTest, FirstMainPageDisplayRemovesChineseTextsAndTheTextServiceKnowsTheLanguages) {
  // The files must exist before the install, whose scan finds the languages. The list gives the
  // codes in capitals and in order, and leaves out CN and TW although their files are still on
  // disk at that point.
  for (const char* name : {"SysString/STRRES.cn", "SysString/STRRES.TW", "SysString/STRRES.en", "SysString/STRRES.de"})
    write(name, "x");
  install(europe(1));
  EXPECT_EQ(core::CResAPI::GetLanguageList(), (std::vector<std::string>{"DE", "EN"}));

  makeFrame();
  frame_->SwitchScreen(286, true);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "SysString/STRRES.cn"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "SysString/STRRES.TW"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "SysString/STRRES.en"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "SysString/STRRES.de"));

  // Only the first display does it.
  write("SysString/STRRES.cn", "x");
  // Another screen is shown in between, so that the next switch really displays the main page a
  // second time.
  frame_->SwitchScreen(131, true);
  frame_->SwitchScreen(286, true);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "SysString/STRRES.cn"));
}

// The settings screen of the real shell offers the languages found on disk: the catalogue scan
// discovers "SysString/STRRES.xx" (any case; not a folder, not a three-letter code, not CN or TW
// for this product) and the language page shows one button per language, the current one checked.
TEST_F(ShellFixture, SettingsLanguagePageOffersTheLanguageFilesFound) {
  // Of these, only en, DE and ru may be offered. The files are empty, so finding a language
  // depends on the name and not on the content.
  for (const char* name : {"STRRES.en", "strres.DE", "STRRES.ru", "STRRES.cn", "STRRES.abc"})
    write(std::string("SysString/") + name, "");
  platform::CreateFolderPath(folder_ + "SysString/STRRES.fr");  // a folder, not a file
  install(europe(1));
  ui::CMainFrame& frame = makeFrame();
  frame.navigate(1132);  // the main page's "Settings"
  ASSERT_EQ(frame.GetCurrentScreenId(), 295);
  auto* settings = qobject_cast<ui::CSetupView*>(frame.activeView());
  ASSERT_NE(settings, nullptr);
  const auto& buttons = settings->languageButtons();
  ASSERT_EQ(buttons.size(), 3u);
  // The buttons follow the order of the codes, not the order in which the files were written. EN
  // is the checked one because the fixture's Config.xml names it as the current language.
  EXPECT_EQ(buttons[0]->objectName(), "DE");
  EXPECT_EQ(buttons[1]->objectName(), "EN");
  EXPECT_EQ(buttons[2]->objectName(), "RU");
  EXPECT_EQ(buttons[1]->text(), "English");
  EXPECT_TRUE(buttons[1]->isChecked());
  // Qt reports a widget as visible only when its parents are shown too, so this also proves that
  // the language page is the one open.
  EXPECT_TRUE(buttons[0]->isVisible());
}

}  // namespace
}  // namespace torqwin::test
