// The part of platform/paths.h that is the same on every system.
#include "platform/paths.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/paths_internal.h"

namespace torqwin::platform {

namespace {

// Guards both folder strings below; readers get copies made under the lock, so no caller keeps a
// reference to a string that another thread may replace.
std::mutex g_folderMutex;
std::string g_programFolder;
std::string g_tempFolder;  // chosen by PrepareTempFolder

}  // namespace

namespace detail {

std::string WithTrailingSeparator(std::string s) {
  for (auto& c : s)
    if (c == '\\' || c == '/') c = kSeparator;
  // An empty `s` becomes a lone separator, so a caller for whom empty means "none" must test for
  // that before calling.
  if (s.empty() || s.back() != kSeparator) s.push_back(kSeparator);
  return s;
}

void SetChosenTempFolder(const std::string& folder) {
  std::lock_guard lock(g_folderMutex);
  g_tempFolder = folder;
}

}  // namespace detail

std::string InstalledTemplateFolder(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of(detail::kExecutableSeparators);
  if (slash == std::string::npos) return {};
  // The substring keeps its last separator: "/usr/bin/torqwin" gives "/usr/bin/" +
  // "../share/torqwin/demo", which AbsoluteFolder then reduces to "/usr/share/torqwin/demo/".
  const std::string folder = executablePath.substr(0, slash + 1) + kTemplateFromExecutable;
  return DirectoryExists(folder) ? detail::AbsoluteFolder(folder) : std::string();
}

ProgramFolderChoice ChooseProgramFolder(int argc, const char* const* argv, const std::string& executablePath) {
  ProgramFolderChoice choice;
  std::string folder;
  // The bound leaves room for a value, so a "--home" that ends the line is ignored; of several,
  // the last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0) folder = argv[i + 1];
  }
  if (!folder.empty()) {
    choice.source = ProgramFolderSource::CommandLine;
  } else if (const char* env = std::getenv("TORQWIN_HOME"); env && *env) {
    folder = env;
    choice.source = ProgramFolderSource::Environment;
  } else if (std::string templ = InstalledTemplateFolder(executablePath); !templ.empty()) {
    folder = UserDataFolder();
    // With no user data folder known, `folder` stays empty, the template is not recorded and the
    // executable's folder is used below.
    if (!folder.empty()) {
      choice.source = ProgramFolderSource::UserData;
      choice.templateFolder = std::move(templ);
    }
  }
  if (folder.empty()) {
    // When no separator is found, npos + 1 wraps to 0 and the substring is empty instead of
    // throwing.
    folder = executablePath.substr(0, executablePath.find_last_of(detail::kExecutableSeparators) + 1);
    choice.source = ProgramFolderSource::Executable;
  }
  choice.folder = detail::AbsoluteFolder(folder);
  return choice;
}

ProgramFolderChoice InitProgramFolderChoice(int argc, const char* const* argv) {
  ProgramFolderChoice choice = ChooseProgramFolder(argc, argv, ExecutablePath());
  SetProgramFolder(choice.folder);
  return choice;
}

std::string InitProgramFolder(int argc, const char* const* argv) {
  InitProgramFolderChoice(argc, argv);
  return GetProgramFolder();
}

std::string GetProgramFolder() {
  std::lock_guard lock(g_folderMutex);
  return g_programFolder;
}

void SetProgramFolder(std::string_view folder) {
  std::lock_guard lock(g_folderMutex);
  g_programFolder = detail::WithTrailingSeparator(std::string(folder));
}

std::string GetTempFolder() {
  {
    // The lock covers just the stored string; the default is worked out again on each call,
    // outside the lock.
    std::lock_guard lock(g_folderMutex);
    if (!g_tempFolder.empty()) return g_tempFolder;
  }
  return detail::DefaultTempFolder();
}

}  // namespace torqwin::platform
