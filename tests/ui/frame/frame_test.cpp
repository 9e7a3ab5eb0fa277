/*
 * Drives a whole CMainFrame through screen switches, mouse clicks and key presses, and checks
 * which bars show, where the zones lie and which screen is current afterwards. The fixture builds
 * a fresh frame for each of its tests, on the main page (286), with a scripted message box in
 * place of a real one: a test puts the reply in `answers` first, acts, then reads the recorded
 * `texts`. The session and the program folder outlive a test, so tests that change them put them
 * back. The capture test at the end needs no frame, only a plain widget.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/base/capture.h"
#include "ui/base/form_view_ex.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/screens/main_page_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// The screens the frame must hold, without duplicates, since their number is compared with the
// number of views found. 525 has to stay last: the creation test walks the list and then expects
// to be on it.
const int kAllScreens[] = {305, 445, 446, 476, 492, 295, 493, 494, 505,   510, 515, 286,   131, 136, 137, 138, 158,
                           159, 160, 161, 162, 164, 165, 506, 166, 10056, 167, 168, 10046, 249, 491, 520, 525};

// Starts each test on a shown frame at the main page (286), so a test that expects 286 at the end
// without switching checks that nothing moved.
class FrameTest : public ::testing::Test {
 protected:
  // The default size suits most tests; a derived fixture passes its own, because the size has to
  // be known when the frame is built.
  explicit FrameTest(QSize size = QSize(1024, 700))
      : frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, size}) {
    frame.show();
    frame.SwitchScreen(286, true);
  }
  // Asks whether the widget is shown relative to the frame, so the answer depends on the bars' own
  // state and not on whether the window itself is on the screen.
  bool shown(QWidget* w) const { return w->isVisibleTo(&frame); }

  // Declared before the frame, which is given a reference to it: members are built in this order
  // and destroyed in reverse, so the box outlives the frame.
  test::ScriptedMessageBox box;
  CMainFrame frame;
};

// A frame wide enough for ten buttons side by side in the button bar, which the function key test
// needs.
class WideFrameTest : public FrameTest {
 protected:
  WideFrameTest() : FrameTest(QSize(1920, 1080)) {}
};

TEST_F(FrameTest, EveryScreenIsCreatedOnceAndSwitchingCreatesNothing) {
  for (int id : kAllScreens) ASSERT_NE(frame.view(id), nullptr) << id;
  const auto before = frame.findChildren<CFormViewEx*>().size();
  EXPECT_EQ(before, std::size(kAllScreens));
  // Visiting each screen once would reveal a view made on first use: the count of child views
  // would then grow past `before`.
  for (int id : kAllScreens) frame.SwitchScreen(id, true);
  EXPECT_EQ(frame.findChildren<CFormViewEx*>().size(), before);
  // An unknown id gives 0 and leaves the current screen alone, so the last one of the loop, 525,
  // is still current.
  EXPECT_EQ(frame.SwitchScreen(4711, true), 0);
  EXPECT_EQ(frame.GetCurrentScreenId(), 525);
}

TEST_F(FrameTest, BarsFollowTheScreen) {
  // What one screen should show. `navigation` stands for the top, bottom and middle-left bars
  // together, `lines` for the four line bars and the guide; `zone` is the letter of the rectangle
  // the view must fill exactly.
  struct Case {
    int id;
    bool navigation, lines, buttonBar, helpInfo;
    char zone;
  };
  // The order matters too: 160 moves the help bar, and the screens after it check that the bar is
  // back in its created place.
  const Case cases[] = {
      {286, false, false, false, false, 'W'}, {137, true, true, false, false, 'B'},
      {161, true, true, true, false, 'C'},    {164, true, true, true, false, 'C'},
      {166, true, true, true, true, 'D'},     {160, true, true, false, false, 'B'},
      {505, true, false, false, false, 'A'},  {295, true, false, false, false, 'A'},
      {138, true, true, false, false, 'B'},   {305, true, true, false, false, 'A'},
      {168, true, true, true, false, 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    frame.SwitchScreen(c.id, true);
    EXPECT_EQ(shown(frame.topBar()), c.navigation);
    EXPECT_EQ(shown(frame.bottomBar()), c.navigation);
    EXPECT_EQ(shown(frame.middleLeftBar()), c.navigation);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown(frame.lineBar(i)), c.lines);
    EXPECT_EQ(shown(frame.guide()), c.lines);
    EXPECT_EQ(shown(frame.buttonBar()), c.buttonBar);
    EXPECT_EQ(shown(frame.helpInfoBar()), c.helpInfo);
    EXPECT_FALSE(shown(frame.titleBar()));
    EXPECT_EQ(frame.view(c.id)->geometry(), frame.zone(c.zone));
    EXPECT_TRUE(shown(frame.view(c.id)));
    // On 160 the help bar is laid over zone B, flush with its left and bottom edges, and takes no
    // space from the view, which still fills all of B.
    if (c.id == 160) {
      EXPECT_EQ(frame.helpInfoBar()->geometry().bottom(), frame.zone('B').bottom());
      EXPECT_EQ(frame.helpInfoBar()->geometry().left(), frame.zone('B').left());
    } else {
      EXPECT_EQ(frame.helpInfoBar()->geometry(), frame.helpInfoCreatedRect());
    }
  }
  // Over the bottom of zone B (multiple selection) the help bar shows only while it has text.
  frame.SwitchScreen(160, true);
  frame.setHelpText(QStringLiteral("Select up to three options."));
  EXPECT_TRUE(shown(frame.helpInfoBar()));
  frame.setHelpText(QString());
  EXPECT_FALSE(shown(frame.helpInfoBar()));
  // Entering 446 sets the store flag and going on to 137 clears it, so the flag must not survive
  // the switch.
  frame.SwitchScreen(446, true);
  EXPECT_TRUE(frame.storeFlag());
  frame.SwitchScreen(137, true);
  EXPECT_FALSE(frame.storeFlag());
}

// QRect::bottom() is the last row inside the rectangle, top + height - 1: a rectangle from 0 with
// height 700 has bottom 699. The + 1 turns it into the edge that can be compared with heights.
// Zone C is B less the button bar, and D is C less the help bar.
TEST_F(FrameTest, ZonesNestAsTheBarsSay) {
  const QRect a = frame.zone('A'), b = frame.zone('B'), c = frame.zone('C'), d = frame.zone('D');
  EXPECT_EQ(a.left(), frame.middleLeftBar()->width());
  EXPECT_EQ(a.top(), frame.topBar()->height());
  EXPECT_EQ(a.bottom() + 1, frame.height() - frame.bottomBar()->height());
  EXPECT_TRUE(a.contains(b));
  EXPECT_EQ(c.bottom() + 1, b.bottom() + 1 - frame.buttonBar()->height());
  EXPECT_EQ(d.bottom() + 1, c.bottom() + 1 - frame.helpInfoBar()->height());
}

TEST_F(FrameTest, SwitchingToTheCurrentScreenDoesNotInitialiseIt) {
  frame.SwitchScreen(161, true);
  // The button serves as a marker: activating a screen clears the bar, so finding 3101 after the
  // second switch to 161 proves that no activation ran.
  frame.buttonBar()->AddButton(3101, true);
  frame.SwitchScreen(161, true);
  EXPECT_NE(frame.buttonBar()->GetButton(3101), nullptr);
  frame.SwitchScreen(164, true);  // another screen's activation clears the bar
  frame.SwitchScreen(161, true);
  EXPECT_EQ(frame.buttonBar()->GetButton(3101), nullptr);
}

// F1 stands for the tenth button and F10 for the first, so Fn presses position 11 - n, counted in
// the order added. With ids 1090 to 1099, F1 gives 1099, F8 the third button, 1092, and F10 gives
// 1090.
TEST_F(WideFrameTest, FunctionKeysPressButtonsByPosition) {
  frame.SwitchScreen(161, true);
  CButtonBar* bar = frame.buttonBar();
  bar->ClearButtons();  // the live-data screen's own buttons
  for (int i = 0; i < 10; ++i) bar->AddButton(1090 + i, true);
  ASSERT_EQ(bar->GetButton(9001), nullptr);  // all ten fit at this width
  QSignalSpy spy(bar, &CButtonBar::commandTriggered);
  QWidget* target = frame.view(161);
  QTest::keyClick(target, Qt::Key_F1);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.last().at(0).toInt(), 1099);
  QTest::keyClick(target, Qt::Key_F10);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.last().at(0).toInt(), 1090);

  bar->ShowButton(1094, false);        // F6 presses the fifth button: hidden
  bar->setButtonEnabled(1093, false);  // F7 the fourth: disabled
  // Hidden and disabled buttons keep their positions: F6 and F7 send nothing instead of passing to
  // a neighbour, and F8 below still finds the third button.
  QTest::keyClick(target, Qt::Key_F6);
  QTest::keyClick(target, Qt::Key_F7);
  EXPECT_EQ(spy.count(), 2);
  QTest::keyClick(target, Qt::Key_F8);
  EXPECT_EQ(spy.last().at(0).toInt(), 1092);

  bar->ClearButtons();
  for (int i = 0; i < 3; ++i) bar->AddButton(1090 + i, true);
  // The keys are not shifted to suit a shorter bar: with three buttons only F8, F9 and F10 have
  // one, so F1 leaves the count at 3.
  QTest::keyClick(target, Qt::Key_F1);  // no tenth button
  EXPECT_EQ(spy.count(), 3);
}

TEST_F(FrameTest, BusyNavigationAsksFirst) {
  frame.SwitchScreen(137, true);
  frame.SetNavigationBusy(true);
  QAbstractButton* home = frame.middleLeftBar()->entry(3028);
  ASSERT_NE(home, nullptr);

  // Answer 2 declines: the screen stays and the bar keeps its busy mark, so the next click has to
  // ask again.
  box.answers = {2};
  QTest::mouseClick(home, Qt::LeftButton);
  EXPECT_EQ(frame.GetCurrentScreenId(), 137);
  EXPECT_TRUE(frame.middleLeftBar()->busy());
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_NE(box.texts[0].find("diagnose application is running"), std::string::npos);

  box.answers = {1};
  QTest::mouseClick(home, Qt::LeftButton);
  EXPECT_EQ(frame.GetCurrentScreenId(), 286);
  EXPECT_FALSE(frame.middleLeftBar()->busy());
  // Going on aborts the diagnosis: no bar keeps a mark, and the others no longer ask.
  EXPECT_FALSE(frame.topBar()->busy());
  EXPECT_FALSE(frame.bottomBar()->busy());
  QTest::mouseClick(frame.topBar()->entry(1178), Qt::LeftButton);
  // The texts pile up over the test: one from the refusal, one from the consent. Still two here
  // means that the click on 1178 asked nothing.
  EXPECT_EQ(box.texts.size(), 2u);
  EXPECT_EQ(frame.GetCurrentScreenId(), 525);

  frame.SetNavigationBusy(false);
  // Emptied so that the check below sees only questions asked after the busy state was ended by
  // SetNavigationBusy(false).
  box.texts.clear();
  frame.SwitchScreen(137, true);
  QTest::mouseClick(frame.topBar()->entry(1178), Qt::LeftButton);
  EXPECT_TRUE(box.texts.empty());
  EXPECT_EQ(frame.GetCurrentScreenId(), 525);
}

TEST_F(FrameTest, MainPageTilesOpenTheirScreens) {
  auto* page = static_cast<CMainPageView*>(frame.view(286));
  // Pairs of a tile's command and the screen it must open. Each round goes back to 286 first,
  // because the tile before it has left the main page.
  const std::pair<int, int> tiles[] = {{1104, 446}, {1130, 510}, {1103, 505}, {1106, 515}, {1132, 295}};
  for (const auto& [command, screen] : tiles) {
    frame.SwitchScreen(286, true);
    QAbstractButton* tile = page->tile(command);
    ASSERT_NE(tile, nullptr);
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(frame.GetCurrentScreenId(), screen) << command;
  }
  // Arrow keys move between tiles.
  frame.SwitchScreen(286, true);
  page->tile(1097)->setFocus();
  QTest::keyClick(page->tile(1097), Qt::Key_Right);
  // The frame's focusWidget() names the child that last took the focus even if the window is not
  // active, so no wait for activation is needed here.
  EXPECT_EQ(frame.focusWidget(), page->tile(1177));
  QTest::keyClick(page->tile(1177), Qt::Key_Down);
  EXPECT_EQ(frame.focusWidget(), page->tile(1105));
}

TEST_F(FrameTest, MissingOutsideProgramIsReported) {
  auto* page = static_cast<CMainPageView*>(frame.view(286));
  box.answers = {1};
  QTest::mouseClick(page->tile(1105), Qt::LeftButton);
  ASSERT_EQ(box.texts.size(), 1u);
  // rfind with position 0 can match only at the very start, so this checks that the text begins
  // with the sentence; the path follows it.
  EXPECT_EQ(box.texts[0].rfind("Please confirm if there is this file:\n", 0), 0u);
  EXPECT_NE(box.texts[0].find("DTCQuery.exe"), std::string::npos);
  EXPECT_EQ(box.buttonCounts[0], 1);  // a notice: one button
  EXPECT_EQ(frame.GetCurrentScreenId(), 286);
}

TEST_F(FrameTest, ExitAsksAndCancelKeepsTheWindow) {
  auto* page = static_cast<CMainPageView*>(frame.view(286));
  box.answers = {2};
  QTest::mouseClick(page->exitButton(), Qt::LeftButton);
  ASSERT_EQ(box.texts.size(), 1u);
  // Compared through TextOr, so the check holds with a loaded language text as well as with the
  // built-in one.
  EXPECT_EQ(box.texts[0], core::TextOr(0x10000D07, "Do you want to exit this program?"));
  EXPECT_TRUE(frame.isVisible());
  box.answers = {1};
  QTest::mouseClick(page->exitButton(), Qt::LeftButton);
  EXPECT_FALSE(frame.isVisible());
}

// Enter presses the focused button, whatever kind it is; it is not taken by the screen.
// With the vehicle logo at its foot, the middle-left bar still shows every entry above it.
TEST_F(FrameTest, TheLogoLeavesEveryNavigationEntryVisible) {
  frame.SwitchScreen(137, true);
  QPixmap logo(128, 96);
  logo.fill(Qt::blue);
  frame.setVehicleLogo(logo);
  CMiddleLeftBar* bar = frame.middleLeftBar();
  QAbstractButton* last = bar->entry(1132);
  ASSERT_NE(last, nullptr);
  // With the logo set, the last entry must end above the lowest 84 pixels of the bar. The check
  // after the logo is removed expects it to reach into them again, which proves that the logo made
  // the entries move up.
  EXPECT_LE(last->geometry().bottom(), bar->height() - 84);
  frame.setVehicleLogo(QPixmap());
  EXPECT_GT(last->geometry().bottom(), bar->height() - 84);
}

// The make's logo belongs to a running diagnosis: it leaves with the end of it.
TEST_F(FrameTest, TheLogoLeavesWhenNoDiagnosisRuns) {
  frame.SwitchScreen(137, true);
  frame.SetNavigationBusy(true);
  QPixmap logo(128, 96);
  logo.fill(Qt::blue);
  frame.setVehicleLogo(logo);
  // Makes sure the logo was really taken, or the null check at the end would pass without proving
  // anything.
  ASSERT_FALSE(frame.middleLeftBar()->logo().isNull());
  frame.SetNavigationBusy(false);  // request 254, an abort, the program gone
  EXPECT_TRUE(frame.middleLeftBar()->logo().isNull());
}

// "Software categories" (1184): Yes shows all the software (category 0) in the store; No
// changes nothing.
TEST_F(FrameTest, SoftwareCategoriesShowAllSoftwareOnlyAfterYes) {
  // No comes first, then Yes. Category 3 is set anew in each round, so that both an unchanged 3
  // and a change to 0 can be told apart.
  for (const int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    frame.SwitchScreen(286, true);
    core::SetCurrentCategory(3);
    box.answers = {answer};
    frame.navigate(1184);
    EXPECT_EQ(core::CurrentCategory(), answer == 1 ? 0 : 3);
    EXPECT_EQ(frame.GetCurrentScreenId(), answer == 1 ? 446 : 286);
  }
}

// A warning in the guide ("Key not sent") stands until another screen comes, then the path is
// back.
TEST_F(FrameTest, AGuideWarningLastsUntilTheNextScreen) {
  frame.SwitchScreen(161, true);
  frame.SetGuideText(QStringLiteral("Demo>>Engine"));
  frame.warnInGuide(QStringLiteral("Key not sent"));
  // The second warning is deliberate: if it saved the text on show as the path to restore, the
  // switch below would bring back "Key not sent" instead of "Demo>>Engine".
  frame.warnInGuide(QStringLiteral("Key not sent"));
  EXPECT_EQ(frame.guide()->path(), QStringLiteral("Key not sent"));
  frame.SwitchScreen(137, true);
  EXPECT_EQ(frame.guide()->path(), QStringLiteral("Demo>>Engine"));
}

// The snapshot (F11) and the screen recorder (F12) have keys of their own, named in their
// tooltips.
TEST_F(FrameTest, SnapshotAndScreenRecorderHaveDirectKeys) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const std::string previous = platform::GetProgramFolder();
  // Snapshots go below the program folder, which the whole process shares, so it points to a
  // temporary folder here. The results are kept in locals and the old folder is set again before
  // they are checked.
  platform::SetProgramFolder(home.path().toStdString() + "/");
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  frame.SwitchScreen(137, true);
  ASSERT_NE(frame.bottomBar()->button(3128), nullptr);
  EXPECT_TRUE(frame.bottomBar()->button(3128)->toolTip().endsWith(QStringLiteral("(F11)")));
  EXPECT_TRUE(frame.topBar()->entry(1108)->toolTip().endsWith(QStringLiteral("(F12)")));
  QTest::keyClick(frame.view(137), Qt::Key_F11);
  const QStringList shots = QDir(home.path() + "/Snapshot").entryList({QStringLiteral("*.png")});
  QTest::keyClick(frame.view(137), Qt::Key_F12);
  const int screen = frame.GetCurrentScreenId();
  platform::SetProgramFolder(previous);
  EXPECT_EQ(shots.size(), 1);
  EXPECT_EQ(screen, 493);
}

TEST_F(FrameTest, EnterPressesTheFocusedButton) {
  frame.activateWindow();
  // hasFocus() is true only in the active window, so the test waits for activation before it
  // relies on the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  auto* check = new QCheckBox(QStringLiteral("Record"), frame.view(295));
  frame.SwitchScreen(295, true);
  check->show();
  check->setFocus();
  ASSERT_TRUE(check->hasFocus());
  // By itself a check box toggles on Space, not on Enter. Return and the keypad's Enter are
  // separate key codes, so both are tried: the first checks the box, the second clears it.
  QTest::keyClick(check, Qt::Key_Return);
  EXPECT_TRUE(check->isChecked());
  QTest::keyClick(check, Qt::Key_Enter);
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(frame.GetCurrentScreenId(), 295);
}

TEST_F(FrameTest, EscapeGoesBackWhereTheScreenHasBack) {
  frame.SwitchScreen(295, true);
  QTest::keyClick(frame.view(295), Qt::Key_Escape);
  EXPECT_EQ(frame.GetCurrentScreenId(), 286);
  QTest::keyClick(frame.view(286), Qt::Key_Escape);  // the main page has no Back
  EXPECT_EQ(frame.GetCurrentScreenId(), 286);
}

TEST_F(FrameTest, ViewerEventsGoToTheScreenShowingTheViewer) {
  frame.SwitchScreen(505, true);
  EXPECT_EQ(frame.viewerEventTarget(), nullptr);  // no viewer open
  // An open manual viewer reports to the current screen if that is 505 or 515. The document viewer
  // differs: its target is 491 even while 295 is showing.
  frame.setManualViewerOpen(true);
  EXPECT_EQ(frame.viewerEventTarget(), frame.view(505));
  frame.SwitchScreen(515, true);
  EXPECT_EQ(frame.viewerEventTarget(), frame.view(515));
  frame.SwitchScreen(295, true);
  EXPECT_EQ(frame.viewerEventTarget(), nullptr);  // not a screen with a manual viewer
  frame.setDocumentViewerOpen(true);
  EXPECT_EQ(frame.viewerEventTarget(), frame.view(491));
  EXPECT_EQ(frame.OnViewerEvent(5, 1), 0);
}

// Ctrl + double-click on the help information bar shows the text of request 130; a plain
// double-click does not.
TEST_F(FrameTest, CtrlDoubleClickShowsTheDiagnosticInformation) {
  // The session is shared by the tests in this process, so the text is emptied again at the end.
  core::CurrentSession().diagnosticInfoText = "ECU software 4.2";
  frame.SwitchScreen(166, true);
  CTextBar* help = frame.helpInfoBar();
  ASSERT_TRUE(help->isVisible());
  const QPoint inside(40, help->height() / 2);
  QTest::mouseDClick(help, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(help->text(), QString());
  QTest::mouseDClick(help, Qt::LeftButton, Qt::ControlModifier, inside);
  EXPECT_EQ(help->text(), QStringLiteral("ECU software 4.2"));
  core::CurrentSession().diagnosticInfoText.clear();
}

TEST(Capture, PrintWritesA16BitBitmapNamedAfterTheScreen) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const std::string previous = platform::GetProgramFolder();
  platform::SetProgramFolder(home.path().toStdString() + "/");
  QWidget window;
  window.resize(64, 48);
  const QString file = CaptureScreen(QStringLiteral("Trouble/codes"), &window);
  // Put back right after the capture, ahead of the first ASSERT that could leave the test early.
  platform::SetProgramFolder(previous);
  ASSERT_FALSE(file.isEmpty());
  // The slash in the title becomes an underscore; left in, it would name a subfolder.
  EXPECT_TRUE(file.startsWith(home.path() + "/print/Trouble_codes_"));
  EXPECT_TRUE(file.endsWith(".bmp"));
  QFile bmp(file);
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  const QByteArray bytes = bmp.readAll();
  ASSERT_GE(bytes.size(), 54);
  EXPECT_EQ(bytes.left(2), "BM");
  // Byte 28 of a BMP file is the low byte of its bits per pixel.
  EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 16);
  // 54 bytes of headers (14 + 40), then 48 rows of 64 pixels at 2 bytes. A row of 128 bytes is
  // already a multiple of 4 and needs no padding, so the file has 54 + 6144 = 6198 bytes.
  EXPECT_EQ(bytes.size(), 54 + 48 * 128);

  platform::SetProgramFolder(home.path().toStdString() + "/");
  const QString png = saveSnapshot(&window);
  platform::SetProgramFolder(previous);
  EXPECT_TRUE(png.startsWith(home.path() + "/Snapshot/"));
  EXPECT_TRUE(QFile::exists(png));
}

}  // namespace
}  // namespace torqwin::ui
