/*
 * Turns what is on display into picture files by two separate paths. CaptureScreen prefers the
 * whole primary screen and hands raw 32-bit pixels to the core's bitmap encoder; saveSnapshot
 * takes the main window only and lets Qt encode it. Both build the complete file in memory, create
 * the target folder and then write in one atomic step, and both report failure by an empty name.
 */
#include "ui/base/capture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <ctime>
#include <vector>

#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/screen_capture.h"
#include "platform/paths.h"

namespace torqwin::ui {
namespace {

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

QImage grabScreenOrWindow(QWidget* mainWindow) {
  QImage image;
  if (QScreen* screen = QGuiApplication::primaryScreen();
      screen != nullptr && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    image = screen->grabWindow(0).toImage();
  }
  // Covers the offscreen platform, where the screen is not tried at all, and a screen grab that
  // came back empty or one pixel wide. Without a window either, the image may stay null, which the
  // caller tests after converting it.
  if ((image.isNull() || image.width() <= 1) && mainWindow != nullptr) image = mainWindow->grab().toImage();
  return image;
}

}  // namespace

QString CaptureScreen(const QString& name, QWidget* mainWindow) {
  const QImage image = grabScreenOrWindow(mainWindow).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // Row y lands at y * width, without gaps between rows: at 1024 pixels wide, row 2 starts at
    // index 2048.
    std::copy(line, line + image.width(), pixels.begin() + static_cast<long>(y) * image.width());
  }
  const std::string bytes = core::EncodeBmp16(image.width(), image.height(), pixels);
  const std::string folder = platform::GetProgramFolder();
  platform::CreateFolderPath(folder + "print/");
  const std::string path = core::CaptureFileName(folder, name.toStdString(), localNow());
  if (bytes.empty() || !platform::WriteFileAtomically(path, bytes)) return {};
  return QString::fromStdString(path);
}

QString saveSnapshot(QWidget* mainWindow, core::DiagnosisSession* session) {
  if (mainWindow == nullptr) return {};
  const QImage image = mainWindow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  const std::string folder = platform::GetProgramFolder();
  platform::CreateFolderPath(folder + "Snapshot/");
  const std::string path = core::SnapshotFileName(folder, localNow());
  // A failed write returns here, so the session is told of a snapshot, and the picture list
  // rebuilt, only once the file exists.
  if (!platform::WriteFileAtomically(path, std::string_view(png.constData(), static_cast<size_t>(png.size()))))
    return {};
  if (session != nullptr) session->NotifySession(core::MakeSessionEvent(core::SessionEventKind::Snapshot, 0, path));
  // The data management screen rebuilds its picture page at its next visit.
  core::RefreshPictureList(folder);
  core::MarkPicturePageRefresh();
  return QString::fromStdString(path);
}

}  // namespace torqwin::ui
