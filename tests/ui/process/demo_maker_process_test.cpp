// The demo diagnostic program runs as a separate process against the real shell window: the
// test clicks the menu and message screens as a person would, and the program moves on only
// when it has received the answer bytes it expects.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/recordings/recording_index.h"
#include "core/screens/navigation_trail.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "ui/base/button_bar.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/own_channel.h"
#include "ui/screens/active_test_view.h"
#include "ui/screens/bar_view.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/input_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/mult_select_view.h"
#include "ui/screens/picture_view.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/recorder_info_view.h"
#include "ui/screens/replay_view.h"
#include "ui/screens/select_file_view.h"
#include "ui/screens/short_test_view.h"
#include "ui/screens/special_func_view.h"
#include "ui/screens/st_view.h"
#include "ui/screens/ver_view.h"
#include "ui/scripted_message_box.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

constexpr int kWaitMs = 20000;  // an upper bound for a slow machine, never a pause
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("h3-ui-process-"));

class DemoMakerProcessTest : public ::testing::Test {
 protected:
  DemoMakerProcessTest() : frame(box, CMainFrame::Options{false, QSize(1024, 700)}) {
    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
    frame.show();
    frame.SwitchScreen(286, true);
  }
  ~DemoMakerProcessTest() override {
    if (maker.state() != QProcess::NotRunning) {
      maker.kill();
      maker.waitForFinished();
    }
  }

  CMultiCtrl* list() { return static_cast<CMenuView*>(frame.view(137))->list(); }
  bool menuShows(const QString& firstItem) {
    return frame.GetCurrentScreenId() == 137 && list()->RowCount() > 0 && list()->GetCellText(0, 0) == firstItem &&
           !static_cast<CMenuView*>(frame.view(137))->model().Answering();
  }
  bool messageShows(const QString& text) {
    auto* view = static_cast<CMsgView*>(frame.view(164));
    return frame.GetCurrentScreenId() == 164 && view->messageText() == text && !view->model().Answered();
  }
  QString messageText() { return static_cast<CMsgView*>(frame.view(164))->messageText(); }
  void clickRow(int row) { QTest::mouseClick(list(), Qt::LeftButton, {}, list()->rowRect(row).center()); }
  // Shows and clicks the menu row with this text.
  void clickItem(const QString& text) {
    for (int row = 0; row < list()->RowCount(); ++row) {
      if (list()->GetCellText(row, 0) != text) continue;
      list()->ShowRow(row);
      clickRow(row);
      return;
    }
    ADD_FAILURE() << "no menu row " << text.toStdString();
  }
  void clickButton(int id) {
    SkinButton* button = frame.buttonBar()->GetButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  SkinButton* slot(int k) { return frame.buttonBar()->GetButton(3012 + k); }

  test::ScriptedMessageBox box;
  CMainFrame frame;
  QProcess maker;
};

TEST_F(DemoMakerProcessTest, MenusAndMessagesThroughTheChannel) {
  core::SetVehicleTitle("Demo Motors");
  std::string error;
  ASSERT_TRUE(frame.startChannel(&error)) << error;
  maker.setProcessChannelMode(QProcess::ForwardedChannels);
  maker.start(QStringLiteral(TORQWIN_MAKER_PATH), {});
  ASSERT_TRUE(maker.waitForStarted());

  // Start of diagnosis, then the system menu.
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  EXPECT_TRUE(frame.topBar()->busy());
  EXPECT_EQ(list()->RowCount(), 7);  // with "Input and information screens" and "Diagnostic screens"

  // A system, a function, a Yes/No question answered No.
  clickRow(0);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);
  EXPECT_EQ(frame.guide()->path(), "Demo Motors>>Engine control module");
  clickRow(1);
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("Clear all trouble codes of this module?"), kWaitMs);
  ASSERT_TRUE(slot(1)->isVisible());
  QTest::mouseClick(slot(1), Qt::LeftButton);  // No: back to the functions
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Back by keyboard to the systems, then the gallery: type 9 acknowledged with OK.
  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(3);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Type 1: OK"), kWaitMs);
  const int typeNine = list()->RowCount() - 2;
  list()->ShowRow(typeNine);
  clickRow(typeNine);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 164 && slot(0)->isVisible() && slot(0)->isEnabled(), kWaitMs);
  QTest::keyClick(frame.view(164), Qt::Key_F10);  // OK of the notice
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("Thank you: the notice was acknowledged."), kWaitMs);
  QTest::keyClick(frame.view(164), Qt::Key_F10);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Type 1: OK"), kWaitMs);

  // Leave: Back, End diagnosis, Yes; the end of diagnosis clears the busy marks.
  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(5);
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("End the diagnosis of this vehicle?"), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(maker.state() == QProcess::NotRunning, kWaitMs);
  EXPECT_EQ(maker.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(maker.exitCode(), 0);
  EXPECT_FALSE(frame.topBar()->busy());
  EXPECT_EQ(frame.GetCurrentScreenId(), 136);
}

// The input, selection and information screens: the program shows each one, the test answers
// it on the view, and the program's reaction (a message or a changed screen) shows that the
// answer bytes arrived.
TEST_F(DemoMakerProcessTest, InputSelectionAndInformationScreensThroughTheChannel) {
  std::string error;
  ASSERT_TRUE(frame.startChannel(&error)) << error;
  maker.setProcessChannelMode(QProcess::ForwardedChannels);
  maker.start(QStringLiteral(TORQWIN_MAKER_PATH), {});
  ASSERT_TRUE(maker.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(4);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Input: number 0-100"), kWaitMs);
  const auto pick = [this](int row) {
    list()->ShowRow(row);
    clickRow(row);
  };
  const auto acknowledge = [this](const QString& text) {
    QTRY_VERIFY_WITH_TIMEOUT(messageShows(text), kWaitMs);
    QTest::mouseClick(slot(0), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menuShows("Input: number 0-100"), kWaitMs);
  };

  // Input of a number: out of range first, then 42.
  pick(0);
  auto* input = static_cast<CInputView*>(frame.view(167));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 167 && input->model().Open(), kWaitMs);
  input->edit()->selectAll();
  QTest::keyClicks(input->edit(), "420");
  QTest::keyClick(input->edit(), Qt::Key_Return);
  EXPECT_EQ(box.texts.size(), 1u);
  QTest::keyClick(input->edit(), Qt::Key_Backspace);
  QTest::keyClick(input->edit(), Qt::Key_Return);
  acknowledge("The screen answered OK with \"42\".");

  // Multiple selection: the three pre-selected options, one taken off.
  pick(4);
  auto* select = static_cast<CMultSelectView*>(frame.view(160));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 160 && select->model().Open(), kWaitMs);
  QTest::mouseClick(select->list(), Qt::LeftButton, {}, select->list()->rowRect(1).center());
  select->onCommand(3004);
  acknowledge("Options now fitted:\n- Air conditioning\n- Alarm system");

  // Single selection: a row chosen by a click.
  pick(5);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 160 && select->model().Open() && select->model().SingleMode(),
                           kWaitMs);
  QTest::mouseClick(select->list(), Qt::LeftButton, {}, select->list()->rowRect(2).center());
  select->onCommand(3004);
  acknowledge("Engine code set to CFHC 2.0 TDI 103 kW.");

  // A file list, then the empty one that is answered at once.
  pick(6);
  auto* files = static_cast<CSelectFileView*>(frame.view(506));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 506 && files->model().Open(), kWaitMs);
  QTest::mouseClick(files->list(), Qt::LeftButton, {}, files->list()->rowRect(3).center());
  files->onCommand(3004);
  acknowledge("Replaying REC_2026_05_20.TXT.");
  pick(7);
  acknowledge("No recordings are stored: the empty list was answered at once.");

  // The information table, closed with Escape.
  pick(8);
  auto* info = static_cast<CVerView*>(frame.view(158));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 158 && info->model().Open(), kWaitMs);
  EXPECT_EQ(info->list()->GetCellText(0, 1), "04E 906 027 JT");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Input: number 0-100"), kWaitMs);

  // The quick test: Stop, then a row, then Back.
  pick(9);
  auto* quick = static_cast<CShortTestView*>(frame.view(159));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 159 && quick->list()->RowCount() == 8, kWaitMs);
  SkinButton* toggle = frame.buttonBar()->GetButton(3017);
  ASSERT_NE(toggle, nullptr);
  QTest::mouseClick(toggle, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(quick->windowTitle() == "Quick test: stopped", kWaitMs);
  QTest::mouseClick(quick->list(), Qt::LeftButton, {}, quick->list()->rowRect(1).center());
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 164, kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 159, kWaitMs);
  quick->onCommand(3001);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Input: number 0-100"), kWaitMs);

  // The picture: a click on the second point.
  pick(10);
  auto* picture = static_cast<CPictureView*>(frame.view(168));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 168 && picture->model().Open(), kWaitMs);
  QTest::mouseClick(picture->area(), Qt::LeftButton, {}, picture->area()->pointAt(1));
  acknowledge("You pointed at the air filter.");

  // State screens: page down, the next layout, then Done.
  pick(11);
  auto* state = static_cast<CStView*>(frame.view(10056));
  QTRY_VERIFY_WITH_TIMEOUT(
      frame.GetCurrentScreenId() == 10056 && state->list()->RowCount() == 10 && state->isCommandEnabled(3003), kWaitMs);
  state->onCommand(3003);
  QTRY_VERIFY_WITH_TIMEOUT(state->list()->GetCellText(0, 0) == "Injector 11", kWaitMs);
  state->onCommand(3019);
  QTRY_VERIFY_WITH_TIMEOUT(state->model().CurrentLayout() == 12 && !state->list()->isVisible(), kWaitMs);
  state->onCommand(3020);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Input: number 0-100"), kWaitMs);

  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(5);
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("End the diagnosis of this vehicle?"), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(maker.state() == QProcess::NotRunning, kWaitMs);
  EXPECT_EQ(maker.exitCode(), 0);
}

// The trouble-code, live-data, actuator-test, special-function and progress screens: the program
// shows each one through the channel, the test uses the view as a person would, and the
// program's next request (a changed value, a message, the menu again) shows that the answer or
// the mailbox key arrived.
TEST_F(DemoMakerProcessTest, DiagnosticScreensThroughTheChannel) {
  core::SetVehicleDataDirectory(std::string(TORQWIN_DEMO_FOLDER) + "/SCAN/EUROPE/DEMO/EN/");
  std::string error;
  ASSERT_TRUE(frame.startChannel(&error)) << error;
  maker.setProcessChannelMode(QProcess::ForwardedChannels);
  maker.start(QStringLiteral(TORQWIN_MAKER_PATH), {});
  ASSERT_TRUE(maker.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickItem("Diagnostic screens");
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Trouble codes: the known code's text from the demo database, a row click answers with the
  // row (the program shows its repair help), Back returns to the menu.
  clickItem("Read trouble codes");
  auto* dtc = static_cast<CDtcView*>(frame.view(138));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() > 20,
                           kWaitMs);
  EXPECT_EQ(dtc->list()->GetCellText(0, 0), "P0100");
  EXPECT_TRUE(dtc->isCommandEnabled(3003));  // more than one page
  QTest::mouseClick(dtc->list(), Qt::LeftButton, {}, dtc->list()->rowRect(0).center());
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("P0100: check the air flow sensor connector and its 5 V supply."), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() > 20,
                           kWaitMs);
  QTest::keyClick(dtc->list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Live data: the values move with every refresh; Back ends it.
  clickItem("Live data: text items");
  auto* live = static_cast<CRdsView*>(frame.view(161));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 161 && live->list()->RowCount() == 6, kWaitMs);
  const QString speed = live->list()->GetCellText(0, 1);
  QTRY_VERIFY_WITH_TIMEOUT(live->list()->GetCellText(0, 1) != speed, kWaitMs);
  EXPECT_EQ(live->list()->GetCellText(0, 0), "Engine speed");
  live->onCommand(3001);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Actuator test in mailbox mode: Start reaches the program (the pump shows ON), Back ends it.
  clickItem("Actuator test: fuel pump");
  auto* actuator = static_cast<CActiveTestView*>(frame.view(166));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 166 && actuator->list()->RowCount() == 3, kWaitMs);
  EXPECT_EQ(actuator->list()->GetCellText(0, 1), "OFF");
  clickButton(3017);
  QTRY_VERIFY_WITH_TIMEOUT(actuator->list()->GetCellText(0, 1) == "ON", kWaitMs);
  EXPECT_FALSE(actuator->handlesCommand(3019));  // the disabled button
  clickButton(3020);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Special function: Start, the progress runs to 100 %, Continue ends it.
  clickItem("Service reset");
  auto* special = static_cast<CSpecialFuncView*>(frame.view(10046));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 10046 && actuator->isHidden() &&
                               special->handlesCommand(3017) && special->progress()->value() == 0,
                           kWaitMs);
  clickButton(3017);
  QTRY_VERIFY_WITH_TIMEOUT(
      special->progress()->value() == 100 && special->model().Message() == "The service interval has been reset.",
      kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(special->handlesCommand(3017), kWaitMs);
  clickButton(3017);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Progress: Cancel is answered once and the program stops early.
  clickItem("Erase adaptation (progress)");
  auto* progress = static_cast<CBarView*>(frame.view(165));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 165 && progress->bar()->value() > 0, kWaitMs);
  progress->onCommand(2);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 164 && messageText().startsWith("Stopped at "), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Back to the systems and the end of the diagnosis.
  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickItem("End diagnosis");
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("End the diagnosis of this vehicle?"), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(maker.state() == QProcess::NotRunning, kWaitMs);
  EXPECT_EQ(maker.exitCode(), 0);
}

}  // namespace
}  // namespace torqwin::ui

namespace torqwin::ui {
namespace {

// Live data of the demo program recorded, found on the recordings screen and replayed with its
// graphs while the program keeps sending live data; then a recording cut short by leaving the
// live-data screen is found complete.
TEST_F(DemoMakerProcessTest, LiveDataRecordedFoundAndReplayed) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  platform::SetProgramFolder(home.path().toStdString() + "/");
  core::SetCurrentVehicleName("DEMO");
  core::CResAPI::SetLanguage("EN");
  std::string error;
  ASSERT_TRUE(frame.startChannel(&error)) << error;
  maker.setProcessChannelMode(QProcess::ForwardedChannels);
  maker.start(QStringLiteral(TORQWIN_MAKER_PATH), {});
  ASSERT_TRUE(maker.waitForStarted());
  const auto pickText = [this](const QString& text) {
    for (int row = 0; row < list()->RowCount(); ++row) {
      if (list()->GetCellText(row, 0) == text) {
        list()->ShowRow(row);
        clickRow(row);
        return true;
      }
    }
    return false;
  };
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  ASSERT_TRUE(pickText("Diagnostic screens"));
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);
  ASSERT_TRUE(pickText("Live data: four items"));
  auto* live = static_cast<CRdsView*>(frame.view(core::screen::kLiveData));
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == core::screen::kLiveData && live->list()->RowCount() == 4,
                           kWaitMs);

  // About three seconds of live data (the demo refreshes every 40 ms or slower).
  live->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(live->model().Recording());
  QTRY_VERIFY_WITH_TIMEOUT(live->recorder().Record().FrameCount() >= 60, kWaitMs);
  live->onCommand(CRdsView::kRecord);
  ASSERT_FALSE(live->model().Recording());
  ASSERT_TRUE(box.texts.empty()) << box.texts.front();
  const std::string playback = core::RecordingsFolder(platform::GetProgramFolder());
  core::CDSRecorderInfoMgr index(playback);
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 1u);
  core::CDSRecord saved;
  ASSERT_TRUE(saved.Load(index.PathOf(0)));
  ASSERT_GE(saved.FrameCount(), 60u);
  EXPECT_EQ(saved.ChannelAt(2).name, "Oil temperature");
  EXPECT_EQ(saved.ChannelAt(2).unit, "deg C");  // the unit as shown

  // The recordings screen, then the replay; the program goes on sending live data.
  live->onCommand(CRdsView::kPlay);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kRecorderInfo);
  auto* recordings = static_cast<CRecorderInfoView*>(frame.view(core::screen::kRecorderInfo));
  ASSERT_EQ(recordings->list()->RowCount(), 1);
  QTest::mouseClick(recordings->list(), Qt::LeftButton, {}, recordings->list()->rowRect(0).center());
  recordings->onCommand(3004);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  auto* replay = static_cast<CReplayView*>(frame.view(core::screen::kReplay));
  EXPECT_EQ(replay->model().FrameCount(), static_cast<int>(std::min<size_t>(saved.FrameCount(), 1000)));
  const QString liveBefore = live->list()->GetCellText(0, 1);
  QTRY_VERIFY_WITH_TIMEOUT(replay->model().ShownFrame() >= 5, kWaitMs);
  for (int row = 0; row < 4; ++row) {
    ASSERT_NE(replay->model().Graph(row), nullptr);
    EXPECT_GE(replay->model().Graph(row)->Points().size(), 5u) << row;
  }
  EXPECT_EQ(replay->list()->GetCellText(0, 0), QStringLiteral("Engine speed"));
  EXPECT_TRUE(replay->windowTitle().startsWith(QStringLiteral(" ")));
  // Live data behind the replay still changes: requests 20 are answered.
  QTRY_VERIFY_WITH_TIMEOUT(live->list()->GetCellText(0, 1) != liveBefore, kWaitMs);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  replay->onCommand(3001);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kLiveData);

  // Recording, then the diagnosis is ended from the shell (Home): the recording stops with the
  // screen and is saved whole.
  live->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(live->model().Recording());
  QTRY_VERIFY_WITH_TIMEOUT(live->recorder().Record().FrameCount() >= 10, kWaitMs);
  live->onCommand(3007);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == core::screen::kVehicleSelection, kWaitMs);
  EXPECT_FALSE(live->model().Recording());
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 2u);
  core::CDSRecord cut;
  ASSERT_TRUE(cut.Load(index.PathOf(1)));
  EXPECT_GE(cut.FrameCount(), 10u);
  EXPECT_EQ(cut.ValueCount(), cut.FrameCount() * 4);
  maker.kill();
  maker.waitForFinished();
}

}  // namespace
}  // namespace torqwin::ui
