/*
 * Turns UTF-8 text into a small-letter form and tests whether query words occur in it. Callers
 * fold stored texts once with FoldCase and split a query with FoldedWords, so ContainsAllWords can
 * compare plain bytes. Both sides must go through the same fold, or equal words in different case
 * would not match.
 */
#include "core/lookup/text_fold.h"

#include <cstdint>

namespace torqwin::core {
namespace {

char32_t FoldCodePoint(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;                  // Latin-1
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149) {  // Latin Extended-A
    // In these two ranges the capitals have odd numbers, elsewhere in the block even ones: U+0141
    // becomes U+0142, U+0104 becomes U+0105.
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(FoldCodePoint(b0)));
      ++i;
      continue;
    }
    // Two- and three-byte sequences hold every letter folded here; anything else is copied.
    if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t c = (char32_t{b0 & 0x1Fu} << 6) | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu);
      // An overlong pair such as C1 81 would decode to 0x41, so it is copied byte by byte instead.
      // A real pair is folded: C3 89 gives U+00C9, then U+00E9, written as C3 A9.
      if (c >= 0x80) {
        AppendUtf8(out, FoldCodePoint(c));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::vector<std::string> FoldedWords(std::string_view query) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && (query[i] == ' ' || query[i] == '\t' || query[i] == '\r' || query[i] == '\n')) ++i;
    size_t end = i;
    while (end < query.size() && query[end] != ' ' && query[end] != '\t' && query[end] != '\r' && query[end] != '\n')
      ++end;
    if (end > i) words.push_back(FoldCase(query.substr(i, end - i)));
    i = end;
  }
  return words;
}

bool ContainsAllWords(std::string_view foldedText, const std::vector<std::string>& words) {
  // Without this an empty word list would match every text.
  if (words.empty()) return false;
  for (const auto& w : words) {
    if (foldedText.find(w) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace torqwin::core
