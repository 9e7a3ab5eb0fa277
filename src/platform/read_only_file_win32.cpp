#include <algorithm>

#include "platform/read_only_file.h"
#include "platform/win32_util.h"

namespace torqwin::platform {

namespace {

// Volume serial number, file index, size and last write time (100 ns units since 1601).
std::optional<FileStamp> StampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  FileStamp s;
  s.device = info.dwVolumeSerialNumber;
  s.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const uint64_t ticks =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  s.changedNs = static_cast<int64_t>(ticks) * 100;
  return s;
}

// Others may go on writing, renaming and deleting the file while it is open here, as on POSIX.
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(win32::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  HANDLE h = OpenForReading(path);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  auto stamp = StampOfHandle(h);
  ::CloseHandle(h);
  return stamp;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_) ::CloseHandle(handle_);
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
  HANDLE h = OpenForReading(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto stamp = StampOfHandle(h);
  if (!stamp || ::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return nullptr;
  }
  std::unique_ptr<ReadOnlyFile> file(new ReadOnlyFile());
  file->handle_ = h;
  file->stamp_ = *stamp;
  return file;
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t length) const {
  size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(out);
  while (done < length) {
    const uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(handle_, bytes + done, want, &got, &where) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace torqwin::platform
