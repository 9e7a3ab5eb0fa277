#include "core/online/package_installer.h"

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace torqwin::core {

namespace {

namespace fs = std::filesystem;

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

std::string ErrorOf(archive* a) {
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
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return false;
  }
  return true;
}

// Moves every file of the staged tree to the same place below `target`: folders are created,
// files renamed over the old ones.
bool MoveIntoPlace(const fs::path& staging, const fs::path& target, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), staging, ec);
    if (ec) break;
    if (!NoLinkBelow(target, relative)) {
      error = "a link is in the way: " + relative.string();
      return false;
    }
    const fs::path destination = target / relative;
    if (it->is_directory(ec)) {
      if (!fs::is_directory(destination, ec) && !fs::create_directories(destination, ec)) {
        error = "cannot create folder " + relative.string();
        return false;
      }
    } else {
      files.push_back(relative);
    }
  }
  if (ec) {
    error = "cannot read the staging folder: " + ec.message();
    return false;
  }
  for (const fs::path& relative : files) {
    fs::rename(staging / relative, target / relative, ec);
    if (ec) {
      error = "cannot replace " + relative.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsInstallableArchiveName(const std::string& path) {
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

  std::string stagingTemplate = (target / ".install-XXXXXX").string();
  stagingTemplate = platform::CreateUniqueFolder(stagingTemplate);
  if (stagingTemplate.empty()) return fail("cannot create a staging folder");
  const fs::path staging(stagingTemplate);
  struct StagingRemover {
    fs::path path;
    ~StagingRemover() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remover{staging};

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
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) return fail("not a file or folder: " + name);
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return fail("a link: " + name);
    if (!SafeEntryName(name, relative)) return fail("unsafe name: " + name);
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
  std::string error;
  if (!MoveIntoPlace(staging, target, error)) return fail(error);
  outcome.result = InstallResult::Installed;
  return outcome;
}

}  // namespace torqwin::core
