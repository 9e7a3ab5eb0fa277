#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace torqwin::platform {

bool DynamicLibrary::Open(const std::string& path) {
  Close();
  error_.clear();
  if (path.empty() || path.front() != '/') {
    // A bare name would make dlopen search LD_LIBRARY_PATH and the system folders.
    error_ = "not a full path: " + path;
    return false;
  }
  // RTLD_NOW binds every function at load, so a missing one fails here and not at its first call.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "dlopen failed";
    return false;
  }
  return true;
}

void DynamicLibrary::Close() {
  if (handle_) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  ::dlerror();
  return ::dlsym(handle_, name);
}

}  // namespace torqwin::platform
