// The storage layer beneath the keyed text files: a file is found as a plain file, as a member
// of the folder's scrambled package ("DATA" + storage language, then "DATA"), as a packed file
// (AES-128 blocks), or as a member of a container file listed in the folder's container index
// ("0000_XX.cab", then "0000.cab"). Every structure read here comes from outside: counts, offsets
// and sizes are checked against the file, and a bad file gives "not found" or a failed open.
// File names are written as the system writes them ("\" or "/" between folders) and resolved
// without regard to case. Used on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

namespace vehicledata {

class StoredFile;

// Folder part of a path (up to and including the last "\" or "/") and the file name after it.
std::string_view FolderOf(std::string_view path);
std::string_view FileNameOf(std::string_view path);

// Compares over at most `maxLen` characters without regard to ASCII case (letters compared as
// lower case, then as unsigned bytes); a string ends at its end or at a NUL. <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b, size_t maxLen);

// Language suffix letters of a file name ("DTC_EN.dat" -> "EN"): the name without its extension
// must be at least 3 characters with "_" third from the end. Nothing when there is none.
std::optional<std::string> LanguageSuffix(std::string_view fileName);

// Stored file name of a package: the name table applied to each character.
std::string PackageFileName(std::string_view clearName);

// A member found in a package directory.
struct PackageEntry {
  uint32_t size = 0;
  uint32_t offset = 0;
};

// Finds `fileName` in a package directory given in clear bytes (entry count, then 1036-byte
// entries). Only entries wholly inside `clearDirectory` are looked at.
std::optional<PackageEntry> FindInPackageDirectory(std::span<const uint8_t> clearDirectory, std::string_view fileName);

// One record of a container index.
struct ContainerRecord {
  std::string containerName;
  uint32_t baseOffset = 0;
  uint32_t size = 0;
};

// Parses one 128-byte container index record; nothing when it is short or when its container
// name is not a plain file name of the same folder.
std::optional<ContainerRecord> ParseContainerRecord(std::span<const uint8_t> record);

// Files held in memory in place of the disk, for CPackFile and the database reader alike: for a
// tool or test that keeps a vehicle's files in memory. A file is named by the full path the
// reader opens (a database table by its stored name, see StoredName), "\\" or "/" between
// folders, without regard to ASCII case. While a set is in use (SetMemoryFiles) the disk is not
// read at all.
class MemoryFiles {
 public:
  // Adds or replaces the file at `path`.
  void Put(std::string_view path, std::vector<uint8_t> bytes);
  void Remove(std::string_view path);
  // The bytes of the file at `path`; nothing when there is none.
  const std::vector<uint8_t>* Find(std::string_view path) const;

 private:
  static std::string KeyOf(std::string_view path);
  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
};

// Serves CPackFile's files from `files` (not owned; it must outlive its use), or from the disk
// again with nullptr (the default). Set it before files are opened, on the thread that opens them.
void SetMemoryFiles(const MemoryFiles* files);
// The set in use; nothing while the disk is read.
const MemoryFiles* MemoryFilesInUse();

}  // namespace vehicledata

class CPackFile {
 public:
  CPackFile();
  ~CPackFile();
  CPackFile(const CPackFile&) = delete;
  CPackFile& operator=(const CPackFile&) = delete;

  // The language whose package is looked up first; set once at start-up.
  static void SetStorageLanguage(const std::string& code);
  static std::string GetStorageLanguage();

  bool Open(const std::string& path, bool allowContainerIndex);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  uint64_t Size() const;
  bool Seek(uint64_t position);
  uint64_t Tell() const { return position_; }
  // Reads up to `length` bytes from the current position (never past Size); the position moves
  // on by the count returned.
  size_t Read(void* buffer, size_t length);

  bool IsPacked() const { return packed_; }
  bool InPackage() const { return inPackage_; }
  bool FromContainer() const { return fromContainer_; }
  // Number of reads of packed content from the disk (the others were served by the cache).
  size_t PackedDiskReads() const { return packedDiskReads_; }

 private:
  struct Run {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;
  };

  size_t ReadPlain(uint8_t* out, size_t length);
  size_t ReadPacked(uint8_t* out, size_t length);
  size_t ReadPhysical(uint64_t physical, uint8_t* out, size_t length);

  std::unique_ptr<vehicledata::StoredFile> file_;
  bool packed_ = false;
  uint32_t cipherType_ = 0;
  uint64_t contentSize_ = 0;  // plain size of a packed file, else member size or file length
  bool fromContainer_ = false;
  std::string containerPath_;
  uint64_t baseOffset_ = 0;
  uint64_t memberSize_ = 0;
  bool inPackage_ = false;
  uint64_t memberOffset_ = 0;
  uint64_t physicalSize_ = 0;  // length of the opened file on disk
  uint64_t position_ = 0;
  std::array<Run, 3> cache_{};
  size_t nextRun_ = 0;
  size_t packedDiskReads_ = 0;
};

}  // namespace torqwin::core
