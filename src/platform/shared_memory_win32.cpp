#include "platform/ipc_names.h"
#include "platform/shared_memory.h"
#include "platform/win32_util.h"

namespace torqwin::platform {

// A mapping backed by the paging file; the name goes when its last handle is closed, so the
// creator has nothing to remove.
SharedMemory::~SharedMemory() {
  if (data_) ::UnmapViewOfFile(data_);
  if (mapping_) ::CloseHandle(mapping_);
}

std::unique_ptr<SharedMemory> SharedMemory::Create(const std::string& name, size_t size, std::string* error) {
  return OpenImpl(name, size, true, error);
}

std::unique_ptr<SharedMemory> SharedMemory::Open(const std::string& name, size_t size, std::string* error) {
  return OpenImpl(name, size, false, error);
}

std::unique_ptr<SharedMemory> SharedMemory::OpenImpl(const std::string& name, size_t size, bool create,
                                                     std::string* error) {
  auto objectName = NamedObjectName(name, error);
  if (!objectName) return nullptr;
  const std::wstring wide = win32::Wide(*objectName);
  HANDLE mapping = nullptr;
  bool created = false;
  if (create) {
    const auto high = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    const auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, high, low, wide.c_str());
    created = mapping && ::GetLastError() != ERROR_ALREADY_EXISTS;
  } else {
    mapping = ::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, wide.c_str());
  }
  if (!mapping) {
    if (error) *error = "shared memory " + *objectName + ": " + win32::LastErrorText();
    return nullptr;
  }
  void* p = ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (!p) {
    if (error) *error = "mapping " + *objectName + ": " + win32::LastErrorText();
    ::CloseHandle(mapping);
    return nullptr;
  }
  // An existing mapping smaller than asked for cannot be used: every offset must be addressable.
  MEMORY_BASIC_INFORMATION info{};
  if (::VirtualQuery(p, &info, sizeof info) == 0 || info.RegionSize < size) {
    if (error) *error = "shared memory " + *objectName + " is smaller than " + std::to_string(size) + " bytes";
    ::UnmapViewOfFile(p);
    ::CloseHandle(mapping);
    return nullptr;
  }
  std::unique_ptr<SharedMemory> m(new SharedMemory());
  m->data_ = static_cast<uint8_t*>(p);
  m->size_ = size;
  m->objectName_ = *objectName;
  m->owner_ = created;
  m->mapping_ = mapping;
  return m;
}

}  // namespace torqwin::platform
