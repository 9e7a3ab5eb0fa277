#include "ui/base/open_document.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "core/common/message_box.h"
#include "core/texts/res_api.h"

namespace torqwin::ui {

namespace {
constexpr uint32_t kTextFileMissing = 0x1000091A;
}

bool openWithDesktop(const std::string& path, core::IMessageBox& messageBox) {
  const QString file = QString::fromStdString(path);
  // A local file only, by its absolute path: nothing in the name can turn it into another URL.
  const bool opened = QFileInfo(file).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  if (!opened) {
    core::MessageBoxOptions notice;  // one button
    notice.buttonCount = 1;
    messageBox.PopMessage(core::TextOr(kTextFileMissing, "Please confirm if there is this file:") + "\n" + path,
                          notice);
  }
  return opened;
}

}  // namespace torqwin::ui
