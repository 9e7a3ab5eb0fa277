// Code-page conversions through the system (MultiByteToWideChar / WideCharToMultiByte): the
// language code pages ("CP936", "CP1251", ...), the ANSI code page of the process ("CP_ACP") and
// UTF-16LE. Bytes a code page does not define, and characters it cannot represent, fail the
// conversion as they do with iconv.
#include <cstdint>
#include <cstdlib>

#include "platform/text_codec.h"
#include "platform/win32_util.h"

namespace torqwin::platform {

namespace {

// The code page a charset name stands for; nothing for a name this backend does not know.
std::optional<UINT> CodePageOf(const std::string& charset) {
  if (charset == "UTF-8") return CP_UTF8;
  if (charset == "CP_ACP") return ::GetACP();
  if (charset == "UTF-16LE") return 1200;
  if (charset.size() > 2 && (charset[0] == 'C' || charset[0] == 'c') && (charset[1] == 'P' || charset[1] == 'p')) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(charset.c_str() + 2, &end, 10);
    if (end && *end == '\0' && n > 0 && n < 65536 && ::IsValidCodePage(static_cast<UINT>(n)))
      return static_cast<UINT>(n);
  }
  return std::nullopt;
}

std::optional<std::wstring> ToWide(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return std::wstring();
  if (codePage == 1200) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring w(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < w.size(); ++i)
      w[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return w;
  }
  const int n =
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return w;
}

std::optional<std::string> FromWide(const std::wstring& w, UINT codePage) {
  if (w.empty()) return std::string();
  if (codePage == 1200) {
    std::string out(w.size() * 2, '\0');
    for (size_t i = 0; i < w.size(); ++i) {
      out[2 * i] = static_cast<char>(w[i] & 0xFF);
      out[2 * i + 1] = static_cast<char>((w[i] >> 8) & 0xFF);
    }
    return out;
  }
  // UTF-8 and UTF-7 take no default character; every other code page reports one it used.
  const bool unicode = codePage == CP_UTF8 || codePage == 65000;
  BOOL usedDefault = FALSE;
  const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int n = ::WideCharToMultiByte(codePage, flags, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                      unicode ? nullptr : &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, flags, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        unicode ? nullptr : &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& charset) {
  const auto codePage = CodePageOf(charset);
  if (!codePage) return std::nullopt;
  if (*codePage == CP_UTF8) {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  const auto wide = ToWide(bytes, *codePage);
  if (!wide) return std::nullopt;
  return FromWide(*wide, CP_UTF8);
}

std::optional<std::string> FromUtf8(std::string_view utf8, const std::string& charset) {
  const auto codePage = CodePageOf(charset);
  if (!codePage) return std::nullopt;
  if (*codePage == CP_UTF8) return std::string(utf8);
  const auto wide = ToWide(utf8, CP_UTF8);
  if (!wide) return std::nullopt;
  return FromWide(*wide, *codePage);
}

}  // namespace torqwin::platform
