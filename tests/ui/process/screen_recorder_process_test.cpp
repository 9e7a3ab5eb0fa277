// The screen recorder program and the recorder screen across processes, on a private Xvfb
// display: start, pause, continue and stop through the window messages, a GIF that QMovie plays
// with several frames, the recorder's window awaited without blocking, the message when it never
// comes, and a recorder that ignores stop ended within the bound.
#include <QMovie>
#include <QPushButton>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/screens/screen_recorder_model.h"
#include "platform/message_window.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/fake_frame.h"
#include "ui/screens/data_record_view.h"

namespace torqwin::test {
namespace {

namespace fs = std::filesystem;

// Xvfb on a display it picks itself (-displayfd), ended with the test.
class Xvfb {
 public:
  Xvfb() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (fds[1] != 3) {
        ::dup2(fds[1], 3);
        ::close(fds[1]);
      }
      if (fds[0] != 3) ::close(fds[0]);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[16] = {};
    pollfd ready{fds[0], POLLIN, 0};
    // The display number is written once the server is ready (generous limit).
    const ssize_t n = pid_ > 0 && ::poll(&ready, 1, 30000) == 1 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
    ::close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buffer, static_cast<size_t>(n - (buffer[n - 1] == '\n' ? 1 : 0)));
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class ScreenRecorderTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    if (xvfb_.display().empty()) GTEST_SKIP() << "no Xvfb";
    const std::string probe = "xwininfo -root -display " + xvfb_.display() + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "the Xvfb display " << xvfb_.display() << " cannot be reached";
    // The recorder draws on the private display; the test itself stays off screen.
    ::setenv("DISPLAY", xvfb_.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    installRecorder(TORQWIN_SCREEN_RECORDER);
  }
  void TearDown() override {
    core::CloseScreenRecorder(core::CurrentSession().screenRecorderProcess);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ShellFixture::TearDown();
  }
  void installRecorder(const std::string& program) {
    const std::string target = folder_ + "tools/DataRecord/ScreenRecorder.exe";
    fs::create_directories(folder_ + "tools/DataRecord");
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
  }
  template <typename F>
  static bool waitFor(F done) {
    for (int i = 0; i < 1500 && !done(); ++i) QTest::qWait(10);
    return done();
  }
  std::vector<std::string> recordings() const { return core::ListScreenRecordings(folder_); }
  static int64_t send(int64_t code) {
    auto window = platform::MessageClient::Connect("ScreenRecorder");
    if (!window) return -1;
    return window->Send(0x86F1, code, 0, 10000).value_or(-1);
  }
  // Shows a small window on the private display, so the screen changes.
  std::unique_ptr<platform::Process> showWindow() {
    return platform::Process::Start("/usr/bin/xmessage", {"-geometry", "+40+40", "Torqwin"}, "");
  }
  static bool windowShown() {
    return std::system("xwininfo -name xmessage >/dev/null 2>&1") == 0;  // NOLINT: fixed command
  }

  Xvfb xvfb_;
};

TEST_F(ScreenRecorderTest, ProgramRecordsPausesContinuesAndStopsIntoAGif) {
  auto recorder =
      platform::Process::Start(folder_ + "tools/DataRecord/ScreenRecorder.exe", {}, folder_ + "tools/DataRecord");
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(waitFor([] { return platform::FindWindow("ScreenRecorder"); }));
  EXPECT_EQ(send(0), 1);
  ASSERT_TRUE(waitFor([&] { return fs::exists(folder_ + "SCREENRECORD"); }));
  auto shown = showWindow();
  ASSERT_TRUE(waitFor(windowShown));
  EXPECT_EQ(send(1), 1);  // pause keeps the picture with the window
  EXPECT_TRUE(recordings().empty()) << "a recording is listed only once it is complete";
  EXPECT_EQ(send(2), 1);
  EXPECT_EQ(send(3), 1);  // answered once the file is complete
  ASSERT_TRUE(recorder->WaitFor(10000));
  EXPECT_EQ(recorder->ExitCode(), 0);
  EXPECT_FALSE(platform::FindWindow("ScreenRecorder"));
  shown->Terminate();

  const auto names = recordings();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_FALSE(fs::exists(core::ScreenRecordingPath(folder_, names[0]) + ".part"));
  QMovie movie(QString::fromStdString(core::ScreenRecordingPath(folder_, names[0])));
  ASSERT_TRUE(movie.isValid());
  EXPECT_GE(movie.frameCount(), 2);
  ASSERT_TRUE(movie.jumpToFrame(0));
  EXPECT_EQ(movie.currentImage().size(), QSize(640, 480));
}

TEST_F(ScreenRecorderTest, ScreenDrivesTheRecorderThroughItsWindowMessages) {
  FakeFrame frame;
  ui::CDataRecordView view(&frame);
  frame.activate(&view);
  using B = ui::CDataRecordView;
  ASSERT_TRUE(view.button(B::kRecordButton)->isEnabled());
  EXPECT_FALSE(view.button(B::kPlayButton)->isEnabled());  // nothing recorded yet
  // The keyboard focus is on the next step's button: Enter records, then Enter stops.
  EXPECT_EQ(view.focusWidget(), view.button(B::kRecordButton));

  view.button(B::kRecordButton)->click();
  // The screen waits for the recorder's window in timer steps: the event loop keeps running.
  ASSERT_TRUE(waitFor([&] { return view.model().State() == core::RecorderState::Recording; }));
  ASSERT_TRUE(core::CurrentSession().screenRecorderProcess);
  EXPECT_FALSE(view.button(B::kRecordButton)->isEnabled());
  EXPECT_TRUE(view.button(B::kStopButton)->isEnabled());
  EXPECT_EQ(view.focusWidget(), view.button(B::kStopButton));
  auto shown = showWindow();
  ASSERT_TRUE(waitFor(windowShown));

  view.button(B::kPauseButton)->click();
  EXPECT_EQ(view.model().State(), core::RecorderState::Paused);
  EXPECT_FALSE(view.button(B::kPauseButton)->isVisible());
  EXPECT_TRUE(view.button(B::kContinueButton)->isVisible());
  view.segmentTick();  // never a split while paused
  EXPECT_EQ(view.model().State(), core::RecorderState::Paused);
  view.button(B::kContinueButton)->click();
  EXPECT_EQ(view.model().State(), core::RecorderState::Recording);

  const int pid = core::CurrentSession().screenRecorderProcess->Pid();
  view.button(B::kStopButton)->click();
  shown->Terminate();
  EXPECT_EQ(view.model().State(), core::RecorderState::Idle);
  EXPECT_FALSE(core::CurrentSession().screenRecorderProcess);
  EXPECT_NE(::kill(pid, 0) == 0 && ::waitpid(pid, nullptr, WNOHANG) == 0, true);
  EXPECT_FALSE(platform::FindWindow("ScreenRecorder"));
  ASSERT_EQ(recordings().size(), 1u);
  QMovie movie(QString::fromStdString(core::ScreenRecordingPath(folder_, recordings()[0])));
  EXPECT_GE(movie.frameCount(), 2);
  EXPECT_TRUE(view.button(B::kPlayButton)->isEnabled());
  EXPECT_TRUE(view.button(B::kRecordButton)->isEnabled());
  EXPECT_EQ(view.focusWidget(), view.button(B::kRecordButton));
  view.button(B::kPlayButton)->click();
  EXPECT_EQ(frame.switches.back(), 494);
}

TEST_F(ScreenRecorderTest, MissingProgramOrWindowIsToldWithBothPaths) {
  FakeFrame frame;
  fs::remove(folder_ + "tools/DataRecord/ScreenRecorder.exe");
  ui::CDataRecordView view(&frame);
  frame.activate(&view);
  using B = ui::CDataRecordView;
  EXPECT_FALSE(view.button(B::kRecordButton)->isEnabled());
  // Nothing recorded: play says so.
  view.onCommand(3016);
  ASSERT_EQ(frame.box.texts.size(), 1u);
  EXPECT_EQ(frame.box.texts[0], "Playback list is empty, please record");

  // A program that never opens its window: the message after the wait, with both paths.
  installRecorder("/bin/sleep");
  fs::permissions(folder_ + "tools/DataRecord/ScreenRecorder.exe", fs::perms::owner_exec, fs::perm_options::add);
  view.OnActivateScreen();
  view.button(B::kRecordButton)->click();
  ASSERT_TRUE(waitFor([&] { return frame.box.texts.size() == 2; }));
  EXPECT_EQ(frame.box.texts[1],
            "Please confirm if there is this file:\n" + folder_ + "\ntools/DataRecord/ScreenRecorder.exe");
  EXPECT_EQ(view.model().State(), core::RecorderState::Idle);
  EXPECT_TRUE(view.button(B::kRecordButton)->isEnabled());
}

// Needs no display: the stand-in recorder only owns the window.
TEST(ScreenRecorderClose, ARecorderThatIgnoresStopIsEndedWithinTheBound) {
  ::setenv("TORQWIN_IPC_NAMESPACE", ("torqwin-deaf-" + std::to_string(::getpid())).c_str(), 1);
  std::shared_ptr<platform::Process> handle = platform::Process::Start(TORQWIN_DEAF_RECORDER, {}, "");
  ASSERT_TRUE(handle);
  for (int i = 0; i < 1500 && !platform::FindWindow("ScreenRecorder"); ++i) ::usleep(10000);
  ASSERT_TRUE(platform::FindWindow("ScreenRecorder"));
  const int pid = handle->Pid();
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(core::CloseScreenRecorder(handle, 1000));
  EXPECT_LT(std::chrono::steady_clock::now() - begin,
            std::chrono::seconds(5));  // the bound, with the 500 ms after the end
  EXPECT_FALSE(handle);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);  // ended and reaped
  EXPECT_FALSE(platform::FindWindow("ScreenRecorder"));
}

}  // namespace
}  // namespace torqwin::test
