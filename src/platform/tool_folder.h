// The program folder as an outside program installed below it finds it
// ("tools\Dictionary\Dictionary.exe", "tools\DataTroubleCode\DTCQuery.exe").
#pragma once

#include <string>

namespace torqwin::platform {

// The program folder of a program installed `levels` folders below it (2 for
// "tools\Dictionary\Dictionary.exe"): "--home DIR" or TORQWIN_HOME as InitProgramFolder takes
// them, else the working folder when it holds "Config.xml" (the shell starts its programs there),
// else the folder `levels` above the executable's own. Sets it as the program folder and returns
// it (with a trailing separator).
std::string InitToolProgramFolder(int argc, const char* const* argv, int levels);

}  // namespace torqwin::platform
