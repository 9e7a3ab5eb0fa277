#include "core/vehicledata/vehicle_db_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <unordered_map>

#include "core/common/byte_cursor.h"
#include "core/common/message_box.h"
#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_data_crypto.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"
#include "platform/text_codec.h"

namespace torqwin::core {

using namespace vehicledata;

// Random access to the bytes of one open database file: bytes in memory (OpenBytes, or a file
// below the memory limit), or the file on disk, read at an offset on demand.
class VehicleDbFile::Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Bytes read at `offset` (fewer at the end of the file).
  virtual size_t ReadAt(uint64_t offset, uint8_t* out, size_t length) = 0;
  // The whole content, when it is in memory.
  virtual std::span<const uint8_t> Contiguous() const { return {}; }
};

namespace {

class MemorySource final : public VehicleDbFile::Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, uint8_t* out, size_t length) override {
    if (length == 0 || offset >= bytes_.size()) return 0;
    length = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, length);
    return length;
  }
  std::span<const uint8_t> Contiguous() const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class FileSource final : public VehicleDbFile::Source {
 public:
  explicit FileSource(std::unique_ptr<platform::ReadOnlyFile> file) : file_(std::move(file)) {}
  uint64_t Size() const override { return file_->Size(); }
  size_t ReadAt(uint64_t offset, uint8_t* out, size_t length) override {
    if (length == 0 || offset >= file_->Size()) return 0;
    return file_->ReadAt(offset, out, length);
  }

 private:
  std::unique_ptr<platform::ReadOnlyFile> file_;
};

constexpr std::string_view kKindSuffixes[] = {"_CMD.DB", "_TEXT.DB", "_DTC.DB", "_DS.DB", "_DTC_H.DB"};

void ReportHeaderError(int code) {
  IMessageBox* box = GetVehicleDataMessageBox();
  if (!box) return;
  char text[64];
  std::snprintf(text, sizeof text, "DB Information Error, Error Code:%d", code);
  MessageBoxOptions options;
  options.buttonCount = 1;
  box->PopMessage(text, options);
}

// Parses the record at `offset` of a contiguous file.
std::vector<std::string> ParseRecord(ByteReader reader, uint32_t offset) {
  std::vector<std::string> strings;
  if (!reader.Seek(offset)) return {};
  const auto n = reader.ReadU8();
  if (!n) return {};
  strings.reserve(*n);
  for (unsigned i = 0; i < *n; ++i) {
    const auto length = reader.ReadU16be();
    const auto bytes = length ? reader.ReadBytes(*length) : std::nullopt;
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
  if (reader.ReadView(2) != kDbMagic) return kDbHeaderWrongMagic;
  DbHeader h;
  h.value2 = reader.ReadU32be().value_or(0);
  h.keyLength = reader.ReadU8().value_or(0);
  h.byte7 = reader.ReadU8().value_or(0);
  h.version = DbVersionFromBytes(std::span<const uint8_t, 4>(block.data() + 8, 4));
  if (std::fabs(h.version - expectedVersion) > 0.00001) return kDbHeaderVersionMismatch;
  reader.Seek(12);
  h.count = reader.ReadU32be().value_or(0);
  h.language = std::string(reader.ReadView(2).value_or(""));
  out = h;
  return kDbHeaderOk;
}

std::string StoredName(std::string_view path) {
  const std::string_view folder = FolderOf(path);
  const std::string_view part = path.substr(folder.size());
  // Only the table's own name decides: a folder named like "x.dat" above it changes nothing.
  if (part.find(".dat") != std::string_view::npos || part.find(".DAT") != std::string_view::npos)
    return std::string(path);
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
  return OpenBinary(StoredName(TablePath(prefix + std::string(kKindSuffixes[kind]))), false);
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
  return OpenBinary(path, true);
}

bool VehicleDbFile::OpenBinary(const std::string& path, bool report) {
  lastPath_ = path;
  // Only the header and the index are read at open; records are read where they stand when a
  // lookup asks for them.
  if (const MemoryFiles* memory = MemoryFilesInUse()) {
    const std::vector<uint8_t>* bytes = memory->Find(path);
    if (!bytes || !OpenSource(std::make_unique<MemorySource>(*bytes))) {
      if (bytes && report && lastError_ != kDbHeaderOk) ReportHeaderError(lastError_);
      return false;
    }
    return true;
  }
  auto file = platform::ReadOnlyFile::Open(platform::ResolvePath(path));
  if (!file) return false;
  stamp_ = file->Stamp();
  std::unique_ptr<Source> source;
  if (file->Size() <= options_.memoryLimitBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return false;
    source = std::make_unique<MemorySource>(std::move(bytes));
  } else {
    source = std::make_unique<FileSource>(std::move(file));
  }
  if (!OpenSource(std::move(source))) {
    if (report && lastError_ != kDbHeaderOk) ReportHeaderError(lastError_);
    return false;
  }
  return true;
}

bool VehicleDbFile::OpenBytes(std::vector<uint8_t> bytes) {
  Close();
  return OpenSource(std::make_unique<MemorySource>(std::move(bytes)));
}

bool VehicleDbFile::OpenSource(std::unique_ptr<Source> source) {
  uint8_t stored[kDbHeaderSize];
  const size_t got = source->ReadAt(0, stored, sizeof stored);
  DbHeader header;
  lastError_ = CheckDbHeader(std::span(stored, got), GetExpectedDbVersion(), header);
  if (lastError_ != kDbHeaderOk) return false;
  header_ = header;
  source_ = std::move(source);
  // The index is read whole; a count the file cannot hold leaves it on disk (searched there,
  // where the short read ends the search).
  const uint64_t bytes = uint64_t{header_.count} * (uint64_t{header_.keyLength} + 4);
  if (options_.indexInMemory && bytes <= source_->Size() - std::min<uint64_t>(source_->Size(), kDbHeaderSize)) {
    index_.resize(static_cast<size_t>(bytes));
    if (source_->ReadAt(kDbHeaderSize, index_.data(), index_.size()) == index_.size()) {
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
  stamp_ = {};
}

std::optional<uint32_t> VehicleDbFile::FindRecord(std::span<const uint8_t> key) {
  const size_t k = header_.keyLength;
  const size_t entrySize = k + 4;
  if (indexLoaded_) {
    // Bisection over entries 0 ... count - 1 with the midpoint (low + high) / 2, the probes of
    // the maker's tools: a file with duplicate or mis-sorted keys gives the record they give.
    int64_t low = 0;
    int64_t high = int64_t{header_.count} - 1;
    while (low <= high) {
      const int64_t middle = (low + high) / 2;
      const uint8_t* entry = index_.data() + static_cast<size_t>(middle) * entrySize;
      const int cmp = k == 0 ? 0 : std::memcmp(key.data(), entry, k);
      if (cmp < 0) {
        high = middle - 1;
      } else if (cmp > 0) {
        low = middle + 1;
      } else {
        return ByteReader(entry + k, 4).ReadU32be();
      }
    }
    return std::nullopt;
  }
  std::vector<uint8_t> entry(entrySize);
  uint64_t offset = kDbHeaderSize;
  for (uint32_t i = 0; i < header_.count; ++i, offset += entrySize) {
    if (source_->ReadAt(offset, entry.data(), k) != k) return std::nullopt;
    if (k == 0 || std::memcmp(key.data(), entry.data(), k) == 0) {
      if (source_->ReadAt(offset + k, entry.data(), 4) != 4) return std::nullopt;
      return ByteReader(entry.data(), 4).ReadU32be();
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
  const auto offset = FindRecord(key);
  if (!offset) return {};
  return ReadRecord(*offset);
}

std::optional<VehicleDbFile::Entry> VehicleDbFile::EntryAt(uint32_t i) {
  if (!source_ || i >= header_.count) return std::nullopt;
  const size_t k = header_.keyLength;
  const size_t entrySize = k + 4;
  std::vector<uint8_t> bytes(entrySize);
  if (indexLoaded_) {
    std::memcpy(bytes.data(), index_.data() + size_t{i} * entrySize, entrySize);
  } else if (source_->ReadAt(kDbHeaderSize + uint64_t{i} * entrySize, bytes.data(), entrySize) != entrySize) {
    return std::nullopt;
  }
  Entry entry;
  entry.key.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
  entry.strings = ReadRecord(ByteReader(bytes.data() + k, 4).ReadU32be().value_or(0));
  return entry;
}

std::vector<std::string> VehicleDbFile::ReadRecord(uint32_t offset) {
  if (const auto all = source_->Contiguous(); !all.empty()) return ParseRecord(ByteReader(all), offset);

  // On disk: one read of the bytes a typical record takes, then more only for a longer record
  // (the record's own counts say how far it reaches; the file's end cuts a damaged one short).
  constexpr size_t kFirstRead = 4096;
  std::vector<uint8_t> bytes(kFirstRead);
  bytes.resize(source_->ReadAt(offset, bytes.data(), bytes.size()));
  if (bytes.empty()) return {};
  const auto needed = [&]() -> uint64_t {
    uint64_t end = 1;
    for (unsigned i = 0; i < bytes[0]; ++i) {
      if (end + 2 > bytes.size()) return end + 2;
      end += 2 + ((uint64_t{bytes[end]} << 8) | bytes[end + 1]);
    }
    return end;
  };
  // Each round reads at least the next length field or string whole: at most 2 x 255 rounds.
  for (uint64_t want = needed(); want > bytes.size(); want = needed()) {
    const size_t have = bytes.size();
    if (want > source_->Size() - std::min<uint64_t>(source_->Size(), offset)) return {};
    bytes.resize(static_cast<size_t>(want));
    if (source_->ReadAt(offset + have, bytes.data() + have, bytes.size() - have) != bytes.size() - have) return {};
  }
  return ParseRecord(ByteReader(bytes), 0);
}

// ---- Cached general-text lookup ---------------------------------------------------------------

namespace {

constexpr size_t kTextCacheEntries = 100;

struct TextCache {
  std::list<std::pair<std::string, std::string>> entries;  // most recently used first
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> byKey;
};

TextCache& SharedTextCache() {
  static TextCache cache;
  return cache;
}

// The general text table stays open between cache misses. It is opened again when the vehicle
// data directory, the language or the expected version has changed, or when the file on disk is
// no longer the one that is open (replaced by a software update, removed). A table that is not
// there is not looked for again while the same diagnostic program runs (a folder scan per miss
// otherwise); the next diagnosis looks again.
struct OpenTextTable {
  VehicleDbFile db;
  // The table's name and stored path for the vehicle data directory and language they were
  // made for: made again only when one of them changes, not on every lookup that misses.
  std::string nameDirectory, nameLanguage, name, storedPath;
  std::string path;  // stored path the open was made for
  double version = 0;
  size_t opens = 0;
  bool absent = false;                           // no file at `path` when it was last opened
  std::weak_ptr<platform::Process> absentUnder;  // the diagnostic program then (none: empty)
};

bool SameProgram(const std::weak_ptr<platform::Process>& kept, const std::shared_ptr<platform::Process>& now) {
  return !kept.owner_before(now) && !now.owner_before(kept);
}

OpenTextTable& TextTable() {
  static OpenTextTable table;
  return table;
}

VehicleDbFile* GeneralTextTable() {
  OpenTextTable& t = TextTable();
  std::string directory = GetVehicleDataDirectory();
  std::string language = GetVehicleDataLanguage();
  if (t.storedPath.empty() || directory != t.nameDirectory || language != t.nameLanguage) {
    t.name = language + "_TXT.DB";
    t.storedPath = StoredName(VehicleDbFile::TablePath(t.name));
    t.nameDirectory = std::move(directory);
    t.nameLanguage = std::move(language);
  }
  const std::string& name = t.name;
  const std::string& path = t.storedPath;
  const std::shared_ptr<platform::Process> program = GetDiagnosticProgram();
  if (t.path == path && t.version == GetExpectedDbVersion()) {
    if (t.absent && SameProgram(t.absentUnder, program)) return nullptr;
    if (t.db.IsOpen()) {
      const auto stamp = platform::StampOf(platform::ResolvePath(path));
      if (stamp && *stamp == t.db.Stamp()) return &t.db;
    }
  }
  t.path = path;
  t.version = GetExpectedDbVersion();
  ++t.opens;
  if (t.db.OpenByName(name)) {
    t.absent = false;
    return &t.db;
  }
  // Only a missing file is remembered: a damaged one is opened (and reported) again.
  const MemoryFiles* memory = MemoryFilesInUse();
  t.absent = memory ? memory->Find(path) == nullptr : !platform::PathExists(platform::ResolvePath(path));
  t.absentUnder = program;
  return nullptr;
}

}  // namespace

namespace vehicledata {
size_t TextCacheSize() { return SharedTextCache().entries.size(); }
void ClearTextCache() {
  SharedTextCache().entries.clear();
  SharedTextCache().byKey.clear();
  TextTable().db.Close();
  TextTable().absent = false;
}
size_t TextTableOpens() { return TextTable().opens; }
}  // namespace vehicledata

std::string LookupText(std::span<const uint8_t> key) {
  TextCache& cache = SharedTextCache();
  const std::string k(reinterpret_cast<const char*>(key.data()), key.size());
  if (auto it = cache.byKey.find(k); it != cache.byKey.end()) {
    cache.entries.splice(cache.entries.begin(), cache.entries, it->second);
    return it->second->second;
  }
  VehicleDbFile* db = GeneralTextTable();
  if (!db) return {};
  const auto strings = db->Lookup(key);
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
    case 0: return platform::ToUtf8(text, "UTF-8").value_or(std::string());
    case 1: return platform::ToUtf8(text, platform::CodePageCharset(GetDbCodePage())).value_or(std::string());
    default: return {};
  }
}

}  // namespace torqwin::core
