// Restarting the shell: a language or window-size change and the VCI connect page end this run
// and start the same program again (the start of the updater ends this run only: see RequestExit). The request is taken
// at once (the main window closes through the handler the shell installs); the new program is started only after the
// whole exit sequence has run, in place of this process and with the same command line, so that the new run finds the
// program folder ("--home") it had and makes its own window endpoint and display channel.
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
// Ends this run through the same exit sequence without starting the program again: once the
// updater runs (message 3011), the updater waits for this process to end and starts the shell
// itself, so starting it here in place of this process would keep the process the updater waits
// for alive.
void RequestExit();
bool ExitRequested();
void ClearRestartRequest();  // also clears an exit request

// Starts the running executable with `argv` in place of this process. Returns only when that
// fails; the reason is then written to standard error and to the communication log, and
// returned.
std::string RestartProgram(const char* const* argv);

}  // namespace torqwin::core
