/*
 * Opens regular files for positioned reads and builds the stamps that identify them. Open records
 * the stamp once, so Size and Stamp keep describing the file as it was then; comparing with a
 * fresh StampOf of the path shows a replacement.
 */
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_only_file.h"

namespace torqwin::platform {

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.changedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return s;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOf(st);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Ask the descriptor, not the path: the stamp then belongs to the opened file even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<ReadOnlyFile> file(new ReadOnlyFile());
  file->fd_ = fd;
  file->stamp_ = StampOf(st);
  return file;
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t length) const {
  size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(out);
  while (done < length) {
    const uint64_t at = offset + done;
    if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t n = ::pread(fd_, bytes + done, length - done, static_cast<off_t>(at));
    // An interrupted read is repeated at the same place. A short one continues: 60 of 100 bytes
    // leaves 40 to read at offset + 60.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace torqwin::platform
