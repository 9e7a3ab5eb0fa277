// Names of the shell's named objects on this machine. Every named object carries the IPC
// namespace (TORQWIN_IPC_NAMESPACE, default "torqwin-" + user id), so test runs stay apart and
// users cannot see each other's objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torqwin::platform {

// The namespace in force, or nothing (with `error` set) when TORQWIN_IPC_NAMESPACE holds
// anything but letters, digits, ".", "_" and "-", or more than 64 characters.
std::optional<std::string> IpcNamespace(std::string* error = nullptr);
bool IsValidIpcNamespace(std::string_view ns);

// "/" + namespace + "." + name: shared memory and semaphore names.
std::optional<std::string> NamedObjectName(std::string_view name, std::string* error = nullptr);

// RUNDIR + "/" + namespace: the private folder of window endpoints, created with mode 0700 and
// refused unless it is owned by this user. RUNDIR is $XDG_RUNTIME_DIR, else /tmp.
std::optional<std::string> WindowFolder(bool create, std::string* error = nullptr);
// WindowFolder + "/" + title + ".wnd".
std::optional<std::string> WindowSocketPath(std::string_view title, bool create, std::string* error = nullptr);

}  // namespace torqwin::platform
