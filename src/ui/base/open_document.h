// Documents the shell does not show itself (manuals, pictures, reports) open in the desktop's
// default application for their type when the program folder has no viewer of its own.
#pragma once

#include <string>

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

// Hands `path` to the desktop (xdg-open on Linux, through QDesktopServices). When the file is
// missing or the desktop cannot open it, the notice of text 0x1000091A ("Please confirm if there
// is this file:") with the path is shown. Returns whether the desktop took it.
bool openWithDesktop(const std::string& path, core::IMessageBox& messageBox);

}  // namespace torqwin::ui
