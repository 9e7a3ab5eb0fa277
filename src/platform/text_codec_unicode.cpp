// The code-page names and the UTF-8 / UTF-16LE conversions, the same on every system.
#include <cstdint>
#include <string>

#include "platform/text_codec.h"

namespace torqwin::platform {

std::string CodePageCharset(int codePage) {
  if (codePage == 0 || codePage == 65001) return "UTF-8";
  if (codePage == 1200) return "UTF-16LE";
  return "CP" + std::to_string(codePage);
}

namespace {

// Writes the UTF-8 bytes of `cp` (at most four) at `p` and returns the end.
char* PutUtf8(char* p, uint32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

// Decodes one UTF-8 sequence at `i`; returns U+FFFD and advances one byte on a bad sequence
// (a stray continuation byte, a lead byte that cannot start a character, a cut or overlong
// sequence, an encoded surrogate or a value past U+10FFFF).
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + i;
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t len;
  if (b0 < 0xC2) {  // a continuation byte, or the lead of an overlong two-byte sequence
    len = 0;
  } else if (b0 < 0xE0) {
    len = 2;
  } else if (b0 < 0xF0) {
    len = 3;
  } else if (b0 < 0xF5) {
    len = 4;
  } else {
    len = 0;
  }
  if (len == 0 || s.size() - i < len) {
    ++i;
    return 0xFFFD;
  }
  // Every continuation byte is 10xxxxxx.
  uint32_t marks = 0;
  uint32_t cp = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    marks |= (p[k] & 0xC0u) ^ 0x80u;
    cp = (cp << 6) | (p[k] & 0x3Fu);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (marks != 0 || cp < kMin[len] || cp > 0x10FFFF || cp - 0xD800 < 0x800) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

}  // namespace

// Both conversions write into an output sized for the longest result and cut it to length once:
// no per-character growth check. A UTF-16 unit gives at most three UTF-8 bytes (a surrogate pair,
// two units, gives four); a UTF-8 byte gives at most one unit (two bytes).
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out(bytes.size() / 2 * 3, '\0');
  char* p = out.data();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t u = b[i] | (static_cast<uint32_t>(b[i + 1]) << 8);
    if (u < 0x80) {
      if (u == 0) break;
      *p++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
      const uint32_t lo = b[i + 2] | (static_cast<uint32_t>(b[i + 3]) << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        p = PutUtf8(p, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    p = PutUtf8(p, u);
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out(utf8.size() * 2, '\0');
  char* p = out.data();
  auto put = [&p](uint32_t u) {
    *p++ = static_cast<char>(u & 0xFF);
    *p++ = static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<uint8_t>(utf8[i]);
    if (b0 < 0x80) {
      put(b0);
      ++i;
      continue;
    }
    const uint32_t cp = DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t before = i;
    const uint32_t cp = DecodeUtf8(bytes, i);
    if (cp == 0xFFFD && !(i - before == 3 && static_cast<uint8_t>(bytes[before]) == 0xEF)) return false;
  }
  return true;
}

}  // namespace torqwin::platform
