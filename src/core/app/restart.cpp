/*
 * Keeps the restart and exit requests as process-wide flags and replaces the process image on
 * demand. A request sets its flag and then calls the installed handler; RestartProgram() reads
 * neither flag, so the caller must check them.
 */
#include "core/app/restart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/log/comm_log.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

std::function<void()> g_handler;
bool g_requested = false;
bool g_exitRequested = false;

}  // namespace

void SetRestartHandler(std::function<void()> handler) { g_handler = std::move(handler); }

void RequestRestart() {
  // Set before the handler runs, so code the handler reaches already sees the request.
  g_requested = true;
  if (g_handler) g_handler();
}

bool RestartRequested() { return g_requested; }

void RequestExit() {
  g_exitRequested = true;
  if (g_handler) g_handler();
}

bool ExitRequested() { return g_exitRequested; }

void ClearRestartRequest() {
  g_requested = false;
  g_exitRequested = false;
}

std::string RestartProgram(const char* const* argv) {
  const std::string executable = platform::ExecutablePath();
  // execv() discards unflushed stdio buffers along with the old image.
  std::fflush(stdout);
  std::fflush(stderr);
  if (argv != nullptr && argv[0] != nullptr && !executable.empty()) {
    // Descriptors of this run are opened close-on-exec; the new image starts clean.
    ::execv(executable.c_str(), const_cast<char* const*>(argv));
  }
  // errno is saved before the string building below can change it; a missing program name or path
  // never reached execv(), so ENOENT stands in.
  const int error = argv == nullptr || argv[0] == nullptr || executable.empty() ? ENOENT : errno;
  const std::string reason =
      "Restart failed: " + (executable.empty() ? std::string("<unknown executable>") : executable) +
      " could not be started (" + std::strerror(error) + ")";
  std::fprintf(stderr, "torqwin: %s\n", reason.c_str());
  WriteCommLog(reason);
  return reason;
}

}  // namespace torqwin::core
