// A file opened for reading at any offset without moving a shared position (pread on POSIX), and
// the identity of a file on disk, by which a reader kept open notices the file was replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace torqwin::platform {

// What tells one version of a file from another: device, file number, size and change time.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path` (links followed); nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

class ReadOnlyFile {
 public:
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens a regular file; nothing when it cannot be opened or is no regular file.
  static std::unique_ptr<ReadOnlyFile> Open(const std::string& path);

  uint64_t Size() const { return stamp_.size; }
  const FileStamp& Stamp() const { return stamp_; }
  // Reads up to `length` bytes at `offset` (fewer at the end of the file or on an error).
  size_t ReadAt(uint64_t offset, void* out, size_t length) const;

 private:
  ReadOnlyFile() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  FileStamp stamp_;
};

}  // namespace torqwin::platform
