/*
 * Looks up texts by binary key in indexed data files and returns them as UTF-8 or in the database
 * encoding. CDataResFile gives bounded random access to a file on disk or a copy in memory, and
 * refuses it when the header fails the validity check. KeyedTextReader loads the index through it
 * once, then searches the index in memory and fetches a text's bytes on each lookup. The data file
 * therefore has to stay open as long as lookups are made. Failures come back as false or an empty
 * optional.
 */
#include "core/vehicledata/keyed_text_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/common/byte_cursor.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/text_codec.h"

namespace torqwin::core {

using namespace vehicledata;

namespace vehicledata {
namespace {

// The position is the language number less one: EN is 1, CN is 2, AR is 14. New codes can only go
// at the end, or the numbers stored in existing files no longer match.
constexpr std::string_view kLanguageCodes[] = {"EN", "CN", "JP", "TW", "HU", "SP", "RU",
                                               "KR", "IT", "FR", "PO", "TR", "FA", "AR"};

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b, a.size()) == 0;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // Bytes from 0xF8 up fall through to this test and count as single stray bytes, as do
  // continuation bytes below 0xC0.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

uint32_t KeyedLanguageNumber(std::string_view letters) {
  for (size_t i = 0; i < std::size(kLanguageCodes); ++i)
    if (EqualNoCase(letters, kLanguageCodes[i])) return static_cast<uint32_t>(i + 1);
  return 0xFFFF;
}

bool PassesKeyedValidityCheck(std::string_view path, std::span<const uint8_t> header) {
  // Other extensions pass without a look at the header, even when it is short or empty.
  if (path.size() < 4 || !EqualNoCase(path.substr(path.size() - 4), ".DAT")) return true;
  if (header.size() < kKeyedHeaderSize) return false;
  ByteReader reader(header);
  if (reader.ReadView(4) != kKeyedMagic) return false;
  const int32_t kind = reader.ReadI32le().value_or(0);
  if (kind != 1 && kind != 3 && kind != 6) return true;
  const uint32_t version = reader.ReadU32le().value_or(0);
  // Thirteen characters are the prefix, two letters and the extension, as in "DATRES_EN.DAT". Such
  // files are excused from the version test but not from the language test.
  const bool datres = path.size() >= 13 && EqualNoCase(path.substr(path.size() - 13, 7), "DATRES_");
  // Only a stored version of 100 passes: 100 * 0.01 is 1.0, while 99 or 101 is already off by
  // 0.01.
  if (!datres && std::abs(1.0 - version * 0.01) > 0.0001) return false;

  // The language field may hold a number or two letters at bytes 24 and 26. A file with suffix CN
  // passes with the number 2, or with "C" and "N" in those bytes. Without a suffix, byte 24 has to
  // be zero.
  const uint32_t language = ByteReader(header, 24).ReadU32le().value_or(0);
  const auto suffix = LanguageSuffix(FileNameOf(path));
  if (!suffix) return header[24] == 0;
  if (KeyedLanguageNumber(*suffix) == language) return true;
  const char letters[2] = {static_cast<char>(header[24]), static_cast<char>(header[26])};
  return EqualNoCase(*suffix, std::string_view(letters, 2));
}

std::string ToDbEncoding(std::string_view utf8, size_t maxBytes) {
  const int encoding = GetDbTextEncoding();
  if (encoding == 0) {
    // Cuts only between characters. With a limit of 4, a text of a 1-byte, a 2-byte and a 3-byte
    // character keeps the first two, 3 bytes in all.
    size_t end = 0;
    while (end < utf8.size()) {
      const size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[end]));
      if (end + n > utf8.size() || end + n > maxBytes) break;
      end += n;
    }
    return std::string(utf8.substr(0, end));
  }
  const std::string charset = encoding == 1 ? platform::CodePageCharset(GetDbCodePage()) : platform::kAnsiCharset;
  // The whole text is tried first; the slower loop below runs only when the conversion fails or
  // the result is too long.
  if (auto whole = platform::FromUtf8(utf8, charset); whole && whole->size() <= maxBytes) return *whole;
  // Character by character: unknown characters become "?", the text stops before the limit.
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    // Cut to what is left, so a sequence broken off at the end of the text is not read past it.
    // The length is at least 1, so the loop always moves on.
    const size_t n = std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    const std::string piece = platform::FromUtf8(utf8.substr(pos, n), charset).value_or("?");
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    pos += n;
  }
  return out;
}

}  // namespace vehicledata

// ---- CDataResFile -----------------------------------------------------------------------------

bool CDataResFile::Open(const std::string& path, bool copyIntoMemory, int byteOrder) {
  // A repeated open in the same mode keeps the current contents; call Close first to pick up a
  // file that has changed on disk.
  if (open_ && path == path_ && copyIntoMemory == inMemory_) return true;
  Close();
  path_ = path;
  byteOrder_ = byteOrder;
  file_ = std::make_unique<CPackFile>();
  if (!file_->Open(path, true)) {
    file_.reset();
    return false;
  }
  if (copyIntoMemory) {
    memory_.resize(static_cast<size_t>(file_->Size()));
    // A short read counts as failure, so a partly filled copy is never used.
    if (file_->Read(memory_.data(), memory_.size()) != memory_.size()) {
      Close();
      return false;
    }
    file_.reset();
    inMemory_ = true;
  }
  return FinishOpen();
}

// `path` is not opened here; it only names the data, and its extension and language suffix steer
// the validity check.
bool CDataResFile::OpenBytes(const std::string& path, std::vector<uint8_t> bytes, int byteOrder) {
  Close();
  path_ = path;
  byteOrder_ = byteOrder;
  memory_ = std::move(bytes);
  inMemory_ = true;
  return FinishOpen();
}

bool CDataResFile::FinishOpen() {
  // Has to be set before the header is read, because ReadAt returns 0 on a closed file. A failed
  // check closes it again.
  open_ = true;
  uint8_t header[kKeyedHeaderSize];
  const size_t got = ReadAt(0, sizeof header, header);
  if (!PassesKeyedValidityCheck(path_, std::span(header, got))) {
    Close();
    return false;
  }
  return true;
}

void CDataResFile::Close() {
  file_.reset();
  memory_.clear();
  memory_.shrink_to_fit();
  inMemory_ = false;
  open_ = false;
}

uint64_t CDataResFile::Size() const {
  if (!open_) return 0;
  return inMemory_ ? memory_.size() : file_->Size();
}

size_t CDataResFile::ReadAt(uint64_t offset, size_t length, void* buffer) {
  if (!open_ || length == 0 || offset >= Size()) return 0;
  // Cuts the read at the end of the data: 20 bytes asked at offset 90 of 100 give 10. The
  // subtraction cannot wrap, since offsets at or past the end have already returned. Callers
  // compare the returned count to notice a short read.
  length = static_cast<size_t>(std::min<uint64_t>(length, Size() - offset));
  if (inMemory_) {
    std::memcpy(buffer, memory_.data() + offset, length);
    return length;
  }
  if (!file_->Seek(offset)) return 0;
  return file_->Read(buffer, length);
}

std::optional<uint16_t> CDataResFile::ReadUInt16(uint64_t offset) {
  uint8_t b[2];
  if (ReadAt(offset, 2, b) != 2) return std::nullopt;
  ByteReader reader(b, 2);
  // The bytes 34 12 read as 0x1234 in little-endian order and as 0x3412 otherwise.
  return byteOrder_ == kLittleEndian ? reader.ReadU16le() : reader.ReadU16be();
}

std::optional<uint32_t> CDataResFile::ReadUInt32(uint64_t offset) {
  uint8_t b[4];
  if (ReadAt(offset, 4, b) != 4) return std::nullopt;
  ByteReader reader(b, 4);
  return byteOrder_ == kLittleEndian ? reader.ReadU32le() : reader.ReadU32be();
}

bool CDataResFile::ReadUtf16(uint64_t offset, size_t count, std::u16string& out) {
  out.clear();
  // Checked before the buffer is allocated, so a corrupt count can neither overflow count * 2 nor
  // request more memory than the file's size. A count of 0 succeeds with an empty text.
  if (count > Size() / 2) return false;
  std::vector<uint8_t> bytes(count * 2);
  if (ReadAt(offset, bytes.size(), bytes.data()) != bytes.size()) return false;
  ByteReader reader(bytes);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const auto unit = byteOrder_ == kLittleEndian ? reader.ReadU16le() : reader.ReadU16be();
    out.push_back(static_cast<char16_t>(unit.value_or(0)));
  }
  return true;
}

// ---- KeyedTextReader --------------------------------------------------------------------------

bool KeyedTextReader::LoadKeyedFile(const std::string& path) {
  // The same table again: the earlier load stands (a failed one is not retried either).
  if (havePath_ && path == path_) return loaded_;
  path_ = path;
  havePath_ = true;
  loaded_ = false;
  index_.clear();
  file_ = std::make_unique<CDataResFile>();
  if (!file_->Open(path, false, CDataResFile::kLittleEndian)) {
    file_.reset();
    return false;
  }
  return LoadIndex();
}

// Always loads anew, even for the path already held. A later LoadKeyedFile with the same path then
// returns this result without going to disk.
bool KeyedTextReader::LoadKeyedBytes(const std::string& path, std::vector<uint8_t> bytes) {
  path_ = path;
  havePath_ = true;
  loaded_ = false;
  index_.clear();
  file_ = std::make_unique<CDataResFile>();
  if (!file_->OpenBytes(path, std::move(bytes), CDataResFile::kLittleEndian)) {
    file_.reset();
    return false;
  }
  return LoadIndex();
}

bool KeyedTextReader::LoadIndex() {
  const auto count = file_->ReadUInt32(28);
  // Both values mean there is no usable index, and the file is released at once.
  if (!count || *count == 0 || *count == 0xFFFFFFFFu) {
    file_.reset();
    return false;
  }
  // Entries past the end of the file would all read as zero: only those the file can hold at
  // least in part are kept, so a huge count costs no more memory than the file itself.
  const uint64_t size = file_->Size();
  const uint64_t room = size > kKeyedHeaderSize ? size - kKeyedHeaderSize : 0;
  // Rounds up, so an entry cut off by the end of the file still counts: room for two entries and
  // one byte more gives three. The missing bytes stay zero from the fill of `raw`.
  const uint64_t entries = std::min<uint64_t>(*count, (room + kKeyedIndexEntrySize - 1) / kKeyedIndexEntrySize);
  std::vector<uint8_t> raw(static_cast<size_t>(entries * kKeyedIndexEntrySize), 0);
  file_->ReadAt(kKeyedHeaderSize, raw.size(), raw.data());
  index_.resize(static_cast<size_t>(entries));
  ByteReader reader(raw);
  for (auto& e : index_) {
    // Offset, length, key and the four skipped bytes have to add up to kKeyedIndexEntrySize, or
    // every later entry is read out of step.
    e.textOffset = reader.ReadU32le().value_or(0);
    e.textLength = reader.ReadU32le().value_or(0);
    const auto key = reader.ReadBytes(kKeyedKeySize);
    if (key) std::copy(key->begin(), key->end(), e.key.begin());
    reader.Skip(4);
  }
  loaded_ = !index_.empty();
  return loaded_;
}

std::optional<std::string> KeyedTextReader::FindKeyedText(Key key) {
  if (!loaded_ || index_.empty()) return std::nullopt;
  // The probes of the tools that write these files (low = 0, high = N - 1 while low <= high): a
  // file with duplicate or mis-sorted keys then shows the text its author tested with.
  int64_t low = 0;
  // Signed, because a key below the first entry drives `high` to -1, which ends the loop; an
  // unsigned value would wrap.
  int64_t high = static_cast<int64_t>(index_.size()) - 1;
  while (low <= high) {
    // With five entries the first probe is 2, followed by 0 for a smaller key or 3 for a larger
    // one. Keys compare as unsigned bytes, first byte first.
    const int64_t middle = (low + high) / 2;
    const Entry& e = index_[static_cast<size_t>(middle)];
    const int cmp = std::memcmp(key.data(), e.key.data(), kKeyedKeySize);
    if (cmp < 0) {
      high = middle - 1;
    } else if (cmp > 0) {
      low = middle + 1;
    } else {
      // The stored length is in bytes, so an odd last byte is dropped: 7 gives 3 units. An empty
      // or overlong text is reported just like a missing key.
      const size_t units = e.textLength / 2;
      if (units < 1 || units > kKeyedMaxTextUnits) return std::nullopt;
      std::u16string text;
      if (!file_->ReadUtf16(e.textOffset, units, text)) return std::nullopt;
      std::string bytes;
      bytes.reserve(units * 2);
      // Puts the units back into low-byte-first order, which the converter expects whatever the
      // byte order of the file.
      for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
      }
      return platform::Utf16LeToUtf8(bytes);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KeyedTextReader::FindKeyedTextNarrow(Key key) {
  auto text = FindKeyedText(key);
  if (!text) return std::nullopt;
  // The limit applies to the converted bytes, and a longer text is shortened at a character
  // boundary rather than refused.
  return ToDbEncoding(*text, 2047);
}

}  // namespace torqwin::core
