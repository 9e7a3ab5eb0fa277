// The real main window against a stand-in diagnostic program in its own process: requests
// travel through the real shared buffer, semaphore and window endpoint, and the test reads the
// answers the program received.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/common/request_codes.h"
#include "core/screens/screen_table.h"
#include "core/state/session_values.h"
#include "platform/named_semaphore.h"
#include "platform/process.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/screens/menu_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

constexpr int kWaitMs = 20000;  // an upper bound for a slow machine, never a pause

// Each test process takes a channel of its own and removes its semaphore name when it ends.
class OwnChannel : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("TORQWIN_IPC_NAMESPACE", "torqwin-frame-process-" + QByteArray::number(QCoreApplication::applicationPid()));
  }
  void TearDown() override {
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
  }
};
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new OwnChannel);

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}
void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void AppendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
std::string Request(int code, const std::vector<uint8_t>& payload, int dump) {
  return "req:" + std::to_string(code) + ":" + Hex(payload) + ":" + std::to_string(dump);
}
std::vector<uint8_t> Menu(int items, uint16_t selection, uint16_t first) {
  std::vector<uint8_t> p;
  AppendU16(p, selection);
  AppendU16(p, first);
  AppendU16(p, static_cast<uint16_t>(items));
  AppendString(p, "");
  for (int i = 0; i < items; ++i) AppendString(p, "Item " + std::to_string(i));
  return p;
}
std::vector<uint8_t> Message(uint16_t type, const std::string& text) {
  std::vector<uint8_t> p;
  AppendU16(p, type);
  AppendString(p, text);
  AppendString(p, "");
  return p;
}

class FrameProcessTest : public ::testing::Test {
 protected:
  FrameProcessTest() : frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, QSize(1024, 700)}) {
    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
    frame.show();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.SwitchScreen(core::screen::kMainPage, true);
    std::string error;
    EXPECT_TRUE(frame.startChannel(&error)) << error;
  }
  ~FrameProcessTest() override {
    if (program && program->Running()) {
      program->Terminate();
      program->WaitFor(kWaitMs);
    }
    core::CurrentSession().diagnosticProcess.reset();
    core::Display().ReleaseChannel();
  }

  // Starts the stand-in program with its script; it is the running diagnostic program.
  void run(std::vector<std::string> script) {
    ASSERT_TRUE(folder.isValid());
    results = folder.filePath(QStringLiteral("results.txt")).toStdString();
    script.insert(script.begin(), results);
    program = platform::Process::Start(CHANNEL_SCRIPT_CLIENT, script, "");
    ASSERT_NE(program, nullptr);
    core::CurrentSession().diagnosticProcess = program;
  }
  bool finished() { return program && !program->Running(); }
  std::vector<std::string> answers() const {
    std::ifstream in(results);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  CMultiCtrl* menuList() { return static_cast<CMenuView*>(frame.view(core::screen::kMenu))->list(); }

  test::ScriptedMessageBox box;
  CMainFrame frame;
  QTemporaryDir folder;
  std::string results;
  std::shared_ptr<platform::Process> program;
};

// After the message screen, the screen of the next request is visible (not an empty page).
TEST_F(FrameProcessTest, TheScreenAfterAMessageIsVisible) {
  run({Request(core::request::kMessageScreen, Message(0, "Reading trouble codes"), 5),
       Request(core::request::kTroubleCodes, {0, 0}, 5)});
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == core::screen::kDtc);
  ASSERT_EVENTUALLY(frame.view(core::screen::kDtc)->isVisible());
  EXPECT_FALSE(frame.view(core::screen::kMessage)->isVisible());
}

// Enter on the focused answer button of a message answers it.
TEST_F(FrameProcessTest, EnterOnAMessageButtonAnswers) {
  run({Request(core::request::kMessageScreen, Message(4, "Clear the trouble codes?"), 5)});
  SkinButton* yes = nullptr;
  ASSERT_EVENTUALLY((yes = frame.buttonBar()->GetButton(3012)) != nullptr && yes->isVisible() &&
                    frame.GetCurrentScreenId() == core::screen::kMessage);
  ASSERT_EVENTUALLY(QApplication::focusWidget() == yes);
  QTest::keyClick(yes, Qt::Key_Return);
  ASSERT_EVENTUALLY(finished());
  const auto lines = answers();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 12), "ANS 00053c00");
  EXPECT_NE(lines[0].substr(12, 2), "00");  // the Yes value
}

// Two menus of 30 items in a row: the second pages from its own start and its focus row is
// visible, so Enter answers the row the user sees.
TEST_F(FrameProcessTest, TwoEqualSizedMenusEachStartTheirOwnPage) {
  run({Request(core::request::kMenu, Menu(30, 25, 22), 8), Request(core::request::kMenu, Menu(30, 0xFFFF, 0), 8)});
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == core::screen::kMenu && menuList()->RowCount() == 30);
  ASSERT_GT(menuList()->list().FirstRowOfPage(), 0);
  QTest::keyClick(menuList(), Qt::Key_Return);  // answers the chosen item 25
  ASSERT_EVENTUALLY(menuList()->list().FirstRowOfPage() == 0 && menuList()->list().SelectedCount() == 0);
  EXPECT_EQ(menuList()->currentRow(), 0);
  QTest::keyClick(menuList(), Qt::Key_Return);
  ASSERT_EVENTUALLY(finished());
  const auto lines = answers();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 16),
            "ANS 00080000"
            "0019");
  EXPECT_EQ(lines[1].substr(0, 16),
            "ANS 00080000"
            "0000");
}

// Leaving a running diagnosis on one bar aborts it: no bar keeps its busy mark, and the next
// navigation on another bar does not ask again.
TEST_F(FrameProcessTest, AfterAnAbortNoOtherBarAsks) {
  std::vector<uint8_t> start;
  for (const char* s : {"", "1.01", "0"}) AppendString(start, s);
  run({Request(core::request::kStartOfDiagnosis, start, 4), Request(core::request::kMenu, Menu(3, 0xFFFF, 0), 8)});
  ASSERT_EVENTUALLY(frame.GetCurrentScreenId() == core::screen::kMenu && menuList()->RowCount() == 3);
  ASSERT_TRUE(frame.topBar()->busy());
  ASSERT_TRUE(frame.bottomBar()->busy());

  box.answers = {1};
  QTest::mouseClick(frame.middleLeftBar()->entry(3028), Qt::LeftButton);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kMainPage);
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_TRUE(finished());
  EXPECT_FALSE(frame.topBar()->busy());
  EXPECT_FALSE(frame.bottomBar()->busy());

  frame.SwitchScreen(core::screen::kSettings, true);
  QTest::mouseClick(frame.topBar()->entry(1178), Qt::LeftButton);
  EXPECT_EQ(box.texts.size(), 1u);  // no second question
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kWorkshop);
}

// A manual-viewer event sent by another process reaches the screen that shows the viewer.
TEST_F(FrameProcessTest, ViewerEventsReachTheFrame) {
  frame.SwitchScreen(core::screen::kManual, true);
  frame.setManualViewerOpen(true);
  QSignalSpy spy(&frame, &CMainFrame::viewerEventRouted);
  run({"msg:" + std::to_string(core::kViewerEventMessage) + ":8:42",
       "msg:" + std::to_string(core::kViewerEventMessage) + ":5:1"});
  ASSERT_EVENTUALLY(finished());
  ASSERT_EQ(spy.count(), 1);  // type 5 is not a viewer event
  EXPECT_EQ(spy.at(0).at(0).toInt(), 8);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 42);
  EXPECT_EQ(spy.at(0).at(2).toInt(), core::screen::kManual);
  EXPECT_EQ(answers(), (std::vector<std::string>{"RES 0", "RES 0"}));
}

}  // namespace
}  // namespace torqwin::ui
