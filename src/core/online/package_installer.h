// Installation of a downloaded 7-Zip archive over the program folder, in-process with libarchive.
// Used by the download pipeline (vehicle software) and by the updater program (the client).
//
// The archive's entries are checked first, before anything is written: anything but regular files
// and folders, a name that is absolute or climbs with "..", too many entries, or more unpacked
// bytes than the limits allow (a fixed cap, a multiple of the archive's own size, the free space
// less a reserve) refuse it. It is then extracted into a staging folder inside the program folder;
// only when every entry came out is the staged tree moved into place, file by file. A move that
// fails puts back every file already moved, so the program folder holds either all of the new
// files or all of the old ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

struct InstallLimits {
  int64_t maxEntries = 100000;
  int64_t maxTotalBytes = int64_t{8} << 30;
  int64_t maxRatio = settings::kMaxUnpackRatio.defaultValue;  // unpacked bytes per byte of the archive
  // Left free on the program folder's disk.
  int64_t freeSpaceReserve = int64_t{settings::kFreeSpaceReserve.defaultValue} << 20;
};

class SettingsStore;
// settings::kMaxUnpackRatio and kFreeSpaceReserve (MiB), from `settings` (the process-wide store
// when null).
InstallLimits ReadInstallLimits(const SettingsStore* settings = nullptr);

enum class InstallResult { Failed = 0, Installed, Stopped };

struct InstallOutcome {
  InstallResult result = InstallResult::Failed;
  std::string error;    // why it failed, for the log and the updater's message
  int64_t entries = 0;  // entries extracted
};

// True when the archive's path is one the installer extracts: it contains ".7z" after its first
// character.
bool IsInstallableArchiveName(const std::string& path);

// Extracts `archivePath` over `targetFolder`. `stop` (may be null) is checked between entries and
// between data blocks; a stop removes the staging folder and installs nothing.
InstallOutcome InstallArchive(const std::string& archivePath, const std::string& targetFolder,
                              const std::atomic<bool>* stop = nullptr, InstallLimits limits = {});

}  // namespace torqwin::core
