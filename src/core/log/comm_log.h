// The communication log "Commlog.dat" in the program folder: one timestamped entry per step of
// every exchange with the VCI. Each entry is appended and closed at once, so it survives a crash.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace torqwin::core {

// Appends "\r\n" + "%Y%m%d-%H:%M:%S" + "\t" + message (UTF-8). Thread-safe; failures are silent.
void WriteCommLog(std::string_view message);
// The same with the time of the entry given (seconds since the epoch, shown as local time).
void WriteCommLog(std::string_view message, std::time_t when);

// `when` as local time in a strftime `format` ("%Y%m%d%H%M"); empty when it cannot be converted.
std::string FormatLocalTime(std::time_t when, const char* format);

// Sends one file to the feedback server (implemented with FTP by the feedback records).
class ILogUploader {
 public:
  virtual ~ILogUploader() = default;
  virtual bool Upload(const std::string& localPath, const std::string& remoteName) = 0;
};

// Uploads time-stamped copies of "commlog.dat" and "link.log" and deletes the copies.
// Files live in the program folder (platform::GetProgramFolder()).
void ArchiveLogsForUpload(ILogUploader& uploader);
// The same with the time that names the copies ("%Y%m%d%H%M" of `when` in local time).
void ArchiveLogsForUpload(ILogUploader& uploader, std::time_t when);

}  // namespace torqwin::core
