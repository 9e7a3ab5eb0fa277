#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"
#include "platform/paths_internal.h"

#ifndef TORQWIN_TEMPLATE_FROM_BIN
#define TORQWIN_TEMPLATE_FROM_BIN "../share/torqwin/demo"
#endif

namespace torqwin::platform {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header makes this one visible to others.
const char* const kTemplateFromExecutable = TORQWIN_TEMPLATE_FROM_BIN;

namespace {

// Empty components are dropped: "\SysString//STRRES.en" gives "SysString" and "STRRES.en". A
// leading or trailing separator leaves no trace, so callers that need it look at the name itself.
std::vector<std::string> SplitComponents(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      // A moved-from string has no defined content, so it is emptied before it is used again.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// The entry of `folder` named `component`: exact spelling when it exists, else the first entry
// (in directory order sorted by name, so the choice is stable) equal without regard to case.
std::string MatchComponent(const std::string& folder, const std::string& component) {
  if (component == "." || component == "..") return component;
  const std::string exact = folder + component;
  struct stat st;
  // lstat also finds a link whose target is missing; its name is taken all the same.
  if (::lstat(exact.c_str(), &st) == 0) return component;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that is missing or cannot be read offers nothing to match, so the given spelling
  // stands.
  if (!dir) return component;
  std::string best;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) {
      // The smallest name in byte order wins, whatever order readdir gives: for "readme", "README"
      // comes before "Readme".
      if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
  }
  ::closedir(dir);
  return best.empty() ? component : best;
}

}  // namespace

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size; 16384 bytes then serve.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points into
  // `buf` and is copied into the result before `buf` goes.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::string UserDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return detail::WithTrailingSeparator(data) + kUserDataName + kSeparator;
  }
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return detail::WithTrailingSeparator(home) + ".local/share/" + kUserDataName + kSeparator;
}

namespace {

std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return detail::WithTrailingSeparator((tmp && *tmp) ? tmp : "/tmp");
}

// Why an existing `folder` cannot be the user's private folder; empty when it can.
std::string Refusal(const std::string& folder) {
  // With a trailing separator lstat would follow a link and report its target, and the link test
  // below would never hold.
  const std::string path = folder.substr(0, folder.size() - 1);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "it cannot be examined (" + std::string(std::strerror(errno)) + ")";
  if (S_ISLNK(st.st_mode)) return "it is a link";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != ::getuid()) return "it belongs to user " + std::to_string(st.st_uid);
  return {};
}

}  // namespace

namespace detail {

std::string AbsoluteFolder(const std::string& folder) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(folder, ec);
  return detail::WithTrailingSeparator(ec ? folder : abs.lexically_normal().string());
}

std::string DefaultTempFolder() { return SystemTempFolder() + "Torqwin-" + std::to_string(::getuid()) + kSeparator; }

}  // namespace detail

std::string PrepareTempFolder(std::string* message) {
  std::string folder = detail::DefaultTempFolder();
  const std::string path = folder.substr(0, folder.size() - 1);
  std::string why;
  if (::mkdir(path.c_str(), 0700) != 0) {
    why = errno == EEXIST ? Refusal(folder) : "it cannot be created (" + std::string(std::strerror(errno)) + ")";
    // The user's own folder from an earlier run: nobody else may read it.
    if (why.empty()) ::chmod(path.c_str(), 0700);
  }
  if (!why.empty()) {
    std::string fresh = SystemTempFolder() + "Torqwin-" + std::to_string(::getuid()) + "-XXXXXX";
    const bool made = ::mkdtemp(fresh.data()) != nullptr;  // mode 0700
    if (message) {
      *message = "The temporary folder " + path + " is refused: " + why + ". " +
                 (made ? "Using " + fresh + " instead." : "No private temporary folder could be made.");
    }
    folder = made ? fresh + kSeparator : std::string();
  }
  detail::SetChosenTempFolder(folder);
  return folder;
}

std::string ResolvePath(std::string_view name, std::string_view base) {
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  std::string path;
  if (absolute) {
    path = "/";
  } else {
    path = base.empty() ? GetProgramFolder() : detail::WithTrailingSeparator(std::string(base));
  }
  const auto parts = SplitComponents(name);
  for (size_t i = 0; i < parts.size(); ++i) {
    path += MatchComponent(path, parts[i]);
    if (i + 1 < parts.size()) path.push_back(kSeparator);
  }
  // A name that ends in a separator names a folder: keep the separator.
  if (!name.empty() && (name.back() == '\\' || name.back() == '/') && !parts.empty()) path.push_back(kSeparator);
  return path;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder gets no separator, as that would turn a relative name into an absolute one.
  if (!out.empty() && out.back() != kSeparator) out.push_back(kSeparator);
  for (char c : name) out.push_back(c == '\\' ? kSeparator : c);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, here and in the two tests below: a link to a file counts as a file, and a
  // link without a target counts as missing.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool CreateFolderPath(const std::string& path) {
  const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
  std::string cur = absolute ? "/" : "";
  for (const auto& part : SplitComponents(path)) {
    cur += part;
    cur.push_back(kSeparator);
    // The part stays in the path, but no folder is made for it.
    if (part.find(':') != std::string::npos) continue;  // a drive letter on other systems
    if (DirectoryExists(cur)) continue;
    // Another process may make the folder between the test above and this call, so EEXIST is
    // accepted.
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string CreateUniqueFolder(std::string pattern) { return ::mkdtemp(pattern.data()) ? pattern : std::string(); }

namespace {

// Empties the folder open as `fd` (which it closes): every entry is examined without following
// links and removed relative to its folder's descriptor, so a link never leads out of the tree,
// however it was made or swapped in meanwhile.
bool EmptyFolder(int fd) {
  // From here the stream owns `fd`: closedir closes it, and until then it also serves the calls
  // relative to this folder. When fdopendir fails, `fd` is still ours to close.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      const int child = ::openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // The order matters: the sub-folder has to be empty before AT_REMOVEDIR can take it, and
      // EmptyFolder has closed `child` by then.
      if (child < 0 || !EmptyFolder(child) || ::unlinkat(fd, e->d_name, AT_REMOVEDIR) != 0) {
        ok = false;
        break;
      }
    } else if (::unlinkat(fd, e->d_name, 0) != 0) {
      ok = false;
      break;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
  // Trailing separators go first, as with one open would follow a link at the top in spite of
  // O_NOFOLLOW. The size test keeps "/" itself from becoming empty.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return EmptyFolder(fd) && ::rmdir(folder.c_str()) == 0;
}

namespace {

// Writes all of `bytes` at the file's position, again after an interrupted write.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  // A file marked read-only (no write permission for anyone) is not replaced, as a read-only
  // file is not on Windows; the rename below would otherwise go round the mark.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return false;
  }
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  // The new file takes the old one's permission bits (a settings file may be private).
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) ok = false;
  if (!WriteAll(fd, bytes)) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool AppendAndSync(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  if (!WriteAll(fd, bytes)) ok = false;
  if (ok && ::fdatasync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // tellg gives -1 for a stream that cannot seek, such as a pipe; `out` is then left unchanged.
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(out.data(), size);
  return static_cast<bool>(in) || in.eof();
}

}  // namespace torqwin::platform
