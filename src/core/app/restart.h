// Restarting the shell: a language or window-size change, the VCI connect page and the start
// of the updater end this run and start the same program again. The request is taken at once
// (the main window closes through the handler the shell installs); the new program is started
// only after the whole exit sequence has run, in place of this process and with the same
// command line, so that the new run finds the program folder ("--home") it had and makes its own
// window endpoint and display channel.
#pragma once

#include <functional>
#include <string>

namespace torqwin::core {

// Installed by the shell: ends the event loop so that the exit sequence runs. Tests leave it
// unset and look at RestartRequested().
void SetRestartHandler(std::function<void()> handler);
// Asks for a restart: marks it and calls the handler.
void RequestRestart();
bool RestartRequested();
void ClearRestartRequest();

// Starts the running executable with `argv` in place of this process. Returns only when that
// fails; the reason is then written to standard error and to the communication log, and
// returned.
std::string RestartProgram(const char* const* argv);

}  // namespace torqwin::core
