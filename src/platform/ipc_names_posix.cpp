/*
 * Builds the per-user names that processes use to find each other: prefixed names for named
 * objects, and socket paths inside a private folder. Each name starts from IpcNamespace, so
 * processes meet only when they share a namespace. WindowSocketPath checks the title, then relies
 * on WindowFolder to make and verify the folder.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ipc_names.h"

namespace torqwin::platform {

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

std::string DefaultIpcNamespace() { return "torqwin-" + std::to_string(::getuid()); }

std::optional<std::string> NamedObjectName(std::string_view name, std::string* error) {
  auto ns = IpcNamespace(error);
  if (!ns) return std::nullopt;
  if (name.empty() || name.find('/') != std::string_view::npos) {
    SetError(error, "invalid object name");
    return std::nullopt;
  }
  // With namespace "torqwin-1000" and name "x" this gives "/torqwin-1000.x"; the leading slash is
  // the only one.
  return "/" + *ns + "." + std::string(name);
}

std::optional<std::string> WindowFolder(bool create, std::string* error) {
  auto ns = IpcNamespace(error);
  if (!ns) return std::nullopt;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (run && *run) ? run : "/tmp";
  dir += "/" + *ns;
  // An existing folder is accepted here because the checks below judge it anyway.
  if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError(error, "cannot create " + dir + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st;
  // lstat does not follow a symbolic link, so a link fails the S_ISDIR test.
  if (::lstat(dir.c_str(), &st) != 0) {
    SetError(error, dir + " does not exist");
    return std::nullopt;
  }
  // Group and other bits must all be clear: 0700 passes, 0750 leaves 0050 and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
    SetError(error, dir + " is not a private folder of this user");
    return std::nullopt;
  }
  return dir;
}

std::optional<std::string> WindowSocketPath(std::string_view title, bool create, std::string* error) {
  if (title.empty() || title.find('/') != std::string_view::npos) {
    SetError(error, "invalid window title");
    return std::nullopt;
  }
  auto dir = WindowFolder(create, error);
  if (!dir) return std::nullopt;
  return *dir + "/" + std::string(title) + ".wnd";
}

}  // namespace torqwin::platform
