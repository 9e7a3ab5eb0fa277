// Chaos across processes: the real main frame (offscreen) launches MAKER.exe from a temporary
// program folder as a technician would, and the diagnostic program misbehaves: it is killed right
// after it sends a request (for every request code, while the shell holds the semaphore, while a
// message box is open), it floods requests, it never takes the semaphore back or never gives it
// back; and the shell's recorder is killed while it saves recordings. After each case the shell is
// usable: a new diagnosis with the demo program starts and its menus answer.
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/channel/display_channel.h"
#include "core/recordings/live_recorder.h"
#include "core/recordings/recording_index.h"
#include "core/state/session_values.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/frame/bars.h"
#include "ui/launch/version_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/rds_view.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::test {
namespace {

constexpr int kWaitMs = 20000;  // an upper bound for a slow machine, never a pause
const char* const kMaker = "SCAN/EUROPE/ALDEN/EN/MAKER.exe";

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

std::string shellQuoted(const std::string& arg) { return "'" + arg + "'"; }

// Request 255 as a program sends it first: database version "1.01", second number "0".
const std::string kStartRequest = "req:255:" + hex({0, '1', '.', '0', '1', 0, '0', 0}) + ":4";

// One request a program sends: its code and payload (from offset 4).
struct Request {
  std::string name;
  uint8_t code;
  std::vector<uint8_t> payload;
};

// Every request code the shell takes: each screen's request as the screen models' test requests
// write it (their first byte is the fuzzer's variation byte, then the buffer from offset 0), then
// the codes the dispatcher answers itself.
std::vector<Request> everyRequest() {
  std::vector<Request> requests;
  const std::filesystem::path seeds = std::filesystem::path(TORQWIN_SOURCE_DIR) / "tests/fuzz/screen_models/seeds";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 5) continue;
    requests.push_back({file.stem().string(), bytes[3], std::vector<uint8_t>(bytes.begin() + 5, bytes.end())});
  }
  const std::vector<uint8_t> text = {'H', 'e', 'l', 'l', 'o', 0, 0};
  requests.push_back({"text_253", 253, {0x00, 0x01}});
  requests.push_back({"info_130", 130, {'I', 'n', 'f', 'o', 0}});
  requests.push_back({"folder_150", 150, {'/', 't', 'm', 'p', 0}});
  requests.push_back({"start_255", 255, {0, '1', '.', '0', '1', 0, '0', 0}});
  requests.push_back({"end_254", 254, {}});
  requests.push_back({"box_101", 101, {0x00, 0x00, 'C', 'h', 'a', 'o', 's', 0}});
  return requests;
}

class ChaosTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::Display().CreateSemaphore());
    install(europe(1));
    results_ = folder_ + "results.txt";
  }
  void TearDown() override {
    if (auto program = core::CurrentSession().diagnosticProcess) {
      program->Terminate();
      program->WaitFor(kWaitMs);
    }
    ShellFixture::TearDown();
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
  }

  // MAKER.exe runs `command` (already quoted) with `environment` ("NAME=value ...").
  void installMaker(const std::string& command, const std::string& environment = "") {
    write(kMaker, "#!/bin/sh\nexec env " + environment + " " + command + "\n");
    ::chmod((folder_ + kMaker).c_str(), 0755);
  }
  void installScript(const std::vector<std::string>& steps) {
    std::string command = shellQuoted(CHANNEL_SCRIPT_CLIENT) + " " + shellQuoted(results_);
    for (const auto& step : steps) command += " " + shellQuoted(step);
    installMaker(command);
  }
  void installDemo(bool flood = false) {
    installMaker(shellQuoted(TORQWIN_MAKER_PATH), flood ? "TORQWIN_DEMO_FLOOD=1" : "");
  }

  // The first start: the make chosen, demonstration on, Start. Later starts press Start again on
  // the launch screen the shell has come back to.
  void start() {
    if (!frame_) {
      makeFrame();
      std::string error;
      ASSERT_TRUE(frame_->startChannel(&error)) << error;
      frame_->SwitchScreen(131, true);
      auto* selection = qobject_cast<ui::CMakerView*>(frame_->view(131));
      QTest::mouseClick(selection->grid(), Qt::LeftButton, {}, selection->grid()->itemRect(0).center());
      ASSERT_EQ(frame_->GetCurrentScreenId(), 136);
      ASSERT_TRUE(waitFor([&] { return !launch()->descriptionTitle()->text().isEmpty(); }));
      launch()->demoCheck()->click();
    }
    ASSERT_EQ(frame_->GetCurrentScreenId(), 136);
    const std::shared_ptr<platform::Process> previous = program_;
    frame_->bottomBar()->button(3004)->click();
    ASSERT_TRUE(waitFor([&] {
      return launch()->watchingProgram() && core::CurrentSession().diagnosticProcess &&
             core::CurrentSession().diagnosticProcess != previous;
    }));
    program_ = core::CurrentSession().diagnosticProcess;
  }

  ui::CVersionView* launch() { return qobject_cast<ui::CVersionView*>(frame_->view(136)); }
  ui::CMultiCtrl* list() { return static_cast<ui::CMenuView*>(frame_->view(137))->list(); }
  bool menuShows(const QString& firstItem) {
    return frame_->GetCurrentScreenId() == 137 && list()->RowCount() > 0 && list()->GetCellText(0, 0) == firstItem &&
           !static_cast<ui::CMenuView*>(frame_->view(137))->model().Answering();
  }
  void clickRow(int row) {
    list()->ShowRow(row);
    QTest::mouseClick(list(), Qt::LeftButton, {}, list()->rowRect(row).center());
  }

  // The program is gone and the shell has noticed: back on the launch screen with the reason
  // shown, no program watched, no bar busy, the channel free.
  void expectProgramEndNoticed() {
    ASSERT_TRUE(waitFor([&] { return !program_->Running(); }));
    ASSERT_TRUE(waitFor([&] { return !launch()->watchingProgram() && !core::CurrentSession().diagnosticProcess; }));
    ASSERT_TRUE(waitFor([&] { return frame_->GetCurrentScreenId() == 136; }));
    EXPECT_FALSE(frame_->topBar()->busy());
    ASSERT_TRUE(core::Display().TryAcquire());
    core::Display().ReleaseChannel();
  }

  // A new diagnosis with the demo program starts, its first menus answer, and it ends normally.
  void expectNewDiagnosisAnswers() {
    installDemo();
    start();
    ASSERT_TRUE(waitFor([&] { return menuShows("Engine control module"); }));
    clickRow(0);
    ASSERT_TRUE(waitFor([&] { return menuShows("Read trouble codes"); }));
    QTest::keyClick(list(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return menuShows("Engine control module"); }));
    endDemo();
  }
  void endDemo() {
    clickRow(list()->RowCount() - 1);
    auto* message = static_cast<ui::CMsgView*>(frame_->view(164));
    ASSERT_TRUE(waitFor([&] {
      return frame_->GetCurrentScreenId() == 164 && message->messageText() == "End the diagnosis of this vehicle?";
    }));
    ui::SkinButton* yes = frame_->buttonBar()->GetButton(3012);
    ASSERT_TRUE(waitFor([&] { return yes->isVisible() && yes->isEnabled(); }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !program_->Running(); }));
    EXPECT_EQ(program_->ExitDescription(), "exit code 0");
    ASSERT_TRUE(waitFor([&] { return !launch()->watchingProgram(); }));
  }

  // Leaves the diagnosis by the home entry of the left bar and confirms the abort.
  void abortByHome() {
    box_.answers = {1};
    QTest::mouseClick(frame_->middleLeftBar()->entry(3028), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
      return !core::CurrentSession().diagnosticProcess && !program_->Running() && !launch()->watchingProgram();
    }));
    EXPECT_FALSE(frame_->topBar()->busy());
    frame_->SwitchScreen(136, true);
  }

  std::string results_;
  std::shared_ptr<platform::Process> program_;
};

class KilledAfterRequestTest : public ChaosTest, public ::testing::WithParamInterface<Request> {};

// The program sends its request and is killed at once: a screen's request leaves the screen
// open with the semaphore held by the shell, a request answered at once leaves an answer nobody
// reads, the modal message leaves the box open.
TEST_P(KilledAfterRequestTest, TheShellNoticesAndANewDiagnosisAnswers) {
  const Request& request = GetParam();
  installScript({kStartRequest, "post:" + std::to_string(request.code) + ":" + hex(request.payload), "die"});
  if (request.code == 101) {
    // The box stays open until the program is dead.
    box_.onPop = [this](const std::string&) {
      if (program_) program_->WaitFor(kWaitMs);
    };
  }
  start();
  expectProgramEndNoticed();
  if (request.code == 101) {
    EXPECT_TRUE(box_.saw("Chaos"));
    box_.onPop = nullptr;
  }
  EXPECT_EQ(program_->ExitDescription().rfind("killed by signal 9", 0), 0u) << program_->ExitDescription();
  expectNewDiagnosisAnswers();
}

INSTANTIATE_TEST_SUITE_P(EveryRequestCode, KilledAfterRequestTest, ::testing::ValuesIn(everyRequest()),
                         [](const ::testing::TestParamInfo<Request>& param) { return param.param.name; });

// The program takes the semaphore after the start and never gives it back, then hangs: the
// user leaves the diagnosis, the program is ended, and the next one has the channel.
TEST_F(ChaosTest, ProgramThatKeepsTheSemaphoreIsEndedWhenTheUserLeaves) {
  installScript({kStartRequest, "hang"});
  start();
  ASSERT_TRUE(waitFor([&] { return frame_->topBar()->busy(); }));
  abortByHome();
  expectNewDiagnosisAnswers();
}

// The program hands a menu over and never takes the semaphore back for the answer: the user
// answers, then leaves; the next program's requests are answered as usual.
TEST_F(ChaosTest, ProgramThatNeverTakesTheAnswerIsEndedWhenTheUserLeaves) {
  std::vector<uint8_t> menu = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0};
  for (const char* item : {"Stuck one", "Stuck two"}) {
    menu.insert(menu.end(), item, item + std::strlen(item));
    menu.push_back(0);
  }
  installScript({kStartRequest, "post:0:" + hex(menu), "hang"});
  start();
  ASSERT_TRUE(waitFor([&] { return menuShows("Stuck one"); }));
  clickRow(1);
  // Answered: the menu waits for a next request that never comes.
  ASSERT_TRUE(waitFor([&] { return static_cast<ui::CMenuView*>(frame_->view(137))->model().Answering(); }));
  abortByHome();
  expectNewDiagnosisAnswers();
}

// The demo program's live data without pauses: requests as fast as it can send them. The window
// keeps painting and taking input, Back leaves the live data, and the diagnosis ends normally.
// The text items carry their names and units, so no vehicle database is needed beside the make.
TEST_F(ChaosTest, FloodOfLiveDataRequestsLeavesTheShellResponsive) {
  installDemo(true);
  start();
  ASSERT_TRUE(waitFor([&] { return menuShows("Engine control module"); }));
  clickRow(list()->RowCount() - 2);  // "Diagnostic screens"
  ASSERT_TRUE(waitFor([&] { return menuShows("Read trouble codes"); }));
  clickRow(4);  // "Live data: text items"
  auto* live = static_cast<ui::CRdsView*>(frame_->view(161));
  ASSERT_TRUE(waitFor([&] { return frame_->GetCurrentScreenId() == 161 && live->model().RowCount() > 0; }));
  // Timers still fire while the requests pour in (the event loop is not starved), and the shown
  // engine speed keeps changing (the requests are answered).
  int ticks = 0;
  std::set<std::string> speeds;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    const auto rows = live->model().Rows();
    if (!rows.empty() && rows[0].size() > 1) speeds.insert(rows[0][1]);
  });
  timer.start(10);
  ASSERT_TRUE(waitFor([&] { return ticks >= 20 && speeds.size() >= 5; }))
      << ticks << " timer ticks, " << speeds.size() << " engine speeds shown";
  live->onCommand(3001);  // Back
  ASSERT_TRUE(waitFor([&] { return menuShows("Read trouble codes"); }));
  QTest::keyClick(list(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return menuShows("Engine control module"); }));
  endDemo();
  expectNewDiagnosisAnswers();
}

// The shell's recorder saves long recordings one after another in another process, which is
// killed after its Nth save has been reported (while it records or writes the next): every
// recording file is the whole recording, the index holds whole records that name whole files,
// the recordings load, and a new diagnosis starts and answers.
class KilledWhileRecordingTest : public ChaosTest, public ::testing::WithParamInterface<int> {
 protected:
  // Starts the probe, kills it right after it reported save number `saves` (0: as soon as it has
  // started), and returns the number of the last save it reported.
  int recordAndKill(int saves) {
    QProcess probe;
    probe.start(QStringLiteral(RECORDING_SAVE_PROBE), {QString::fromStdString(folder_)});
    if (!probe.waitForStarted(kWaitMs)) return -1;
    int last = 0;
    while (last < saves) {
      if (!probe.canReadLine() && !probe.waitForReadyRead(kWaitMs)) break;
      while (probe.canReadLine()) std::sscanf(probe.readLine().constData(), "saved %d", &last);
    }
    probe.kill();
    probe.waitForFinished(kWaitMs);
    return last;
  }

  // The bytes of the recording the probe saves each time.
  static std::string expectedRecording() {
    core::CDSRecord record;
    record.AddChannel("Engine speed", "rpm");
    record.AddChannel("Vehicle speed", "km/h");
    record.AddChannel("Oil temperature",
                      "\xC2\xB0"
                      "C");
    record.AddChannel("Battery", "V");
    for (int frame = 0;; ++frame) {
      const std::string n = std::to_string(frame);
      if (!record.AddFrame({"1" + n, "2" + n, "3" + n, "4" + n})) break;
    }
    return record.Encode();
  }
};

TEST_P(KilledWhileRecordingTest, RecordingsAreWholeAndANewDiagnosisAnswers) {
  const int saves = GetParam();
  ASSERT_EQ(recordAndKill(saves), saves);
  const std::string folder = core::RecordingsFolder(folder_);
  const std::string expected = expectedRecording();

  std::string index;
  if (platform::FileExists(folder + core::kIndexFileName)) {
    ASSERT_TRUE(platform::ReadWholeFile(folder + core::kIndexFileName, index));
  }
  ASSERT_EQ(index.size() % core::kIndexRecordSize, 0u) << "a record written in part";
  const size_t records = index.size() / core::kIndexRecordSize;
  EXPECT_GE(records, static_cast<size_t>(saves));
  EXPECT_LE(records, static_cast<size_t>(saves) + 1);
  for (size_t i = 0; i < records; ++i) {
    const core::RecordingInfo info =
        core::DecodeRecordingInfo(std::string_view(index).substr(i * core::kIndexRecordSize, core::kIndexRecordSize));
    EXPECT_EQ(info.vehicle, "Chaos Motors");
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder + info.fileName, bytes)) << info.fileName;
    EXPECT_TRUE(bytes == expected) << info.fileName << " is not the whole recording";
  }
  // Every recording file is whole (one written before its record is whole too); only a
  // temporary file of the write that was cut short may be there besides. A kill before the first
  // save may leave no folder.
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder, std::filesystem::directory_options::none, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(core::kIndexFileName, 0) == 0 || name.find(".tmp") != std::string::npos) continue;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(entry.path().string(), bytes)) << name;
    EXPECT_TRUE(bytes == expected) << name << " is not the whole recording";
  }
  core::CDSRecorderInfoMgr recordings(folder);
  ASSERT_TRUE(recordings.Load());
  EXPECT_EQ(recordings.Count(), records);

  expectNewDiagnosisAnswers();
}

INSTANTIATE_TEST_SUITE_P(AfterSaves, KilledWhileRecordingTest, ::testing::Values(0, 1, 3));

}  // namespace
}  // namespace torqwin::test
