// The shell's own crash report: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) the
// handler writes one text file into the crash folder and lets the signal end the process as it
// would have without it. Everything the handler does is async-signal-safe: no allocation, no
// locks, no stdio; the paths, version texts and the stack walker are prepared when the handler is
// installed, and the screen and request code are lock-free atomics.
//
// A report ("crash-YYYYMMDD-HHMMSS-PID.txt", UTC) holds the version, the build text, the signal,
// the screen shown and the last request code, the stack as addresses with the module and the
// offset inside it, and the executable mappings of the process; its last line is "End of report".
#pragma once

#include <string>

namespace torqwin::platform {

inline constexpr const char* kCrashFolderName = "Crash";
inline constexpr const char* kCrashReportPrefix = "crash-";
inline constexpr const char* kCrashReportEnd = "End of report";

struct CrashHandlerOptions {
  std::string folder;   // the crash folder, with or without a trailing separator; made when needed
  std::string version;  // "0.1.0"
  std::string build;    // "Build Jan  3 2027 15:00:00"
};

// Installs the handler for the fatal signals (on an alternate stack, so that a stack overflow is
// reported too). Installing again replaces the options. False when a signal could not be taken.
bool InstallCrashHandler(const CrashHandlerOptions& options);
// Gives the signals back to their default actions.
void UninstallCrashHandler();

// What the shell is doing, for the report: the screen shown and the last request code of the
// diagnostic program (-1 while none).
void SetCrashScreen(int screenId);
void SetCrashRequest(int requestCode);

}  // namespace torqwin::platform
