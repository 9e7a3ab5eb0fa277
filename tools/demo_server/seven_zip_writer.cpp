/*
 * Turns a list of entries held in memory into one archive file through libarchive's write
 * interface. The order is fixed: choose the format, open the file, give each entry a header
 * followed by its data, then close. The first failing step stops the work and returns false with a
 * reason.
 */
#include "seven_zip_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <sys/stat.h>

namespace torqwin::tools {

bool WriteSevenZip(const std::string& path, const std::vector<ArchiveEntry>& entries, std::string* error) {
  // archive_write_free also closes an archive that is still open, so early returns need no cleanup
  // of their own.
  struct Closer {
    void operator()(archive* a) const { archive_write_free(a); }
  };
  std::unique_ptr<archive, Closer> out(archive_write_new());
  // Reads libarchive's reason from the handle, so it must run while `out` still owns it. A null
  // `error` is allowed.
  auto fail = [&](const char* what) {
    if (error) {
      const char* why = out ? archive_error_string(out.get()) : nullptr;
      *error = std::string(what) + (why ? std::string(": ") + why : std::string());
    }
    return false;
  };
  if (!out) return fail("out of memory");
  if (archive_write_set_format_7zip(out.get()) != ARCHIVE_OK) return fail("no 7-Zip writer");
  if (archive_write_open_filename(out.get(), path.c_str()) != ARCHIVE_OK) return fail("cannot create the archive");
  for (const ArchiveEntry& e : entries) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    switch (e.kind) {
      case ArchiveEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size has to be known before the header is written; the data that follows is counted
        // against it.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
        break;
      case ArchiveEntry::Kind::Folder: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
      case ArchiveEntry::Kind::Link:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        // For a link, `content` is the target and goes into the header; no data follows.
        archive_entry_set_symlink(entry.get(), e.content.c_str());
        break;
    }
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(e.mode));
    // Stricter than libarchive requires: a mere warning is also refused.
    if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) return fail("cannot add an entry");
    if (e.kind == ArchiveEntry::Kind::File && !e.content.empty() &&
        archive_write_data(out.get(), e.content.data(), e.content.size()) < 0) {
      return fail("cannot write an entry");
    }
  }
  // Closed explicitly because the 7-Zip writer completes the file at this point, and the deleter
  // would discard an error.
  if (archive_write_close(out.get()) != ARCHIVE_OK) return fail("cannot finish the archive");
  return true;
}

}  // namespace torqwin::tools
