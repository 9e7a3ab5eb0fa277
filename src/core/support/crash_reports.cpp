/*
 * Finds crash reports by file name and compares those names as text to tell new reports from ones
 * already offered. A caller gets the list from UnofferedCrashReports and hands it to
 * MarkCrashReportsOffered, which moves the stored mark forward.
 */
#include "core/support/crash_reports.h"

#include <algorithm>
#include <filesystem>

#include "core/settings/settings_catalogue.h"
#include "platform/crash_handler.h"

namespace torqwin::core {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string CrashFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + platform::kCrashFolderName + "/";
}

std::vector<std::string> ListCrashReports(const std::string& programFolder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads make a missing or unreadable folder end the loop instead of throwing.
  for (std::filesystem::directory_iterator it(CrashFolder(programFolder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(platform::kCrashReportPrefix) || !name.ends_with(".txt")) continue;
    if (!it->is_regular_file(ec)) continue;
    out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end(),
            [](const std::string& a, const std::string& b) { return FileName(a) < FileName(b); });
  return out;
}

std::vector<std::string> UnofferedCrashReports(const std::string& programFolder, const SettingsStore& store) {
  const std::string last = settings::Get(settings::kLastCrashOffered, store);
  std::vector<std::string> out;
  for (auto& path : ListCrashReports(programFolder))
    if (FileName(path) > last) out.push_back(std::move(path));
  return out;
}

bool MarkCrashReportsOffered(const std::vector<std::string>& reports, SettingsStore& store) {
  // Without this return an empty list would overwrite the stored name with an empty one, and old
  // reports would be offered again.
  if (reports.empty()) return true;
  std::string newest;
  // The mark comes from the reports passed in, not from the folder, so a later-named report
  // written meanwhile is still offered next time.
  for (const auto& path : reports) newest = std::max(newest, FileName(path));
  return settings::Set(settings::kLastCrashOffered, newest, store);
}

}  // namespace torqwin::core
