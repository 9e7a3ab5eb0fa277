#include <cstdlib>

#include "platform/ipc_names.h"

namespace torqwin::platform {

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

// Named objects and windows live in the logon session's own namespace ("Local\"): other users
// cannot see them, and an outside diagnostic program finds them by the system's names.
std::string DefaultIpcNamespace() { return {}; }

std::optional<std::string> NamedObjectName(std::string_view name, std::string* error) {
  auto ns = IpcNamespace(error);
  if (!ns) return std::nullopt;
  if (name.empty() || name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    SetError(error, "invalid object name");
    return std::nullopt;
  }
  return "Local\\" + (ns->empty() ? std::string() : *ns + ".") + std::string(name);
}

std::optional<std::string> WindowFolder(bool, std::string* error) {
  SetError(error, "window endpoints are windows on this system");
  return std::nullopt;
}

std::optional<std::string> WindowSocketPath(std::string_view, bool create, std::string* error) {
  return WindowFolder(create, error);
}

}  // namespace torqwin::platform
