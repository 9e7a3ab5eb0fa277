// Two diagnoses of the demo vehicle, made by the demo diagnostic program in its own process
// through the real shell window: the first reads the trouble codes, records live data, reads the
// VIN and clears the codes; the second reads what is left. Each leaves its session, event for
// event; the sessions page lists them, and the health report and the before/after comparison
// are saved as PDFs and read back with poppler.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "core/channel/display_channel.h"
#include "core/sessions/session_recorder.h"
#include "core/sessions/session_report.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "ui/base/button_bar.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/layout_check.h"
#include "ui/maker_frame_test.h"
#include "ui/own_channel.h"
#include "ui/reports/pdf_readback.h"
#include "ui/screens/data_manage_view.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/ver_view.h"
#include "ui/scripted_message_box.h"
#include "ui/sessions/sessions_page.h"
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Registered from an initializer at namespace scope, so the environment is in place before the
// tests run. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i33-ui-sessions-"));

// Drives the real main frame and the demo program through one diagnosis at a time. Each helper
// starts on a known menu and waits until a known menu is back, so the helpers can be chained only
// where one ends on the menu the next one starts from. They use ASSERT, which returns from the
// helper alone. The test therefore wraps each call in ASSERT_NO_FATAL_FAILURE to stop as well.
class SessionsProcessTest : public test::MakerFrameTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // The trailing slash matters: the paths below are made by plain concatenation, such as root +
    // "SCAN/EUROPE/DEMO/EN/".
    root = home.path().toStdString() + "/";
    platform::SetProgramFolder(root);
    core::CResAPI::SetLanguage("EN");
    // The demo vehicle's data, copied: the demo program keeps its clearing of the codes there.
    vehicle = root + "SCAN/EUROPE/DEMO/EN/";
    // The target has to exist first, parents included, because the recursive copy does not create
    // missing parent folders. With the folder in place, the contents of the source go straight
    // into it.
    std::filesystem::create_directories(vehicle);
    std::filesystem::copy(std::string(TORQWIN_DEMO_FOLDER) + "/SCAN/EUROPE/DEMO/EN/", vehicle,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Shared between the test and the session: events reach the recorder through CurrentSession(),
    // while the test keeps its own pointer to flush it and ask for its folder.
    recorder = std::make_shared<core::SessionRecorder>(root);
    core::CurrentSession().session = recorder;
  }
  // This body runs before any member is destroyed, so the program is stopped while its files are
  // still there. Dropping the session's reference lets the recorder go with the fixture, and no
  // later test writes to a folder that has been removed.
  ~SessionsProcessTest() override {
    stopMaker();  // before the program folder and the recorder go
    core::CurrentSession().session.reset();
  }

  // As the launch does: the start of the session, then the program.
  void startMaker() {
    // The start event is sent before the process exists, so it is the first entry of the session,
    // ahead of the first screen the program asks for. Both expected lists below begin with it.
    core::SessionEvent start;
    start.kind = core::SessionEventKind::Start;
    start.fields = {
        {core::kSessionMake, "DEMO"}, {core::kSessionVehicle, "Demo Motors"}, {core::kSessionSoftware, "V10.20"}};
    core::NotifySession(core::CurrentSession(), start);
    // Set before the program is started, so that it works on the copied vehicle folder and not on
    // the source data.
    core::SetVehicleDataDirectory(vehicle);
    std::string error;
    // The frame lives through both diagnoses, so its channel is started for the first one only. If
    // starting fails, the ASSERT returns before the flag is set.
    if (!channelStarted) {
      ASSERT_TRUE(frame.startChannel(&error)) << error;
    }
    channelStarted = true;
    maker = platform::Process::Start(TORQWIN_MAKER_PATH, {}, "", &error);
    ASSERT_NE(maker, nullptr) << error;
    // The session holds the process as the launch would leave it, and the fixture keeps the same
    // one in maker to read its exit code later.
    core::CurrentSession().diagnosticProcess = maker;
    // The first menu shows that the program runs and that its requests reach the window. Only from
    // here on can a helper click an item.
    ASSERT_EVENTUALLY(menuShows("Engine control module"));
  }
  // Starts on the top menu, the one with "Engine control module". It answers the program's
  // question with the first button and then waits for the process itself to end, not just for the
  // screen to change.
  void endDiagnosis() {
    ASSERT_TRUE(clickItem("End diagnosis"));
    ASSERT_EVENTUALLY(messageShows("End the diagnosis of this vehicle?"));
    QTest::mouseClick(slot(0), Qt::LeftButton);
    ASSERT_EVENTUALLY(makerEnded());
    // The exit code is optional, so a process that ended without one does not equal 0 and fails
    // here too, with its description printed.
    EXPECT_EQ(maker->ExitCode(), std::optional<int>(0)) << maker->ExitDescription();
  }
  // Goes from the top menu through "Diagnostic screens" to the code list and back one level. It
  // ends on the diagnostic menu, not on the top menu, so a caller that needs the top menu has to
  // press Escape once more. The expected row count differs between the diagnoses: 25 before the
  // clearing, 5 after it.
  void readCodes(int rows) {
    ASSERT_TRUE(clickItem("Diagnostic screens"));
    ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
    ASSERT_TRUE(clickItem("Read trouble codes"));
    auto* dtc = static_cast<CDtcView*>(frame.view(138));
    // All three conditions are needed together: the screen is the current one, its text is no
    // longer being parsed, and the list has the expected rows. Leaving earlier could cut off the
    // reading that the codes event is checked for.
    ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() == rows);
    QTest::keyClick(dtc->list(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
  }
  // Starts and ends on the diagnostic menu. The same record command starts the recording and, sent
  // again, stops it.
  void recordLiveData() {
    ASSERT_TRUE(clickItem("Live data: four items"));
    auto* live = static_cast<CRdsView*>(frame.view(core::screen::kLiveData));
    ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == core::screen::kLiveData && live->list()->RowCount() == 4);
    live->onCommand(CRdsView::kRecord);
    // Waits for frames, not for a fixed time, so a slow machine still gets a recording with enough
    // points for the graphs of the health report.
    ASSERT_EVENTUALLY(live->recorder().Record().FrameCount() >= 20);
    live->onCommand(CRdsView::kRecord);
    // Sent after the recording has been stopped. It leaves the live data screen, and the wait
    // below confirms that the menu is back.
    live->onCommand(3001);
    ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
  }
  // Starts and ends on the top menu, two levels above the identification screen, hence the two
  // Escapes. The test never enters the VIN: the session gets it from what the program sends on
  // this path.
  void readVin() {
    ASSERT_TRUE(clickItem("Input and information screens"));
    ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));
    ASSERT_TRUE(clickItem("ECU identification"));
    auto* info = static_cast<CVerView*>(frame.view(158));
    // Waits for the contents to be open as well as for the screen number, so Escape does not reach
    // a screen that is still empty.
    ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open());
    QTest::keyClick(info->list(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(menuShows("Input: number 0-100"));
    // This key goes to the menu's list, the one before it to the identification screen's own list.
    QTest::keyClick(list(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(menuShows("Engine control module"));
  }
  // Starts and ends on the top menu. It enters the module by its own item, whereas readCodes goes
  // through "Diagnostic screens", and both lead to a menu with "Read trouble codes". The program
  // shows two messages in turn, a question and then a notice. Each is waited for by its text, so
  // that the second click cannot land on the first message.
  void clearCodes() {
    ASSERT_TRUE(clickItem("Engine control module"));
    ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
    ASSERT_TRUE(clickItem("Clear trouble codes"));
    ASSERT_EVENTUALLY(messageShows("Clear all trouble codes of this module?"));
    QTest::mouseClick(slot(0), Qt::LeftButton);  // Yes
    ASSERT_EVENTUALLY(messageShows("The trouble codes have been cleared."));
    QTest::mouseClick(slot(0), Qt::LeftButton);
    ASSERT_EVENTUALLY(menuShows("Read trouble codes"));
    QTest::keyClick(list(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(menuShows("Engine control module"));
  }

  // One line per event: kind, request and text, as the timeline would name them.
  static std::vector<std::string> linesOf(const core::SessionRecord& record) {
    // Example: a codes event with request 10, the text "Engine control module" and 25 codes
    // becomes "codes 10 Engine control module [25]".
    std::vector<std::string> lines;
    for (const core::SessionEvent& e : record.events) {
      std::string line = core::SessionEventName(e.kind);
      // Request 0 is left out, so such a screen reads just "screen" in the expected lists.
      if (e.request != 0) line += " " + std::to_string(e.request);
      // A screen by its request: the trouble-code screen takes its title only once it has drawn.
      if (!e.text.empty() && e.kind != core::SessionEventKind::Screen) line += " " + e.text;
      // Replaces the line built so far, so neither the request nor the text of a recording takes
      // part in the comparison.
      if (e.kind == core::SessionEventKind::Recording) line = "recording";
      // Only the number of codes is compared here. The codes themselves are checked one by one in
      // the test.
      if (e.kind == core::SessionEventKind::Codes) line += " [" + std::to_string(e.codes.size()) + "]";
      lines.push_back(line);
    }
    return lines;
  }

  // Declared first and so destroyed last: the temporary folder is removed only after the recorder,
  // which writes into it, has been released.
  QTemporaryDir home;
  std::string root;
  std::string vehicle;
  std::shared_ptr<core::SessionRecorder> recorder;
  // Stays true for the rest of the test once the channel has started, across the end of one
  // program and the start of the next.
  bool channelStarted = false;
};

// The steps build on each other: the second diagnosis depends on the clearing in the first, the
// comparison on both sessions on disk, and the page and PDF checks on the comparison. A step added
// to a diagnosis changes its expected event list.
TEST_F(SessionsProcessTest, TwoDiagnosesGiveTheirSessionsAHealthReportAndABeforeAfter) {
  // The first diagnosis.
  ASSERT_NO_FATAL_FAILURE(startMaker());
  ASSERT_NO_FATAL_FAILURE(readCodes(25));
  ASSERT_NO_FATAL_FAILURE(recordLiveData());
  // The recording ends on the diagnostic menu, but readVin starts on the top menu, so one level
  // has to be left in between.
  QTest::keyClick(list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_NO_FATAL_FAILURE(readVin());
  ASSERT_NO_FATAL_FAILURE(clearCodes());
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
  // The clearing passes from one process to the next through this file, which is why it must still
  // be there after the first program has ended.
  EXPECT_TRUE(platform::FileExists(vehicle + "DEMO_CODES_CLEARED"));
  // ReadSession below works from the folder, so whatever the recorder still holds has to be
  // written out first.
  recorder->Flush();
  // Taken now, because the same recorder gives a different folder once the second diagnosis has
  // started.
  const std::string first = recorder->Folder();
  const auto before = core::ReadSession(first);
  ASSERT_TRUE(before.has_value());
  const std::vector<std::string> firstEvents{"start",
                                             "screen",
                                             "screen",  // the systems, then "Diagnostic screens"
                                             "screen 10",
                                             "codes 10 Engine control module [25]",
                                             "screen",  // read, Back
                                             "screen 20",
                                             "recording",
                                             "screen",
                                             "screen",  // four items recorded, Back, Back
                                             "screen",
                                             "vin WVWZZZAUZKW012345",
                                             "screen 50",
                                             "screen",
                                             "screen",  // ECU identification
                                             "screen",
                                             "screen 60",
                                             "message 60 Clear all trouble codes of this module?",
                                             "message 60 The trouble codes have been cleared.",
                                             "screen",
                                             "screen",
                                             "screen 60",
                                             "message 60 End the diagnosis of this vehicle?",
                                             "end normal"};
  // The whole sequence has to match, order included. The indexes used below are positions in this
  // list: 4 is the codes event and 17 the question about clearing. A step added before them shifts
  // both.
  EXPECT_EQ(linesOf(*before), firstEvents);
  EXPECT_EQ(before->events[4].detail, "Engine control module");  // the codes' system: the module named
  // The description is taken from the record itself, so only the code and its status are really
  // compared.
  EXPECT_EQ(before->events[4].codes[0],
            (core::SessionCode{"P0100", before->events[4].codes[0].description, "Current"}));
  EXPECT_EQ(before->events[17].detail, "Yes");  // the button answered
  EXPECT_EQ(before->summary.vin, "WVWZZZAUZKW012345");
  // Exactly one recording, checked with ASSERT because the next line takes the first element.
  ASSERT_EQ(before->recordings.size(), 1u);
  EXPECT_TRUE(platform::FileExists(before->recordings[0]));

  // The second, after the clearing: what is left.
  ASSERT_NO_FATAL_FAILURE(startMaker());
  // The marker is gone by the time the second program shows its first menu, yet the five codes
  // read next still reflect the clearing.
  EXPECT_FALSE(platform::FileExists(vehicle + "DEMO_CODES_CLEARED"));
  ASSERT_NO_FATAL_FAILURE(readCodes(5));
  QTest::keyClick(list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Engine control module"));
  ASSERT_NO_FATAL_FAILURE(readVin());
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
  recorder->Flush();
  const std::string second = recorder->Folder();
  // Both diagnoses went through one recorder, so this shows that the second start event opened a
  // session of its own and did not add to the first.
  ASSERT_NE(first, second);
  const auto after = core::ReadSession(second);
  ASSERT_TRUE(after.has_value());
  const std::vector<std::string> secondEvents{"start",
                                              "screen",
                                              "screen",
                                              "screen 10",
                                              "codes 10 Engine control module [5]",
                                              "screen",
                                              "screen",
                                              "screen",
                                              "vin WVWZZZAUZKW012345",
                                              "screen 50",
                                              "screen",
                                              "screen",
                                              "screen 60",
                                              "message 60 End the diagnosis of this vehicle?",
                                              "end normal"};
  // Shorter than the first list: no live data, no recording and no clearing.
  EXPECT_EQ(linesOf(*after), secondEvents);

  // The comparison, as the page shows it: one row per code.
  const core::SessionComparison diff = core::CompareSessions(*before, *after);
  std::map<std::string, core::CodeChange> changes;
  // Keyed by code, so the checks below do not depend on the order of the rows.
  for (const core::CodeDiffRow& row : diff.codes) changes[row.code] = row.change;
  // One code for each of four outcomes: gone in the second session, there in both with another
  // status, found only in the second, and there in both unchanged.
  EXPECT_EQ(changes["P0100"], core::CodeChange::Cleared);
  EXPECT_EQ(changes["P0420"], core::CodeChange::StatusChanged);
  EXPECT_EQ(changes["P0998"], core::CodeChange::New);
  EXPECT_EQ(changes["C0040"], core::CodeChange::Present);
  EXPECT_TRUE(diff.liveData.empty());  // recorded in the first only

  // The sessions page of data management: both, newest first.
  ASSERT_EQ(frame.SwitchScreen(core::screen::kDataManagement, true), 1);
  auto* data = static_cast<CDataManageView*>(frame.view(core::screen::kDataManagement));
  const int entry = static_cast<int>(data->tabs()->labels().indexOf(QStringLiteral("Sessions")));
  // indexOf gives -1 when no tab has this label. The test stops here and prints the labels that do
  // exist, before the index is used.
  ASSERT_GE(entry, 0) << data->tabs()->labels().join(',').toStdString();
  data->showEntry(entry);
  CSessionsPage* page = data->sessionsPage();
  ASSERT_EVENTUALLY(page->isVisible() && page->sessionList()->topLevelItemCount() == 2);
  QTreeWidget* sessions = page->sessionList();
  // Row 0 is the second diagnosis. Column 1 holds the VIN and column 4 the number of codes, here
  // the five that were left.
  EXPECT_EQ(sessions->topLevelItem(0)->text(1), "WVWZZZAUZKW012345");
  EXPECT_EQ(sessions->topLevelItem(0)->text(4), "5");
  EXPECT_EQ(sessions->topLevelItem(1)->text(4), "13");  // 25 rows, the history codes repeated
  EXPECT_EQ(page->sessions()[0].folder, second);

  // The newer one opened by a click and Enter: its timeline.
  QTest::mouseClick(sessions->viewport(), Qt::LeftButton, {},
                    sessions->visualItemRect(sessions->topLevelItem(0)).center());
  QTest::keyClick(sessions, Qt::Key_Return);
  // The second session has 15 events, so more than ten rows means that the timeline has been
  // filled and not merely shown.
  ASSERT_EVENTUALLY(page->timelineShown() && page->timeline()->topLevelItemCount() > 10);
  EXPECT_EQ(page->timeline()->topLevelItem(0)->text(1), "Diagnosis started");
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("timelineBack")), Qt::LeftButton);
  EXPECT_FALSE(page->timelineShown());

  // Compare: the newer against the earlier session of the vehicle, saved as a PDF.
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sessionCompare")), Qt::LeftButton);
  // Only the newer session is selected, so the page finds the earlier one of the same vehicle by
  // itself. The click returns while the dialog is open, which is why the test can poll for it and
  // then press its buttons.
  ASSERT_EVENTUALLY(page->compareDialog() != nullptr && page->compareDialog()->isVisible());
  CSessionCompareDlg* compare = page->compareDialog();
  // Ties the dialog to the comparison worked out above: the table has one row for each code row of
  // diff.
  EXPECT_EQ(compare->codeTable()->rowCount(), static_cast<int>(diff.codes.size()));
  QTest::mouseClick(compare->findChild<QPushButton*>(QStringLiteral("savePdf")), Qt::LeftButton);
  // An empty path means that nothing was saved. The last message shown is then printed as the
  // likely reason, but only if there is one, since back() on an empty vector is undefined.
  ASSERT_FALSE(compare->savedPath().empty()) << (box.texts.empty() ? "" : box.texts.back());
  const QString compareText = test::PdfText(compare->savedPath());
  for (const char* expected :
       {"Before and After", "WVWZZZAUZKW012345", "P0100", "Cleared", "P0998", "New", "Status changed", "Still present"})
    EXPECT_TRUE(compareText.contains(QString::fromLatin1(expected))) << expected << "\n" << compareText.toStdString();
  compare->close();

  // The health report of the first (with its recording's graphs), with the technician's notes.
  QTest::mouseClick(sessions->viewport(), Qt::LeftButton, {},
                    sessions->visualItemRect(sessions->topLevelItem(1)).center());
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sessionReport")), Qt::LeftButton);
  ASSERT_EVENTUALLY(page->reportDialog() != nullptr && page->reportDialog()->isVisible());
  CHealthReportDlg* report = page->reportDialog();
  // Typed before saving, because the text is looked for in the PDF afterwards.
  QTest::keyClicks(report->notes(), "Replaced the air flow sensor.");
  QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("savePdf")), Qt::LeftButton);
  ASSERT_FALSE(report->savedPath().empty());
  const std::string reportPath = report->savedPath();
  const QString reportText = test::PdfText(reportPath);
  for (const char* expected : {"Health Report", "WVWZZZAUZKW012345", "P0100", "Current",
                               "Replaced the air flow sensor.", "Engine speed", "Finished normally"})
    EXPECT_TRUE(reportText.contains(QString::fromLatin1(expected))) << expected << "\n" << reportText.toStdString();
  EXPECT_GE(test::PdfImageSizes(reportPath).size(), 2u);  // the logo and at least one graph
}

// Deleting asks first (No keeps the session, Yes removes it, by button or by the Delete key);
// two sessions of different vehicles are not compared.
TEST_F(SessionsProcessTest, DeleteAsksFirstAndOnlyTheSameVehicleIsCompared) {
  // Writes a session by hand, without the demo program: a start event and, one second later, a VIN
  // event, each on its own line of events.jsonl. The name serves as both folder and vehicle name.
  // An ASSERT in here leaves only the lambda.
  const auto write = [this](const std::string& name, int64_t t, const std::string& vin) {
    const std::string folder = root + "Sessions/" + name + "/";
    ASSERT_TRUE(platform::CreateFolderPath(folder));
    core::SessionEvent start;
    start.kind = core::SessionEventKind::Start;
    start.timeMs = t;
    start.fields = {{core::kSessionMake, "DEMO"}, {core::kSessionVehicle, name}};
    core::SessionEvent v = core::MakeSessionEvent(core::SessionEventKind::Vin, 0, vin, "VIN");
    v.timeMs = t + 1000;
    ASSERT_TRUE(platform::WriteFileAtomically(
        folder + "events.jsonl", core::EncodeSessionEvent(start) + "\n" + core::EncodeSessionEvent(v) + "\n"));
  };
  write("Car A", 1798977600000, "WVWZZZAUZKW012345");
  // 100,000 ms, that is 100 seconds, later than Car A, so Car B comes first in the list. The VINs
  // differ, which makes them two vehicles.
  write("Car B", 1798977700000, "WVWZZZAUZKW099999");
  ASSERT_EQ(frame.SwitchScreen(core::screen::kDataManagement, true), 1);
  auto* data = static_cast<CDataManageView*>(frame.view(core::screen::kDataManagement));
  data->showEntry(static_cast<int>(data->tabs()->labels().indexOf(QStringLiteral("Sessions"))));
  CSessionsPage* page = data->sessionsPage();
  ASSERT_EVENTUALLY(page->isVisible() && page->sessionList()->topLevelItemCount() == 2);
  QTreeWidget* sessions = page->sessionList();
  EXPECT_EQ(sessions->topLevelItem(0)->text(0), "Car B");

  // What a person checks at both window sizes, on the list and on a timeline.
  for (const QSize size : {QSize(1920, 1080), QSize(1024, 700)}) {
    SCOPED_TRACE(size.width());
    frame.setFixedSize(size);
    // Lets the resize and the new layout take effect before the positions are checked.
    QApplication::processEvents();
    sessions->setFocus();
    std::string faults;
    for (const std::string& f : test::LayoutFaults(&frame)) faults += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "list:" << faults;
    page->openTimeline(0);
    ASSERT_EVENTUALLY(page->timelineShown());
    QApplication::processEvents();
    // Emptied so that faults of the list are not reported a second time as faults of the timeline.
    faults.clear();
    for (const std::string& f : test::LayoutFaults(&frame)) faults += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "timeline:" << faults;
    QTest::keyClick(page->timeline(), Qt::Key_Escape);  // Back: to the list, not out of the screen
    EXPECT_FALSE(page->timelineShown());
    EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kDataManagement);
  }

  // Both selected (click, Ctrl+click), Compare: not the same vehicle.
  QTest::mouseClick(sessions->viewport(), Qt::LeftButton, {},
                    sessions->visualItemRect(sessions->topLevelItem(0)).center());
  QTest::mouseClick(sessions->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    sessions->visualItemRect(sessions->topLevelItem(1)).center());
  // Must hold before Compare is pressed: with a single row chosen, the page looks for an earlier
  // session instead and gives the other message tested below.
  ASSERT_EQ(page->chosenRows().size(), 2u);
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sessionCompare")), Qt::LeftButton);
  ASSERT_FALSE(box.texts.empty());
  EXPECT_NE(box.texts.back().find("not of the same vehicle"), std::string::npos) << box.texts.back();
  EXPECT_EQ(page->compareDialog(), nullptr);
  // One alone has no earlier session of its vehicle.
  QTest::mouseClick(sessions->viewport(), Qt::LeftButton, {},
                    sessions->visualItemRect(sessions->topLevelItem(0)).center());
  // The plain click before this dropped the Ctrl selection, so Car B alone is chosen.
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sessionCompare")), Qt::LeftButton);
  EXPECT_NE(box.texts.back().find("no earlier session"), std::string::npos) << box.texts.back();

  // Delete, No: nothing goes.
  box.answers = {2};
  // The scripted answer 2 is No. Car B is still selected from the click above, so it is the one
  // the question names.
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sessionDelete")), Qt::LeftButton);
  EXPECT_NE(box.texts.back().find("Delete the session Car B"), std::string::npos) << box.texts.back();
  EXPECT_TRUE(platform::DirectoryExists(root + "Sessions/Car B"));
  // The Delete key, Yes: it goes, and the list is read again.
  box.answers = {1};
  QTest::keyClick(sessions, Qt::Key_Delete);
  // The folder is gone as soon as the key press returns, while the list is given time to catch up.
  EXPECT_FALSE(platform::DirectoryExists(root + "Sessions/Car B"));
  ASSERT_EVENTUALLY(sessions->topLevelItemCount() == 1);
  EXPECT_EQ(sessions->topLevelItem(0)->text(0), "Car A");
  EXPECT_TRUE(platform::DirectoryExists(root + "Sessions/Car A"));
}

}  // namespace
}  // namespace torqwin::ui
