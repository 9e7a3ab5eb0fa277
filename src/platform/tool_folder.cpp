#include "platform/tool_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"

namespace torqwin::platform {

std::string InitToolProgramFolder(int argc, const char* const* argv, int levels) {
  bool named = false;
  for (int i = 1; i + 1 < argc; ++i) named = named || std::strcmp(argv[i], "--home") == 0;
  if (const char* env = std::getenv("TORQWIN_HOME"); env && *env) named = true;
  if (named) return InitProgramFolder(argc, argv);
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::filesystem::path folder;
  if (!ec && FileExists(ResolvePath("Config.xml", cwd.string()))) {
    folder = cwd;
  } else {
    folder = std::filesystem::path(ExecutablePath()).parent_path();
    for (int i = 0; i < levels; ++i) folder = folder.parent_path();
  }
  SetProgramFolder(folder.string());
  return GetProgramFolder();
}

}  // namespace torqwin::platform
