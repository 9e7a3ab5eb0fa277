// The texts a make brings with it, on arbitrary bytes: description and version-list files
// (UTF-16 with its mark or 8-bit text), version numbers of their lines, the first line of a
// catalogue text, the database text of a request, and a value with its unit as a live-data
// screen converts it. The first byte picks the reader; the rest is the file or text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/launch/launch_files.h"
#include "core/settings/text_encoding.h"
#include "core/settings/unit_conversion.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0: {
      const std::string decoded = DecodeLaunchText(text, Utf16Mark::BothBytes);
      if (const auto description = ParseDescription(decoded))
        if (description->title.size() + description->body.size() > decoded.size()) std::abort();
      break;
    }
    case 1: {
      const std::string decoded = DecodeLaunchText(text, Utf16Mark::EitherByte);
      (void)VersionNumberOf(decoded.substr(0, decoded.find('\r')));
      break;
    }
    case 2: (void)FirstTextLineOf(text, data[0] & 0x80 ? "windows-1251" : ""); break;
    case 3: (void)DecodeDatabaseText(text); break;
    default: {
      // Value and unit as two strings of the request, each ended by a NUL.
      const size_t end = text.find('\0');
      const std::string_view value = text.substr(0, end);
      const std::string_view unit = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      (void)ConvertUnitValueNarrow(value, unit.substr(0, unit.find('\0')));
      (void)IsConvertibleUnit(unit);
      (void)ConvertUnitName(unit);
    }
  }
  return 0;
}
