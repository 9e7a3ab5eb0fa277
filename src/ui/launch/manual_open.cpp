#include "ui/launch/manual_open.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/common/message_box.h"
#include "core/texts/res_api.h"

namespace torqwin::ui {

bool ShowManual(const core::ManualOpenResult& result, core::IMessageBox& messageBox) {
  core::MessageBoxOptions notice;
  notice.buttonCount = 1;
  switch (result.kind) {
    case core::ManualOpenResult::Kind::Started: return true;
    case core::ManualOpenResult::Kind::OpenWithDesktop:
      // No viewer in the program folder: the desktop's PDF viewer shows the manual.
      if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(result.manualPath)))) return true;
      messageBox.PopMessage(
          core::TextOr(core::kTextViewerMissing, "Please confirm if there is this file:") + "\n" + result.manualPath,
          notice);
      return false;
    case core::ManualOpenResult::Kind::Failed: messageBox.PopMessage(result.message, notice); return false;
    default: return false;
  }
}

}  // namespace torqwin::ui
