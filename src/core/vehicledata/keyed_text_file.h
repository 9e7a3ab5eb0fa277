// Keyed text files ("*.dat", magic "DRDB"): 6-byte keys mapped to UTF-16LE texts, found through
// the storage layer (pack_file.h). CDataResFile is the random-access reader of one data file
// with the validity check; KeyedTextReader is the keyed table on top of it, one per open table,
// owned by the vehicle database reader that uses it. Used on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/vehicledata/pack_file.h"

namespace torqwin::core {

namespace vehicledata {

inline constexpr size_t kKeyedHeaderSize = 64;
inline constexpr size_t kKeyedIndexEntrySize = 18;
inline constexpr size_t kKeyedKeySize = 6;
inline constexpr size_t kKeyedMaxTextUnits = 2047;

// Language number of a two-letter code (EN 1 ... AR 14), 0xFFFF when it is not in the table.
uint32_t KeyedLanguageNumber(std::string_view letters);

// The validity check of a keyed text file: `header` is what could be read from offset 0 (up to
// 64 bytes). Paths not ending in ".DAT" (any case) pass at once.
bool PassesKeyedValidityCheck(std::string_view path, std::span<const uint8_t> header);

}  // namespace vehicledata

class CDataResFile {
 public:
  static constexpr int kLittleEndian = 1;
  static constexpr int kBigEndian = 0;

  // Opens through the storage layer (container index allowed) and runs the validity check.
  bool Open(const std::string& path, bool copyIntoMemory, int byteOrder);
  // Takes `bytes` as the whole file named `path` (for checks of data already in memory).
  bool OpenBytes(const std::string& path, std::vector<uint8_t> bytes, int byteOrder);
  void Close();
  bool IsOpen() const { return open_; }

  uint64_t Size() const;
  // Bytes read at `offset`, never past Size.
  size_t ReadAt(uint64_t offset, size_t length, void* buffer);
  std::optional<uint16_t> ReadUInt16(uint64_t offset);
  std::optional<uint32_t> ReadUInt32(uint64_t offset);
  // True only when all 2 * count bytes were read.
  bool ReadUtf16(uint64_t offset, size_t count, std::u16string& out);

 private:
  bool FinishOpen();

  std::unique_ptr<CPackFile> file_;
  bool open_ = false;
  bool inMemory_ = false;
  std::string path_;
  int byteOrder_ = kLittleEndian;
  std::vector<uint8_t> memory_;
};

// The keyed text table of one file.
class KeyedTextReader {
 public:
  using Key = std::span<const uint8_t, vehicledata::kKeyedKeySize>;

  bool LoadKeyedFile(const std::string& path);
  // Loads from bytes already in memory; `path` names the file for the validity check.
  bool LoadKeyedBytes(const std::string& path, std::vector<uint8_t> bytes);
  bool IsLoaded() const { return loaded_; }

  // The text of a key as UTF-8, nothing when not found.
  std::optional<std::string> FindKeyedText(Key key);
  // The text in the database text encoding, at most 2047 bytes (cut at a character boundary).
  std::optional<std::string> FindKeyedTextNarrow(Key key);

  size_t RecordCount() const { return index_.size(); }

 private:
  struct Entry {
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
    std::array<uint8_t, vehicledata::kKeyedKeySize> key{};
  };
  bool LoadIndex();

  std::string path_;
  bool havePath_ = false;
  std::unique_ptr<CDataResFile> file_;
  std::vector<Entry> index_;
  bool loaded_ = false;
};

namespace vehicledata {
// UTF-8 text to the database text encoding (0 UTF-8, 1 the current code page, else the system
// code page), at most `maxBytes` bytes, cut at a character boundary; characters the encoding
// cannot show become "?".
std::string ToDbEncoding(std::string_view utf8, size_t maxBytes);
}  // namespace vehicledata

}  // namespace torqwin::core
