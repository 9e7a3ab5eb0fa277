// The shell's crash reports in the program folder's "Crash/" (written by the crash handler of
// platform/crash_handler.h): which exist, and which the technician has not been told of yet.
// The name of the newest report offered is kept as settings::kLastCrashOffered.
#pragma once

#include <string>
#include <vector>

namespace torqwin::core {

class SettingsStore;

// Program folder + "Crash/".
std::string CrashFolder(const std::string& programFolder);
// Full paths of the reports ("crash-*.txt"), oldest first (the names carry the time).
std::vector<std::string> ListCrashReports(const std::string& programFolder);
// The reports newer than the last one offered.
std::vector<std::string> UnofferedCrashReports(const std::string& programFolder, const SettingsStore& settings);
// Remembers the newest of `reports` as offered. False when the setting could not be written.
bool MarkCrashReportsOffered(const std::vector<std::string>& reports, SettingsStore& settings);

}  // namespace torqwin::core
