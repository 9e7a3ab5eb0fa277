
#include "platform/dynamic_library.h"
#include "platform/win32_util.h"

namespace torqwin::platform {

namespace {
// "C:\..." or "\\server\share\...": a bare name would make LoadLibrary search the program's and
// the system's folders and the PATH.
bool IsFullPath(const std::string& path) {
  const bool drive = path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool unc = path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  return drive || unc;
}
}  // namespace

bool DynamicLibrary::Open(const std::string& path) {
  Close();
  error_.clear();
  if (!IsFullPath(path)) {
    error_ = "not a full path: " + path;
    return false;
  }
  // The library's own folder is searched for the libraries it needs, not the working folder.
  handle_ = ::LoadLibraryExW(win32::Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!handle_) {
    error_ = path + ": " + win32::LastErrorText();
    return false;
  }
  return true;
}

void DynamicLibrary::Close() {
  if (handle_) {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace torqwin::platform
