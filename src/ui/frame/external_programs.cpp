#include "ui/frame/external_programs.h"

#include <QFileInfo>
#include <QProcess>

#include "core/common/message_box.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/open_document.h"

namespace torqwin::ui {

bool openProgram(const std::string& relativePath, core::IMessageBox& messageBox) {
  // The path is the shell's own constant below the program folder; nothing from outside is put
  // into it, and it is started directly (no shell command line).
  const QString path = QString::fromStdString(platform::ResolvePath(relativePath));
  const QFileInfo info(path);
  // A document in place of a program: the desktop's application for its type.
  if (info.isFile() && !info.isExecutable()) return openWithDesktop(path.toStdString(), messageBox);
  // The program folder is its working folder: the programs find their data from there.
  const bool started =
      info.isFile() && QProcess::startDetached(path, {}, QString::fromStdString(platform::GetProgramFolder()));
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
