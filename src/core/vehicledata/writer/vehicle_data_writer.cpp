/*
 * Builds and decodes, in memory, the binary forms of vehicle databases, keyed text files, packed
 * files, packages and container indexes. The builders with an index work out in advance where the
 * contents will start, write the index with those offsets and then append the contents. The
 * decoders follow the stored offsets and give up when one leads outside the file. A failure gives
 * nullopt and, if `error` is not null, a message. BuildContainer combines several steps: it joins
 * the members, has BuildContainerIndex sort their records and may wrap the result with
 * BuildPackedFile.
 */
#include "core/vehicledata/writer/vehicle_data_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "core/common/byte_cursor.h"
#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_crypto.h"

namespace torqwin::core::vehicledata {
namespace {

bool SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Shifting makes the result independent of the machine's byte order: 0x01020304 is stored as 04 03
// 02 01, and by AppendU32be as 01 02 03 04.
void AppendU32le(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AppendU32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AppendU16be(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// Writes exactly `width` bytes: longer text is cut and shorter text is filled up with zeros. An
// empty text therefore gives `width` zeros, which the builders use for gaps in their headers.
void AppendField(std::vector<uint8_t>& out, std::string_view text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Stops at the first zero or at the end of the field, so a name that fills its field without a
// zero is still read correctly.
std::string FieldText(std::span<const uint8_t> field) {
  const auto* p = reinterpret_cast<const char*>(field.data());
  return std::string(p, strnlen(p, field.size()));
}

}  // namespace

// ---- Vehicle database files -------------------------------------------------------------------

std::optional<std::array<uint8_t, 4>> DbVersionBytes(std::string_view text) {
  // Packs eight decimal digits two to a byte, four before the point and four after it. The whole
  // part is filled on the left and the fraction on the right: "1.01" becomes 0001 and 0100, so
  // bytes 00 01 01 00, while "1.1" and "1.10" both give 00 01 10 00. Without a point the fraction
  // is zero. An empty whole part, more than four digits on one side or a character other than a
  // digit gives nullopt.
  const size_t dot = text.find('.');
  std::string whole(text.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
  if (whole.empty() || whole.size() > 4 || fraction.size() > 4) return std::nullopt;
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return std::nullopt;
  whole.insert(0, 4 - whole.size(), '0');
  fraction.append(4 - fraction.size(), '0');
  const std::string digits = whole + fraction;
  std::array<uint8_t, 4> bytes{};
  for (size_t i = 0; i < 4; ++i)
    bytes[i] = static_cast<uint8_t>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
  return bytes;
}

// Reverses DbVersionBytes: 00 01 01 00 gives "0001" and "0100", then "1.01". The fraction keeps at
// least two digits.
std::string DbVersionText(std::span<const uint8_t, 4> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (uint8_t b : bytes) {
    digits.push_back(kHex[b >> 4]);
    digits.push_back(kHex[b & 0x0F]);
  }
  std::string whole = digits.substr(0, 4);
  std::string fraction = digits.substr(4);
  // For "0000" the search returns npos; the limit of 3 then leaves one zero, so version zero reads
  // "0.00".
  whole.erase(0, std::min(whole.find_first_not_of('0'), size_t{3}));
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  return whole + "." + fraction;
}

// Writes an enciphered header, an index of key and 4-byte big-endian offset per record, and then
// the bodies. A body is a string count followed by each string with a 2-byte length.
std::optional<std::vector<uint8_t>> BuildVehicleDb(const DbDefinition& definition, std::string* error) {
  // Sorting pointers leaves the definition unchanged and copies no strings.
  std::vector<const DbRecord*> records;
  for (const auto& r : definition.records) {
    if (r.key.size() != definition.keyLength) {
      SetError(error, "key of " + std::to_string(r.key.size()) + " bytes in a table of " +
                          std::to_string(definition.keyLength) + "-byte keys");
      return std::nullopt;
    }
    // The count is stored in one byte and each string length in two, hence the limits 255 and
    // 65535.
    if (r.strings.size() > 255) {
      SetError(error, "a record holds at most 255 strings");
      return std::nullopt;
    }
    for (const auto& s : r.strings)
      if (s.size() > 0xFFFF) {
        SetError(error, "a string holds at most 65535 bytes");
        return std::nullopt;
      }
    records.push_back(&r);
  }
  if (definition.sortRecords) {
    // All keys have keyLength bytes (checked above).
    const size_t k = definition.keyLength;
    // memcmp compares bytes as unsigned values, so a key starting with 7F sorts before one
    // starting with 80.
    auto compare = [k](const DbRecord* a, const DbRecord* b) { return std::memcmp(a->key.data(), b->key.data(), k); };
    std::stable_sort(records.begin(), records.end(),
                     [&](const DbRecord* a, const DbRecord* b) { return compare(a, b) < 0; });
    // Equal keys are neighbours after the sort, so comparing pairs finds them. With `sortRecords`
    // off, the given order is kept and duplicates are not looked for.
    for (size_t i = 1; i < records.size(); ++i)
      if (compare(records[i], records[i - 1]) == 0) {
        SetError(error, "duplicate key");
        return std::nullopt;
      }
  }
  std::array<uint8_t, kDbHeaderSize> header{};
  ByteWriter hw(header);
  hw.WriteBytes(std::string_view(definition.magic).substr(0, 2));
  // Puts value2 at byte 2 even when `magic` is shorter; the unwritten bytes keep the zeros the
  // array started with.
  hw.Seek(2);
  hw.WriteU32be(definition.value2);
  hw.WriteU8(definition.keyLength);
  hw.WriteU8(definition.byte7);
  hw.WriteBytes(definition.versionBytes.data(), 4);
  hw.WriteU32be(static_cast<uint32_t>(records.size()));
  hw.WriteBytes(std::string_view(definition.language).substr(0, 2));
  // Works in place on the whole header, so the fields have to be complete by now.
  if (!EncipherDbHeader(header)) {
    SetError(error, "the header cipher is not available");
    return std::nullopt;
  }
  std::vector<uint8_t> out(header.begin(), header.end());
  const size_t indexStart = out.size();
  // Offsets count from the start of the file. With 6-byte keys and two records the index takes 2 *
  // (6 + 4) = 20 bytes. If the first record holds one 5-byte string, its body has 1 + 2 + 5 = 8
  // bytes, and the second record's offset is 8 higher than the first.
  size_t offset = indexStart + records.size() * (size_t{definition.keyLength} + 4);
  std::vector<uint8_t> body;
  for (const DbRecord* r : records) {
    out.insert(out.end(), r->key.begin(), r->key.end());
    AppendU32be(out, static_cast<uint32_t>(offset + body.size()));
    body.push_back(static_cast<uint8_t>(r->strings.size()));
    for (const auto& s : r->strings) {
      AppendU16be(body, static_cast<uint16_t>(s.size()));
      // Scrambles a copy because the definition is const. The string count and the lengths are
      // stored unscrambled.
      std::vector<uint8_t> bytes(s.begin(), s.end());
      ScrambleDbText(bytes);
      body.insert(body.end(), bytes.begin(), bytes.end());
    }
  }
  out.insert(out.end(), body.begin(), body.end());
  // No offset is greater than the final size, so this one test also rejects a file whose offsets
  // were cut by the casts above.
  if (out.size() > 0xFFFFFFFFu) {
    SetError(error, "the file exceeds 4 GiB");
    return std::nullopt;
  }
  return out;
}

// Returns the records in the order of the index and does not check that they are sorted or unique.
std::optional<DbDefinition> DecodeVehicleDb(std::span<const uint8_t> file, std::string* error) {
  if (file.size() < kDbHeaderSize) {
    SetError(error, "shorter than a header");
    return std::nullopt;
  }
  // `file` is read-only, so the header is deciphered in a copy. The magic can be tested only after
  // that.
  std::array<uint8_t, kDbHeaderSize> header;
  std::copy_n(file.begin(), kDbHeaderSize, header.begin());
  if (!DecipherDbHeader(header) || header[0] != 'Q' || header[1] != 'V') {
    SetError(error, "not a vehicle database (header magic)");
    return std::nullopt;
  }
  DbDefinition definition;
  ByteReader hr(header, 2);
  definition.value2 = *hr.ReadU32be();
  definition.keyLength = *hr.ReadU8();
  definition.byte7 = *hr.ReadU8();
  std::copy_n(header.begin() + 8, 4, definition.versionBytes.begin());
  // The version in bytes 8 to 11 was copied directly, so the reader jumps over it to the record
  // count.
  hr.Seek(12);
  const uint32_t count = *hr.ReadU32be();
  definition.language = FieldText(std::span(header).subspan(16, 2));
  ByteReader reader(file, kDbHeaderSize);
  // Nothing is reserved from `count`: a value too large for the file fails at the first index
  // entry that cannot be read.
  for (uint32_t i = 0; i < count; ++i) {
    const auto key = reader.ReadBytes(definition.keyLength);
    const auto offset = reader.ReadU32be();
    if (!key || !offset) {
      SetError(error, "index entry " + std::to_string(i) + " is cut short");
      return std::nullopt;
    }
    DbRecord record;
    record.key.assign(key->begin(), key->end());
    // A second reader visits the body while `reader` keeps its place in the index, so bodies may
    // lie in any order.
    ByteReader rr(file);
    const auto n = rr.Seek(*offset) ? rr.ReadU8() : std::nullopt;
    if (!n) {
      SetError(error, "record " + std::to_string(i) + " lies outside the file");
      return std::nullopt;
    }
    for (unsigned s = 0; s < *n; ++s) {
      const auto length = rr.ReadU16be();
      const auto bytes = length ? rr.ReadBytes(*length) : std::nullopt;
      if (!bytes) {
        SetError(error, "record " + std::to_string(i) + " is cut short");
        return std::nullopt;
      }
      std::vector<uint8_t> clear(bytes->begin(), bytes->end());
      UnscrambleDbText(clear);
      record.strings.emplace_back(clear.begin(), clear.end());
    }
    definition.records.push_back(std::move(record));
  }
  return definition;
}

// ---- Keyed text files -------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> BuildKeyedTextFile(const KeyedTextDefinition& definition, std::string* error) {
  // Writes a 64-byte header, an 18-byte index entry per text and then the texts. As in
  // BuildVehicleDb, pointers are sorted, and duplicates are looked for only when sorting is on.
  std::vector<const KeyedEntry*> entries;
  for (const auto& e : definition.entries) entries.push_back(&e);
  if (definition.sortEntries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KeyedEntry* a, const KeyedEntry* b) { return a->key < b->key; });
    for (size_t i = 1; i < entries.size(); ++i)
      if (entries[i]->key == entries[i - 1]->key) {
        SetError(error, "duplicate key");
        return std::nullopt;
      }
  }
  std::vector<uint8_t> out;
  AppendField(out, kKeyedMagic, 4);
  AppendU32le(out, static_cast<uint32_t>(definition.kind));
  AppendU32le(out, definition.version);
  // Fills bytes 12 to 23, which puts the language at 24 and the count at 28. The 32 zeros after
  // the count complete the 64 bytes.
  AppendField(out, "", 12);
  if (definition.languageNumber) {
    AppendU32le(out, *definition.languageNumber);
  } else {
    // Stores the letters as two UTF-16LE units: "EN" becomes 45 00 4E 00. Without letters the four
    // bytes are zero, which DecodeKeyedTextFile reads as no language.
    const std::string& l = definition.languageLetters;
    out.push_back(l.size() > 0 ? static_cast<uint8_t>(l[0]) : 0);
    out.push_back(0);
    out.push_back(l.size() > 1 ? static_cast<uint8_t>(l[1]) : 0);
    out.push_back(0);
  }
  // A nonzero override changes the stored count alone; the index and the texts still cover all
  // entries.
  AppendU32le(out, definition.countOverride ? definition.countOverride : static_cast<uint32_t>(entries.size()));
  AppendField(out, "", 32);
  // An entry has 4 bytes of offset, 4 of length, 6 of key and 4 zeros. With three entries the
  // texts begin at 64 + 54 = 118, and a first text of 10 bytes puts the second at 128.
  size_t textOffset = out.size() + entries.size() * 18;
  for (const KeyedEntry* e : entries) {
    AppendU32le(out, static_cast<uint32_t>(textOffset));
    AppendU32le(out, static_cast<uint32_t>(e->utf16le.size()));
    out.insert(out.end(), e->key.begin(), e->key.end());
    AppendU32le(out, 0);
    textOffset += e->utf16le.size();
  }
  // Must walk the entries in the same order as the index loop, or the offsets would point at the
  // wrong texts.
  for (const KeyedEntry* e : entries) out.insert(out.end(), e->utf16le.begin(), e->utf16le.end());
  if (out.size() > 0xFFFFFFFFu) {
    SetError(error, "the file exceeds 4 GiB");
    return std::nullopt;
  }
  return out;
}

std::optional<KeyedTextDefinition> DecodeKeyedTextFile(std::span<const uint8_t> file, std::string* error) {
  ByteReader reader(file);
  // The minimum of 64 bytes covers the whole header, so the header reads below are dereferenced
  // without a test.
  if (reader.ReadView(4) != kKeyedMagic || file.size() < 64) {
    SetError(error, "not a keyed text file (magic \"DRDB\")");
    return std::nullopt;
  }
  KeyedTextDefinition definition;
  definition.kind = *reader.ReadI32le();
  definition.version = *reader.ReadU32le();
  reader.Seek(24);
  const uint32_t language = *reader.ReadU32le();
  auto isLetter = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Letters are tried first because the same four bytes also form a nonzero number. A language
  // number of 0x004E0045 therefore comes back as the letters "EN", and zero sets neither field.
  if (isLetter(file[24]) && file[25] == 0 && isLetter(file[26]) && file[27] == 0)
    definition.languageLetters = {static_cast<char>(file[24]), static_cast<char>(file[26])};
  else if (language != 0)
    definition.languageNumber = language;
  const uint32_t count = *reader.ReadU32le();
  reader.Seek(64);
  for (uint32_t i = 0; i < count; ++i) {
    const auto offset = reader.ReadU32le();
    const auto length = reader.ReadU32le();
    const auto key = reader.ReadBytes(6);
    if (!offset || !length || !key || !reader.Skip(4)) {
      SetError(error, "index entry " + std::to_string(i) + " is cut short");
      return std::nullopt;
    }
    // Uses a subtraction because offset + length could wrap in 32 bits: 0xFFFFFFF0 + 0x20 gives
    // 0x10. The first test keeps the subtraction from going below zero.
    if (*offset > file.size() || *length > file.size() - *offset) {
      SetError(error, "text " + std::to_string(i) + " lies outside the file");
      return std::nullopt;
    }
    KeyedEntry e;
    std::copy(key->begin(), key->end(), e.key.begin());
    e.utf16le.assign(reinterpret_cast<const char*>(file.data()) + *offset, *length);
    definition.entries.push_back(std::move(e));
  }
  return definition;
}

// ---- Packed files -----------------------------------------------------------------------------

std::vector<uint8_t> BuildPackedFile(std::span<const uint8_t> plain) {
  std::vector<uint8_t> out;
  AppendField(out, kPackedSignature, kPackedSignature.size());
  AppendU32le(out, kPackedCipherAes128);
  AppendField(out, "", 8);
  // Records the size before padding, so that UnpackPackedFile can cut the padding off again.
  AppendU32le(out, static_cast<uint32_t>(plain.size()));
  AppendField(out, "", 10);
  std::vector<uint8_t> blocks(plain.begin(), plain.end());
  // Rounds up to whole 16-byte blocks and pads with zeros: 17 gives 32 / 16 * 16 = 32, while 16
  // and 0 stay as they are.
  blocks.resize((blocks.size() + 15) / 16 * 16, 0);
  const size_t start = out.size();
  // The buffer has to grow before the span is taken, since a resize can move the data and leave a
  // span dangling.
  out.resize(start + blocks.size());
  EncryptPackedBlocks(blocks, std::span(out.data() + start, blocks.size()));
  return out;
}

// Tests the signature alone; UnpackPackedFile also requires a full header.
bool IsPackedFile(std::span<const uint8_t> file) {
  return file.size() >= kPackedSignature.size() &&
         std::memcmp(file.data(), kPackedSignature.data(), kPackedSignature.size()) == 0;
}

std::optional<std::vector<uint8_t>> UnpackPackedFile(std::span<const uint8_t> file, std::string* error) {
  if (!IsPackedFile(file) || file.size() < kPackedHeaderSize) {
    SetError(error, "not a packed file");
    return std::nullopt;
  }
  ByteReader reader(file, kPackedSignature.size());
  const uint32_t cipher = *reader.ReadU32le();
  reader.Skip(8);
  const uint32_t plainSize = *reader.ReadU32le();
  if (cipher != kPackedCipherAes128) {
    SetError(error, "unknown cipher type " + std::to_string(cipher));
    return std::nullopt;
  }
  // Widened before the addition, because plainSize + 15 could wrap in 32 bits. Bytes after the
  // last block are ignored.
  const size_t blocks = (size_t{plainSize} + 15) / 16 * 16;
  if (blocks > file.size() - kPackedHeaderSize) {
    SetError(error, "the content is cut short");
    return std::nullopt;
  }
  std::vector<uint8_t> plain(blocks);
  if (!DecryptPackedBlocks(file.subspan(kPackedHeaderSize, blocks), plain)) {
    SetError(error, "the cipher failed");
    return std::nullopt;
  }
  // Decryption yields whole blocks; for a plainSize of 17, 32 bytes are decrypted and 17 are kept.
  plain.resize(plainSize);
  return plain;
}

// ---- Packages ---------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> BuildPackage(const std::vector<NamedBytes>& members, std::string* error) {
  std::vector<uint8_t> out;
  AppendU32le(out, static_cast<uint32_t>(members.size()));
  // Offsets count from the start of the package, so the first member lies behind the 4-byte count
  // and the entry table. Each further member starts where the one before it ends.
  size_t offset = 4 + members.size() * kPackageEntrySize;
  for (const auto& m : members) {
    // The name must be shorter than its field, so that at least one zero ends it. Repeated names
    // are not looked for.
    if (m.name.empty() || m.name.size() >= kPackageEntryNameSize) {
      SetError(error, "member name \"" + m.name + "\" is empty or too long");
      return std::nullopt;
    }
    AppendU32le(out, 0);
    AppendField(out, m.name, kPackageEntryNameSize);
    AppendU32le(out, static_cast<uint32_t>(m.bytes.size()));
    AppendU32le(out, static_cast<uint32_t>(offset));
    offset += m.bytes.size();
  }
  for (const auto& m : members) out.insert(out.end(), m.bytes.begin(), m.bytes.end());
  if (out.size() > 0xFFFFFFFFu) {
    SetError(error, "the package exceeds 4 GiB");
    return std::nullopt;
  }
  // Replaces each byte of the package, count and entries included, so it must follow the last
  // append. One byte becomes one byte, which keeps sizes and offsets valid.
  for (auto& b : out) b = kPackageContentTableInverse[b];
  return out;
}

std::optional<std::vector<NamedBytes>> DecodePackage(std::span<const uint8_t> file, std::string* error) {
  // The count and the entries are substituted as well, so the whole file is translated into a copy
  // before anything is read.
  std::vector<uint8_t> clear(file.begin(), file.end());
  for (auto& b : clear) b = kPackageContentTable[b];
  ByteReader reader(clear);
  const auto count = reader.ReadU32le();
  if (!count) {
    SetError(error, "no entry count");
    return std::nullopt;
  }
  std::vector<NamedBytes> members;
  for (uint32_t i = 0; i < *count; ++i) {
    reader.Skip(4);
    const auto name = reader.ReadBytes(kPackageEntryNameSize);
    const auto size = reader.ReadU32le();
    const auto offset = reader.ReadU32le();
    if (!name || !size || !offset) {
      SetError(error, "entry " + std::to_string(i) + " is cut short");
      return std::nullopt;
    }
    // The subtraction avoids a 32-bit wrap, as in DecodeKeyedTextFile.
    if (*offset > clear.size() || *size > clear.size() - *offset) {
      SetError(error, "member " + std::to_string(i) + " lies outside the package");
      return std::nullopt;
    }
    members.push_back(
        {FieldText(*name), std::vector<uint8_t>(clear.begin() + *offset, clear.begin() + *offset + *size)});
  }
  return members;
}

// ---- Container indexes ------------------------------------------------------------------------

std::vector<uint8_t> BuildContainerIndex(const std::vector<ContainerIndexRecord>& records) {
  // Sorts by member name without regard to case; equal names keep their input order. Lengths are
  // not checked here, and AppendField would cut a long name, so BuildContainer refuses such names
  // before it calls this.
  std::vector<const ContainerIndexRecord*> sorted;
  for (const auto& r : records) sorted.push_back(&r);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    return CompareNoCase(a->memberName, b->memberName, kContainerMemberNameSize) < 0;
  });
  std::vector<uint8_t> out;
  for (const auto* r : sorted) {
    AppendField(out, r->memberName, kContainerMemberNameSize);
    AppendField(out, r->containerName, kContainerFileNameSize);
    AppendU32le(out, r->baseOffset);
    AppendU32le(out, r->size);
  }
  return out;
}

// Joins the members without gaps in the given order; only the index is sorted. The container name
// must be shorter than its index field and hold no path separator or colon.
std::optional<ContainerBuild> BuildContainer(const std::string& containerName, const std::vector<NamedBytes>& members,
                                             bool packed, std::string* error) {
  if (containerName.empty() || containerName.size() >= kContainerFileNameSize ||
      containerName.find_first_of("\\/:") != std::string::npos) {
    SetError(error, "container name must be a plain file name of at most 31 characters");
    return std::nullopt;
  }
  ContainerBuild build;
  std::vector<ContainerIndexRecord> records;
  std::set<std::string> seen;
  for (const auto& m : members) {
    // Names that differ only in case count as repeated, because the index order ignores case too.
    // `insert` reports false in `second` when the name is already in the set.
    std::string lower = m.name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (m.name.empty() || m.name.size() >= kContainerMemberNameSize || !seen.insert(lower).second) {
      SetError(error, "member name \"" + m.name + "\" is empty, too long or repeated");
      return std::nullopt;
    }
    // Has to come before the append, because the container's size at this point is the member's
    // offset. Members of 10 and 5 bytes get offsets 0 and 10.
    records.push_back(
        {m.name, containerName, static_cast<uint32_t>(build.container.size()), static_cast<uint32_t>(m.bytes.size())});
    build.container.insert(build.container.end(), m.bytes.begin(), m.bytes.end());
  }
  if (build.container.size() > 0xFFFFFFFFu) {
    SetError(error, "the container exceeds 4 GiB");
    return std::nullopt;
  }
  build.index = BuildContainerIndex(records);
  // Packing comes last, so the offsets in the index refer to the unpacked content and not to
  // positions in the packed file.
  if (packed) build.container = BuildPackedFile(build.container);
  return build;
}

// Keeps the records in file order. An empty file passes the size test and gives an empty list.
std::optional<std::vector<ContainerIndexRecord>> DecodeContainerIndex(std::span<const uint8_t> file,
                                                                      std::string* error) {
  if (file.size() % kContainerRecordSize != 0) {
    SetError(error, "the index is not a whole number of 128-byte records");
    return std::nullopt;
  }
  std::vector<ContainerIndexRecord> records;
  for (size_t at = 0; at < file.size(); at += kContainerRecordSize) {
    const auto record = file.subspan(at, kContainerRecordSize);
    // Starts behind the two name fields, where the offset and the size are stored.
    ByteReader reader(record, kContainerMemberNameSize + kContainerFileNameSize);
    ContainerIndexRecord r;
    r.memberName = FieldText(record.subspan(0, kContainerMemberNameSize));
    r.containerName = FieldText(record.subspan(kContainerMemberNameSize, kContainerFileNameSize));
    r.baseOffset = *reader.ReadU32le();
    r.size = *reader.ReadU32le();
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace torqwin::core::vehicledata
