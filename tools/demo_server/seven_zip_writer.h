// Writes 7-Zip archives with libarchive: the demo server's packages and the archives of the tests
// (including ones that a safe installer must refuse: links, absolute names, "..").
#pragma once

#include <string>
#include <vector>

namespace torqwin::tools {

struct ArchiveEntry {
  enum class Kind { File, Folder, Link };
  std::string name;     // as stored in the archive
  std::string content;  // file bytes, or the link target
  Kind kind = Kind::File;
  int mode = 0644;
};

// False with `error` set when the archive cannot be written.
bool WriteSevenZip(const std::string& path, const std::vector<ArchiveEntry>& entries, std::string* error = nullptr);

}  // namespace torqwin::tools
