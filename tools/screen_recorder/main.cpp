// The screen recorder program ("tools/DataRecord/ScreenRecorder.exe" in the program folder). It
// owns the window "ScreenRecorder" and obeys message 0x86F1: 0 start, 1 pause, 2 continue,
// 3 stop and close. While recording it grabs the whole screen five times a second and writes an
// animated GIF to "SCREENRECORD/" of the program folder (two folders above its own), named after
// the local start time. A sent message is answered with 1 (stop: once the file is complete).
// The picture at a pause and at the stop is recorded as well.
//
//   ScreenRecorder.exe [--output <folder>]
//
// Screen grabbing needs an X11 display (an Xvfb display will do); on Wayland the program stops
// at once with a message, since Wayland does not let a program read the screen.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "gif_recording.h"
#include "platform/message_window.h"

namespace {

using torqwin::platform::MessageWindow;
using torqwin::platform::PendingReply;
using torqwin::platform::WindowMessage;

constexpr int64_t kRecorderMessage = 0x86F1;
constexpr int kFrameIntervalMs = 200;
constexpr int kFrameDelayCs = kFrameIntervalMs / 10;

bool OnWayland() {
  const QString platform = QGuiApplication::platformName();
  return platform.startsWith(QStringLiteral("wayland"));
}

std::string StartName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  return stamp;
}

class Recorder {
 public:
  explicit Recorder(std::string folder) : folder_(std::move(folder)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { grab(); });
    timer_.setInterval(kFrameIntervalMs);
  }

  void handle(const WindowMessage& m, PendingReply reply) {
    if (m.message != kRecorderMessage) {
      reply.Answer(0);
      return;
    }
    switch (m.wParam) {
      case 0: start(); break;
      case 1:
        // The picture at the moment of the pause is kept.
        if (timer_.isActive()) grab();
        timer_.stop();
        break;
      case 2:
        if (gif_.isOpen()) timer_.start();
        break;
      case 3:
        reply.Answer(stop() ? 1 : 0);
        QCoreApplication::quit();
        return;
      default: break;
    }
    reply.Answer(1);
  }

  bool stop() {
    if (!gif_.isOpen()) return true;
    if (timer_.isActive()) grab();  // the last picture
    timer_.stop();
    std::string error;
    if (!gif_.Finish(&error)) {
      std::fprintf(stderr, "ScreenRecorder: %s\n", error.c_str());
      return false;
    }
    return true;
  }

 private:
  void start() {
    if (gif_.isOpen()) return;  // already recording
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
      std::fprintf(stderr, "ScreenRecorder: no screen to record\n");
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const QSize size = screen->size();
    std::string name = folder_ + StartName();
    // Two recordings started in the same second get distinct names.
    for (int n = 1; std::filesystem::exists(name + ".gif", ec); ++n)
      name = folder_ + StartName() + "_" + std::to_string(n);
    std::string error;
    if (!gif_.Open(name + ".gif", size.width(), size.height(), &error)) {
      std::fprintf(stderr, "ScreenRecorder: %s\n", error.c_str());
      return;
    }
    grab();
    timer_.start();
  }

  void grab() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return;
    gif_.AddFrame(reinterpret_cast<const uint32_t*>(image.constBits()), static_cast<int>(image.bytesPerLine() / 4),
                  image.width(), image.height(), kFrameDelayCs);
  }

  std::string folder_;
  QTimer timer_;
  torqwin::tools::GifRecording gif_;
};

std::string DefaultFolder(const char* argv0) {
  // The program lives in "tools/DataRecord/" of the program folder.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return (self.parent_path().parent_path().parent_path() / "SCREENRECORD").string() + "/";
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--output" && i + 1 < argc) folder = std::string(argv[++i]) + "/";
  }
  QGuiApplication app(argc, argv);
  if (OnWayland()) {
    std::fprintf(stderr,
                 "ScreenRecorder: the screen cannot be recorded on Wayland, which does not let programs "
                 "read the screen. Start the session on X11 to record the screen.\n");
    return 3;
  }
  if (folder.empty()) folder = DefaultFolder(argv[0]);

  std::string error;
  std::unique_ptr<MessageWindow> window = MessageWindow::Create("ScreenRecorder", &error);
  if (!window) {
    std::fprintf(stderr, "ScreenRecorder: cannot open the window ScreenRecorder: %s\n", error.c_str());
    return 2;
  }
  Recorder recorder(folder);
  window->SetHandler([&recorder](const WindowMessage& m, PendingReply reply) { recorder.handle(m, std::move(reply)); });
  QSocketNotifier notifier(window->WaitFd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&window] { window->ProcessEvents(); });
  const int code = QGuiApplication::exec();
  recorder.stop();  // a recording still open (the window closed otherwise) is finished too
  return code;
}
