#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace torqwin::platform {
namespace {

std::mutex g_folderMutex;
std::string g_programFolder;

std::string withTrailingSeparator(std::string s) {
  for (auto& c : s)
    if (c == '\\') c = kSeparator;
  if (s.empty() || s.back() != kSeparator) s.push_back(kSeparator);
  return s;
}

std::vector<std::string> splitComponents(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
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
std::string matchComponent(const std::string& folder, const std::string& component) {
  if (component == "." || component == "..") return component;
  const std::string exact = folder + component;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return component;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return component;
  std::string best;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) {
      if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
  }
  ::closedir(dir);
  return best.empty() ? component : best;
}

}  // namespace

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string InitProgramFolder(int argc, const char* const* argv) {
  std::string folder;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0) folder = argv[i + 1];
  }
  if (folder.empty()) {
    if (const char* env = std::getenv("TORQWIN_HOME"); env && *env) folder = env;
  }
  if (folder.empty()) {
    const std::string exe = ExecutablePath();
    folder = exe.substr(0, exe.find_last_of(kSeparator) + 1);
  }
  std::error_code ec;
  const auto abs = std::filesystem::absolute(folder, ec);
  if (!ec) folder = abs.string();
  SetProgramFolder(folder);
  return GetProgramFolder();
}

std::string GetProgramFolder() {
  std::lock_guard lock(g_folderMutex);
  return g_programFolder;
}

void SetProgramFolder(std::string_view folder) {
  std::lock_guard lock(g_folderMutex);
  g_programFolder = withTrailingSeparator(std::string(folder));
}

std::string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  return withTrailingSeparator(base) + "Torqwin" + kSeparator;
}

std::string ResolvePath(std::string_view name, std::string_view base) {
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  std::string path;
  if (absolute) {
    path = "/";
  } else {
    path = base.empty() ? GetProgramFolder() : withTrailingSeparator(std::string(base));
  }
  const auto parts = splitComponents(name);
  for (size_t i = 0; i < parts.size(); ++i) {
    path += matchComponent(path, parts[i]);
    if (i + 1 < parts.size()) path.push_back(kSeparator);
  }
  // A name that ends in a separator names a folder: keep the separator.
  if (!name.empty() && (name.back() == '\\' || name.back() == '/') && !parts.empty())
    path.push_back(kSeparator);
  return path;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != kSeparator) out.push_back(kSeparator);
  for (char c : name) out.push_back(c == '\\' ? kSeparator : c);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st;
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
  for (const auto& part : splitComponents(path)) {
    cur += part;
    cur.push_back(kSeparator);
    if (part.find(':') != std::string::npos) continue;  // a drive letter on other systems
    if (DirectoryExists(cur)) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool DeleteFolderTree(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string child = folder + kSeparator + e->d_name;
    struct stat st;
    if (::lstat(child.c_str(), &st) != 0) { ok = false; break; }
    if (S_ISDIR(st.st_mode)) {
      if (!DeleteFolderTree(child)) { ok = false; break; }
    } else if (::unlink(child.c_str()) != 0) {
      ok = false;
      break;
    }
  }
  ::closedir(dir);
  return ok && ::rmdir(folder.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(out.data(), size);
  return static_cast<bool>(in) || in.eof();
}

}  // namespace torqwin::platform
