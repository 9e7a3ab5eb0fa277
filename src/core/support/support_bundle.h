// The support bundle: one .tar.gz for the maker's support with what it needs to see why a link or
// a diagnosis failed: versions (shell, toolkit, operating system), the settings with every secret
// replaced by "***", the last part of the communication log and the link log, the updater log,
// the link check's report, the installed makes with their versions and the crash reports. A
// manifest ("MANIFEST.txt") lists every file with its size and SHA-256. Secrets found in the
// settings are replaced in every other file too. Runs on a worker thread; the archive is written
// beside the target and renamed into place when complete.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torqwin::core {

inline constexpr const char* kBundleRoot = "torqwin-support/";
inline constexpr const char* kBundleManifest = "MANIFEST.txt";
// How much of the end of each log goes into the bundle.
inline constexpr size_t kBundleLogBytes = 1024 * 1024;

struct SupportBundleInputs {
  std::string programFolder;   // with trailing separator
  std::string shellVersion;    // "0.1.0"
  std::string buildText;       // "Build Jan  3 2027 15:00:00"
  std::string toolkitVersion;  // "Qt 6.4.2"
  std::string linkReport;      // the link check's text; empty: "not run"
};

struct SupportBundleResult {
  bool ok = false;
  std::string error;                 // why not, for the message to the user
  std::vector<std::string> entries;  // names in the archive, manifest first
};

SupportBundleResult WriteSupportBundle(const std::string& path, const SupportBundleInputs& inputs,
                                       const std::function<void(int percent)>& progress = {});

// The default file name: "torqwin-support-YYYYMMDD-HHMMSS.tar.gz" (local time).
std::string DefaultBundleName();

}  // namespace torqwin::core
