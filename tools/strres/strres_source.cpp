/*
 * Converts between the readable source text and the list of string items. ParseStringSource cuts
 * the text into lines and passes the part before the first tab to parseId and the rest to
 * unescape. A bad line is reported with its number and skipped, so items can come back alongside
 * errors and the caller has to check both. FormatSourceLine goes the other way, with escapes that
 * unescape undoes.
 */
#include "strres_source.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "platform/text_codec.h"

namespace torqwin::tools {
namespace {

bool unescape(std::string_view in, std::string& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 1 >= in.size()) {
      error = "text ends with a lone backslash";
      return false;
    }
    // Stepping past the escaped character keeps it from being read again: two backslashes and an n
    // give a backslash and an n, not a line break.
    switch (in[++i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 's': out.push_back(' '); break;
      case '\\': out.push_back('\\'); break;
      default: error = std::string("unknown escape \\") + in[i]; return false;
    }
  }
  return true;
}

bool parseId(std::string_view text, uint32_t& id) {
  if (text.empty()) return false;
  std::string s(text);
  char* end = nullptr;
  // A bare "0x" is not taken as hex; it is then read as decimal, stops at the x and is rejected.
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  // strtoull alone would accept leading blanks and signs, and would wrap "-1" to a huge value.
  if (!hex && (s[0] < '0' || s[0] > '9')) return false;
  // The explicit base 10 reads "010" as 10, not as octal 8.
  const unsigned long long v = std::strtoull(s.c_str(), &end, hex ? 16 : 10);
  // Rejects trailing characters as in "12a". On overflow strtoull returns its maximum, which fails
  // the range check.
  if (end != s.c_str() + s.size() || v > 0xFFFFFFFFull) return false;
  id = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::vector<core::TAG_STRING_RESOURCE_ITEM> ParseStringSource(std::string_view text, std::vector<SourceError>& errors) {
  std::vector<core::TAG_STRING_RESOURCE_ITEM> items;
  std::unordered_set<uint32_t> seen;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte-order mark
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Consumed before any `continue` below, so each pass makes progress.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // Only the first tab separates; later ones belong to the text.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      errors.push_back({lineNo, "expected <id><TAB><text>"});
      continue;
    }
    uint32_t id = 0;
    if (!parseId(line.substr(0, tab), id)) {
      errors.push_back({lineNo, "bad text id '" + std::string(line.substr(0, tab)) + "'"});
      continue;
    }
    const std::string_view raw = line.substr(tab + 1);
    if (!platform::IsValidUtf8(raw)) {
      errors.push_back({lineNo, "text is not UTF-8"});
      continue;
    }
    std::string value, error;
    if (!unescape(raw, value, error)) {
      errors.push_back({lineNo, error});
      continue;
    }
    // Compares values, not spelling: "16" and "0x10" collide. The first valid line wins.
    if (!seen.insert(id).second) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "id 0x%08X appears twice", id);
      errors.push_back({lineNo, buf});
      continue;
    }
    items.push_back({id, std::move(value)});
  }
  return items;
}

std::string FormatSourceLine(const core::TAG_STRING_RESOURCE_ITEM& item) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X\t", item.id);
  std::string out = buf;
  // Blanks inside the text stay as they are: " a b " becomes "\sa b\s".
  for (size_t i = 0; i < item.text.size(); ++i) {
    const char c = item.text[i];
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case ' ':
        // Leading and trailing blanks are spelled out so that they survive editing.
        if (i == 0 || i + 1 == item.text.size())
          out += "\\s";
        else
          out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace torqwin::tools
