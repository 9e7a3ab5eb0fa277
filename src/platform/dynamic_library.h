// A shared library loaded at run time (dlopen here, LoadLibrary in a Win32 backend). Owns the
// handle: the library is unloaded when the object is closed or destroyed.
#pragma once

#include <string>

namespace torqwin::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads the library at `path` (a full path: no search path is consulted). Any library held
  // before is unloaded first. False when it cannot be loaded; lastError() then says why.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Address of an exported symbol, or null.
  void* Symbol(const char* name) const;

  const std::string& LastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace torqwin::platform
