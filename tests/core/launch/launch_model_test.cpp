#include "core/launch/launch_model.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/settings/settings_store.h"
#include "core/state/session_values.h"
#include "core/vci/vci_test_support.h"
#include "platform/process.h"

namespace torqwin::core {
namespace {

using test::ProgramFolder;
using test::SimProcess;

// Keeps the texts in the order shown and returns the preset answer; in the demo mode test 1 goes
// on with the start and 2 gives it up.
class FakeBox : public IMessageBox {
 public:
  int PopMessage(const std::string& text, const MessageBoxOptions&) override {
    texts.push_back(text);
    return answer;
  }
  std::vector<std::string> texts;
  int answer = 1;
};

// Navigation and progress calls are kept as lists, so tests can check their order and number. Of
// the status line only the last call is kept.
class FakeView : public ILaunchView {
 public:
  void SetNavigationEnabled(bool enabled) override { navigation.push_back(enabled); }
  void SetStatusLine(const std::string& text, bool visible) override {
    status = text;
    statusVisible = visible;
  }
  void SetProgressVisible(bool visible) override { progressVisible.push_back(visible); }
  void SetProgress(int value) override { progress.push_back(value); }
  // Shares ownership of the process, so a test can still wait for it after the model has let go.
  void DiagnosticProgramStarted(const std::shared_ptr<platform::Process>& p) override { started = p; }

  std::vector<bool> navigation;
  std::string status;
  bool statusVisible = false;
  std::vector<bool> progressVisible;
  std::vector<int> progress;
  std::shared_ptr<platform::Process> started;
};

class LaunchModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TORQWIN_VCI_DEVICE");
    ::unsetenv("TORQWIN_VCI_TCP");
    Settings().Reset(folder_.path() + "settings.xml");
    CurrentSession() = SessionValues{};
    makeFolder_ = folder_.path() + "SCAN/EUROPE/BENZ/";
    platform::CreateFolderPath(makeFolder_ + "EN");
    folder_.write("SCAN/EUROPE/BENZ/EN/EN.txt", "Benz V2.10\r\nEngine\r\nABS");
    LinkOptions options;
    options.timeoutMs = 400;
    options.idlePollUs = 50;
    ConfigureShellLink(CurrentSession(), options);
  }
  void TearDown() override {
    if (CurrentSession().diagnosticProcess) {
      CurrentSession().diagnosticProcess->Terminate();
      CurrentSession().diagnosticProcess->WaitFor(2000);
    }
    CurrentSession() = SessionValues{};
    ResetLink();
    ConfigureLink({});
    sim_.reset();
  }

  // A MAKER.exe that leaves a marker file and ends.
  void writeMaker(mode_t mode = 0755) {
    const std::string path = makeFolder_ + "EN/MAKER.exe";
    // The script's first line lets the system run it in spite of the .exe name. Whether it can be
    // started depends on the mode set afterwards.
    folder_.write("SCAN/EUROPE/BENZ/EN/MAKER.exe", "#!/bin/sh\necho started > '" + markerPath() + "'\n");
    ::chmod(path.c_str(), mode);
  }
  std::string markerPath() const { return folder_.path() + "maker-started"; }

  void startSim(std::vector<std::string> args) {
    // The caller's options end up between --pty and the output files. Those files lie in the test
    // folder, where payloads() and the tests read them.
    args.insert(args.begin(), "--pty");
    args.insert(args.end(), {"--trace", folder_.path() + "sim.trace", "--image-out", folder_.path() + "sim.image"});
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->ok());
    folder_.pointLinkAt(*sim_);
    // Dropping the link after the new address is set keeps a link opened earlier from being used
    // on.
    ResetLink();
  }

  std::unique_ptr<LaunchModel> makeModel() {
    LaunchModel::Environment env;
    env.text = [](uint32_t) { return std::string(); };
    env.language = "EN";
    env.diagDebugFlag = 0;
    env.vciTimings.runProgramWaitMs = 0;
    env.vciTimings.chunkPauseMs = 0;
    auto model = std::make_unique<LaunchModel>(view_, box_, CurrentSession(), env);
    model->Activate(makeFolder_, "Benz", 131);
    model->LoadVersionList();
    return model;
  }

  // Runs the start request step by step, as the view's timer would (without its pauses).
  void runStart(LaunchModel& model) {
    // Each step returns the pause before the next one, or kLaunchDone at the end. The limit of 50
    // steps turns a start that never finishes into a failed check instead of an endless loop.
    int delay = model.RequestStart();
    for (int steps = 0; delay != kLaunchDone && steps < 50; ++steps) delay = model.Advance();
    EXPECT_FALSE(model.Starting());
  }

  // Waits for the script to end before looking for its marker, as the file may not be there yet
  // right after the start. Returns false if the view was never handed a process.
  bool waitForMaker() {
    if (!view_.started) return false;
    view_.started->WaitFor(5000);
    return platform::FileExists(markerPath());
  }

  std::vector<std::string> payloads() const { return test::TracedPayloads(folder_.path() + "sim.trace"); }

  ProgramFolder folder_;
  std::string makeFolder_;
  std::unique_ptr<SimProcess> sim_;
  FakeBox box_;
  FakeView view_;
};

TEST_F(LaunchModelTest, NormalStartDownloadsLinkBinSelectsFamilyAndStartsMaker) {
  std::string image(4000, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  image[1024] = 7, image[1025] = 0, image[1026] = 0, image[1027] = 0;
  folder_.write("LINK.bin", image);
  writeMaker();
  WriteSettingString("COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "y");  // counts as "Y"
  startSim({"--pages", "8:3"});
  auto model = makeModel();
  EXPECT_EQ(CurrentSession().vehicleDataDirectory, makeFolder_ + "EN/");

  runStart(*model);

  EXPECT_EQ(folder_.read("sim.image"), image);
  const auto sent = payloads();
  ASSERT_FALSE(sent.empty()) << "frames sent to the VCI";
  EXPECT_EQ(sent.front(), "00 FE 00");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "00 01"), sent.end());
  EXPECT_EQ(sent.back(), "05 01 00 01");  // BENZ is family 1
  EXPECT_TRUE(waitForMaker());
  EXPECT_EQ(CurrentSession().diagnosticProcess, view_.started);
  EXPECT_EQ(CurrentSession().launchFlag, 1);
  EXPECT_EQ(view_.status, "Launching the diagnostic program...");
  EXPECT_EQ(view_.navigation, (std::vector<bool>{false, true}));
  ASSERT_FALSE(view_.progress.empty());
  EXPECT_EQ(view_.progressVisible, (std::vector<bool>{true, false}));
  EXPECT_TRUE(box_.texts.empty());

  const auto log = folder_.commLog();
  const std::vector<std::string> expected = {
      "BenzVersionView::OnEnter() start", "ConnectBlueTooth() start", "ConnectBlueTooth() ok",
      "GetSerialNumber()01 00 FE 00 ok",  "second send 00 01",        "00 01 second send ok"};
  auto at = log.begin();
  for (const auto& e : expected) {
    at = std::find(at, log.end(), e);
    EXPECT_NE(at, log.end()) << "missing or out of order: " << e;
  }
}

TEST_F(LaunchModelTest, DemoModeAsksFirstSendsNothingToTheVciAndStillStartsMaker) {
  writeMaker();
  startSim({});
  CurrentSession().runMode = "1";
  auto model = makeModel();

  box_.answer = 2;
  runStart(*model);
  EXPECT_EQ(box_.texts, (std::vector<std::string>{"Run Mode : Demo"}));
  EXPECT_FALSE(view_.started);

  box_.answer = 1;
  runStart(*model);
  EXPECT_TRUE(waitForMaker());
  EXPECT_TRUE(payloads().empty());
  EXPECT_TRUE(view_.navigation.empty() || view_.navigation.back());
  EXPECT_EQ(folder_.read("sim.image"), "");
}

// A make whose program brings its own link: no frame reaches the VCI, no question is asked,
// and the program starts with the same status line and session values as after a VCI start.
TEST_F(LaunchModelTest, OwnLinkMarkerSkipsTheVciStepsAndStartsMaker) {
  folder_.write("SCAN/EUROPE/BENZ/ownlink.txt", "");  // any letter case
  writeMaker();
  startSim({"--pages", "8:3"});
  auto model = makeModel();
  EXPECT_TRUE(model->OwnLink());

  runStart(*model);

  EXPECT_TRUE(waitForMaker());
  EXPECT_TRUE(payloads().empty()) << "frames sent to the VCI";
  EXPECT_EQ(folder_.read("sim.image"), "");
  EXPECT_TRUE(box_.texts.empty());
  EXPECT_EQ(CurrentSession().diagnosticProcess, view_.started);
  EXPECT_EQ(CurrentSession().launchFlag, 1);
  EXPECT_EQ(view_.status, "Launching the diagnostic program...");
  EXPECT_TRUE(view_.progress.empty() || view_.progress.back() == 0);
  const auto log = folder_.commLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Benz: the diagnostic program brings its own link; no VCI steps"),
            log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "ConnectBlueTooth() start"), log.end());
}

// The start leaves word for the end of the diagnosis whether a VCI was used: a make with its own
// link marks it, the next start of an ordinary make (here in demonstration mode) clears it.
TEST_F(LaunchModelTest, StartMarksWhetherTheProgramBringsItsOwnLink) {
  folder_.write("SCAN/EUROPE/BENZ/OWNLINK.txt", "");
  writeMaker();
  auto model = makeModel();
  runStart(*model);
  ASSERT_TRUE(waitForMaker());
  EXPECT_TRUE(CurrentSession().ownLinkProgram);

  // The program has ended (request 254 forgets it); the make loses its marker.
  CurrentSession().diagnosticProcess.reset();
  view_.started.reset();
  ASSERT_TRUE(std::filesystem::remove(markerPath()));
  ASSERT_TRUE(std::filesystem::remove(makeFolder_ + "OWNLINK.txt"));
  CurrentSession().runMode = "1";
  model = makeModel();
  EXPECT_FALSE(model->OwnLink());
  runStart(*model);
  ASSERT_TRUE(waitForMaker());
  EXPECT_FALSE(CurrentSession().ownLinkProgram);
}

// The marker counts only in the make folder: one in the language folder is not the make's, and
// a make with the marker but without its program says so like any make.
TEST_F(LaunchModelTest, OwnLinkMarkerOnlyInTheMakeFolderAndMakerStillRequired) {
  folder_.write("SCAN/EUROPE/BENZ/EN/OWNLINK.txt", "");
  startSim({"--pages", "8:3"});
  {
    auto model = makeModel();
    EXPECT_FALSE(model->OwnLink());
    runStart(*model);
    EXPECT_EQ(view_.status, "  Diagnostic program MAKER.exe not found!");
  }
  const auto connects = [this] {
    const auto log = folder_.commLog();
    return std::count(log.begin(), log.end(), "ConnectBlueTooth() start");
  };
  EXPECT_EQ(connects(), 1) << "the VCI steps ran";
  folder_.write("SCAN/EUROPE/BENZ/OWNLINK.txt", "");
  auto model = makeModel();
  view_.status.clear();
  runStart(*model);
  EXPECT_EQ(view_.status, "  Diagnostic program MAKER.exe not found!");
  EXPECT_EQ(connects(), 1) << "the VCI steps ran again";
  EXPECT_FALSE(view_.started);
}

// No simulator is started, because the setting is refused before any device is needed. The status
// line is hidden again and navigation comes back on.
TEST_F(LaunchModelTest, BluetoothSettingOtherThanYOrNFailsTheConnection) {
  WriteSettingString("COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "X");
  writeMaker();
  auto model = makeModel();
  runStart(*model);
  EXPECT_EQ(box_.texts,
            (std::vector<std::string>{"Connect Tracmon failed, Please make sure WIFI/Bluetooth connected correctly."}));
  EXPECT_FALSE(view_.statusVisible);
  EXPECT_EQ(view_.navigation, (std::vector<bool>{false, true}));
  EXPECT_FALSE(view_.started);
}

TEST_F(LaunchModelTest, MissingMakerAndProcessCreationFailureShowTheirStatus) {
  CurrentSession().runMode = "1";
  auto model = makeModel();
  runStart(*model);
  EXPECT_EQ(view_.status, "  Diagnostic program MAKER.exe not found!");
  EXPECT_TRUE(view_.statusVisible);

  writeMaker(0644);  // present but not executable: EACCES
  runStart(*model);
  EXPECT_EQ(view_.status, "13Launching the diagnostic program failed!");
  EXPECT_FALSE(CurrentSession().diagnosticProcess);
  EXPECT_FALSE(view_.started);
}

TEST_F(LaunchModelTest, StartWhileADiagnosticProgramRunsDoesNothing) {
  CurrentSession().diagnosticProcess = platform::Process::Start("/bin/sleep", {"30"}, {});
  ASSERT_TRUE(CurrentSession().diagnosticProcess);
  writeMaker();
  auto model = makeModel();
  runStart(*model);
  EXPECT_TRUE(view_.navigation.empty());
  EXPECT_FALSE(view_.started);
  EXPECT_FALSE(view_.statusVisible);
}

TEST_F(LaunchModelTest, ProgramEndingWithoutRequest254FreesTheChannel) {
  std::shared_ptr<platform::Process> crashed = platform::Process::Start("/bin/sh", {"-c", "exit 3"}, {});
  ASSERT_TRUE(crashed);
  ASSERT_TRUE(crashed->WaitFor(5000));
  CurrentSession().diagnosticProcess = crashed;
  DiagnosisSession session(CurrentSession(), Display());
  const auto message = DiagnosticProgramEnded(session, crashed);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("exit code 3"), std::string::npos) << *message;
  EXPECT_FALSE(CurrentSession().diagnosticProcess);
  // After request 254 the handle is already gone: nothing more happens.
  EXPECT_FALSE(DiagnosticProgramEnded(session, crashed));
}

// The title keeps its carriage return, while the version line read from the same file has it
// removed.
TEST_F(LaunchModelTest, DescriptionAndManualOfTheMake) {
  auto model = makeModel();
  EXPECT_EQ(model->DescriptionTitle(), "Benz V2.10\r");
  EXPECT_EQ(model->DescriptionBody(), "Engine\r\nABS");
  EXPECT_EQ(LaunchDescriptionBody(), "Engine\r\nABS");
  ASSERT_EQ(model->Versions().size(), 1u);
  EXPECT_EQ(model->Versions()[0].line, "Benz V2.10");
  EXPECT_FALSE(model->ManualAvailable());

  folder_.write("SCAN/EUROPE/BENZ/EN/BENZ_EN.pdf", "%PDF");
  // The manual is already there at this point, so the false result comes from the missing viewer
  // alone.
  EXPECT_FALSE(model->CheckManual());  // no viewer in the program folder, none on the desktop
  platform::CreateFolderPath(folder_.path() + "tools/PDF");
  folder_.write("tools/PDF/PDFReader.exe", "#!/bin/sh\n");
  EXPECT_TRUE(model->CheckManual());
  EXPECT_EQ(model->ManualPath(), makeFolder_ + "EN/BENZ_EN.pdf");
  EXPECT_EQ(model->Viewer(), ManualViewer::ProgramFolder);

  // Another make without a description shows none.
  platform::CreateFolderPath(folder_.path() + "SCAN/EUROPE/BMW/EN");
  // Activating another make on the same model has to replace the old description, also in the copy
  // that LaunchDescriptionBody returns.
  model->Activate(folder_.path() + "SCAN/EUROPE/BMW/", "BMW", 131);
  model->LoadVersionList();
  EXPECT_EQ(model->DescriptionBody(), "");
  EXPECT_EQ(LaunchDescriptionBody(), "");
}

}  // namespace
}  // namespace torqwin::core
