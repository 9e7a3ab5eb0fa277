// The readable source of a language file, as edited by translators and built by `strres`.
//
//   # comment (a line whose first non-blank character is '#')
//   0x10000001<TAB>Cancel
//   0x10000401<TAB>No vehicle model directory was found.\nPlease contact the dealer.
//
// One text per line: the id in hexadecimal with "0x" (or in decimal), one tab, the text in UTF-8
// up to the end of the line. Escapes in the text: \n line feed, \r carriage return, \t tab,
// \\ backslash, \s a blank (for a leading or trailing blank that an editor would lose).
// Blank lines are ignored; a trailing carriage return (CRLF files) is dropped. An id may appear
// only once. Records are written in source order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/res_api.h"

namespace torqwin::tools {

struct SourceError {
  int line = 0;
  std::string message;
};

// Parses a source text. On failure `errors` holds every bad line and the result is incomplete.
std::vector<core::TAG_STRING_RESOURCE_ITEM> ParseStringSource(std::string_view text, std::vector<SourceError>& errors);

// One line of the source format for an item (without the line end).
std::string FormatSourceLine(const core::TAG_STRING_RESOURCE_ITEM& item);

}  // namespace torqwin::tools
