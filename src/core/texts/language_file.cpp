/*
 * Converts between the bytes of a language file and a list of id and text records. Parsing reads
 * the count and passes each record's bytes to DecodeStoredText; encoding passes each text to
 * EncodeStoredText and writes its id and byte length in front. No state is kept between calls.
 */
#include "core/texts/language_file.h"

#include <algorithm>
#include <climits>

#include "core/common/byte_cursor.h"
#include "core/texts/substitution_table.h"
#include "platform/text_codec.h"

namespace torqwin::core {

std::string DecodeStoredText(std::span<const uint8_t> stored) {
  std::string utf16(stored.size(), '\0');
  for (size_t i = 0; i < stored.size(); ++i) utf16[i] = static_cast<char>(kTextSubstitutionInverse[stored[i]]);
  return platform::Utf16LeToUtf8(utf16);  // stops at the first NUL; an odd last byte is ignored
}

std::string EncodeStoredText(std::string_view utf8) {
  std::string bytes = platform::Utf8ToUtf16Le(utf8);
  // The uint8_t cast keeps bytes from 0x80 up from becoming negative table indexes where char is
  // signed.
  for (auto& c : bytes) c = static_cast<char>(kTextSubstitution[static_cast<uint8_t>(c)]);
  return bytes;
}

std::vector<TAG_STRING_RESOURCE_ITEM> ParseLanguageFile(std::span<const uint8_t> bytes) {
  std::vector<TAG_STRING_RESOURCE_ITEM> items;
  ByteReader reader(bytes);
  const auto count = reader.ReadI32le();
  if (!count || *count <= 0) return items;
  // The smallest record is 6 bytes: never trust the count for the allocation.
  items.reserve(std::min<size_t>(static_cast<size_t>(*count), reader.Remaining() / 6));
  for (int32_t i = 0; i < *count; ++i) {
    const auto id = reader.ReadU32le();
    const auto length = reader.ReadU16le();
    if (!id || !length) break;
    const auto stored = reader.ReadBytes(*length);
    if (!stored) break;
    items.push_back({*id, DecodeStoredText(*stored)});
  }
  return items;
}

std::optional<std::string> EncodeLanguageFile(const std::vector<TAG_STRING_RESOURCE_ITEM>& items) {
  // The parser reads the count as a signed value, so a larger one would come back negative and
  // give no texts.
  if (items.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  std::string out;
  // Appends the low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12.
  auto putLe = [&out](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  putLe(items.size(), 4);
  for (const auto& item : items) {
    const std::string stored = EncodeStoredText(item.text);
    // The limit counts stored bytes, not characters: 32767 UTF-16 units (65534 bytes) still fit,
    // one more does not.
    if (stored.size() > 0xFFFF) return std::nullopt;
    putLe(item.id, 4);
    putLe(stored.size(), 2);
    out += stored;
  }
  return out;
}

}  // namespace torqwin::core
