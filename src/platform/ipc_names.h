// Names of the shell's named objects on this machine. Every named object carries the IPC
// namespace (TORQWIN_IPC_NAMESPACE, default "torqwin-" + user id), so test runs stay apart and
// users cannot see each other's objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torqwin::platform {

// The namespace objects carry when TORQWIN_IPC_NAMESPACE is unset: "torqwin-" + user id on POSIX;
// empty on Windows, where named objects and windows are private to the logon session already and
// an outside diagnostic program opens "DisplayDiagnoseData" and "hSemaphore" by those names.
std::string DefaultIpcNamespace();

// The namespace in force, or nothing (with `error` set) when TORQWIN_IPC_NAMESPACE holds
// anything but letters, digits, ".", "_" and "-", or more than 64 characters.
std::optional<std::string> IpcNamespace(std::string* error = nullptr);
bool IsValidIpcNamespace(std::string_view ns);

// "/" + namespace + "." + name: shared memory and semaphore names. Windows: "Local\\" + name
// without a namespace, else "Local\\" + namespace + "." + name.
std::optional<std::string> NamedObjectName(std::string_view name, std::string* error = nullptr);

// RUNDIR + "/" + namespace: the private folder of window endpoints, created with mode 0700 and
// refused unless it is owned by this user. RUNDIR is $XDG_RUNTIME_DIR, else /tmp. Windows has no
// such folder (window endpoints are windows): nothing, with `error` set.
std::optional<std::string> WindowFolder(bool create, std::string* error = nullptr);
// WindowFolder + "/" + title + ".wnd".
std::optional<std::string> WindowSocketPath(std::string_view title, bool create, std::string* error = nullptr);

}  // namespace torqwin::platform
