// The IPC namespace, the same on every system; the names built from it are the backends'.
#include "platform/ipc_names.h"

#include <cstdlib>

namespace torqwin::platform {

bool IsValidIpcNamespace(std::string_view ns) {
  if (ns.empty() || ns.size() > 64) return false;
  for (char c : ns) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> IpcNamespace(std::string* error) {
  const char* env = std::getenv("TORQWIN_IPC_NAMESPACE");
  if (!env || !*env) return DefaultIpcNamespace();
  std::string ns = env;
  if (!IsValidIpcNamespace(ns)) {
    if (error) *error = "TORQWIN_IPC_NAMESPACE must be 1 to 64 letters, digits, '.', '_' or '-': \"" + ns + "\"";
    return std::nullopt;
  }
  return ns;
}

}  // namespace torqwin::platform
