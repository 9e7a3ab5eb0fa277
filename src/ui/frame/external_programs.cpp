#include "ui/frame/external_programs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/common/message_box.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::ui {

bool OpenProgram(const std::string& relativePath, core::IMessageBox& messageBox) {
  // The path is the shell's own constant below the program folder; nothing from outside is put
  // into it, and it is started directly (no shell command line).
  const QString path = QString::fromStdString(platform::ResolvePath(relativePath));
  const QFileInfo info(path);
  bool started = false;
  if (info.isFile()) {
    if (info.isExecutable())
      // The program folder is its working folder: the programs find their data from there.
      started = QProcess::startDetached(path, {}, QString::fromStdString(platform::GetProgramFolder()));
    else
      started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
  if (!started) {
    const std::string text =
        core::TextOr(0x1000091A, "Please confirm if there is this file:") + "\n" + path.toStdString();
    core::MessageBoxOptions inform;  // a notice: one button
    inform.buttonCount = 1;
    messageBox.PopMessage(text, inform);
  }
  return started;
}

}  // namespace torqwin::ui
