// The language text file "SysString\STRRES.<code>" (little-endian):
//   int32 record count N (N <= 0: no texts), then N records of
//   uint32 text id, uint16 length L in bytes, L bytes of stored text.
// Stored text = UTF-16LE bytes passed through the substitution table (substitution_table.h); it
// ends at the first NUL character or after L bytes. Bytes after the last record are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/res_api.h"

namespace torqwin::core {

// Decodes a language file held in memory. Records are returned in file order (duplicates kept;
// lookups take the first). Parsing stops at the first record that does not fit in the span, so a
// truncated or damaged file gives the records before the damage.
std::vector<TAG_STRING_RESOURCE_ITEM> ParseLanguageFile(std::span<const uint8_t> bytes);

// Stored text of a record -> UTF-8.
std::string DecodeStoredText(std::span<const uint8_t> stored);
// UTF-8 -> stored text of a record (UTF-16LE through the substitution table, no terminator).
std::string EncodeStoredText(std::string_view utf8);

// The bytes of a language file holding `items` in the given order. Nothing when a text is longer
// than a record can hold (65535 bytes of UTF-16LE) or there are too many records.
std::optional<std::string> EncodeLanguageFile(const std::vector<TAG_STRING_RESOURCE_ITEM>& items);

}  // namespace torqwin::core
