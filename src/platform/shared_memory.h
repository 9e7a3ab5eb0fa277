// Named shared memory (the display buffer "DisplayDiagnoseData").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace torqwin::platform {

class SharedMemory {
 public:
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // Creates (or opens, when it exists) the mapping of `size` bytes, mode 0600, and maps it
  // read/write. The creator removes the name when it is destroyed.
  static std::unique_ptr<SharedMemory> Create(const std::string& name, size_t size, std::string* error = nullptr);
  // Opens an existing mapping by name.
  static std::unique_ptr<SharedMemory> Open(const std::string& name, size_t size, std::string* error = nullptr);

  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  SharedMemory() = default;
  static std::unique_ptr<SharedMemory> OpenImpl(const std::string& name, size_t size, bool create, std::string* error);
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::string objectName_;
  bool owner_ = false;
#ifdef _WIN32
  void* mapping_ = nullptr;  // the file-mapping object
#endif
};

}  // namespace torqwin::platform
