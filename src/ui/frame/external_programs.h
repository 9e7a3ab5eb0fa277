// Opening the outside programs of the top bar and the main page (DTC query, dictionary).
#pragma once

#include <QString>

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

// Starts the program at program folder + `relativePath` (written with "\"); when it does not
// exist or cannot be started, the message of text 0x1000091A followed by its path is shown.
bool openProgram(const std::string& relativePath, core::IMessageBox& messageBox);

}  // namespace torqwin::ui
