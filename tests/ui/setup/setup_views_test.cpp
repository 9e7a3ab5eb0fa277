// The settings and workshop information screens, each built alone with the fake frame, against
// the real settings store and its file.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/restart.h"
#include "core/common/command_ids.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/fake_frame.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/online/update_dlg.h"
#include "ui/setup/setup_view.h"
#include "ui/setup/shop_management_view.h"
#include "ui/wait_until.h"

namespace fs = std::filesystem;

namespace torqwin::ui {
namespace {

// A click in the middle of a choice's box: the whole box takes it, not just the mark.
void clickChoice(QAbstractButton* button) {
  // Clicks at three quarters of the width and half the height. For a box of 200 by 40 that is
  // (150, 20), well to the right of the mark. A missing button ends only this helper, with a
  // failure recorded.
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() * 3 / 4, button->height() / 2));
}

// Gives each test a program folder of its own with a real settings file, a store loaded from it
// and a fake frame that records what the screens ask for. The run mode and the restart request
// belong to the whole process, not to the fixture, so they are reset both before and after each
// test.
class SetupViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side apart. Process ids come round again,
    // so anything left under the same name is removed first.
    home_ = fs::temp_directory_path() / ("setup-views-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "SysString");
    for (const char* code : {"de", "en", "ru"})
      ASSERT_TRUE(platform::WriteFileAtomically((home_ / "SysString" / (std::string("STRRES.") + code)).string(), ""));
    platform::SetProgramFolder(home_.string() + "/");
    // The order counts: languageButtons() is indexed by it below, with 0 for German and 1 for
    // English.
    core::CResAPI::SetLanguageList({"DE", "EN", "RU"});
    ASSERT_TRUE(platform::WriteFileAtomically(
        path(),
        "<Config><COMMON><DEMOMODE MODE=\"0\"/><SYSTEM SCREENMODE=\"0\"/><LANGUAGE CURMODE=\"EN\"/>"
        "<LOG FLAG=\"1\"/><USERINFO COMPANY=\"Old Co\"/></COMMON></Config>"));
    // Loaded after the file is written, so the views start from these values: English, screen mode
    // 0, log on, run mode 0 and the company "Old Co".
    ASSERT_TRUE(store_.Load(path()));
    core::CurrentSession().runMode = "0";
    core::ClearRestartRequest();
  }
  // Runs even when a test has stopped at an ASSERT. The file is made writable again first, because
  // one test takes that permission away.
  void TearDown() override {
    ::chmod(path().c_str(), 0644);
    core::CurrentSession().runMode = "0";
    core::ClearRestartRequest();
    fs::remove_all(home_);
  }
  std::string path() const { return (home_ / "Config.xml").string(); }
  std::string stored(const char* key, const char* name) {
    core::SettingsStore fresh;
    fresh.Load(path());
    return fresh.ReadString(key, name, "<none>");
  }

  fs::path home_;
  core::SettingsStore store_;
  test::FakeFrame frame_;
};

// Follows the edit cycle in order: read-only, Edit, a save that works, a save that fails, Cancel.
// Each stage relies on the values left by the one before.
TEST_F(SetupViewsTest, WorkshopEditSaveAndFailedWriteFromTheKeyboard) {
  CShopmanagementView view(&frame_, store_);
  frame_.activate(&view);
  EXPECT_TRUE(view.field(0)->isReadOnly());
  EXPECT_EQ(view.field(0)->text(), "Old Co");
  EXPECT_FALSE(view.button(CShopmanagementView::kSave)->isEnabled());
  // Edit has the focus as the screen opens, which is what lets Enter start the editing.
  EXPECT_EQ(view.focusWidget(), view.button(CShopmanagementView::kEdit));

  // Enter presses the focused button: Edit.
  QTest::keyClick(view.button(CShopmanagementView::kEdit), Qt::Key_Return);
  EXPECT_FALSE(view.field(0)->isReadOnly());
  EXPECT_FALSE(view.button(CShopmanagementView::kEdit)->isEnabled());
  // Selected first so that the typing replaces the old name and is not added to it.
  view.field(0)->selectAll();
  QTest::keyClicks(view.field(0), QStringLiteral("  Smith & Sons <Ltd> \"Best\"  "));
  QTest::keyClicks(view.field(3), QStringLiteral(" 0101 "));
  QTest::mouseClick(view.button(CShopmanagementView::kSave), Qt::LeftButton);
  EXPECT_TRUE(view.field(0)->isReadOnly());
  // The company name loses its outer spaces on saving, while the fax number below keeps them. The
  // characters & < > and the quotes have a meaning in XML, so reading them back unchanged also
  // tests how the file is written.
  EXPECT_EQ(view.field(0)->text(), QStringLiteral("Smith & Sons <Ltd> \"Best\""));
  EXPECT_EQ(stored("COMMON\\USERINFO", "COMPANY"), "Smith & Sons <Ltd> \"Best\"");
  EXPECT_EQ(stored("COMMON\\USERINFO", "FAX"), " 0101 ");
  EXPECT_TRUE(frame_.box.texts.empty());

  // A settings file that cannot be written: the user is told, the typed text stays editable.
  ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
  QTest::mouseClick(view.button(CShopmanagementView::kEdit), Qt::LeftButton);
  view.field(0)->selectAll();
  QTest::keyClicks(view.field(0), QStringLiteral("New Co"));
  QTest::mouseClick(view.button(CShopmanagementView::kSave), Qt::LeftButton);
  // Exactly one message in all: the successful save before gave none.
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_NE(frame_.box.texts[0].find("could not be saved"), std::string::npos);
  EXPECT_FALSE(view.field(0)->isReadOnly());
  EXPECT_EQ(view.field(0)->text(), QStringLiteral("New Co"));
  // The failed save left the file with the earlier name, although the field shows the new one.
  EXPECT_EQ(stored("COMMON\\USERINFO", "COMPANY"), "Smith & Sons <Ltd> \"Best\"");

  // Cancel shows the stored values again; Back returns to the main page.
  QTest::mouseClick(view.button(CShopmanagementView::kCancel), Qt::LeftButton);
  // Goes back to the last saved name, not to "Old Co" from the start of the test.
  EXPECT_EQ(view.field(0)->text(), QStringLiteral("Smith & Sons <Ltd> \"Best\""));
  view.onCommand(core::cmd::kBack);
  EXPECT_EQ(frame_.switches.back(), core::screen::kMainPage);
}

TEST_F(SetupViewsTest, SideListOrderWithEveryEntryEnabled) {
  CSetupView view(&frame_, store_);
  frame_.activate(&view);
  // Checked with ASSERT because the loop below takes nine items by index.
  ASSERT_EQ(view.sideList()->count(), 9);
  const QStringList expected{"Language", "VCI Connect", "Run Mode",           "Unit Selection", "Window Size",
                             "log",      "Update",      "System Information", "Link check"};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const QListWidgetItem* item = view.sideList()->item(i);
    EXPECT_EQ(item->text(), expected[i]);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
  }
  EXPECT_EQ(frame_.bottomSet,
            (std::vector<int>{core::cmd::kBack, core::cmd::kPageUp, core::cmd::kPageDown, core::cmd::kOk}));
  // The language page: one button per installed language, the current one checked.
  ASSERT_EQ(view.languageButtons().size(), 3u);
  EXPECT_EQ(view.languageButtons()[1]->text(), "English");
  EXPECT_TRUE(view.languageButtons()[1]->isChecked());
  EXPECT_TRUE(view.isCommandEnabled(core::cmd::kOk));
  view.selectEntry(core::SetupEntry::SystemInformation);
  // OK is available on the language page but not here, so the command follows the page that is
  // shown.
  EXPECT_FALSE(view.isCommandEnabled(core::cmd::kOk));
  EXPECT_TRUE(view.readVersionsButton()->isVisible());
  // The page reads the VCI's versions as it opens, without a click on "Read".
  ASSERT_NE(view.versionsPage(), nullptr);
  EXPECT_TRUE(view.versionsPage()->isVisible());
  // Checked before the event loop runs again: the reading is still under way, and the label shows
  // its final text only after the wait below.
  EXPECT_NE(view.versionsPage()->messageLabel()->text(), QStringLiteral("Version information"));
  ASSERT_EVENTUALLY(view.versionsPage()->messageLabel()->text() == QStringLiteral("Version information"));
}

TEST_F(SetupViewsTest, UpdatePageChecksWhenSelectedAndItsHandOverEndsTheShell) {
  CSetupView view(&frame_, store_);
  frame_.activate(&view);
  ASSERT_NE(view.updatePage(), nullptr);
  EXPECT_FALSE(view.updatePage()->isVisible());
  // Rows count from 0, so 6 is the seventh entry of the side list.
  view.sideList()->setCurrentRow(6);  // "Update"
  EXPECT_TRUE(view.updatePage()->isVisible());
  EXPECT_EQ(view.updatePage()->model().State(), core::ClientUpdateState::Checking);
  EXPECT_FALSE(view.isCommandEnabled(core::cmd::kOk));
  // No server is set: the check says so and sends nothing.
  view.updatePage()->check();
  EXPECT_EQ(view.updatePage()->model().State(), core::ClientUpdateState::NoServer);
  // One message in all, so selecting the page had not shown one before check() was called.
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_EQ(frame_.box.texts[0], "Login server failed!");

  // Message 3011: the running diagnosis ends and the shell ends without starting itself again
  // (the updater waits for this process to end and starts the shell).
  view.onUpdaterStarted();
  EXPECT_EQ(frame_.aborts, 1);
  // Exit and restart are asked for separately: the shell has to end here, but a restart of its own
  // would compete with the one by the updater.
  EXPECT_TRUE(core::ExitRequested());
  EXPECT_FALSE(core::RestartRequested());
}

// Changes two pages and confirms on the second. Only the log setting may reach the file.
TEST_F(SetupViewsTest, ConfirmAppliesOnlyTheVisiblePage) {
  CSetupView view(&frame_, store_);
  frame_.activate(&view);
  view.selectEntry(core::SetupEntry::RunMode);
  clickChoice(view.pageButton(core::SetupEntry::RunMode, 1));  // Demo
  view.selectEntry(core::SetupEntry::Log);
  clickChoice(view.pageButton(core::SetupEntry::Log, 1));  // Close
  view.onCommand(core::cmd::kOk);
  // Choice 1 on the log page stands for a stored 0. The run mode page goes the other way, with
  // choice 1 stored as 1.
  EXPECT_EQ(stored("COMMON\\LOG", "FLAG"), "0");
  EXPECT_EQ(stored("COMMON\\DEMOMODE", "MODE"), "0") << "the run-mode page was left, not confirmed";
  EXPECT_EQ(core::CurrentSession().runMode, "0");
  EXPECT_EQ(frame_.switches.back(), core::screen::kMainPage);
  EXPECT_FALSE(core::RestartRequested());

  // Opened again, the pages show the stored state.
  frame_.activate(&view);
  // The earlier click on Demo was never confirmed, so choice 0 must be checked again now that the
  // screen has been activated anew.
  view.selectEntry(core::SetupEntry::RunMode);
  EXPECT_TRUE(view.pageButton(core::SetupEntry::RunMode, 0)->isChecked());
  EXPECT_TRUE(view.pageButton(core::SetupEntry::Log, 1)->isChecked());
  clickChoice(view.pageButton(core::SetupEntry::RunMode, 1));
  QTest::keyClick(view.sideList(), Qt::Key_Return);  // Enter confirms
  EXPECT_EQ(stored("COMMON\\DEMOMODE", "MODE"), "1");
  // The confirmed mode goes into the running session as well as into the file.
  EXPECT_EQ(core::CurrentSession().runMode, "1");
}

// OK leaves the screen each time, so it is activated again before each round. A restart request
// stays set until it is cleared, so it is cleared between the two settings.
TEST_F(SetupViewsTest, WindowSizeAndLanguageRestartOnlyOnChange) {
  CSetupView view(&frame_, store_);
  frame_.activate(&view);
  view.selectEntry(core::SetupEntry::WindowSize);
  clickChoice(view.pageButton(core::SetupEntry::WindowSize, 0));  // unchanged
  // Counted before OK, so that the check below shows the screen is left even when nothing was
  // changed.
  const size_t switches = frame_.switches.size();
  view.onCommand(core::cmd::kOk);
  EXPECT_FALSE(core::RestartRequested());
  EXPECT_EQ(frame_.switches.size(), switches + 1);

  frame_.activate(&view);
  view.selectEntry(core::SetupEntry::WindowSize);
  clickChoice(view.pageButton(core::SetupEntry::WindowSize, 1));
  view.onCommand(core::cmd::kOk);
  EXPECT_TRUE(core::RestartRequested());
  EXPECT_EQ(stored("COMMON\\SYSTEM", "SCREENMODE"), "1");
  // Without this, the request from the window size would still be set, and the check for the
  // unchanged language would fail.
  core::ClearRestartRequest();

  frame_.activate(&view);                  // the language page shows first
  clickChoice(view.languageButtons()[1]);  // English, the current one
  view.onCommand(core::cmd::kOk);
  EXPECT_FALSE(core::RestartRequested());
  frame_.activate(&view);
  clickChoice(view.languageButtons()[0]);  // German
  view.onCommand(core::cmd::kOk);
  EXPECT_TRUE(core::RestartRequested());
  EXPECT_EQ(stored("COMMON\\LANGUAGE", "CURMODE"), "DE");
}

}  // namespace
}  // namespace torqwin::ui
