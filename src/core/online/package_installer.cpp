#include "core/online/package_installer.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <charconv>
#include <climits>
#include <filesystem>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

namespace fs = std::filesystem;

// The library handles are freed through these deleters, so the many early returns of
// InstallArchive need no clean-up of their own.
struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

std::string ErrorOf(archive* a) {
  // The library returns null when it has recorded no message, and a std::string must not be built
  // from null.
  const char* text = archive_error_string(a);
  return text ? text : "unknown error";
}

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_acquire); }

// The archive's own name of an entry, checked before the staging folder is put in front of it:
// relative, no "." or ".." component, no empty name, no drive letter or UNC start, no control
// characters. (The library's own check for absolute names cannot run on the staged name, which
// is absolute by construction; its ".." and link checks still run on every write.)
bool SafeEntryName(std::string_view name, std::string& relative) {
  relative.clear();
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Walks the components between separators of either kind and rebuilds them with "/". Empty and
  // "." parts are dropped, so "Data\.\x.txt" becomes "Data/x.txt", while one ".." refuses the
  // whole name. A name with nothing left, such as "./", is refused as well.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      for (const char c : part) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
      }
      if (!relative.empty()) relative.push_back('/');
      relative.append(part);
    }
    start = end + 1;
  }
  return !relative.empty();
}

// True when no component of `path` below `root` is a symbolic link (so a move into it cannot be
// led outside the program folder by a link that was already there).
bool NoLinkBelow(const fs::path& root, const fs::path& relative) {
  // For "a/b/c" this tests root/a, root/a/b and root/a/b/c, so a link at the destination itself
  // also counts. Components that do not exist yet pass, and `root` itself is not tested.
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return false;
  }
  return true;
}

// Moves every file of the staged tree to the same place below `target` (folders created as
// needed, files renamed over the old ones). Each old file is first moved aside into `backup`; when
// a move fails, every file already moved is put back and every folder made is removed, so the
// target holds the old tree again.
bool MoveIntoPlace(const fs::path& staging, const fs::path& target, const fs::path& backup, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    const fs::path relative = fs::relative(it->path(), staging, ec);
    if (ec) break;
    files.push_back(relative);
  }
  if (ec) {
    error = "cannot read the staging folder: " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());

  struct Moved {
    fs::path relative;
    bool hadOld = false;
  };
  std::vector<Moved> moved;
  std::vector<fs::path> madeFolders;  // in the order made
  auto rollBack = [&] {
    std::error_code ignored;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      if (it->hadOld) {
        fs::rename(backup / it->relative, target / it->relative, ignored);
      } else {
        fs::remove(target / it->relative, ignored);
      }
    }
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) fs::remove(*it, ignored);
  };
  auto failed = [&](const fs::path& relative, const std::string& why) {
    rollBack();
    error = "cannot replace " + relative.generic_string() + ": " + why + "; the old files are kept";
    return false;
  };

  for (const fs::path& relative : files) {
    if (!NoLinkBelow(target, relative)) return failed(relative, "a link is in the way");
    // Folders on the way, from the top down; each one made is recorded for the roll-back.
    fs::path folder = target;
    for (const fs::path& part : relative.parent_path()) {
      folder /= part;
      if (fs::is_directory(fs::symlink_status(folder, ec))) continue;
      if (!fs::create_directory(folder, ec) || ec) return failed(relative, "cannot create folder " + folder.string());
      madeFolders.push_back(folder);
    }
    const fs::path destination = target / relative;
    const fs::file_status old = fs::symlink_status(destination, ec);
    Moved entry{relative, fs::exists(old) && !fs::is_directory(old)};
    if (entry.hadOld) {
      fs::create_directories((backup / relative).parent_path(), ec);
      fs::rename(destination, backup / relative, ec);
      if (ec) return failed(relative, ec.message());
    }
    fs::rename(staging / relative, destination, ec);
    if (ec) {
      const std::string why = ec.message();
      if (entry.hadOld) fs::rename(backup / relative, destination, ec);
      return failed(relative, why);
    }
    moved.push_back(std::move(entry));
  }
  return true;
}

// The files of a folder below the program folder ("staging" or "backup"), removed at the end.
struct FolderRemover {
  fs::path path;
  ~FolderRemover() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

bool MakeTempFolder(const fs::path& target, const char* prefix, fs::path& made) {
  const std::string folder = platform::CreateUniqueFolder((target / (std::string(prefix) + "XXXXXX")).string());
  if (folder.empty()) return false;
  made = folder;
  return true;
}

// The checks every entry passes in both passes: only files and folders, no link, a safe name
// (its relative form in `relative`). Empty when it passes, else why not.
std::string EntryProblem(archive_entry* entry, std::string& relative) {
  const char* rawName = archive_entry_pathname(entry);
  const std::string name = rawName ? rawName : "";
  const mode_t type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR) return "not a file or folder: " + name;
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return "a link: " + name;
  if (!SafeEntryName(name, relative)) return "unsafe name: " + name;
  return {};
}

std::string MiB(int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

}  // namespace

InstallLimits ReadInstallLimits(const SettingsStore* given) {
  const SettingsStore& store = given ? *given : Settings();
  InstallLimits limits;
  limits.maxRatio = std::max<int64_t>(1, settings::Get(settings::kMaxUnpackRatio, store));
  limits.freeSpaceReserve = std::min<int64_t>(settings::Get(settings::kFreeSpaceReserve, store), int64_t{1} << 30)
                            << 20;
  return limits;
}

bool IsInstallableArchiveName(const std::string& path) {
  // The search is case-sensitive and runs over the path as passed, including any folder in front:
  // "pack.7z" matches at 4, a bare ".7z" at 0 does not.
  const size_t at = path.find(".7z");
  return at != std::string::npos && at > 0;
}

InstallOutcome InstallArchive(const std::string& archivePath, const std::string& targetFolder,
                              const std::atomic<bool>* stop, InstallLimits limits) {
  InstallOutcome outcome;
  auto fail = [&](std::string why) {
    outcome.result = InstallResult::Failed;
    outcome.error = std::move(why);
    return outcome;
  };
  std::error_code ec;
  const fs::path target = fs::path(targetFolder).lexically_normal();
  if (!fs::is_directory(target, ec)) return fail("no program folder " + targetFolder);

  // First pass: every entry is checked and the unpacked total counted before anything is written.
  int64_t declaredBytes = 0;
  {
    std::unique_ptr<archive, ReadCloser> scan(archive_read_new());
    if (!scan) return fail("out of memory");
    archive_read_support_format_7zip(scan.get());
    if (archive_read_open_filename(scan.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
      return fail("cannot open the archive: " + ErrorOf(scan.get()));
    }
    int64_t entries = 0;
    std::string relative;
    for (;;) {
      if (Stopped(stop)) {
        outcome.result = InstallResult::Stopped;
        return outcome;
      }
      archive_entry* entry = nullptr;
      const int next = archive_read_next_header(scan.get(), &entry);
      if (next == ARCHIVE_EOF) break;
      if (next != ARCHIVE_OK) return fail("damaged archive: " + ErrorOf(scan.get()));
      if (++entries > limits.maxEntries) return fail("too many entries in the archive");
      if (std::string problem = EntryProblem(entry, relative); !problem.empty()) return fail(std::move(problem));
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        declaredBytes += archive_entry_size(entry);
        if (declaredBytes > limits.maxTotalBytes) return fail("the archive is too large");
      }
    }
  }
  const int64_t archiveBytes = static_cast<int64_t>(fs::file_size(archivePath, ec));
  if (ec) return fail("cannot read the archive's size");
  // What the extraction may write in all: the least of the three limits.
  int64_t allowed = limits.maxTotalBytes;
  const int64_t byRatio =
      limits.maxRatio > 0 && archiveBytes <= INT64_MAX / limits.maxRatio ? archiveBytes * limits.maxRatio : INT64_MAX;
  if (declaredBytes > byRatio) {
    return fail("the archive would unpack to " + MiB(declaredBytes) + ", more than " + std::to_string(limits.maxRatio) +
                " times its own size");
  }
  allowed = std::min(allowed, byRatio);
  const fs::space_info space = fs::space(target, ec);
  if (!ec) {
    const int64_t available = static_cast<int64_t>(std::min<uintmax_t>(space.available, INT64_MAX));
    const int64_t usable = std::max<int64_t>(0, available - limits.freeSpaceReserve);
    if (declaredBytes > usable) {
      return fail("not enough free space: the archive needs " + MiB(declaredBytes) + ", " + MiB(usable) +
                  " can be used (" + MiB(limits.freeSpaceReserve) + " are kept free)");
    }
    allowed = std::min(allowed, usable);
  }
  limits.maxTotalBytes = allowed;  // an entry that unpacks to more than it declared is caught too

  fs::path staging;
  if (!MakeTempFolder(target, ".install-", staging)) return fail("cannot create a staging folder");
  FolderRemover remover{staging};

  std::unique_ptr<archive, ReadCloser> in(archive_read_new());
  std::unique_ptr<archive, WriteCloser> out(archive_write_disk_new());
  if (!in || !out) return fail("out of memory");
  archive_read_support_format_7zip(in.get());
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  if (archive_read_open_filename(in.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return fail("cannot open the archive: " + ErrorOf(in.get()));
  }

  int64_t totalBytes = 0;
  std::string relative;
  for (;;) {
    if (Stopped(stop)) {
      outcome.result = InstallResult::Stopped;
      return outcome;
    }
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(in.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    if (next != ARCHIVE_OK) {
      return fail("damaged archive: " + ErrorOf(in.get()));
    }
    if (++outcome.entries > limits.maxEntries) return fail("too many entries in the archive");
    if (std::string problem = EntryProblem(entry, relative); !problem.empty()) return fail(std::move(problem));
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    const mode_t type = archive_entry_filetype(entry);
    if (archive_entry_size_is_set(entry)) {
      totalBytes += archive_entry_size(entry);
      if (totalBytes > limits.maxTotalBytes) return fail("the archive is too large");
    }
    archive_entry_set_pathname(entry, (staging / relative).string().c_str());
    // Only the permission bits of the archive are kept, never set-id bits.
    archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0777) | (type == AE_IFDIR ? 0700 : 0600));
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
      return fail("cannot extract " + name + ": " + ErrorOf(out.get()));
    }
    if (type == AE_IFREG) {
      int64_t entryBytes = 0;
      for (;;) {
        if (Stopped(stop)) {
          outcome.result = InstallResult::Stopped;
          return outcome;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(in.get(), &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
          return fail("damaged archive: " + ErrorOf(in.get()));
        }
        entryBytes += static_cast<int64_t>(size);
        if (!archive_entry_size_is_set(entry) && totalBytes + entryBytes > limits.maxTotalBytes) {
          return fail("the archive is too large");
        }
        if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK) {
          return fail("cannot write " + name + ": " + ErrorOf(out.get()));
        }
      }
      if (!archive_entry_size_is_set(entry)) totalBytes += entryBytes;
    }
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
      return fail("cannot finish " + name + ": " + ErrorOf(out.get()));
    }
  }
  if (archive_write_close(out.get()) != ARCHIVE_OK) return fail("cannot finish the extraction");
  if (Stopped(stop)) {
    outcome.result = InstallResult::Stopped;
    return outcome;
  }
  fs::path backup;
  if (!MakeTempFolder(target, ".replaced-", backup)) return fail("cannot create a folder for the old files");
  FolderRemover backupRemover{backup};
  std::string error;
  if (!MoveIntoPlace(staging, target, backup, error)) return fail(error);
  outcome.result = InstallResult::Installed;
  return outcome;
}

}  // namespace torqwin::core
