/*
 * Finds a file's bytes wherever they are stored and serves them as one plain, seekable stream.
 * CPackFile::Open probes the folder's package, then the plain path, and failing both may look up a
 * container that holds the file as a slice. ProbeFile also spots the packed signature, so these
 * forms can nest: a container may itself be a packed package member. Offsets are added up on each
 * read: container base plus position gives the content offset, a packed file adds its header, and
 * the member offset leads to the physical byte. StoredFile at the bottom hides whether bytes come
 * from disk or from the shared MemoryFiles set.
 */
#include "core/vehicledata/pack_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/common/byte_cursor.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_crypto.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace torqwin::core {

using namespace vehicledata;

namespace vehicledata {

// Keeps the separator, so the folder and a new file name can simply be joined. A path without one
// gives an empty folder, and its neighbours are then looked for by bare name.
std::string_view FolderOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

std::string_view FileNameOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

namespace {
unsigned char LowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

// The end of a string counts as byte 0, so a shorter string sorts before its extensions ("ab"
// before "abc"). The binary search in LookupContainer depends on this order matching that of the
// stored index.
int CompareNoCase(std::string_view a, std::string_view b, size_t maxLen) {
  for (size_t i = 0; i < maxLen; ++i) {
    const unsigned char ca = i < a.size() ? LowerAscii(static_cast<unsigned char>(a[i])) : 0;
    const unsigned char cb = i < b.size() ? LowerAscii(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

// Only the last extension is cut, the two characters are not checked to be letters, and their case
// is kept: "X_12.dat" gives "12".
std::optional<std::string> LanguageSuffix(std::string_view fileName) {
  std::string_view stem = fileName;
  if (const size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
  if (stem.size() < 3 || stem[stem.size() - 3] != '_') return std::nullopt;
  return std::string(stem.substr(stem.size() - 2));
}

std::string PackageFileName(std::string_view clearName) {
  std::string out;
  out.reserve(clearName.size());
  for (char c : clearName) {
    // The table is indexed by the signed value plus 128, so the cast is needed where plain char is
    // unsigned: 'A' (65) reads index 193, byte 0xE4 (-28) reads index 100.
    const int index = static_cast<signed char>(c) + 128;
    out.push_back(static_cast<char>(kPackageNameTable[static_cast<size_t>(index)]));
  }
  return out;
}

std::optional<PackageEntry> FindInPackageDirectory(std::span<const uint8_t> clearDirectory, std::string_view fileName) {
  if (fileName.empty()) return std::nullopt;
  ByteReader reader(clearDirectory);
  const auto count = reader.ReadU32le();
  if (!count) return std::nullopt;
  // The count is not relied on alone: the loop also ends when less than a whole entry remains.
  for (uint32_t i = 0; i < *count && reader.Remaining() >= kPackageEntrySize; ++i) {
    // An entry is 4 bytes passed over, a 1024-byte name field, the size and the offset: 4 + 1024 +
    // 4 + 4 = 1036.
    reader.Skip(4);
    const auto nameField = reader.ReadView(kPackageEntryNameSize);
    const auto size = reader.ReadU32le();
    const auto offset = reader.ReadU32le();
    if (!nameField || !size || !offset) return std::nullopt;
    const std::string_view name = nameField->substr(0, nameField->find('\0'));
    // The comparison runs over the length of fileName only, so a stored name that begins with it
    // matches too; the size test keeps out shorter names. The first match in directory order wins.
    if (name.size() >= fileName.size() && CompareNoCase(name, fileName, fileName.size()) == 0)
      return PackageEntry{*size, *offset};
  }
  return std::nullopt;
}

std::optional<ContainerRecord> ParseContainerRecord(std::span<const uint8_t> record) {
  ByteReader reader(record);
  // The member name was already compared by the caller. The fields fill the record exactly: 88 +
  // 32 + 4 + 4 = 128 bytes.
  reader.Skip(kContainerMemberNameSize);
  const auto containerField = reader.ReadView(kContainerFileNameSize);
  const auto base = reader.ReadU32le();
  const auto size = reader.ReadU32le();
  if (!containerField || !base || !size) return std::nullopt;
  const std::string_view name = containerField->substr(0, containerField->find('\0'));
  // The container lies in the folder of the index: a name that is empty, names a folder or
  // climbs out of it is refused.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string_view::npos)
    return std::nullopt;
  // Offset and size are passed on as stored; CPackFile::Size later limits them to what the
  // container really holds.
  return ContainerRecord{std::string(name), *base, *size};
}

namespace {
// Atomic for the pointer alone: the map behind it has no lock, so it must not be changed while
// another thread looks files up.
std::atomic<const MemoryFiles*> g_memoryFiles{nullptr};
}  // namespace

// Both separators become "/" and ASCII letters lower case, so "A\B.dat" and "a/b.DAT" share one
// key. Nothing else is normalised; "x/../b.dat" remains a different key from "b.dat".
std::string MemoryFiles::KeyOf(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
  return key;
}

// Replacing a path frees its former bytes, so no StoredFile may still be open on it; the same
// holds for Remove.
void MemoryFiles::Put(std::string_view path, std::vector<uint8_t> bytes) { files_[KeyOf(path)] = std::move(bytes); }

void MemoryFiles::Remove(std::string_view path) { files_.erase(KeyOf(path)); }

// The pointer stays valid until this same path is replaced or removed; changes to other entries do
// not move the vector.
const std::vector<uint8_t>* MemoryFiles::Find(std::string_view path) const {
  const auto it = files_.find(KeyOf(path));
  return it == files_.end() ? nullptr : &it->second;
}

void SetMemoryFiles(const MemoryFiles* files) { g_memoryFiles = files; }
const MemoryFiles* MemoryFilesInUse() { return g_memoryFiles; }

// One file open for reading: a regular file on disk (its name resolved without regard to case)
// or the bytes of a memory file.
class StoredFile {
 public:
  static std::unique_ptr<StoredFile> Open(const std::string& path) {
    if (path.empty()) return nullptr;
    auto file = std::unique_ptr<StoredFile>(new StoredFile);
    // With a set in use, a name it lacks counts as not found, with no second try on the disk.
    if (const MemoryFiles* memory = g_memoryFiles) {
      const std::vector<uint8_t>* bytes = memory->Find(path);
      if (!bytes) return nullptr;
      // A view, not a copy: the vector in the set must outlive this object.
      file->memory_ = *bytes;
      return file;
    }
    file->disk_ = platform::ReadOnlyFile::Open(platform::ResolvePath(path));
    if (!file->disk_) return nullptr;
    return file;
  }

  // A null disk_ marks a memory file, here and in ReadAt.
  uint64_t Length() const { return disk_ ? disk_->Size() : memory_.size(); }

  // Bytes read at `offset` (fewer at the end of the file).
  size_t ReadAt(uint64_t offset, uint8_t* out, size_t length) const {
    if (length == 0) return 0;
    if (disk_) return disk_->ReadAt(offset, out, length);
    if (offset >= memory_.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, memory_.size() - offset));
    std::memcpy(out, memory_.data() + offset, n);
    return n;
  }

 private:
  StoredFile() = default;
  std::unique_ptr<platform::ReadOnlyFile> disk_;
  std::span<const uint8_t> memory_;
};

}  // namespace vehicledata

namespace {

// Guards the language text, which is copied in and out under the lock, so callers never hold a
// reference to it.
std::mutex g_storageLanguageMutex;
std::string g_storageLanguage;

// Each byte is translated by its value alone, whatever its position, so a piece read from any
// offset can be cleared by itself. It must run exactly once per byte read.
void ThroughContentTable(uint8_t* bytes, size_t n) {
  const uint8_t* table = kPackageContentTable.data();  // every byte indexes its 256 entries
  for (size_t i = 0; i < n; ++i) bytes[i] = table[bytes[i]];
}

struct PackageHit {
  std::string packagePath;
  PackageEntry entry;
};

// Looks the file name up in the first package of the folder that opens.
std::optional<PackageHit> LookupPackage(std::string_view folder, std::string_view fileName) {
  const std::string language = CPackFile::GetStorageLanguage();
  // Only the file name goes through the name table; the folder stays as given. When the language
  // package opens but lacks the file, the base package is not tried and ProbeFile goes on to the
  // plain path.
  const std::string candidates[2] = {std::string(folder) + PackageFileName(std::string(kPackageBaseName) + language),
                                     std::string(folder) + PackageFileName(kPackageBaseName)};
  for (const auto& packagePath : candidates) {
    const auto f = StoredFile::Open(packagePath);
    if (!f) continue;
    const uint64_t length = f->Length();
    std::vector<uint8_t> directory(4);
    std::optional<PackageEntry> entry;
    if (f->ReadAt(0, directory.data(), 4) == 4) {
      ThroughContentTable(directory.data(), 4);
      const uint32_t count = ByteReader(directory).ReadU32le().value_or(0);
      // The stored count is cut to the entries the file has room for before it sizes the buffer. A
      // 2076-byte package holds (2076 - 4) / 1036 = 2 entries, so even a count of four billion
      // allocates only 4 + 2072 bytes.
      const uint64_t fits = length >= 4 ? (length - 4) / kPackageEntrySize : 0;
      const uint64_t entries = std::min<uint64_t>(count, fits);
      directory.resize(4 + static_cast<size_t>(entries) * kPackageEntrySize);
      const size_t got = f->ReadAt(4, directory.data() + 4, directory.size() - 4);
      directory.resize(4 + got);
      ThroughContentTable(directory.data() + 4, got);
      entry = FindInPackageDirectory(directory, fileName);
    }
    if (entry) return PackageHit{packagePath, *entry};
    return std::nullopt;  // only the first package that opens is searched
  }
  return std::nullopt;
}

// What ProbeFile learned about one path. Outside a package memberOffset stays 0, so the same
// offset sums serve both cases.
struct Probe {
  std::string openPath;
  bool inPackage = false;
  uint64_t memberOffset = 0;
  uint64_t length = 0;  // member size in a package, else file length
  bool packed = false;
  uint32_t cipherType = 0;
  uint64_t plainSize = 0;
  std::unique_ptr<StoredFile> file;  // open, read from by the CPackFile that asked
};

std::optional<Probe> ProbeFile(const std::string& path) {
  Probe result;
  // The package comes first, so a member hides a plain file of the same name. Once there is a hit
  // the plain path is no longer tried, even if the package then fails to open or the member is
  // unusable.
  const auto hit = LookupPackage(FolderOf(path), FileNameOf(path));
  result.openPath = hit ? hit->packagePath : path;
  auto f = StoredFile::Open(result.openPath);
  if (!f) return std::nullopt;
  const uint64_t fileLen = f->Length();
  if (hit) {
    result.inPackage = true;
    result.memberOffset = hit->entry.offset;
    result.length = hit->entry.size;
  } else {
    result.length = fileLen;
  }
  // Empty files and members count as not found, which lets Open go on to the container index.
  bool ok = result.length >= 1;
  if (ok) {
    uint8_t header[kPackedHeaderSize];
    const size_t want = std::min<uint64_t>(kPackedHeaderSize, result.length);
    const size_t got = f->ReadAt(result.memberOffset, header, want);
    // Package bytes must be cleared before the signature is compared, as a packed member is
    // scrambled on top of its encipherment.
    if (result.inPackage) ThroughContentTable(header, got);
    if (got >= kPackedSignature.size() && std::memcmp(header, kPackedSignature.data(), kPackedSignature.size()) == 0) {
      result.packed = true;
      // Reading starts behind the 38-byte signature: 38 + 4 (cipher) + 8 + 4 (plain size) + 10 =
      // 64, the whole header. If either field is missing the probe fails, rather than passing the
      // file off as plain content.
      ByteReader reader(header, got, kPackedSignature.size());
      const auto cipher = reader.ReadU32le();
      reader.Skip(8);
      const auto plain = reader.ReadU32le();
      reader.Skip(10);
      ok = cipher && plain && reader.Ok();
      result.cipherType = cipher.value_or(0);
      result.plainSize = plain.value_or(0);
    }
  }
  if (!ok) return std::nullopt;
  result.file = std::move(f);
  return result;
}

struct ContainerHit {
  std::string containerPath;
  ContainerRecord record;
};

std::optional<ContainerHit> LookupContainer(std::string_view folder, std::string_view fileName) {
  if (fileName.empty()) return std::nullopt;
  CPackFile index;
  const auto suffix = LanguageSuffix(fileName);
  const std::string common = std::string(folder) + "0000.cab";
  // Opened with false so that looking for an index cannot itself start an index lookup. If the
  // language index opens, the common one is not consulted, even when the name is missing from the
  // first.
  if (!(suffix && index.Open(std::string(folder) + "0000_" + *suffix + ".cab", false)) && !index.Open(common, false))
    return std::nullopt;
  uint64_t low = 0;
  uint64_t high = index.Size();
  uint8_t record[kContainerRecordSize];
  while (low < high) {
    // Rounded down to a record start. With three records, (0 + 384) / 2 = 192 becomes 128, the
    // second record. As low is always a multiple of 128, middle never falls below it and every
    // step shrinks the range. An incomplete last record ends the search at the short read.
    const uint64_t middle = ((low + high) / 2) / kContainerRecordSize * kContainerRecordSize;
    if (!index.Seek(middle) || index.Read(record, sizeof record) != sizeof record) return std::nullopt;
    const char* nameField = reinterpret_cast<const char*>(record);
    const std::string_view name(nameField, strnlen(nameField, kContainerMemberNameSize));
    const int cmp = CompareNoCase(fileName, name, kContainerMemberNameSize);
    if (cmp == 0) {
      auto parsed = ParseContainerRecord(record);
      if (!parsed) return std::nullopt;
      return ContainerHit{std::string(folder) + parsed->containerName, std::move(*parsed)};
    }
    if (cmp < 0)
      high = middle;
    else
      low = middle + kContainerRecordSize;
  }
  return std::nullopt;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares StoredFile, and
// unique_ptr needs the complete type to delete it.
CPackFile::CPackFile() = default;
CPackFile::~CPackFile() { Close(); }

void CPackFile::SetStorageLanguage(const std::string& code) {
  std::lock_guard lock(g_storageLanguageMutex);
  g_storageLanguage = code;
}

std::string CPackFile::GetStorageLanguage() {
  std::lock_guard lock(g_storageLanguageMutex);
  return g_storageLanguage;
}

// Whatever was open is closed first, so a failed Open leaves the object closed. The container is
// probed like any other file and may itself lie in a package or be packed.
bool CPackFile::Open(const std::string& path, bool allowContainerIndex) {
  Close();
  auto found = ProbeFile(path);
  std::optional<ContainerHit> container;
  if (!found) {
    if (!allowContainerIndex) return false;
    container = LookupContainer(FolderOf(path), FileNameOf(path));
    if (!container) return false;
    found = ProbeFile(container->containerPath);
    if (!found) return false;
  }
  file_ = std::move(found->file);
  physicalSize_ = file_->Length();
  inPackage_ = found->inPackage;
  memberOffset_ = found->memberOffset;
  packed_ = found->packed;
  cipherType_ = found->cipherType;
  // What the content can really hold: a size field larger than the bytes behind it is cut to
  // them, so no read is sized by an unchecked field.
  const uint64_t regionEnd =
      inPackage_ ? std::min<uint64_t>(physicalSize_, memberOffset_ + found->length) : physicalSize_;
  // The sum above is made in 64 bits, so two 32-bit fields cannot wrap. A member that starts
  // beyond the end of the file gets size 0.
  const uint64_t regionSize = regionEnd > memberOffset_ ? regionEnd - memberOffset_ : 0;
  if (packed_) {
    const uint64_t cipherBytes = regionSize > kPackedHeaderSize ? regionSize - kPackedHeaderSize : 0;
    // Only whole cipher blocks count. With 40 bytes behind the header and a stated plain size of
    // 37 the content is 32 bytes; with 48 bytes behind it, the full 37.
    contentSize_ = std::min<uint64_t>(found->plainSize, cipherBytes / 16 * 16);
  } else {
    contentSize_ = regionSize;
  }
  // From here on this is the end of the member, not of the file, so ReadPhysical cannot run into
  // the next member of a package.
  physicalSize_ = regionEnd;
  if (container) {
    fromContainer_ = true;
    containerPath_ = container->containerPath;
    baseOffset_ = container->record.baseOffset;
    memberSize_ = container->record.size;
  }
  return Seek(0);
}

// The cached runs have to go too, as they are keyed by position only and would otherwise answer
// reads of the next file. packedDiskReads_ is not reset and counts on across files.
void CPackFile::Close() {
  file_.reset();
  packed_ = false;
  cipherType_ = 0;
  contentSize_ = 0;
  fromContainer_ = false;
  containerPath_.clear();
  baseOffset_ = 0;
  memberSize_ = 0;
  inPackage_ = false;
  memberOffset_ = 0;
  physicalSize_ = 0;
  position_ = 0;
  for (auto& run : cache_) run = Run{};
  nextRun_ = 0;
}

uint64_t CPackFile::Size() const {
  if (!file_) return 0;
  if (fromContainer_) {
    // The slice is cut to the content behind its base: base 100 and size 50 in a container of 120
    // bytes leave 20, and a base past the end leaves 0.
    const uint64_t available = contentSize_ > baseOffset_ ? contentSize_ - baseOffset_ : 0;
    return std::min(memberSize_, available);
  }
  return contentSize_;
}

// Seeking exactly to the end is allowed and the next Read gives 0. A position beyond it is refused
// and the old one kept.
bool CPackFile::Seek(uint64_t position) {
  if (!file_ || position > Size()) return false;
  position_ = position;
  return true;
}

size_t CPackFile::Read(void* buffer, size_t length) {
  if (!file_ || length == 0) return 0;
  const uint64_t size = Size();
  if (position_ >= size) return 0;
  // Limiting the length here keeps plain reads inside a container slice and packed reads clear of
  // the padding after the plain size.
  length = static_cast<size_t>(std::min<uint64_t>(length, size - position_));
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t n = packed_ ? ReadPacked(out, length) : ReadPlain(out, length);
  position_ += n;
  return n;
}

// The one place where CPackFile fetches content bytes, so the content table is applied here and
// both readers above get clear bytes.
size_t CPackFile::ReadPhysical(uint64_t physical, uint8_t* out, size_t length) {
  if (physical >= physicalSize_) return 0;
  length = static_cast<size_t>(std::min<uint64_t>(length, physicalSize_ - physical));
  const size_t got = file_->ReadAt(physical, out, length);
  if (inPackage_) ThroughContentTable(out, got);
  return got;
}

size_t CPackFile::ReadPlain(uint8_t* out, size_t length) {
  const uint64_t content = baseOffset_ + position_;
  return ReadPhysical(memberOffset_ + content, out, length);
}

size_t CPackFile::ReadPacked(uint8_t* out, size_t length) {
  uint64_t x = position_;
  size_t done = 0;
  // Served from the cache as far as its runs reach.
  for (bool supplied = true; supplied && done < length;) {
    supplied = false;
    for (const auto& run : cache_) {
      if (done == length) break;
      if (run.bytes.empty() || x < run.start || x >= run.start + run.bytes.size()) continue;
      const size_t from = static_cast<size_t>(x - run.start);
      const size_t n = std::min(length - done, run.bytes.size() - from);
      std::memcpy(out + done, run.bytes.data() + from, n);
      done += n;
      x += n;
      supplied = true;
    }
  }
  // A packed file with another cipher type still opens, but its reads return 0 bytes: nothing is
  // deciphered, so the cache stays empty too.
  if (done == length || cipherType_ != kPackedCipherAes128) return done;

  const uint64_t size = Size();
  if (x >= size) return done;
  const uint64_t m = std::min<uint64_t>(length - done, size - x);
  const uint64_t p = baseOffset_ + x;
  const uint64_t q = p % 16;
  // Blocks are deciphered independently, so reading can start at the block that holds the first
  // byte. For 30 bytes at position 20 with base 0, q is 4 and (30 + 4 + 15) / 16 * 16 = 48 bytes
  // are read, from 16 bytes behind the header.
  const uint64_t blockBytes = (m + q + 15) / 16 * 16;
  std::vector<uint8_t> cipher(static_cast<size_t>(blockBytes));
  ++packedDiskReads_;
  const size_t got = ReadPhysical(memberOffset_ + kPackedHeaderSize + (p - q), cipher.data(), cipher.size());
  // A short read may end inside a block, which cannot be deciphered and is dropped. If what is
  // left does not reach past q, none of the wanted bytes are there and only the cached part is
  // returned.
  const size_t whole = got / 16 * 16;
  if (whole <= q) return done;
  std::vector<uint8_t> plain(whole);
  if (!DecryptPackedBlocks(std::span(cipher.data(), whole), plain)) return done;
  const size_t available = whole - static_cast<size_t>(q);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(m, available));
  std::memcpy(out + done, plain.data() + q, n);

  // The three slots are refilled in turn, oldest first.
  Run& run = cache_[nextRun_];
  nextRun_ = (nextRun_ + 1) % cache_.size();
  run.start = x;
  // Keeps the rest of the last block as well, but nothing past Size. In the example above 48 - 4 =
  // 44 bytes are kept for positions 20 to 63, so a following read at 50 gets its first 14 bytes
  // without a disk read.
  const size_t keep = static_cast<size_t>(std::min<uint64_t>(available, size - x));
  run.bytes.assign(plain.begin() + static_cast<std::ptrdiff_t>(q),
                   plain.begin() + static_cast<std::ptrdiff_t>(q + keep));
  return done + n;
}

}  // namespace torqwin::core
