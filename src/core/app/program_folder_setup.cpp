#include "core/app/program_folder_setup.h"

#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace torqwin::core {

namespace fs = std::filesystem;

namespace {

// Copies one regular file to `to`, which does not exist: through a temporary name beside it.
bool CopyNewFile(const fs::path& from, const fs::path& to, std::string* why) {
  fs::path part = to;
  part += ".part";
  std::error_code ec;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, to, ec);
  if (ec) {
    *why = ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace

FillResult FillProgramFolder(const std::string& templateFolder, const std::string& folder, bool withDemoVehicle) {
  FillResult result;
  std::error_code ec;
  const fs::path root(folder);
  if (!fs::is_directory(root, ec)) {
    fs::create_directories(root, ec);
    if (!ec) fs::permissions(root, fs::perms::owner_all, ec);
    if (ec) {
      result.ok = false;
      result.errors.push_back(folder + ": " + ec.message());
      return result;
    }
  }
  const fs::path from(templateFolder);
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
  if (ec) {
    result.ok = false;
    result.errors.push_back(templateFolder + ": " + ec.message());
    return result;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      result.ok = false;
      result.errors.push_back(templateFolder + ": " + ec.message());
      break;
    }
    const fs::path relative = it->path().lexically_relative(from);
    if (!withDemoVehicle && it.depth() == 0 && ::strcasecmp(relative.string().c_str(), kDemoVehicleFolder) == 0) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path target = root / relative;
    std::error_code statusError;  // "not found" is an answer here, not a failure
    const fs::file_status have = fs::symlink_status(target, statusError);
    const fs::file_status source = it->symlink_status(statusError);
    if (fs::is_directory(source)) {
      if (fs::exists(have)) {
        // The user's own file or link where the template has a folder: left alone, not entered.
        if (!fs::is_directory(have)) it.disable_recursion_pending();
        continue;
      }
      std::error_code made;
      fs::create_directory(target, made);
      if (made) {
        result.ok = false;
        result.errors.push_back(target.string() + ": " + made.message());
        it.disable_recursion_pending();
      }
      continue;
    }
    if (!fs::is_regular_file(source)) continue;  // links and special files of the template
    if (fs::exists(have)) {
      ++result.kept;
      continue;
    }
    std::string why;
    if (CopyNewFile(it->path(), target, &why)) {
      ++result.copied;
    } else {
      result.ok = false;
      result.errors.push_back(target.string() + ": " + why);
    }
  }
  return result;
}

bool WantsDemoVehicle(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kDemoOption) == 0) return true;
    // The folder given to "--home" is a value, not an option.
    if (std::strcmp(argv[i], "--home") == 0) ++i;
  }
  return false;
}

}  // namespace torqwin::core
