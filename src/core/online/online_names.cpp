#include "core/online/online_names.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace torqwin::core {

bool IsSafeServerName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // Bytes of 0x80 and above, as in UTF-8 names, would be negative as signed char and fail the
    // control-character test.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

std::optional<std::string> PackageFileName(std::string_view fullPathFileName) {
  const size_t cut = fullPathFileName.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? fullPathFileName : fullPathFileName.substr(cut + 1);
  if (!IsSafeServerName(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> RemoteFileName(std::string_view fullPathFileName) {
  if (!PackageFileName(fullPathFileName)) return std::nullopt;
  const size_t cut = fullPathFileName.rfind('/');
  const std::string_view name = cut == std::string_view::npos ? fullPathFileName : fullPathFileName.substr(cut + 1);
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "." || part == "..") return std::nullopt;
    start = end + 1;
  }
  return std::string(name);
}

std::string FileTokenOf(std::string_view fullPathFileName) {
  // For "Scan_BENZ_V10.20.zip" the first underscore is at 4, the rest is "BENZ_V10.20.zip", and
  // its underscore at 4 ends the token.
  const size_t first = fullPathFileName.find('_');
  if (first == std::string_view::npos) return {};
  const std::string_view rest = fullPathFileName.substr(first + 1);
  const size_t second = rest.find('_');
  if (second == std::string_view::npos) return {};
  return std::string(rest.substr(0, second));
}

std::string DownloadFolder(const std::string& programFolder) {
  return platform::JoinPath(programFolder, "download") + platform::kSeparator;
}

std::string UpdateTempFolder(const std::string& programFolder) {
  return platform::JoinPath(programFolder, "Update_Temp") + platform::kSeparator;
}

bool CleanOnlineFolders(const std::string& programFolder) {
  bool clean = true;
  for (const std::string& folder : {UpdateTempFolder(programFolder), DownloadFolder(programFolder)}) {
    std::string path = folder;
    // With the trailing separator, a link would be resolved to its target instead of being
    // examined itself.
    path.pop_back();
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) continue;
    // A link in place of the folder is removed itself; its target is left alone.
    const bool removed = status.type() == std::filesystem::file_type::directory ? platform::DeleteFolderTree(path)
                                                                                : std::filesystem::remove(path, ec);
    if (!removed) clean = false;
  }
  return clean;
}

}  // namespace torqwin::core
