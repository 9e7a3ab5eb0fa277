// The fixed values of the vehicle data file formats, kept together in one place. They are part
// of the formats themselves: every vehicle database, keyed text file, package and packed file
// our tools (tools/vdtool, torqwin_vehicledata_writer) write is enciphered, scrambled and named
// with exactly these values, and the readers undo them with the same ones. Changing any value
// makes every existing vehicle data file unreadable, so they are format constants, not settings.
// docs/vehicledata.md lists them with the formats.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace torqwin::core::vehicledata {

// ---- Vehicle database files ("*.DB", stored as "*.0000") --------------------------------------

// Key of the Rijndael cipher (256-bit block, 256-bit key, one block, no chaining) that enciphers
// the 32-byte header of a vehicle database file: 32 ASCII lower-case letters and digits.
inline constexpr std::string_view kDbHeaderKey = "t9rqw1nv3hd8b7k2m4p6s5x0zc3f5h7j";

// Key of the byte scrambling of database texts: a braced GUID of 38 ASCII characters. Byte i of
// a string is XORed with key byte (i mod 38) after the nibble swap and complement.
inline constexpr std::string_view kDbTextKey = "{7D1C5A92-3B4E-4F60-8A17-C2E95B0D6F34}";

// Name substitution of database file names: upper-case letter A + i is stored as
// kDbNameLetters[i]. A one-to-one map of the 26 letters onto 26 distinct lower-case letters.
inline constexpr std::string_view kDbNameLetters = "qwertyuiopasdfghjklzxcvbnm";

// Magic of a deciphered database header.
inline constexpr std::string_view kDbMagic = "QV";

// ---- Keyed text files ("*.dat") ---------------------------------------------------------------

inline constexpr std::string_view kKeyedMagic = "DRDB";

// ---- Packed files -----------------------------------------------------------------------------

// A file (or package member) that begins with this text is packed: a 64-byte header, then the
// content in 16-byte AES-128 blocks, each deciphered by itself.
inline constexpr std::string_view kPackedSignature = "{560AA02F-C975-45DF-B9F0-2EF583C249B9}";
inline constexpr uint32_t kPackedCipherAes128 = 1;
inline constexpr size_t kPackedHeaderSize = 64;

// The AES-128 key of packed files.
inline constexpr std::array<uint8_t, 16> kPackedAesKey = {0x4b, 0x1f, 0x93, 0xd2, 0x6e, 0x05, 0xa8, 0x37,
                                                          0xc4, 0x59, 0xe1, 0x7a, 0x20, 0xbd, 0x68, 0xf3};

// ---- Packages ("DATA" + language, "DATA") -----------------------------------------------------

namespace detail {

// Package name table, by unsigned byte value: upper-case letters become lower-case letters by
// kPackageNameLetters, lower-case letters become the upper-case letter that maps onto them,
// digits d become 9 - d, every other byte stays as it is. One-to-one.
inline constexpr std::string_view kPackageNameLetters = "mvxgpbqzikwtloydnrhfcujase";

constexpr uint8_t PackageNameByte(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(kPackageNameLetters[c - 'A']);
  if (c >= 'a' && c <= 'z') {
    for (size_t i = 0; i < 26; ++i)
      if (static_cast<uint8_t>(kPackageNameLetters[i]) == c) return static_cast<uint8_t>('A' + i);
  }
  if (c >= '0' && c <= '9') return static_cast<uint8_t>('9' - (c - '0'));
  return c;
}

// Content table: stored byte s -> clear byte ((s * 61 + 0x71) mod 256) XOR 0xC6. One-to-one.
constexpr uint8_t ContentClearByte(uint8_t s) {
  return static_cast<uint8_t>(static_cast<uint8_t>(s * 61u + 0x71u) ^ 0xC6u);
}

constexpr std::array<uint8_t, 256> MakeNameTable() {
  // Indexed by the character taken as a signed byte, -128..127, at index c + 128.
  std::array<uint8_t, 256> t{};
  for (int c = -128; c < 128; ++c) t[static_cast<size_t>(c + 128)] = PackageNameByte(static_cast<uint8_t>(c));
  return t;
}

constexpr std::array<uint8_t, 256> MakeContentTable() {
  std::array<uint8_t, 256> t{};
  for (int s = 0; s < 256; ++s) t[static_cast<size_t>(s)] = ContentClearByte(static_cast<uint8_t>(s));
  return t;
}

constexpr std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& t) {
  std::array<uint8_t, 256> inv{};
  for (size_t i = 0; i < 256; ++i) inv[t[i]] = static_cast<uint8_t>(i);
  return inv;
}

constexpr bool IsPermutation(const std::array<uint8_t, 256>& t) {
  std::array<bool, 256> seen{};
  for (uint8_t v : t) {
    if (seen[v]) return false;
    seen[v] = true;
  }
  return true;
}

}  // namespace detail

// Name table: stored character of package-name character c (as a signed byte) at index c + 128.
inline constexpr std::array<uint8_t, 256> kPackageNameTable = detail::MakeNameTable();
// Content table: clear value of each stored package byte.
inline constexpr std::array<uint8_t, 256> kPackageContentTable = detail::MakeContentTable();
// Its inverse, used by the writers: stored value of each clear byte.
inline constexpr std::array<uint8_t, 256> kPackageContentTableInverse = detail::Invert(kPackageContentTable);

static_assert(kDbHeaderKey.size() == 32);
static_assert(kDbTextKey.size() == 38);
static_assert(kDbNameLetters.size() == 26);
static_assert(detail::kPackageNameLetters.size() == 26);
static_assert(kPackedSignature.size() == 38);
static_assert(detail::IsPermutation(kPackageNameTable));
static_assert(detail::IsPermutation(kPackageContentTable));

inline constexpr std::string_view kPackageBaseName = "DATA";
inline constexpr size_t kPackageEntrySize = 1036;
inline constexpr size_t kPackageEntryNameSize = 1024;

// ---- Container index ("0000.cab", "0000_XX.cab") ----------------------------------------------

inline constexpr size_t kContainerRecordSize = 128;
inline constexpr size_t kContainerMemberNameSize = 88;
inline constexpr size_t kContainerFileNameSize = 32;

}  // namespace torqwin::core::vehicledata
