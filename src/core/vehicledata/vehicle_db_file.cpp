#include "core/vehicledata/vehicle_db_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <unordered_map>

#include "core/common/message_box.h"
#include "core/common/byte_cursor.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_data_crypto.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {

using namespace vehicledata;

// Random access to the bytes of one open database file: the whole file in memory, or the file
// on disk for files above the memory limit.
class VehicleDbFile::Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Bytes read at `offset` (fewer at the end of the file).
  virtual size_t readAt(uint64_t offset, uint8_t* out, size_t length) = 0;
  // The whole content, when it is in memory.
  virtual std::span<const uint8_t> contiguous() const { return {}; }
};

namespace {

class MemorySource final : public VehicleDbFile::Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t readAt(uint64_t offset, uint8_t* out, size_t length) override {
    if (length == 0 || offset >= bytes_.size()) return 0;
    length = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, length);
    return length;
  }
  std::span<const uint8_t> contiguous() const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class FileSource final : public VehicleDbFile::Source {
 public:
  FileSource(std::FILE* f, uint64_t size) : file_(f), size_(size) {}
  ~FileSource() override { std::fclose(file_); }
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, uint8_t* out, size_t length) override {
    if (length == 0 || offset >= size_ ||
        offset > static_cast<uint64_t>(std::numeric_limits<long>::max()))
      return 0;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(out, 1, length, file_);
  }

 private:
  std::FILE* file_;
  uint64_t size_;
};

constexpr std::string_view kKindSuffixes[] = {"_CMD.DB", "_TEXT.DB", "_DTC.DB", "_DS.DB",
                                              "_DTC_H.DB"};

void reportHeaderError(int code) {
  IMessageBox* box = GetVehicleDataMessageBox();
  if (!box) return;
  char text[64];
  std::snprintf(text, sizeof text, "DB Information Error, Error Code:%d", code);
  MessageBoxOptions options;
  options.buttonCount = 1;
  box->PopMessage(text, options);
}

// Parses the record at `offset` of a contiguous file.
std::vector<std::string> parseRecord(ByteReader reader, uint32_t offset) {
  std::vector<std::string> strings;
  if (!reader.seek(offset)) return {};
  const auto n = reader.readU8();
  if (!n) return {};
  strings.reserve(*n);
  for (unsigned i = 0; i < *n; ++i) {
    const auto length = reader.readU16be();
    const auto bytes = length ? reader.readBytes(*length) : std::nullopt;
    if (!bytes) return {};
    std::string s(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    UnscrambleDbText(std::span(reinterpret_cast<uint8_t*>(s.data()), s.size()));
    strings.push_back(std::move(s));
  }
  return strings;
}

}  // namespace

namespace vehicledata {

double DbVersionFromBytes(std::span<const uint8_t, 4> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  char text[9];
  size_t pos = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i == 2) text[pos++] = '.';
    text[pos++] = kHex[bytes[i] >> 4];
    text[pos++] = kHex[bytes[i] & 0x0F];
  }
  double value = 0;
  std::from_chars(text, text + pos, value);  // stops at the first non-decimal digit
  return value;
}

int CheckDbHeader(std::span<const uint8_t> stored, double expectedVersion, DbHeader& out) {
  if (stored.size() < kDbHeaderSize) return kDbHeaderShort;
  std::array<uint8_t, kDbHeaderSize> block;
  std::copy_n(stored.begin(), kDbHeaderSize, block.begin());
  if (!DecipherDbHeader(block)) return kDbHeaderWrongMagic;
  ByteReader reader(block);
  if (reader.readView(2) != kDbMagic) return kDbHeaderWrongMagic;
  DbHeader h;
  h.value2 = reader.readU32be().value_or(0);
  h.keyLength = reader.readU8().value_or(0);
  h.byte7 = reader.readU8().value_or(0);
  h.version = DbVersionFromBytes(std::span<const uint8_t, 4>(block.data() + 8, 4));
  if (std::fabs(h.version - expectedVersion) > 0.00001) return kDbHeaderVersionMismatch;
  reader.seek(12);
  h.count = reader.readU32be().value_or(0);
  h.language = std::string(reader.readView(2).value_or(""));
  out = h;
  return kDbHeaderOk;
}

std::string StoredName(std::string_view path) {
  if (path.find(".dat") != std::string_view::npos || path.find(".DAT") != std::string_view::npos)
    return std::string(path);
  const std::string_view folder = FolderOf(path);
  const std::string_view part = path.substr(folder.size());
  std::string name(part);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') c = kDbNameLetters[static_cast<size_t>(c - 'A')];
  }
  // Positions are those of the untransformed name, as the maker's tools compute them.
  if (const size_t at = part.find(".db"); at != std::string_view::npos) name.replace(at, 3, ".0000");
  if (const size_t at = part.find(".DB"); at != std::string_view::npos && at + 3 <= name.size())
    name.replace(at, 3, ".0000");
  return std::string(folder) + name;
}

bool IsSafeTableName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("\\/", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace vehicledata

VehicleDbFile::VehicleDbFile() = default;
VehicleDbFile::VehicleDbFile(Options options) : options_(options) {}
VehicleDbFile::~VehicleDbFile() { Close(); }

std::string VehicleDbFile::TablePath(std::string_view name) {
  std::string path = GetVehicleDataDirectory();
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path += name;
  return path;
}

bool VehicleDbFile::OpenByType(int kind) {
  Close();
  if (kind < 0 || kind > kTroubleHelp) return false;
  const std::string prefix = kind == kCommands ? "OBD2" : GetVehicleDataLanguage();
  return openBinary(StoredName(TablePath(prefix + std::string(kKindSuffixes[kind]))), false);
}

bool VehicleDbFile::OpenByName(const std::string& name) {
  Close();
  // Table names come from the diagnostic program: none may reach outside the folder.
  if (!IsSafeTableName(name)) return false;
  const std::string path = StoredName(TablePath(name));
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dat") == 0) {
    lastPath_ = path;
    keyed_ = std::make_unique<KeyedTextReader>();
    textFileMode_ = keyed_->LoadKeyedFile(path);
    if (!textFileMode_) keyed_.reset();
    return textFileMode_;
  }
  return openBinary(path, true);
}

bool VehicleDbFile::openBinary(const std::string& path, bool report) {
  lastPath_ = path;
  const std::string resolved = platform::ResolvePath(path);
  if (!platform::FileExists(resolved)) return false;
  std::FILE* f = std::fopen(resolved.c_str(), "rb");
  if (!f) return false;
  uint64_t size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long n = std::ftell(f);
    size = n < 0 ? 0 : static_cast<uint64_t>(n);
  }
  std::unique_ptr<Source> source;
  if (size <= options_.memoryLimitBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const bool ok = std::fseek(f, 0, SEEK_SET) == 0 &&
                    std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) return false;
    source = std::make_unique<MemorySource>(std::move(bytes));
  } else {
    source = std::make_unique<FileSource>(f, size);
  }
  if (!openSource(std::move(source))) {
    if (report && lastError_ != kDbHeaderOk) reportHeaderError(lastError_);
    return false;
  }
  return true;
}

bool VehicleDbFile::OpenBytes(std::vector<uint8_t> bytes) {
  Close();
  return openSource(std::make_unique<MemorySource>(std::move(bytes)));
}

bool VehicleDbFile::openSource(std::unique_ptr<Source> source) {
  uint8_t stored[kDbHeaderSize];
  const size_t got = source->readAt(0, stored, sizeof stored);
  DbHeader header;
  lastError_ = CheckDbHeader(std::span(stored, got), GetExpectedDbVersion(), header);
  if (lastError_ != kDbHeaderOk) return false;
  header_ = header;
  source_ = std::move(source);
  // The index is read whole; a count the file cannot hold leaves it on disk (searched there,
  // where the short read ends the search).
  const uint64_t bytes = uint64_t{header_.count} * (uint64_t{header_.keyLength} + 4);
  if (options_.indexInMemory && bytes <= source_->size() - std::min<uint64_t>(source_->size(), kDbHeaderSize)) {
    index_.resize(static_cast<size_t>(bytes));
    if (source_->readAt(kDbHeaderSize, index_.data(), index_.size()) == index_.size()) {
      indexLoaded_ = true;
    } else {
      index_.clear();
    }
  }
  return true;
}

void VehicleDbFile::Close() {
  source_.reset();
  index_.clear();
  index_.shrink_to_fit();
  indexLoaded_ = false;
  textFileMode_ = false;
  keyed_.reset();
  header_ = DbHeader{};
}

std::optional<uint32_t> VehicleDbFile::findRecord(std::span<const uint8_t> key) {
  const size_t k = header_.keyLength;
  const size_t entrySize = k + 4;
  if (indexLoaded_) {
    size_t low = 0;
    size_t high = header_.count;  // one past the last candidate
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      const uint8_t* entry = index_.data() + middle * entrySize;
      const int cmp = k == 0 ? 0 : std::memcmp(key.data(), entry, k);
      if (cmp < 0) {
        high = middle;
      } else if (cmp > 0) {
        low = middle + 1;
      } else {
        return ByteReader(entry + k, 4).readU32be();
      }
    }
    return std::nullopt;
  }
  std::vector<uint8_t> entry(entrySize);
  uint64_t offset = kDbHeaderSize;
  for (uint32_t i = 0; i < header_.count; ++i, offset += entrySize) {
    if (source_->readAt(offset, entry.data(), k) != k) return std::nullopt;
    if (k == 0 || std::memcmp(key.data(), entry.data(), k) == 0) {
      if (source_->readAt(offset + k, entry.data(), 4) != 4) return std::nullopt;
      return ByteReader(entry.data(), 4).readU32be();
    }
  }
  return std::nullopt;
}

std::vector<std::string> VehicleDbFile::Lookup(std::span<const uint8_t> key) {
  if (textFileMode_) {
    if (!keyed_ || key.size() != kKeyedKeySize) return {};
    auto text = keyed_->FindKeyedTextNarrow(KeyedTextReader::Key(key.data(), kKeyedKeySize));
    if (!text) return {};
    return {std::move(*text)};
  }
  if (!source_ || key.size() != header_.keyLength) return {};
  const auto offset = findRecord(key);
  if (!offset) return {};
  if (const auto all = source_->contiguous(); !all.empty()) return parseRecord(ByteReader(all), *offset);

  // On disk: the count, then each length and string in turn.
  std::vector<std::string> strings;
  uint8_t small[2];
  uint64_t pos = *offset;
  if (source_->readAt(pos++, small, 1) != 1) return {};
  const unsigned n = small[0];
  for (unsigned i = 0; i < n; ++i) {
    if (source_->readAt(pos, small, 2) != 2) return {};
    pos += 2;
    const size_t length = (size_t{small[0]} << 8) | small[1];
    std::string s(length, '\0');
    if (source_->readAt(pos, reinterpret_cast<uint8_t*>(s.data()), length) != length) return {};
    pos += length;
    UnscrambleDbText(std::span(reinterpret_cast<uint8_t*>(s.data()), s.size()));
    strings.push_back(std::move(s));
  }
  return strings;
}

// ---- Cached general-text lookup ---------------------------------------------------------------

namespace {

constexpr size_t kTextCacheEntries = 100;

struct TextCache {
  std::list<std::pair<std::string, std::string>> entries;  // most recently used first
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> byKey;
};

TextCache& textCache() {
  static TextCache cache;
  return cache;
}

}  // namespace

namespace vehicledata {
size_t TextCacheSize() { return textCache().entries.size(); }
void ClearTextCache() {
  textCache().entries.clear();
  textCache().byKey.clear();
}
}  // namespace vehicledata

std::string LookupText(std::span<const uint8_t> key) {
  TextCache& cache = textCache();
  const std::string k(reinterpret_cast<const char*>(key.data()), key.size());
  if (auto it = cache.byKey.find(k); it != cache.byKey.end()) {
    cache.entries.splice(cache.entries.begin(), cache.entries, it->second);
    return it->second->second;
  }
  VehicleDbFile db;
  if (!db.OpenByName(GetVehicleDataLanguage() + "_TXT.DB")) return {};
  const auto strings = db.Lookup(key);
  db.Close();
  if (strings.size() != 1) return {};
  std::string text = strings.front().substr(0, strings.front().find('\0'));
  cache.entries.emplace_front(k, text);
  cache.byKey[k] = cache.entries.begin();
  if (cache.entries.size() > kTextCacheEntries) {
    cache.byKey.erase(cache.entries.back().first);
    cache.entries.pop_back();
  }
  return text;
}

std::string LookupTextWide(std::span<const uint8_t> key) {
  const std::string text = LookupText(key);
  if (text.empty()) return {};
  switch (GetDbTextEncoding()) {
    case 0:
      return platform::ToUtf8(text, "UTF-8").value_or(std::string());
    case 1:
      return platform::ToUtf8(text, platform::CodePageCharset(GetDbCodePage()))
          .value_or(std::string());
    default:
      return {};
  }
}

}  // namespace torqwin::core
