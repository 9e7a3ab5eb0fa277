// The user interface's half of opening a manual (launch screen, manuals screen): a manual the
// program folder has no viewer for goes to the desktop's PDF viewer; a failure is told in the
// message box. User-interface thread.
#pragma once

#include "core/launch/manual_viewer.h"

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

// Finishes `result` of core::OpenManualFile. True when a viewer shows the manual.
bool showManual(const core::ManualOpenResult& result, core::IMessageBox& messageBox);

}  // namespace torqwin::ui
