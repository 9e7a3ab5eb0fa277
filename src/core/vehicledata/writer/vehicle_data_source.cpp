/*
 * Turns the line-based text form of database and keyed text definitions into structures in memory,
 * and writes such structures back as text. Both parsers walk the text with ForEachLine, skip blank
 * lines and let SplitLine cut each other line into a key or directive and its strings. They fill a
 * local definition and move it to the caller after the last line, so a failed parse leaves `out`
 * as it was. Line order matters in a database source, where @encoding and @terminate act on the
 * records after them. The formatters write the directives first, then one line per record.
 */
#include "core/vehicledata/writer/vehicle_data_source.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "platform/text_codec.h"

namespace torqwin::core::vehicledata {
namespace {

// Ignores case, '-' and '_', so "utf-8" and "UTF_8" both match. Source text is UTF-8 already, so a
// match means that no conversion is needed.
bool IsUtf8Charset(std::string_view charset) {
  std::string c;
  for (char ch : charset)
    if (ch != '-' && ch != '_') c.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return c == "UTF8";
}

// Gives -1 for a character that is no hexadecimal digit; callers test for that before they combine
// two digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One source line split into its key token and its quoted strings. Text runs of a string are
// converted to `charset`; \xHH bytes are taken as they stand.
struct Line {
  std::string first;  // key or directive
  std::string directiveValue;
  std::vector<std::string> strings;
};

bool Fail(std::string* error, size_t lineNo, const std::string& what) {
  if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
  return false;
}

// Appends to `out.strings` without clearing it, so the caller passes a fresh Line each time. After
// a false return `out` may be partly filled.
bool SplitLine(std::string_view line, size_t lineNo, const std::string& charset, Line& out, std::string* error) {
  size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
  };
  skipSpace();
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
  // The token ends only at white space. A '#' or a quote that touches a key becomes part of it,
  // and ParseKey then rejects it.
  out.first = std::string(line.substr(start, pos - start));
  if (!out.first.empty() && out.first[0] == '@') {
    skipSpace();
    std::string_view rest = line.substr(pos);
    // A directive value has no quoting: it ends at the first '#', and trailing white space is cut.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
    out.directiveValue = std::string(rest);
    return true;
  }
  // After a closing quote the next string may follow with or without white space. A '#' counts as
  // a comment only here, between strings; inside quotes the inner loop takes it as text.
  while (true) {
    skipSpace();
    if (pos >= line.size() || line[pos] == '#') return true;
    if (line[pos] != '"') return Fail(error, lineNo, "a string must begin with \"");
    ++pos;
    std::string value;
    // `run` collects text that still needs conversion, while `value` holds bytes in the target
    // charset. Keeping them apart lets \xHH bytes bypass the converter.
    std::string run;
    // Has to run before a raw byte is appended and again at the closing quote, or text would end
    // up out of order or be lost.
    auto flushRun = [&]() -> bool {
      if (run.empty()) return true;
      if (IsUtf8Charset(charset)) {
        value += run;
      } else {
        auto converted = platform::FromUtf8(run, charset);
        if (!converted) return false;
        value += *converted;
      }
      run.clear();
      return true;
    };
    bool closed = false;
    while (pos < line.size()) {
      const char c = line[pos++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        run.push_back(c);
        continue;
      }
      if (pos >= line.size()) return Fail(error, lineNo, "a \\ ends the line");
      const char e = line[pos++];
      switch (e) {
        case '\\': run.push_back('\\'); break;
        case '"': run.push_back('"'); break;
        case 'n': run.push_back('\n'); break;
        case 'r': run.push_back('\r'); break;
        case 't': run.push_back('\t'); break;
        // Takes a single digit: \01 is a zero byte followed by the character '1'.
        case '0': run.push_back('\0'); break;
        case 'x': {
          // A digit missing at the end of the line counts as -1, so a cut escape is reported and
          // not read past the end.
          const int hi = pos < line.size() ? HexValue(line[pos]) : -1;
          const int lo = pos + 1 < line.size() ? HexValue(line[pos + 1]) : -1;
          if (hi < 0 || lo < 0) return Fail(error, lineNo, "\\x needs two hexadecimal digits");
          pos += 2;
          // In "A\xE9B" the A is converted and stored first, E9 follows unchanged, and B starts a
          // new run.
          if (!flushRun()) return Fail(error, lineNo, "text not representable in " + charset);
          value.push_back(static_cast<char>((hi << 4) | lo));
          break;
        }
        default: return Fail(error, lineNo, std::string("unknown escape \\") + e);
      }
    }
    if (!closed) return Fail(error, lineNo, "a string is not closed");
    if (!flushRun()) return Fail(error, lineNo, "text not representable in " + charset);
    out.strings.push_back(std::move(value));
  }
}

// Drops '-' and ':' wherever they stand, then pairs the digits: "00-01:0A" becomes 00 01 0A. No
// digits, an odd count or another character gives nullopt. The callers check the key length.
std::optional<std::vector<uint8_t>> ParseKey(std::string_view token) {
  std::string digits;
  for (char c : token)
    if (c != '-' && c != ':') digits.push_back(c);
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> key;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexValue(digits[i]);
    const int lo = HexValue(digits[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.push_back(static_cast<uint8_t>((hi << 4) | lo));
  }
  return key;
}

// Keeps the leading zero of each byte, so ParseKey finds an even number of digits when it reads
// the key back.
std::string FormatKey(std::span<const uint8_t> key) {
  std::string out;
  char buf[3];
  for (uint8_t b : key) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

// Quotes a string whose bytes >= 0x80 are written as they stand when `rawHigh`.
std::string Quote(std::string_view s, bool rawHigh) {
  std::string out = "\"";
  char buf[5];
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and would be
    // taken for control characters below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !rawHigh)) {
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  return out + "\"";
}

// Numbers the lines from 1 and stops at the first false from the handler. A '\r' before the '\n'
// stays in the line; IsBlank and SplitLine treat it as white space.
template <typename Handler>
bool ForEachLine(std::string_view text, Handler&& handler) {
  size_t lineNo = 0;
  size_t pos = 0;
  // With `<=`, text that ends in '\n' yields a last empty line: "a\n" gives positions 0 and 2,
  // then 3 ends the loop. Both parsers skip that line as blank.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    std::string_view line = text.substr(pos, end - pos);
    // A UTF-8 byte order mark would otherwise stick to the first token.
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!handler(line, lineNo)) return false;
    pos = end + 1;
  }
  return true;
}

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c == '#') return true;
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

// Base 0 makes strtoul read "0x10" as 16 and "010" as 8. The empty string is refused up front,
// because strtoul would stop at its end and yield 0.
std::optional<unsigned long> ParseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (*end != '\0') return std::nullopt;
  return v;
}

}  // namespace

bool ParseDbSource(std::string_view text, DbDefinition& out, std::string* error) {
  DbDefinition definition;
  // Both settings hold for the records that follow and may change between records.
  std::string charset = "UTF-8";
  bool terminate = true;
  const bool ok = ForEachLine(text, [&](std::string_view line, size_t lineNo) {
    if (IsBlank(line)) return true;
    Line parsed;
    if (!SplitLine(line, lineNo, charset, parsed, error)) return false;
    const std::string& v = parsed.directiveValue;
    if (parsed.first == "@key-length") {
      const auto n = ParseNumber(v);
      if (!n || *n < 1 || *n > 255) return Fail(error, lineNo, "key length must be 1 to 255");
      // Keys already read were checked against the old length, so a later change would mix lengths
      // in one table.
      if (!definition.records.empty()) return Fail(error, lineNo, "@key-length must come before the records");
      definition.keyLength = static_cast<uint8_t>(*n);
    } else if (parsed.first == "@version") {
      const auto bytes = DbVersionBytes(v);
      if (!bytes) return Fail(error, lineNo, "version must look like 1.01");
      definition.versionBytes = *bytes;
    } else if (parsed.first == "@language") {
      if (v.size() != 2) return Fail(error, lineNo, "language must be two letters");
      definition.language = v;
    } else if (parsed.first == "@encoding") {
      // Converts one letter as a trial, so an unusable charset is reported at its directive and
      // not at some later string.
      if (v.empty() || !platform::FromUtf8("A", v)) return Fail(error, lineNo, "unknown encoding");
      charset = v;
    } else if (parsed.first == "@terminate") {
      if (v != "yes" && v != "no") return Fail(error, lineNo, "@terminate takes yes or no");
      terminate = v == "yes";
    } else if (!parsed.first.empty() && parsed.first[0] == '@') {
      return Fail(error, lineNo, "unknown directive " + parsed.first);
    } else {
      auto key = ParseKey(parsed.first);
      if (!key) return Fail(error, lineNo, "the key must be hexadecimal, two digits per byte");
      if (key->size() != definition.keyLength)
        return Fail(error, lineNo, "the key must have " + std::to_string(definition.keyLength) + " bytes");
      DbRecord record;
      record.key = std::move(*key);
      for (auto& s : parsed.strings) {
        // The zero byte becomes part of the string: "P0100" is kept as 6 bytes.
        if (terminate) s.push_back('\0');
        record.strings.push_back(std::move(s));
      }
      definition.records.push_back(std::move(record));
    }
    return true;
  });
  if (!ok) return false;
  out = std::move(definition);
  return true;
}

// `magic`, `value2`, `byte7` and `sortRecords` have no directive, so the text form does not carry
// them.
std::string FormatDbSource(const DbDefinition& definition, const std::string& charset) {
  // The directive is written once for the whole output, so a single string without a final zero
  // turns it off. The strings are then written in full, with their zero bytes as \0.
  bool terminated = true;
  for (const auto& r : definition.records)
    for (const auto& s : r.strings)
      if (s.empty() || s.back() != '\0') terminated = false;
  const bool utf8 = IsUtf8Charset(charset);
  std::string out = "# vehicle database source (vdtool)\n";
  out += "@key-length " + std::to_string(definition.keyLength) + "\n";
  out += "@version " + DbVersionText(definition.versionBytes) + "\n";
  out += "@language " + (definition.language.size() == 2 ? definition.language : std::string("EN")) + "\n";
  if (!utf8) out += "@encoding " + charset + "\n";
  if (!terminated) out += "@terminate no\n";
  for (const auto& r : definition.records) {
    out += FormatKey(r.key);
    for (const auto& s : r.strings) {
      std::string_view value = s;
      // Drops the zero that ParseDbSource appends again; `terminated` implies that the string is
      // not empty.
      if (terminated) value.remove_suffix(1);
      out += ' ';
      if (utf8) {
        // In a string that is not valid UTF-8 the bytes from 0x80 up are written as \xHH, which
        // keeps the source text itself valid.
        out += Quote(value, platform::IsValidUtf8(value));
      } else if (auto converted = platform::ToUtf8(value, charset)) {
        out += Quote(*converted, true);
      } else {
        out += Quote(value, false);
      }
    }
    out += '\n';
  }
  return out;
}

bool ParseKeyedSource(std::string_view text, KeyedTextDefinition& out, std::string* error) {
  KeyedTextDefinition definition;
  const bool ok = ForEachLine(text, [&](std::string_view line, size_t lineNo) {
    if (IsBlank(line)) return true;
    Line parsed;
    if (!SplitLine(line, lineNo, "UTF-8", parsed, error)) return false;
    const std::string& v = parsed.directiveValue;
    if (parsed.first == "@kind") {
      char* end = nullptr;
      const long kind = std::strtol(v.c_str(), &end, 0);
      if (v.empty() || *end != '\0') return Fail(error, lineNo, "kind must be a number");
      definition.kind = static_cast<int32_t>(kind);
    } else if (parsed.first == "@version") {
      const auto n = ParseNumber(v);
      if (!n || *n > 0xFFFFFFFFul) return Fail(error, lineNo, "version must be a number (100 = 1.00)");
      definition.version = static_cast<uint32_t>(*n);
    } else if (parsed.first == "@language") {
      // Number and letters exclude each other, so both are cleared and the last @language line
      // counts. "none" leaves both empty.
      definition.languageNumber.reset();
      definition.languageLetters.clear();
      if (v == "none") {
      } else if (auto n = ParseNumber(v)) {
        definition.languageNumber = static_cast<uint32_t>(*n);
      } else if (v.size() == 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
                 std::isalpha(static_cast<unsigned char>(v[1]))) {
        definition.languageLetters = v;
      } else {
        return Fail(error, lineNo, "language must be two letters, a number or none");
      }
    } else if (!parsed.first.empty() && parsed.first[0] == '@') {
      return Fail(error, lineNo, "unknown directive " + parsed.first);
    } else {
      const auto key = ParseKey(parsed.first);
      if (!key || key->size() != 6) return Fail(error, lineNo, "the key must be 6 bytes in hexadecimal");
      if (parsed.strings.size() != 1) return Fail(error, lineNo, "a keyed text line holds one string");
      KeyedEntry e;
      std::copy(key->begin(), key->end(), e.key.begin());
      e.utf16le = platform::Utf8ToUtf16Le(parsed.strings.front());
      // The limits are in bytes, two per UTF-16 unit: 4094 / 2 = 2047. A character outside the
      // basic plane takes two units.
      if (e.utf16le.size() < 2 || e.utf16le.size() > 4094)
        return Fail(error, lineNo, "a text must have 1 to 2047 UTF-16 units");
      definition.entries.push_back(std::move(e));
    }
    return true;
  });
  if (!ok) return false;
  out = std::move(definition);
  return true;
}

std::string FormatKeyedSource(const KeyedTextDefinition& definition) {
  std::string out = "# keyed text source (vdtool)\n";
  out += "@kind " + std::to_string(definition.kind) + "\n";
  out += "@version " + std::to_string(definition.version) + "\n";
  // A number wins over letters when both are set, the same choice that BuildKeyedTextFile makes.
  if (definition.languageNumber)
    out += "@language " + std::to_string(*definition.languageNumber) + "\n";
  else if (!definition.languageLetters.empty())
    out += "@language " + definition.languageLetters + "\n";
  else
    out += "@language none\n";
  for (const auto& e : definition.entries) {
    out += FormatKey(e.key) + ' ' + Quote(platform::Utf16LeToUtf8(e.utf16le), true) + '\n';
  }
  return out;
}

}  // namespace torqwin::core::vehicledata
