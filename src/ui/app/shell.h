// The whole life of the shell: start-up without a window, fonts, the splash with the catalogue
// scan, the main frame on the main page, the event loop, then the exit sequence. When a restart
// was asked for during the run (core::RequestRestart), the same program is started again with
// the same arguments once every part of this run has been torn down.
#pragma once

#include <functional>

namespace torqwin::ui {

class CMainFrame;

struct ShellHooks {
  // Called once the main frame shows the main page (process tests drive the shell from here).
  std::function<void(CMainFrame&)> started;
};

int shellMain(int argc, char* argv[], const ShellHooks& hooks = {});

}  // namespace torqwin::ui
