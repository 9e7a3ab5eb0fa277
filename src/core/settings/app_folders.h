// The program-folder and temporary-folder helpers of the application object, for core code that
// holds folder names as the system writes them ("SysString\", "print\"). They are the platform
// layer's; this header only gathers them under the names the shell uses.
#pragma once

#include "platform/paths.h"

namespace torqwin::core {

using platform::CreateFolderPath;
using platform::DeleteFolderTree;
using platform::GetProgramFolder;
using platform::GetTempFolder;

}  // namespace torqwin::core
