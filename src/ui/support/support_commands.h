// "torqwin --link-check" and "torqwin --support-bundle FILE": run without a window (a core
// application only, for the system bus) before the shell starts. The link check prints its report
// on standard output and exits 0 when the link works, 1 when it does not; the bundle prints the
// files it holds and exits 0 when it was written, 1 when not, 2 without FILE.
#pragma once

#include <optional>

namespace torqwin::ui {

// Nothing when the command line asks for neither service (the shell then starts).
std::optional<int> runSupportCommand(int argc, char* argv[]);

}  // namespace torqwin::ui
