// The crash handler of a Windows build: not written yet. The shell starts without one (a fatal
// error ends it as Windows ends any program), and the screen and request marks are kept only for
// the day a handler reads them.
#include <atomic>

#include "platform/crash_handler.h"

namespace torqwin::platform {

namespace {
std::atomic<int> g_screen{0};
std::atomic<int> g_request{-1};
}  // namespace

bool InstallCrashHandler(const CrashHandlerOptions&) { return false; }
void UninstallCrashHandler() {}
void SetCrashScreen(int screenId) { g_screen.store(screenId, std::memory_order_relaxed); }
void SetCrashRequest(int requestCode) { g_request.store(requestCode, std::memory_order_relaxed); }

}  // namespace torqwin::platform
