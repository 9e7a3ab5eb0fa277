// The demo diagnostic program runs as a separate process against the real shell window: the
// test clicks the menu and message screens as a person would, and the program moves on only
// when it has received the answer bytes it expects.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

#include "core/catalogue/selection_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/recordings/recording_index.h"
#include "core/screens/navigation_trail.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "ui/base/button_bar.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/maker_frame_test.h"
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
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("h3-ui-process-"));

class DemoMakerProcessTest : public test::MakerFrameTest {
 protected:
  // Starts the demo program on the open channel as the shell's diagnostic program (so that the
  // shell's abort ends it); what it prints goes to a log file.
  void startMaker() {
    std::string error;
    ASSERT_TRUE(frame.startChannel(&error)) << error;
    ASSERT_TRUE(logFolder.isValid());
    logPath = logFolder.filePath(QStringLiteral("maker.log")).toStdString();
    maker = platform::Process::Start("/bin/sh", {"-c", "exec \"$0\" >\"$1\" 2>&1", TORQWIN_MAKER_PATH, logPath}, "",
                                     &error);
    ASSERT_NE(maker, nullptr) << error;
    core::CurrentSession().diagnosticProcess = maker;
  }
  // The last line the demo program printed.
  std::string lastLogLine() const {
    std::ifstream in(logPath);
    std::string last;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) last = line;
    }
    return last;
  }
  // Back to the systems, "End diagnosis", Yes: the program ends normally after request 254.
  void endDiagnosis() {
    QTest::keyClick(list(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(menuShows("Engine control module"));
    ASSERT_TRUE(clickItem("End diagnosis"));
    ASSERT_EVENTUALLY(messageShows("End the diagnosis of this vehicle?"));
    QTest::mouseClick(slot(0), Qt::LeftButton);
    ASSERT_EVENTUALLY(makerEnded());
    EXPECT_EQ(maker->ExitCode(), std::optional<int>(0)) << maker->ExitDescription();
    EXPECT_EQ(lastLogLine(), "MAKER: end of diagnosis");
  }

  QString messageText() { return static_cast<CMsgView*>(frame.view(164))->messageText(); }
  void clickRow(int row) { QTest::mouseClick(list(), Qt::LeftButton, {}, list()->rowRect(row).center()); }
  void clickButton(int id) {
    SkinButton* button = frame.buttonBar()->GetButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QTemporaryDir logFolder;
  std::string logPath;
};

TEST_F(DemoMakerProcessTest, MenusAndMessagesThroughTheChannel) {
  core::SetVehicleTitle("Demo Motors");
  ASSERT_NO_FATAL_FAILURE(startMaker());

  // Start of diagnosis, then the system menu.
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  EXPECT_TRUE(frame.topBar()->busy());
  EXPECT_EQ(list()->RowCount(), 7);  // with "Input and information screens" and "Diagnostic screens"

  // A system, a function, a Yes/No question answered No.
  ASSERT_TRUE(clickItem("Engine control module"));
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
  EXPECT_EQ(frame.guide()->path(), "Demo Motors>>Engine control module");
  ASSERT_TRUE(clickItem("Clear trouble codes"));
  ASSERT_EVENTUALLY(messageShows("Clear all trouble codes of this module?"));
  ASSERT_TRUE(slot(1)->isVisible());
  QTest::mouseClick(slot(1), Qt::LeftButton);  // No: back to the functions
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Back by keyboard to the systems, then the gallery: type 9 acknowledged with OK.
  QTest::keyClick(list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_TRUE(clickItem("Message gallery"));
  ASSERT_EVENTUALLY(menuShows("Type 1: OK"));
  ASSERT_TRUE(clickItem("Type 9: acknowledged notice"));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 164 && slot(0)->isVisible() && slot(0)->isEnabled());
  QTest::keyClick(frame.view(164), Qt::Key_F10);  // OK of the notice
  ASSERT_EVENTUALLY(messageShows("Thank you: the notice was acknowledged."));
  QTest::keyClick(frame.view(164), Qt::Key_F10);
  ASSERT_EVENTUALLY(menuShows("Type 1: OK"));

  // Leave: Back, End diagnosis, Yes; the end of diagnosis clears the busy marks.
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
  EXPECT_FALSE(frame.topBar()->busy());
  EXPECT_EQ(frame.GetCurrentScreenId(), 136);
}

// The input, selection and information screens: the program shows each one, the test answers
// it on the view, and the program's reaction (a message or a changed screen) shows that the
// answer bytes arrived.
TEST_F(DemoMakerProcessTest, InputSelectionAndInformationScreensThroughTheChannel) {
  ASSERT_NO_FATAL_FAILURE(startMaker());
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_TRUE(clickItem("Input and information screens"));
  ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));
  const auto acknowledge = [this](const QString& text) {
    ASSERT_EVENTUALLY(messageShows(text));
    QTest::mouseClick(slot(0), Qt::LeftButton);
    ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));
  };

  // Input of a number: out of range first, then 42.
  ASSERT_TRUE(clickItem("Input: number 0-100"));
  auto* input = static_cast<CInputView*>(frame.view(167));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 167 && input->model().Open());
  input->edit()->selectAll();
  QTest::keyClicks(input->edit(), "420");
  QTest::keyClick(input->edit(), Qt::Key_Return);
  EXPECT_EQ(box.texts.size(), 1u);
  QTest::keyClick(input->edit(), Qt::Key_Backspace);
  QTest::keyClick(input->edit(), Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(acknowledge("The screen answered OK with \"42\"."));

  // Multiple selection: the three pre-selected options, one taken off.
  ASSERT_TRUE(clickItem("Multiple selection"));
  auto* select = static_cast<CMultSelectView*>(frame.view(160));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 160 && select->model().Open());
  QTest::mouseClick(select->list(), Qt::LeftButton, {}, select->list()->rowRect(1).center());
  select->onCommand(3004);
  ASSERT_NO_FATAL_FAILURE(acknowledge("Options now fitted:\n- Air conditioning\n- Alarm system"));

  // Single selection: a row chosen by a click.
  ASSERT_TRUE(clickItem("Single selection"));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 160 && select->model().Open() && select->model().SingleMode());
  QTest::mouseClick(select->list(), Qt::LeftButton, {}, select->list()->rowRect(2).center());
  select->onCommand(3004);
  ASSERT_NO_FATAL_FAILURE(acknowledge("Engine code set to CFHC 2.0 TDI 103 kW."));

  // A file list, then the empty one that is answered at once.
  ASSERT_TRUE(clickItem("File list"));
  auto* files = static_cast<CSelectFileView*>(frame.view(506));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 506 && files->model().Open());
  QTest::mouseClick(files->list(), Qt::LeftButton, {}, files->list()->rowRect(3).center());
  files->onCommand(3004);
  ASSERT_NO_FATAL_FAILURE(acknowledge("Replaying REC_2026_05_20.TXT."));
  ASSERT_TRUE(clickItem("Empty file selection"));
  ASSERT_NO_FATAL_FAILURE(acknowledge("No recordings are stored: the empty list was answered at once."));

  // The information table, closed with Escape.
  ASSERT_TRUE(clickItem("ECU identification"));
  auto* info = static_cast<CVerView*>(frame.view(158));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open());
  EXPECT_EQ(info->list()->GetCellText(0, 1), "04E 906 027 JT");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));

  // The quick test: Stop, then a row, then Back.
  ASSERT_TRUE(clickItem("Quick test"));
  auto* quick = static_cast<CShortTestView*>(frame.view(159));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 159 && quick->list()->RowCount() == 8);
  SkinButton* toggle = frame.buttonBar()->GetButton(3017);
  ASSERT_NE(toggle, nullptr);
  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_EVENTUALLY(quick->windowTitle() == "Quick test: stopped");
  QTest::mouseClick(quick->list(), Qt::LeftButton, {}, quick->list()->rowRect(1).center());
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 164);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 159);
  quick->onCommand(3001);
  ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));

  // The picture: a click on the second point.
  ASSERT_TRUE(clickItem("Picture"));
  auto* picture = static_cast<CPictureView*>(frame.view(168));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 168 && picture->model().Open());
  QTest::mouseClick(picture->area(), Qt::LeftButton, {}, picture->area()->pointAt(1));
  ASSERT_NO_FATAL_FAILURE(acknowledge("You pointed at the air filter."));

  // State screens: page down, the next layout, then Done.
  ASSERT_TRUE(clickItem("State screens"));
  auto* state = static_cast<CStView*>(frame.view(10056));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 10056 && state->list()->RowCount() == 10 &&
                    state->isCommandEnabled(3003));
  state->onCommand(3003);
  ASSERT_EVENTUALLY(state->list()->GetCellText(0, 0) == "Injector 11");
  state->onCommand(3019);
  ASSERT_EVENTUALLY(state->model().CurrentLayout() == 12 && !state->list()->isVisible());
  state->onCommand(3020);
  ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));

  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// The trouble-code, live-data, actuator-test, special-function and progress screens: the program
// shows each one through the channel, the test uses the view as a person would, and the
// program's next request (a changed value, a message, the menu again) shows that the answer or
// the mailbox key arrived.
TEST_F(DemoMakerProcessTest, DiagnosticScreensThroughTheChannel) {
  core::SetVehicleDataDirectory(std::string(TORQWIN_DEMO_FOLDER) + "/SCAN/EUROPE/DEMO/EN/");
  ASSERT_NO_FATAL_FAILURE(startMaker());
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_TRUE(clickItem("Diagnostic screens"));
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Trouble codes: the known code's text from the demo database, a row click answers with the
  // row (the program shows its repair help), Back returns to the menu.
  ASSERT_TRUE(clickItem("Read trouble codes"));
  auto* dtc = static_cast<CDtcView*>(frame.view(138));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() > 20);
  EXPECT_EQ(dtc->list()->GetCellText(0, 0), "P0100");
  EXPECT_TRUE(dtc->isCommandEnabled(3003));  // more than one page
  QTest::mouseClick(dtc->list(), Qt::LeftButton, {}, dtc->list()->rowRect(0).center());
  ASSERT_EVENTUALLY(messageShows("P0100: check the air flow sensor connector and its 5 V supply."));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() > 20);
  QTest::keyClick(dtc->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Live data: the values move with every refresh; Back ends it.
  ASSERT_TRUE(clickItem("Live data: text items"));
  auto* live = static_cast<CRdsView*>(frame.view(161));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 161 && live->list()->RowCount() == 6);
  const QString speed = live->list()->GetCellText(0, 1);
  ASSERT_EVENTUALLY(live->list()->GetCellText(0, 1) != speed);
  EXPECT_EQ(live->list()->GetCellText(0, 0), "Engine speed");
  live->onCommand(3001);
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Actuator test in mailbox mode: Start reaches the program (the pump shows ON), Back ends it.
  ASSERT_TRUE(clickItem("Actuator test: fuel pump"));
  auto* actuator = static_cast<CActiveTestView*>(frame.view(166));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 166 && actuator->list()->RowCount() == 3);
  EXPECT_EQ(actuator->list()->GetCellText(0, 1), "OFF");
  clickButton(3017);
  ASSERT_EVENTUALLY(actuator->list()->GetCellText(0, 1) == "ON");
  EXPECT_FALSE(actuator->handlesCommand(3019));  // the disabled button
  clickButton(3020);
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Special function: Start, the progress runs to 100 %, Continue ends it.
  ASSERT_TRUE(clickItem("Service reset"));
  auto* special = static_cast<CSpecialFuncView*>(frame.view(10046));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 10046 && actuator->isHidden() && special->handlesCommand(3017) &&
                    special->progress()->value() == 0);
  clickButton(3017);
  ASSERT_EVENTUALLY(special->progress()->value() == 100 &&
                    special->model().Message() == "The service interval has been reset.");
  ASSERT_EVENTUALLY(special->handlesCommand(3017));
  clickButton(3017);
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Progress: Cancel is answered once and the program stops early.
  ASSERT_TRUE(clickItem("Erase adaptation (progress)"));
  auto* progress = static_cast<CBarView*>(frame.view(165));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 165 && progress->bar()->value() > 0);
  progress->onCommand(2);
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 164 && messageText().startsWith("Stopped at "));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));

  // Back to the systems and the end of the diagnosis.
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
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
  ASSERT_NO_FATAL_FAILURE(startMaker());
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_TRUE(clickItem("Diagnostic screens"));
  ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
  ASSERT_TRUE(clickItem("Live data: four items"));
  auto* live = static_cast<CRdsView*>(frame.view(core::screen::kLiveData));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == core::screen::kLiveData && live->list()->RowCount() == 4);

  // About three seconds of live data (the demo refreshes every 40 ms or slower).
  live->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(live->model().Recording());
  ASSERT_EVENTUALLY(live->recorder().Record().FrameCount() >= 60);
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
  ASSERT_EVENTUALLY(replay->model().ShownFrame() >= 5);
  for (int row = 0; row < 4; ++row) {
    ASSERT_NE(replay->model().Graph(row), nullptr);
    EXPECT_GE(replay->model().Graph(row)->Points().size(), 5u) << row;
  }
  EXPECT_EQ(replay->list()->GetCellText(0, 0), QStringLiteral("Engine speed"));
  EXPECT_TRUE(replay->windowTitle().startsWith(QStringLiteral(" ")));
  // Live data behind the replay still changes: requests 20 are answered.
  ASSERT_EVENTUALLY(live->list()->GetCellText(0, 1) != liveBefore);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kReplay);
  replay->onCommand(3001);
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kLiveData);

  // Recording, then the diagnosis is ended from the shell (Home): the shell ends the program,
  // the recording stops with the screen and is saved whole. This program folder has no makes, so
  // the vehicle selection says so and opens the store.
  live->onCommand(CRdsView::kRecord);
  ASSERT_TRUE(live->model().Recording());
  ASSERT_EVENTUALLY(live->recorder().Record().FrameCount() >= 10);
  live->onCommand(3007);
  EXPECT_TRUE(makerEnded());
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_EQ(box.texts.back(), "No vehicle model directory was found.\nPlease contact the dealer or manufacturer.");
  EXPECT_EQ(frame.GetCurrentScreenId(), core::kSoftwareStoreScreenId);
  EXPECT_FALSE(live->model().Recording());
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 2u);
  core::CDSRecord cut;
  ASSERT_TRUE(cut.Load(index.PathOf(1)));
  EXPECT_GE(cut.FrameCount(), 10u);
  EXPECT_EQ(cut.ValueCount(), cut.FrameCount() * 4);
}

}  // namespace
}  // namespace torqwin::ui
