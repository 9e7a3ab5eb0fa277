// Vehicle database files: the read-only tables beside a diagnostic program from which the
// screens turn 6-byte keys into texts. Header: one Rijndael-256 block; index: sorted keys with
// record offsets; records: counted strings, scrambled byte by byte (all numbers big-endian).
// Names on disk are scrambled by a letter substitution (StoredName). A name ending in ".dat" is
// a keyed text file instead (keyed_text_file.h). Every file is outside input: bad counts,
// offsets and lengths give "not found" or a failed open.
// Used on the user-interface thread; LookupText's cache is not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"
#include "platform/read_only_file.h"

namespace torqwin::core {

namespace vehicledata {

// Errors of the header check (0 is success).
enum DbHeaderError : int {
  kDbHeaderOk = 0,
  kDbHeaderWrongMagic = 2,
  kDbHeaderVersionMismatch = 3,
  kDbHeaderShort = 9,
};

struct DbHeader {
  uint32_t value2 = 0;  // bytes 2-5, kept and not used
  uint8_t keyLength = 0;
  uint8_t byte7 = 0;
  double version = 0;
  uint32_t count = 0;
  std::string language;
};

// Checks a header block as stored (enciphered; fewer than 32 bytes give kDbHeaderShort).
int CheckDbHeader(std::span<const uint8_t> stored, double expectedVersion, DbHeader& out);

// Version number of the four packed-decimal bytes ("00 01 01 00" -> 1.01).
double DbVersionFromBytes(std::span<const uint8_t, 4> bytes);

// The name stored on disk for a logical path (letters substituted, ".db"/".DB" -> ".0000");
// a path whose file name holds ".dat" or ".DAT" is kept as it is (the folders do not count).
std::string StoredName(std::string_view path);

// True when a table name stays inside the vehicle data directory: not absolute, no drive, no
// ".." component.
bool IsSafeTableName(std::string_view name);

// The text cache of LookupText: its size, and emptying it (for tests and tools; it also closes
// the general text table that LookupText keeps open).
size_t TextCacheSize();
void ClearTextCache();
// How many times LookupText has opened (or looked for) the general text table since the
// process started.
size_t TextTableOpens();

}  // namespace vehicledata

class VehicleDbFile {
 public:
  enum TableKind { kCommands = 0, kTexts = 1, kTroubleCodes = 2, kLiveData = 3, kTroubleHelp = 4 };

  struct Options {
    // Load the index into memory at open (a failed load falls back to searching on disk).
    bool indexInMemory = true;
    // Files up to this size are read whole at open; by default only the header and the index
    // are, and records are read from the file when a lookup asks for them.
    uint64_t memoryLimitBytes = 0;
  };

  VehicleDbFile();
  explicit VehicleDbFile(Options options);
  ~VehicleDbFile();
  VehicleDbFile(const VehicleDbFile&) = delete;
  VehicleDbFile& operator=(const VehicleDbFile&) = delete;

  bool OpenByType(int kind);
  bool OpenByName(const std::string& name);
  // Takes `bytes` as the content of an open database file (header check and index load).
  bool OpenBytes(std::vector<uint8_t> bytes);
  void Close();

  // Strings of the record of `key`, in file order; empty when not found.
  std::vector<std::string> Lookup(std::span<const uint8_t> key);

  // The index entries in file order, for a tool that reads a whole table (the trouble-code
  // lookup). A binary database only; a keyed text file or a closed reader has none.
  uint32_t EntryCount() const { return source_ ? header_.count : 0; }
  struct Entry {
    std::vector<uint8_t> key;
    std::vector<std::string> strings;  // as Lookup gives them; empty for a damaged record
  };
  // Entry `i`; nothing when `i` is past the count or its index entry cannot be read.
  std::optional<Entry> EntryAt(uint32_t i);

  bool IsOpen() const { return source_ != nullptr || textFileMode_; }
  bool TextFileMode() const { return textFileMode_; }
  bool HasIndexInMemory() const { return indexLoaded_; }
  int LastHeaderError() const { return lastError_; }
  const vehicledata::DbHeader& Header() const { return header_; }
  // Full path of the last open (after the stored-name transform, before resolving on disk).
  const std::string& LastPath() const { return lastPath_; }
  // Identity of the file on disk that is open (zero for OpenBytes and keyed text files).
  const platform::FileStamp& Stamp() const { return stamp_; }

  // Full logical path of a table name below the vehicle data directory.
  static std::string TablePath(std::string_view name);

  class Source;

 private:
  bool OpenBinary(const std::string& path, bool report);
  bool OpenSource(std::unique_ptr<Source> source);
  std::optional<uint32_t> FindRecord(std::span<const uint8_t> key);
  std::vector<std::string> ReadRecord(uint32_t offset);

  Options options_;
  std::unique_ptr<Source> source_;
  vehicledata::DbHeader header_;
  std::vector<uint8_t> index_;
  bool indexLoaded_ = false;
  bool textFileMode_ = false;
  std::unique_ptr<KeyedTextReader> keyed_;
  int lastError_ = 0;
  std::string lastPath_;
  platform::FileStamp stamp_;
};

// The general text of a key from "<language>_TXT.DB", through the process-wide cache of the
// 100 most recently used texts: bytes in the database text encoding, empty when not found. The
// table is opened on the first miss and kept open for later ones while it is the same file; a
// table that is not there is looked for again by the next diagnostic program (or after
// ClearTextCache), not on every miss.
std::string LookupText(std::span<const uint8_t> key);
// LookupText converted to UTF-8 from the database text encoding (empty for an unknown one).
std::string LookupTextWide(std::span<const uint8_t> key);

}  // namespace torqwin::core
