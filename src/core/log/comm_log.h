// The communication log "Commlog.dat" in the program folder: one timestamped entry per step of
// every exchange with the VCI. Each entry is appended and closed at once, so it survives a crash.
#pragma once

#include <string>
#include <string_view>

namespace torqwin::core {

// Appends "\r\n" + "%Y%m%d-%H:%M:%S" + "\t" + message (UTF-8). Thread-safe; failures are silent.
void WriteCommLog(std::string_view message);

// Sends one file to the feedback server (implemented with FTP by the feedback records).
class ILogUploader {
 public:
  virtual ~ILogUploader() = default;
  virtual bool Upload(const std::string& localPath, const std::string& remoteName) = 0;
};

// Uploads time-stamped copies of "commlog.dat" and "link.log" and deletes the copies.
void ArchiveLogsForUpload(ILogUploader& uploader);

}  // namespace torqwin::core
