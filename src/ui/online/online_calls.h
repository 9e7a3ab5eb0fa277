// The shell's one OnlineService: every software-server call of the screens runs on its worker, and
// the answers come back on the user-interface thread through the Qt event loop.
#pragma once

#include "core/online/online_service.h"

namespace torqwin::ui {

// Made on first use (on the user-interface thread, which it marks as the one no server call may
// run on).
core::OnlineService& onlineCalls();
// The exit sequence: every call is cancelled; waits at most two seconds for a silent server.
void shutdownOnlineCalls();

}  // namespace torqwin::ui
