// Reading the narrow texts of a request: a zero-terminated string from the reader, decoded with
// the database text encoding (a string that is missing reads as empty), and the text ids of the
// column headers the screens' tables share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/channel/screen_channel.h"
#include "core/common/byte_cursor.h"

namespace torqwin::core {

// Column headers of the screens' tables.
inline constexpr uint32_t kTextNameHeader = 0x10000245;   // "Name"
inline constexpr uint32_t kTextValueHeader = 0x10000246;  // "Value"
inline constexpr uint32_t kTextUnitHeader = 0x10000247;   // "Unit"

inline std::string DecodeText(const TextDecoder& decoder, std::string_view text) {
  return decoder ? decoder(text) : std::string(text);
}

// The next string of the request, decoded; empty when the payload ends first.
inline std::string ReadRequestText(ByteReader& reader, const TextDecoder& decoder) {
  const auto text = reader.ReadCString();
  return text ? DecodeText(decoder, *text) : std::string();
}

// Skips `count` strings; false when the payload ends first.
inline bool SkipRequestTexts(ByteReader& reader, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (reader.AtEnd() || !reader.ReadCString()) return false;
  }
  return true;
}

}  // namespace torqwin::core
