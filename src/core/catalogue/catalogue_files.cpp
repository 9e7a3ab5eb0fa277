// File-system side of the catalogue: folder listings, description lines, installed languages and
// the logo check.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/settings/text_encoding.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Ascending by name without regard to case, as Windows lists folders: names are compared upper
// cased, so "_" (after "Z") sorts after the letters: "FORDA" before "FORD_AU". Names equal but
// for case keep byte order, so the listing is the same on every run.
bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = UpperAscii(a[i]);
    const char y = UpperAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// '*' any run, '?' one character, letters without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string DecodeEightBit(std::string_view line, std::string charset) {
  if (platform::IsValidUtf8(line)) return std::string(line);
  if (charset.empty()) charset = CurrentCodePage() != 0 ? platform::CodePageCharset(CurrentCodePage()) : "CP1252";
  if (!charset.empty()) {
    if (auto text = platform::ToUtf8(line, charset)) return *text;
  }
  std::string out(line);
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return out;
}

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int CFileFindPro::Find(std::string_view pattern) {
  names_.clear();
  const size_t cut = pattern.find_last_of("/\\");
  const std::string folder = cut == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, cut + 1));
  const std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const bool all = mask.empty() || mask == "*" || mask == "*.*";

  std::error_code ec;
  fs::directory_iterator it(platform::JoinPath(folder, ""), ec);
  if (ec) return 0;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    if (!all && !WildcardMatch(mask, name)) continue;
    names_.push_back(std::move(name));
  }
  std::sort(names_.begin(), names_.end(), LessNoCase);
  return GetCount();
}

std::string CFileFindPro::GetAt(int i) const {
  if (i < 0 || i >= GetCount()) return {};
  return names_[static_cast<size_t>(i)];
}

std::string FirstTextLineOf(std::string_view bytes, const std::string& eightBitCharset) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    const std::string_view units = bytes.substr(2);
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
      if (units[i] == '\n' && units[i + 1] == 0) {
        std::string_view line = units.substr(0, i);
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line[line.size() - 1] == 0) line.remove_suffix(2);
        return Trimmed(platform::Utf16LeToUtf8(line));
      }
    }
    return {};
  }
  // A UTF-8 signature is not part of the text.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const size_t lf = bytes.find('\n');
  if (lf == std::string_view::npos) return {};
  std::string_view line = bytes.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return Trimmed(DecodeEightBit(line, eightBitCharset));
}

std::string ReadFirstTextLine(const std::string& path, const std::string& eightBitCharset) {
  // The line sits at the start; a first line longer than this has no line feed in reach and
  // reads as no line, the same as a file without one.
  constexpr size_t kMaxBytes = 64 * 1024;
  auto readStart = [&](std::string& bytes, int& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      error = errno;
      return false;
    }
    // In pieces: a description file is one short line, so the first piece is usually all.
    constexpr size_t kPiece = 4096;
    bytes.clear();
    while (bytes.size() < kMaxBytes) {
      const size_t at = bytes.size();
      bytes.resize(at + kPiece);
      const size_t n = std::fread(bytes.data() + at, 1, kPiece, f);
      bytes.resize(at + n);
      if (n < kPiece) break;
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    error = ok ? 0 : EIO;
    return ok;
  };
  std::string bytes;
  int error = 0;
  if (!readStart(bytes, error)) {
    // A missing file has no description; only a file that is there but cannot be read yet (held
    // by an installer, say) is worth the one retry.
    if (error == ENOENT || error == ENOTDIR) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!readStart(bytes, error)) return {};
  }
  return FirstTextLineOf(bytes, eightBitCharset);
}

bool IsLoadableBitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::array<unsigned char, 54> h{};
  in.read(reinterpret_cast<char*>(h.data()), h.size());
  const auto got = static_cast<size_t>(in.gcount());
  if (got < 26 || h[0] != 'B' || h[1] != 'M') return false;
  const uint32_t pixelOffset = Le32(&h[10]);
  const uint32_t infoSize = Le32(&h[14]);
  if (infoSize == 12) {  // OS/2 core header
    const uint16_t bits = Le16(&h[24]);
    return Le16(&h[18]) > 0 && Le16(&h[20]) > 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24) &&
           pixelOffset >= 26;
  }
  if (got < 54 || infoSize < 40) return false;
  const auto width = static_cast<int32_t>(Le32(&h[18]));
  const auto height = static_cast<int32_t>(Le32(&h[22]));
  const uint16_t planes = Le16(&h[26]);
  const uint16_t bits = Le16(&h[28]);
  const bool bitsOk = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  return width > 0 && height != 0 && planes == 1 && bitsOk && pixelOffset >= 14 + infoSize;
}

}  // namespace torqwin::core
