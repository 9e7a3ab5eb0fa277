// The OBD-II make's program in its own process against the real shell window and
// torqwin-elmsim on a pseudo-terminal: trouble codes read and cleared after the confirmation,
// live values decoded at raw boundaries, the VIN from a multi-frame answer, and every fault mode
// of the adapter ending in its message with the shell and the program still usable.
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/state/session_values.h"
#include "platform/process.h"
#include "tools/obd/elmsim_process.h"
#include "ui/base/button_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/maker_frame_test.h"
#include "ui/own_channel.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/mult_select_view.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/ver_view.h"
#include "ui/scripted_message_box.h"
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Runs the OBD-II program as a child process and drives it as a user would, with the simulator
// behind its device in the cases that need an adapter. A case creates the simulator first, because
// its device path goes into startMaker, which prepares the make folder, opens the channel and
// waits for the first menu. From there a click on a menu entry sends the answer to the program,
// and the case waits for the next screen before reading cells or clicking again. A visit has to
// end back at the menu, since the next entry and the end of the diagnosis are both clicked there.
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i37-ui-obd-"));

class ObdMakerProcessTest : public test::MakerFrameTest {
 protected:
  // The make's English folder with its code table, as the launch leaves it: the vehicle data
  // directory of the program. The program is started with the simulator's device.
  void startMaker(const std::string& device, const std::string& language = "EN",
                  const QString& firstItem = "Trouble codes") {
    // An ASSERT in a helper leaves just the helper, not the test that called it. Callers therefore
    // wrap startMaker in ASSERT_NO_FATAL_FAILURE, or the case would go on without a running
    // program.
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path resources = TORQWIN_SOURCE_DIR "/resources/obd-ii/" + language;
    // For "EN" this gives OBD-II/EN inside the temporary folder. The level above the language
    // belongs to the make and is where the settings case later finds ADAPTER.txt.
    const std::filesystem::path data = folder.filePath(QString::fromStdString("OBD-II/" + language)).toStdString();
    std::filesystem::create_directories(data);
    // A language without one of the two files is started without it. copy_file throws when the
    // target already exists, so startMaker can run once per folder with the same language.
    for (const char* file : {"DTC.txt", "TEXTS.txt"})
      if (std::filesystem::exists(resources / file)) std::filesystem::copy_file(resources / file, data / file);
    core::CurrentSession().vehicleDataDirectory = data.string() + "/";
    std::string error;
    ASSERT_TRUE(frame.startChannel(&error)) << error;
    logPath = folder.filePath("maker.log").toStdString();
    // The words after the script become $0, $1 and $2: program, log file and device. Quoted that
    // way, a path with spaces stays one word. exec replaces the shell with the program, so the
    // process held in maker, and its exit code, are the program's own and not those of /bin/sh.
    maker = platform::Process::Start(
        "/bin/sh",
        {"-c", "TORQWIN_OBD_DEVICE=\"$2\" exec \"$0\" >\"$1\" 2>&1", TORQWIN_OBD_MAKER_PATH, logPath, device}, "",
        &error);
    ASSERT_NE(maker, nullptr) << error;
    core::CurrentSession().diagnosticProcess = maker;
    // Returning with the menu on screen lets callers click an entry at once. The awaited text
    // depends on the language: the German case has to pass "Fehlercodes", or this wait would run
    // out.
    ASSERT_EVENTUALLY(menuShows(firstItem));
  }
  // Reads the file from the start on every call, so a condition that is polled sees what the
  // program has written since. A file that cannot be opened gives an empty string.
  std::string makerLog() const {
    std::ifstream in(logPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Needs the English main menu on screen. The exit code and the log are read after the process
  // has ended, when both are final.
  void endDiagnosis() {
    ASSERT_TRUE(clickItem("End diagnosis"));
    ASSERT_EVENTUALLY(messageShows("End the OBD-II diagnosis?"));
    QTest::mouseClick(slot(0), Qt::LeftButton);  // Yes
    ASSERT_EVENTUALLY(maker && !maker->Running());
    EXPECT_EQ(maker->ExitCode(), std::optional<int>(0)) << maker->ExitDescription();
    EXPECT_NE(makerLog().find("MAKER: end of diagnosis"), std::string::npos) << makerLog();
  }

  // Compares the beginning, because some messages go on with further explanation. An already
  // answered message does not count: it can still be on screen after the click, and a wait for the
  // next message with the same text would otherwise end too early.
  bool messageStartsWith(const QString& text) {
    auto* view = static_cast<CMsgView*>(frame.view(164));
    return frame.GetCurrentScreenId() == 164 && view->messageText().startsWith(text) && !view->model().Answered();
  }
  // Takes the first row whose cell equals the text exactly and returns false if there is none. The
  // row is scrolled into view first, because the click goes to its place on the visible list.
  static bool clickRowWithText(CMultiCtrl* l, int column, const QString& text) {
    for (int row = 0; row < l->RowCount(); ++row) {
      if (l->GetCellText(row, column) != text) continue;
      l->ShowRow(row);
      QTest::mouseClick(l, Qt::LeftButton, {}, l->rowRect(row).center());
      return true;
    }
    return false;
  }
  // The trouble-code table once drawn.
  CDtcView* codes(int rows) {
    // Serves as wait condition and as access to the view: it gives nullptr until the table is on
    // screen, parsed and has exactly the expected number of rows. Use the result directly only
    // after a wait for the same count has succeeded.
    auto* dtc = static_cast<CDtcView*>(frame.view(138));
    return frame.GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() == rows ? dtc : nullptr;
  }

  QTemporaryDir folder;
  std::string logPath;
};

// One simulator serves the whole case, so the order matters: codes, freeze frame and monitors are
// read before the clearing, which changes what the same entries show afterwards.
TEST_F(ObdMakerProcessTest, CodesClearedAfterConfirmationLiveValuesAtBoundariesAndVin) {
  test::ElmSimProcess sim({"--value", "0C=FFFF", "--value", "05=00", "--value", "0D=FF"});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device()));

  // Stored codes of both control units (the engine's in a multi-frame answer), pending and
  // permanent: generic ones with the table's text, the manufacturer's marked as such.
  ASSERT_TRUE(clickItem("Trouble codes"));
  ASSERT_EVENTUALLY(codes(7) != nullptr);
  CMultiCtrl* table = codes(7)->list();
  // Rows are compared by position: five stored codes, three from 7E8 and two from 7E9, then one
  // pending and one permanent. P0420 stands there twice, as stored and as permanent, so a code
  // alone does not identify a row.
  const std::vector<std::array<QString, 3>> expected{
      {"P0301", "Misfire detected in cylinder 1", "Stored, ECU 7E8"},
      {"P0420", "Catalyst efficiency below threshold, bank 1", "Stored, ECU 7E8"},
      {"P0133", "Oxygen sensor, bank 1 sensor 1: slow response", "Stored, ECU 7E8"},
      {"P0700", "Transmission control system: fault reported (read the transmission control unit)", "Stored, ECU 7E9"},
      {"P1745", "manufacturer-specific", "Stored, ECU 7E9"},
      {"P0171", "Fuel mixture too lean, bank 1", "Pending, ECU 7E8"},
      {"P0420", "Catalyst efficiency below threshold, bank 1", "Permanent, ECU 7E8"}};
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(table->GetCellText(row, column), expected[static_cast<size_t>(row)][static_cast<size_t>(column)])
          << row << "/" << column;
  // A row tells what kind of code it is.
  QTest::mouseClick(table, Qt::LeftButton, {}, table->rowRect(4).center());
  // The row clicked is index 4 of the expected table, P1745, the one without a description of its
  // own.
  ASSERT_EVENTUALLY(messageStartsWith("P1745: manufacturer-specific"));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(codes(7) != nullptr);
  QTest::keyClick(codes(7)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // The freeze frame the first code stored, and the monitors before clearing.
  auto* info = static_cast<CVerView*>(frame.view(158));
  // Looks a value up by the name in column 0, so the checks do not depend on the order of the
  // rows. A missing name comes back as "(no row ...)", which makes the failed comparison say what
  // was missing.
  const auto infoRow = [info](const QString& name) {
    for (int row = 0; row < info->list()->RowCount(); ++row)
      if (info->list()->GetCellText(row, 0) == name) return info->list()->GetCellText(row, 1);
    return QString("(no row %1)").arg(name);
  };
  ASSERT_TRUE(clickItem("Freeze frame"));
  // The same view shows the freeze frame, the monitors and the vehicle information. Each visit
  // therefore waits until it is open and filled before a cell is read.
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open() && info->list()->RowCount() == 6);
  EXPECT_EQ(infoRow("Trouble code that stored it"), "P0301");
  EXPECT_EQ(infoRow("Engine speed"), "1550 rpm");
  EXPECT_EQ(infoRow("Engine coolant temperature"), "20 \u00B0C");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_TRUE(clickItem("Readiness monitors"));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open() && info->list()->RowCount() > 0);
  EXPECT_EQ(infoRow("MIL (ECU 7E8)"), "On");
  EXPECT_EQ(infoRow("Catalyst (ECU 7E8)"), "Complete");
  // Agrees with the code table, where 7E9 has two stored codes, P0700 and P1745.
  EXPECT_EQ(infoRow("Stored trouble codes (ECU 7E9)"), "2");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // Clearing asks first and says what else it resets; No clears nothing.
  ASSERT_TRUE(clickItem("Clear trouble codes"));
  ASSERT_EVENTUALLY(messageStartsWith("Clear the trouble codes of all control units?"));
  auto* message = static_cast<CMsgView*>(frame.view(164));
  EXPECT_TRUE(message->messageText().contains("readiness monitors"));
  EXPECT_TRUE(message->messageText().contains("freeze frame"));
  QTest::mouseClick(slot(1), Qt::LeftButton);  // No
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  // The menu would also come back if the answer had been misread, so the log has to show that the
  // program took it as a No.
  EXPECT_NE(makerLog().find("MAKER: clear: declined"), std::string::npos);
  ASSERT_TRUE(clickItem("Clear trouble codes"));
  ASSERT_EVENTUALLY(messageStartsWith("Clear the trouble codes of all control units?"));
  QTest::mouseClick(slot(0), Qt::LeftButton);  // Yes
  ASSERT_EVENTUALLY(messageShows("The trouble codes have been cleared."));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_TRUE(clickItem("Trouble codes"));
  // Of the seven rows the five stored and the one pending are gone, which leaves 7 - 5 - 1 = 1.
  ASSERT_EVENTUALLY(codes(1) != nullptr);  // the permanent code stays
  EXPECT_EQ(codes(1)->list()->GetCellText(0, 2), "Permanent, ECU 7E8");
  QTest::keyClick(codes(1)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // After clearing: no freeze frame, the monitors have to run again, the MIL is off.
  ASSERT_TRUE(clickItem("Freeze frame"));
  ASSERT_EVENTUALLY(messageShows("No freeze frame is stored."));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_TRUE(clickItem("Readiness monitors"));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open() && info->list()->RowCount() > 0);
  EXPECT_EQ(infoRow("MIL (ECU 7E8)"), "Off");
  EXPECT_EQ(infoRow("Catalyst (ECU 7E8)"), "Not complete");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // The VIN, assembled from three frames.
  ASSERT_TRUE(clickItem("Vehicle information"));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open() && info->list()->RowCount() > 0);
  EXPECT_EQ(info->list()->GetCellText(0, 0), "VIN");
  // Three bytes of response header and 17 characters make 20 bytes, which fill a first frame of 6
  // and two further frames of 7. A lost or swapped frame would show up in this text.
  EXPECT_EQ(info->list()->GetCellText(0, 1), "1T0RQW1N5PA000042");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // Live data: three values chosen from the supported ones, pinned at raw FFFF, 00 and FF.
  ASSERT_TRUE(clickItem("Live data"));
  auto* select = static_cast<CMultSelectView*>(frame.view(160));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 160 && select->model().Open());
  ASSERT_TRUE(clickRowWithText(select->list(), 0, "Engine speed (rpm)"));
  ASSERT_TRUE(clickRowWithText(select->list(), 0, "Engine coolant temperature (\u00B0C)"));
  ASSERT_TRUE(clickRowWithText(select->list(), 0, "Vehicle speed (km/h)"));
  select->onCommand(3004);
  auto* live = static_cast<CRdsView*>(frame.view(161));
  // Waits for the value in the last row and not just for three rows, since a row can be there
  // before its value.
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 161 && live->list()->RowCount() == 3 &&
                    live->list()->GetCellText(2, 1) == "255");
  // The rows were clicked as engine speed, coolant temperature, vehicle speed, but appear as
  // coolant temperature, engine speed, vehicle speed. That is the rising order of their
  // identifiers 05, 0C and 0D, not the order of the clicks.
  EXPECT_EQ(live->list()->GetCellText(0, 0), "Engine coolant temperature");
  // The temperature is the raw byte less 40, so raw 00 gives 0 - 40 = -40, the lowest value it can
  // show.
  EXPECT_EQ(live->list()->GetCellText(0, 1), "-40");
  EXPECT_EQ(live->list()->GetCellText(1, 0), "Engine speed");
  // Engine speed is the raw 16-bit value divided by 4: FFFF is 65535, and 65535 / 4 = 16383.75 is
  // shown rounded as 16384.
  EXPECT_EQ(live->list()->GetCellText(1, 1), "16384");
  EXPECT_EQ(live->list()->GetCellText(1, 2), "rpm");
  EXPECT_EQ(live->list()->GetCellText(2, 2), "km/h");
  live->onCommand(3001);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// A car on the older K-line protocol: the same screens from lines with headers and checksums.
TEST_F(ObdMakerProcessTest, OlderProtocolCodesAndVin) {
  test::ElmSimProcess sim({"--iso9141"});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device()));
  ASSERT_TRUE(clickItem("Trouble codes"));
  ASSERT_EVENTUALLY(codes(7) != nullptr);
  // The table has the same seven rows in this protocol, but the control units are named 10 and 18
  // where the other case has 7E8 and 7E9.
  EXPECT_EQ(codes(7)->list()->GetCellText(0, 0), "P0301");
  EXPECT_EQ(codes(7)->list()->GetCellText(0, 2), "Stored, ECU 10");
  EXPECT_EQ(codes(7)->list()->GetCellText(4, 1), "manufacturer-specific");
  EXPECT_EQ(codes(7)->list()->GetCellText(4, 2), "Stored, ECU 18");
  QTest::keyClick(codes(7)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_TRUE(clickItem("Vehicle information"));
  auto* info = static_cast<CVerView*>(frame.view(158));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 158 && info->model().Open() && info->list()->RowCount() > 0);
  EXPECT_EQ(info->list()->GetCellText(0, 1), "1T0RQW1N5PA000042");
  QTest::keyClick(info->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// One adapter fault and what the user sees of it. The fault name goes to the simulator and also
// becomes the end of the test's name.
struct FaultCase {
  const char* fault;
  const char* message;  // how the message begins; empty: the codes are shown
};
class ObdFaultTest : public ObdMakerProcessTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ObdFaultTest, EachFaultGivesItsMessageAndTheDiagnosisGoesOn) {
  const std::string fault = GetParam().fault;
  // The delay is passed with every fault. In the "slow" case all seven codes are still expected,
  // so late answers must not be cut off or reported as an error.
  test::ElmSimProcess sim({"--fault", fault, "--slow-ms", "150"});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device()));
  ASSERT_TRUE(clickItem("Trouble codes"));
  if (std::string(GetParam().message).empty()) {
    ASSERT_EVENTUALLY(codes(7) != nullptr);
    QTest::keyClick(codes(7)->list(), Qt::Key_Escape);
  } else {
    // Retry asks the adapter again and gets the same answer; Cancel returns to the menu.
    ASSERT_EVENTUALLY(messageStartsWith(GetParam().message));
    QTest::mouseClick(slot(0), Qt::LeftButton);  // Retry
    // The message after Retry has the same text as the first, so the text cannot tell them apart.
    // This waits for a message that is open for an answer and for the program's log entry before
    // Cancel is clicked.
    ASSERT_EVENTUALLY(static_cast<CMsgView*>(frame.view(164))->model().Answered() == false &&
                      makerLog().find("-> 5") != std::string::npos);
    ASSERT_EVENTUALLY(messageStartsWith(GetParam().message));
    QTest::mouseClick(slot(1), Qt::LeftButton);  // Cancel
  }
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// The last argument names each test after its fault. GoogleTest wants these names unique and made
// of letters, digits and underscores, which holds for a new fault too.
INSTANTIATE_TEST_SUITE_P(
    Faults, ObdFaultTest,
    ::testing::Values(FaultCase{"slow", ""}, FaultCase{"nodata", "No control unit answered (NO DATA)."},
                      FaultCase{"unknown", "The adapter did not understand the request (\"?\")."},
                      FaultCase{"stopped", "The adapter stopped the request (STOPPED)."},
                      FaultCase{"unable", "The adapter found no OBD-II protocol on the vehicle (UNABLE TO CONNECT)."},
                      FaultCase{"businit", "The vehicle's diagnostic bus could not be started (BUS INIT: ...ERROR)."},
                      FaultCase{"garbled", "The adapter's answer could not be read."},
                      FaultCase{"silent", "The adapter does not answer."}),
    [](const auto& info) { return std::string(info.param.fault); });

// The adapter falls silent in the middle of a diagnosis: the program says so instead of waiting,
// and once the adapter answers again the next entry connects anew.
TEST_F(ObdMakerProcessTest, AdapterFallingSilentMidDiagnosisThenBack) {
  ASSERT_TRUE(folder.isValid());
  const std::string faultFile = folder.filePath("fault").toStdString();
  // A fault file, unlike a fixed fault, can change while the simulator runs. It does not exist yet
  // here, so the first reading of the codes goes through normally.
  test::ElmSimProcess sim({"--fault-file", faultFile});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device()));
  ASSERT_TRUE(clickItem("Trouble codes"));
  ASSERT_EVENTUALLY(codes(7) != nullptr);
  QTest::keyClick(codes(7)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next click. Opening it again later empties it first, and "none" replaces "silent".
  std::ofstream(faultFile) << "silent\n";
  ASSERT_TRUE(clickItem("Live data"));
  ASSERT_EVENTUALLY(messageStartsWith("The adapter does not answer."));
  // Here the first button leads back to the menu, whereas in the fault cases it is Retry and asks
  // the adapter again.
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));

  std::ofstream(faultFile) << "none\n";
  ASSERT_TRUE(clickItem("Trouble codes"));
  ASSERT_EVENTUALLY(codes(7) != nullptr);
  QTest::keyClick(codes(7)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// The adapter settings: device and speed chosen as single selections, kept in the make folder.
TEST_F(ObdMakerProcessTest, AdapterSettingsChosenAndKeptInTheMakeFolder) {
  test::ElmSimProcess sim({});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device()));
  ASSERT_TRUE(clickItem("Adapter settings"));
  auto* select = static_cast<CMultSelectView*>(frame.view(160));
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 160 && select->model().Open() && select->model().SingleMode());
  ASSERT_TRUE(clickRowWithText(select->list(), 1, "/dev/rfcomm0"));
  select->onCommand(3004);
  // Device and speed are chosen on the same screen, so its number already holds for the first
  // list. The speed in the first row shows that the second list has arrived.
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == 160 && select->model().Open() &&
                    select->list()->GetCellText(0, 1) == "38400 Bd");
  ASSERT_TRUE(clickRowWithText(select->list(), 1, "115200 Bd"));
  select->onCommand(3004);
  ASSERT_EVENTUALLY(messageShows("The adapter settings have been saved: /dev/rfcomm0, 115200 Bd"));
  std::ifstream in(folder.filePath("OBD-II/ADAPTER.txt").toStdString());
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  // The whole file is compared, so an additional line would fail as well. The speed is stored as a
  // bare number, without the "Bd" of the list.
  EXPECT_EQ(saved, "DEVICE=/dev/rfcomm0\nBAUD=115200\n");
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

// The German folder: the program's texts and the code descriptions in German, values unchanged.
TEST_F(ObdMakerProcessTest, GermanFolderShowsGermanTexts) {
  test::ElmSimProcess sim({"--ecus", "1"});
  ASSERT_TRUE(sim.ok());
  ASSERT_NO_FATAL_FAILURE(startMaker(sim.device(), "DE", "Fehlercodes"));
  EXPECT_EQ(list()->GetCellText(8, 0), "Diagnose beenden");
  ASSERT_TRUE(clickItem("Fehlercodes"));
  // With one control unit the two stored codes of 7E9 are missing: 7 - 2 = 5 rows, and the
  // permanent code moves up to index 4.
  ASSERT_EVENTUALLY(codes(5) != nullptr);
  EXPECT_EQ(codes(5)->list()->GetCellText(0, 1), "Verbrennungsaussetzer Zylinder 1");
  EXPECT_EQ(codes(5)->list()->GetCellText(0, 2), "Gespeichert, Steuergerät 7E8");
  EXPECT_EQ(codes(5)->list()->GetCellText(4, 2), "Permanent, Steuergerät 7E8");
  QTest::keyClick(codes(5)->list(), Qt::Key_Escape);
  ASSERT_EVENTUALLY(menuShows("Fehlercodes"));
  // The steps of endDiagnosis are written out here because that helper looks for the English
  // texts.
  ASSERT_TRUE(clickItem("Diagnose beenden"));
  ASSERT_EVENTUALLY(messageShows("Die OBD-II-Diagnose beenden?"));
  QTest::mouseClick(slot(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(maker && !maker->Running());
  EXPECT_EQ(maker->ExitCode(), std::optional<int>(0));
}

TEST_F(ObdMakerProcessTest, AdapterThatCannotBeOpenedPointsToTheSettings) {
  // No simulator runs and the path does not exist, yet the program must still reach its menu. The
  // failure is expected when an entry needs the adapter, and the program must afterwards end
  // normally.
  ASSERT_NO_FATAL_FAILURE(startMaker("/dev/nonexistent-obd-adapter"));
  ASSERT_TRUE(clickItem("Live data"));
  ASSERT_EVENTUALLY(messageStartsWith("The adapter could not be opened: /dev/nonexistent-obd-adapter"));
  EXPECT_TRUE(static_cast<CMsgView*>(frame.view(164))->messageText().endsWith("under Adapter settings."));
  QTest::mouseClick(slot(1), Qt::LeftButton);  // Cancel
  ASSERT_EVENTUALLY(menuShows("Trouble codes"));
  ASSERT_NO_FATAL_FAILURE(endDiagnosis());
}

}  // namespace
}  // namespace torqwin::ui
