// Live-data recording, the recordings screen (249) and the replay screen (162) inside the real
// main window: requests 20 are written into the display buffer as the dispatcher leaves them,
// the test presses the buttons a technician presses, and the files in "Playback/", the lists,
// the replayed frames and graphs and the answers to the requests that keep coming are checked.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/common/request_codes.h"
#include "core/recordings/live_recorder.h"
#include "core/recordings/recording_index.h"
#include "core/screens/fake_channel.h"
#include "core/screens/screen_table.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/display_request.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/own_channel.h"
#include "ui/reports/pdf_readback.h"
#include "ui/screens/live_requests.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/recorder_info_view.h"
#include "ui/screens/replay_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Drives the real main window through recording live data, listing the recordings and replaying
// one, by placing requests in the display buffer and issuing button commands. A tick passes from
// the buffer through a screen switch into the live view, which adds a frame while a recording
// runs. Stopping, or leaving live data, writes the recording to disk, where the tests read it back
// through a freshly loaded index. Cell values follow 100 + 3 * row + tick, so an expected number
// tells which request produced it. The display channel is shared by the whole process, so it has
// to be free again before the next request.
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("rec-ui-recordings-"));

using core::test::AppendString;
using core::test::AppendU16;

// The program folder of the test, set before the main window makes its screens.
struct ProgramFolder {
  ProgramFolder() {
    std::string tmpl = "/tmp/torqwin-recordings-XXXXXX";
    // mkdtemp replaces the X characters inside the buffer it is given, so the template has to be a
    // writable string. The trailing slash lets the tests append names such as "Playback" directly.
    if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl + "/";
    platform::SetProgramFolder(path);
    // Vehicle and language are process-wide settings. The recordings list filters by both, so the
    // tests depend on exactly these two values.
    core::SetCurrentVehicleName("DEMO");
    core::CResAPI::SetLanguage("EN");
  }
  ~ProgramFolder() { platform::DeleteFolderTree(path); }
  std::string path;
};

class RecordingsTest : public ::testing::Test {
 protected:
  // The initialiser list builds the frame before this body runs, so the folder, vehicle and
  // language have to be set by the folder member. The main page is chosen as a known starting
  // screen, because the screen a request leads to depends on the current one.
  RecordingsTest() : frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, QSize(1024, 700)}) {
    test::OpenDisplayChannel();
    frame.show();
    frame.SwitchScreen(core::screen::kMainPage, true);
  }
  // The display outlives the fixture, so a channel still held by the last request would carry over
  // into the next test. This body runs before the frame and the folder are destroyed.
  ~RecordingsTest() override { core::Display().ReleaseChannel(); }

  // What the dispatcher does with a request: the screen it names given the current one, and
  // the screen whose view reads it.
  void Dispatch(uint8_t code, const std::vector<uint8_t>& payload, uint8_t flag = 0) {
    // A failed ASSERT here returns from Dispatch only. The calling test goes on, though it is
    // already marked as failed.
    ASSERT_TRUE(test::PutRequest(code, payload, flag));
    // The current screen takes part in the choice. That is how a live data request keeps the
    // recordings or replay screen in front while the next line still loads it into the live view.
    frame.SwitchScreen(core::ScreenForRequest(code, frame.GetCurrentScreenId()), true);
    frame.LoadRequest(core::LoaderOfRequest(code));
  }
  void LiveTick(int rows, int tick) { Dispatch(core::request::kLiveData, LiveText(rows, tick), 0x80); }
  // Tells whether the last request was answered: the channel can be acquired only if its reader
  // gave it back. It is released again at once, so the check itself does not block the following
  // request.
  bool Released() {
    if (!core::Display().TryAcquire()) return false;
    core::Display().ReleaseChannel();
    return true;
  }
  // These casts are unchecked, so the screen number and the view class in each accessor have to
  // stay in step.
  CRdsView* live() { return static_cast<CRdsView*>(frame.view(core::screen::kLiveData)); }
  CRecorderInfoView* recordings() { return static_cast<CRecorderInfoView*>(frame.view(core::screen::kRecorderInfo)); }
  CReplayView* replay() { return static_cast<CReplayView*>(frame.view(core::screen::kReplay)); }
  // Loads the index from disk on each call, so a test sees what was really written and not what a
  // view holds in memory. After a save or delete, call it again instead of keeping an old result.
  core::CDSRecorderInfoMgr index() {
    core::CDSRecorderInfoMgr mgr(core::RecordingsFolder(folder.path));
    mgr.Load();
    return mgr;
  }

  // Declaration order matters. The folder is constructed first, so the frame finds the program
  // folder in place, and destroyed last, so the files go only after the frame is gone.
  ProgramFolder folder;
  test::ScriptedMessageBox box;
  CMainFrame frame;
};

// Walks the whole path in one session: record, stop, list, replay, back to live data. Live
// requests keep arriving on each screen and have to be answered without changing it.
TEST_F(RecordingsTest, RecordStopFindAndReplayWhileLiveDataKeepsBeingAnswered) {
  frame.navigationTrail().ChooseItem({"Engine", "Gearbox"}, 0);
  LiveTick(3, 0);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kLiveData);
  EXPECT_TRUE(frame.guide()->badge().isEmpty());  // live data that is not recorded has no mark
  // The same command starts and stops a recording, so each call toggles the state. Tick 0 came
  // before this one and is not recorded; ticks 1 to 13 give the 13 frames checked later.
  live()->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(live()->model().Recording());
  // A recording is seen: REC and its time in the guide, the Stop button emphasised.
  EXPECT_EQ(frame.guide()->badge(), QStringLiteral("REC 00:00"));
  EXPECT_EQ(frame.guide()->badgeStatus(), look::Status::Recording);
  EXPECT_TRUE(frame.buttonBar()->GetButton(CRdsView::kRecord)->emphasised());
  for (int tick = 1; tick <= 13; ++tick) LiveTick(3, tick);
  EXPECT_FALSE(platform::PathExists(folder.path + "Playback"));  // nothing written while recording
  live()->onCommand(CRdsView::kRecord);
  ASSERT_FALSE(live()->model().Recording());
  EXPECT_TRUE(frame.guide()->badge().isEmpty());
  EXPECT_FALSE(frame.buttonBar()->GetButton(CRdsView::kRecord)->emphasised());
  ASSERT_TRUE(box.texts.empty());
  ASSERT_EQ(index().Count(), 1u);
  EXPECT_EQ(index().Get(0).vehicle, "DEMO");
  // The trail was given two items and index 0, so the chosen item "Engine" is stored as the menu
  // path.
  EXPECT_EQ(index().Get(0).menuPath, "Engine");

  live()->onCommand(CRdsView::kPlay);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kRecorderInfo);
  ASSERT_EQ(recordings()->list()->RowCount(), 1);
  // Playing needs a selected row; the click further down enables the command.
  EXPECT_FALSE(recordings()->isCommandEnabled(3004));
  // Live data goes on behind the recordings screen: answered, the screen stays.
  LiveTick(3, 20);
  EXPECT_TRUE(Released());
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kRecorderInfo);
  // The hidden live list has taken the new values: 100 + 3 * 0 + 20 = 120.
  EXPECT_EQ(live()->list()->GetCellText(0, 1), QStringLiteral("120"));

  QTest::mouseClick(recordings()->list(), Qt::LeftButton, {}, recordings()->list()->rowRect(0).center());
  ASSERT_TRUE(recordings()->isCommandEnabled(3004));
  recordings()->onCommand(3004);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  ASSERT_EQ(replay()->model().FrameCount(), 13);
  EXPECT_TRUE(replay()->timerActive());
  // Waiting runs the event loop, which the replay timer needs to advance frames. The limit is 10
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay()->model().ShownFrame() >= 2; }, 10000));
  // A replay never looks live: its badge names it and where it stands.
  EXPECT_TRUE(frame.guide()->badge().startsWith(QStringLiteral("REPLAY "))) << frame.guide()->badge().toStdString();
  EXPECT_TRUE(frame.guide()->badge().endsWith(QStringLiteral(" / 13"))) << frame.guide()->badge().toStdString();
  LiveTick(3, 21);  // still answered behind the replay
  EXPECT_TRUE(Released());
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  // The replay pauses by itself on its last frame, so this waits for the end without any command.
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay()->model().Paused(); }, 10000));
  // The frame number counts from one, while the percentage fits the zero-based position: 12 * 100
  // / 13 is 92 when rounded down.
  EXPECT_EQ(replay()->windowTitle(), QStringLiteral(" 13/13  92%"));
  EXPECT_EQ(replay()->list()->GetCellText(2, 1), QStringLiteral("119"));  // 100 + 2 * 3 + 13
  for (int row = 0; row < 3; ++row) {
    ASSERT_NE(replay()->model().Graph(row), nullptr);
    EXPECT_EQ(replay()->model().Graph(row)->Points().size(), 13u) << row;
  }
  // Row 0 rises by one per tick from 101 to 113, so its maximum is the value of the last frame.
  EXPECT_EQ(replay()->model().Graph(0)->MaximumText(), "113");

  // Back from the replay leads straight to live data, past the recordings list, and stops the
  // timer.
  replay()->onCommand(3001);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kLiveData);
  EXPECT_FALSE(replay()->timerActive());
  LiveTick(3, 22);
  EXPECT_TRUE(Released());
  EXPECT_EQ(live()->list()->RowCount(), 3);
  EXPECT_EQ(live()->list()->GetCellText(0, 1), QStringLiteral("122"));
}

// Checks where the PDF button stands, on which screens it is enabled, and what the saved report of
// a replay contains.
TEST_F(RecordingsTest, SaveAsPdfStandsBesidePrintAndSavesTheReplayWithEveryGraphByKeyboard) {
  frame.navigationTrail().ChooseItem({"Engine"}, 0);
  LiveTick(3, 0);
  live()->onCommand(CRdsView::kRecord);
  for (int tick = 1; tick <= 5; ++tick) LiveTick(3, tick);
  live()->onCommand(CRdsView::kRecord);
  ASSERT_EQ(index().Count(), 1u);

  // The standard set of the bottom bar, "Save as PDF" right after Print.
  CBottomBar* bottom = frame.bottomBar();
  // Starts below zero so that a first button at position 0 also passes. Each further button has to
  // lie strictly to the right of the one before.
  int x = -1;
  for (int id : {3004, 3001, 3005, cmd::kSavePdf, 3128, 3002, 3003}) {
    SCOPED_TRACE(id);
    ASSERT_NE(bottom->button(id), nullptr);
    EXPECT_GT(bottom->button(id)->x(), x);
    x = bottom->button(id)->x();
  }
  SkinButton* save = bottom->button(cmd::kSavePdf);
  EXPECT_EQ(save->text(), QStringLiteral("Save PDF"));
  EXPECT_EQ(save->toolTip(), QStringLiteral("Save PDF"));
  EXPECT_TRUE(save->isEnabled()) << "live data prints its report";

  live()->onCommand(CRdsView::kPlay);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kRecorderInfo);
  EXPECT_FALSE(save->isEnabled()) << "the recordings list prints no report";
  QTest::mouseClick(recordings()->list(), Qt::LeftButton, {}, recordings()->list()->rowRect(0).center());
  recordings()->onCommand(3004);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay()->model().ShownFrame() >= 2; }, 10000));
  ASSERT_TRUE(save->isEnabled());

  // Dropping earlier messages leaves the count below to the message of this save alone.
  box.texts.clear();
  // The state is remembered instead of assumed: the recording has only five frames, and the report
  // must leave the replay as it was.
  const bool running = replay()->model().Running();
  QTest::keyClick(save, Qt::Key_Return);
  EXPECT_EQ(replay()->model().Running(), running) << "a running replay goes on after the report";
  ASSERT_EQ(box.texts.size(), 1u);
  const std::string report = folder.path + "Report/";
  EXPECT_NE(box.texts[0].find(report), std::string::npos) << box.texts[0];
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(report)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find(" Live Data.pdf"), std::string::npos) << files[0];
  // Every row's graph, drawn as on screen at three times its size, under its name and unit.
  const std::pair graph{3 * replay()->list()->width(), 3 * replay()->model().Graph(0)->Height()};
  const auto sizes = test::PdfImageSizes(files[0]);
  // Three rows were recorded, so three images must have the size of a graph. Images of other sizes
  // in the report do not count.
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), graph), 3);
  const QString text = test::PdfText(files[0]);
  for (const char* s : {"Live Data", "Item 0 (rpm)", "Item 1 (rpm)", "Item 2 (rpm)", "Engine"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// Leaving the screen has to end and save the recording just as the stop command does, without
// losing frames.
TEST_F(RecordingsTest, LeavingLiveDataWhileRecordingSavesACompleteRecording) {
  LiveTick(2, 0);
  live()->onCommand(CRdsView::kRecord);
  for (int tick = 1; tick <= 5; ++tick) LiveTick(2, tick);
  // Another request: the menu screen comes, live data is left.
  std::vector<uint8_t> menu;
  AppendU16(menu, 0xFFFF);
  AppendU16(menu, 0);
  AppendU16(menu, 1);
  AppendString(menu, "");
  AppendString(menu, "Read codes");
  Dispatch(core::request::kMenu, menu);
  ASSERT_NE(frame.GetCurrentScreenId(), core::screen::kLiveData);
  EXPECT_FALSE(live()->model().Recording());
  ASSERT_EQ(index().Count(), 1u);
  core::CDSRecord record;
  ASSERT_TRUE(record.Load(index().PathOf(0)));
  EXPECT_EQ(record.ChannelCount(), 2u);
  EXPECT_EQ(record.FrameCount(), 5u);  // one frame a request after the start
  // Frame 4 is the fifth one, from tick 5, and channel 1 is the second row: 100 + 3 * 1 + 5 = 108.
  EXPECT_EQ(record.Value(4, 1), "108");
}

// Minimising the window is not leaving the screen: a recording goes on while the window is
// minimised and restored and is saved whole when stopped; a replay runs on to its last frame.
TEST_F(RecordingsTest, MinimisingTheWindowEndsNeitherARecordingNorAReplay) {
  LiveTick(3, 0);
  live()->onCommand(CRdsView::kRecord);
  for (int tick = 1; tick <= 4; ++tick) LiveTick(3, tick);
  frame.showMinimized();
  // Lets the window handle its change of state before the recording is checked.
  QApplication::processEvents();
  ASSERT_TRUE(live()->model().Recording());
  for (int tick = 5; tick <= 9; ++tick) LiveTick(3, tick);
  frame.showNormal();
  QApplication::processEvents();
  for (int tick = 10; tick <= 13; ++tick) LiveTick(3, tick);
  ASSERT_TRUE(live()->model().Recording());
  live()->onCommand(CRdsView::kRecord);
  ASSERT_EQ(index().Count(), 1u);
  core::CDSRecord record;
  ASSERT_TRUE(record.Load(index().PathOf(0)));
  // 4 frames before minimising, 5 while minimised and 4 after restoring. Had the minimised window
  // dropped its requests, only 8 would remain.
  EXPECT_EQ(record.FrameCount(), 13u);

  live()->onCommand(CRdsView::kPlay);
  QTest::mouseClick(recordings()->list(), Qt::LeftButton, {}, recordings()->list()->rowRect(0).center());
  recordings()->onCommand(3004);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  frame.showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(replay()->timerActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay()->model().Paused(); }, 10000));
  EXPECT_TRUE(replay()->windowTitle().startsWith(QStringLiteral(" 13/13"))) << replay()->windowTitle().toStdString();
  frame.showNormal();
}

// F7 (Record) held down acts once: the auto-repeated presses do not stop and start it again.
TEST_F(RecordingsTest, AHeldFunctionKeyPressesItsButtonOnce) {
  frame.activateWindow();
  // Qt reports a focus widget only while a window of the application is active, so this has to
  // come before the target is looked up.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  LiveTick(3, 0);
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  // One real press and three auto-repeats. If the repeats acted too, four toggles would leave the
  // recording off, and the check below would fail.
  for (const bool repeat : {false, true, true, true}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(target, &press);
  }
  EXPECT_TRUE(live()->model().Recording());
  live()->onCommand(CRdsView::kRecord);
}

// Paging a replay by button, key or wheel keeps Print and Save PDF available.
TEST_F(RecordingsTest, PrintAndSavePdfStayAvailableWhenAReplayIsPaged) {
  LiveTick(4, 0);
  live()->onCommand(CRdsView::kRecord);
  for (int tick = 1; tick <= 3; ++tick) LiveTick(4, tick);
  live()->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(box.texts.empty()) << box.texts.front();
  ASSERT_EQ(index().Count(), 1u);
  live()->onCommand(CRdsView::kPlay);
  ASSERT_EQ(recordings()->list()->RowCount(), 1);
  QTest::mouseClick(recordings()->list(), Qt::LeftButton, {}, recordings()->list()->rowRect(0).center());
  recordings()->onCommand(3004);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  CMultiCtrl* list = replay()->list();
  // Paging needs a second page; the four rows recorded above have to overflow the list at this
  // window size.
  ASSERT_FALSE(list->IsLastPage());
  ASSERT_TRUE(replay()->isCommandEnabled(cmd::kPrint));
  // An angle delta of 120 is one notch of a usual wheel, and a negative value turns it down.
  const auto wheel = [list](int delta) {
    QWheelEvent event(QPointF(list->rect().center()), QPointF(list->mapToGlobal(list->rect().center())), {}, {0, delta},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &event);
  };
  // The order matters, since each step starts where the last one ended. Page Up can move only
  // because the wheel has already left the first page, and Page Down then has room again.
  const std::vector<std::pair<const char*, std::function<void()>>> pagings{
      {"the wheel down", [&] { wheel(-120); }},
      {"the Page Up key", [&] { QTest::keyClick(list, Qt::Key_PageUp); }},
      {"the Page Down button", [&] { replay()->onCommand(3003); }},
  };
  for (const auto& [how, page] : pagings) {
    SCOPED_TRACE(how);
    const int before = list->FirstRowOfPage();
    page();
    EXPECT_NE(list->FirstRowOfPage(), before);
    EXPECT_TRUE(replay()->isCommandEnabled(cmd::kPrint));
    EXPECT_TRUE(replay()->isCommandEnabled(cmd::kSavePdf));
  }
}

// Saves three recordings, of which one matches both the current vehicle and the current language,
// then deletes that one through the view.
TEST_F(RecordingsTest, OnlyTheCurrentVehicleIsListedAndDeleteAsksFirst) {
  const std::string playback = core::RecordingsFolder(folder.path);
  core::CDSRecord r;
  r.AddChannel("Speed", "km/h");
  r.AddFrame({"1"});
  std::tm t{};
  t.tm_year = 126;
  // The day of the month counts from 1, so the zero from the initialisation would not be a valid
  // day. Month 0 is January and can stay.
  t.tm_mday = 1;
  // The first differs in vehicle and the second in language, so each filter is tested on its own.
  // All three share the same start time.
  for (const core::RecordingContext& c :
       {core::RecordingContext{"OTHER", "EN", "o"}, core::RecordingContext{"DEMO", "CN", "c"},
        core::RecordingContext{"DEMO", "EN", "mine"}}) {
    ASSERT_TRUE(core::SaveRecording(playback, c, t, r, nullptr, nullptr));
  }
  LiveTick(2, 0);
  live()->onCommand(CRdsView::kPlay);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kRecorderInfo);
  ASSERT_EQ(recordings()->list()->RowCount(), 1);
  EXPECT_EQ(recordings()->list()->GetCellText(0, 1), QStringLiteral("mine"));
  // Delete is offered only while a row is selected, and it goes away again once the list is empty.
  EXPECT_FALSE(recordings()->handlesCommand(CRecorderInfoView::kDelete));
  QTest::mouseClick(recordings()->list(), Qt::LeftButton, {}, recordings()->list()->rowRect(0).center());
  ASSERT_TRUE(recordings()->handlesCommand(CRecorderInfoView::kDelete));
  box.answers = {2};  // No
  recordings()->onCommand(CRecorderInfoView::kDelete);
  EXPECT_EQ(recordings()->list()->RowCount(), 1);
  // Answer 1 confirms, and only then does the row disappear.
  box.answers = {1};
  recordings()->onCommand(CRecorderInfoView::kDelete);
  EXPECT_EQ(recordings()->list()->RowCount(), 0);
  EXPECT_FALSE(recordings()->isCommandEnabled(3004));
  EXPECT_FALSE(recordings()->handlesCommand(CRecorderInfoView::kDelete));
  // The two recordings hidden from the list are still on disk, so the filter belongs to the view,
  // and deleting removed just the selected one.
  EXPECT_EQ(index().Count(), 2u);
  // Back: live data again, its buttons restored.
  recordings()->onCommand(3001);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kLiveData);
  LiveTick(2, 1);
  EXPECT_TRUE(Released());
  EXPECT_EQ(live()->list()->GetCellText(0, 1), QStringLiteral("101"));
  EXPECT_NE(frame.buttonBar()->GetButton(CRdsView::kRecord), nullptr);
}

}  // namespace
}  // namespace torqwin::ui
