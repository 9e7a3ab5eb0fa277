#include "ui/launch/manual_open.h"

#include "core/common/message_box.h"
#include "ui/base/open_document.h"

namespace torqwin::ui {

bool showManual(const core::ManualOpenResult& result, core::IMessageBox& messageBox) {
  core::MessageBoxOptions notice;
  notice.buttonCount = 1;
  switch (result.kind) {
    case core::ManualOpenResult::Kind::Started: return true;
    case core::ManualOpenResult::Kind::OpenWithDesktop:
      // No viewer in the program folder: the desktop's PDF viewer shows the manual.
      return openWithDesktop(result.manualPath, messageBox);
    case core::ManualOpenResult::Kind::Failed: messageBox.PopMessage(result.message, notice); return false;
    default: return false;
  }
}

}  // namespace torqwin::ui
