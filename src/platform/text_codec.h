// Conversions at the boundaries: internal text is UTF-8; language files and request 253 answers
// are UTF-16LE; database texts may be in a language code page ("CP936", "CP1251", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torqwin::platform {

// iconv name of a Windows code page number: 0 and 65001 give "UTF-8", 936 gives "CP936", ...
std::string CodePageCharset(int codePage);

// Converts `bytes` from `charset` to UTF-8. Nothing when the bytes are not valid in it.
std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& charset);
// Converts UTF-8 text to `charset`. Nothing when a character has no representation.
std::optional<std::string> FromUtf8(std::string_view utf8, const std::string& charset);

// UTF-16LE bytes to UTF-8; stops at the first NUL character; an odd trailing byte is ignored;
// unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
// UTF-8 text to UTF-16LE bytes (no terminator); invalid sequences become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view utf8);

// The "system ANSI code page" of the running process: UTF-8 on Linux; on Windows the process's
// ANSI code page (CP_ACP), whatever it is set to.
#ifdef _WIN32
inline const char* kAnsiCharset = "CP_ACP";
#else
inline const char* kAnsiCharset = "UTF-8";
#endif

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace torqwin::platform
