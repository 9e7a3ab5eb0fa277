// The text service: every visible text is looked up by a 32-bit id in the current language's
// file "SysString\STRRES.<code>", then in the built-in English table. Process-wide, loaded once
// at start-up on the user-interface thread and read-only afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

struct TAG_STRING_RESOURCE_ITEM {
  uint32_t id = 0;
  std::string text;  // UTF-8
  bool operator==(const TAG_STRING_RESOURCE_ITEM&) const = default;
};

class CResAPI {
 public:
  static void SetAppPath(const std::string& path);
  static std::string GetAppPath();
  static void SetLanguage(const std::string& code);
  static std::string GetLanguage();
  // (Re)loads the current language's file; falls back to "EN" when it is missing.
  static bool LoadStringResource();
  // Text of an id (UTF-8); empty when unknown.
  static std::string GetString(uint32_t id);
  static std::string GetLanguageTitle(const std::string& code);
  static int GetCodePage(const std::string& code);
  static void SetLanguageList(const std::vector<std::string>& codes);
  static std::vector<std::string> GetLanguageList();
};

// GetString, or `fallback` when the lookup gives an empty text.
std::string TextOr(uint32_t id, std::string_view fallback);

// Current code page of the user language (set at start-up). Kept with the database text
// encoding (core/settings/text_encoding.h), which decodes with it.
int CurrentCodePage();
void SetCurrentCodePage(int codePage);

// The product identity of this system. Products 1 and 4 do not offer "CN" and "TW"; product 2
// offers only them.
inline constexpr int kProductNumber = 1;

// One row of the built-in English table.
struct DefaultStringRow {
  uint32_t id;
  const char* text;  // UTF-8
};
// The built-in English table, in search order.
std::span<const DefaultStringRow> DefaultStrings();

// "SysString\STRRES.<code>" below the program folder, its name matched without regard to case.
std::string LanguageFilePath(const std::string& code, const std::string& programFolder);

// Codes of the installed language files (two upper-case letters, "AA".."ZZ" order); "CN" and
// "TW" are skipped for products 1 and 4.
std::vector<std::string> DiscoverLanguages(const std::string& programFolder, int productNumber = kProductNumber);

// Deletes "SysString\STRRES.cn" and "SysString\STRRES.tw" (any case). Returns how many files
// were deleted.
int DeleteChineseLanguageFiles(const std::string& programFolder);

// Font character set and face name of a language code.
int FontCharsetOf(const std::string& code);
std::string FontFaceOf(const std::string& code);

struct StartupLanguage {
  std::string code;      // current language code, written back to "COMMON\LANGUAGE" / "CURMODE"
  int codePage = 0;      // GetCodePage(code), also made the current code page
  int charset = 1;       // written to "COMMON\FONT" / "CHARSET"
  std::string faceName;  // written to "COMMON\FONT" / "FACENAME" and read back
};
// Start-up language resolution through the settings store: reads "CURMODE" (default "EN"),
// applies the product's language rule, writes it back, makes it current (language and code page)
// and writes and reads back the font settings. Loading the texts is a separate step
// (SetAppPath, LoadStringResource).
StartupLanguage ResolveStartupLanguage(int productNumber = kProductNumber);

// Answer to a diagnostic program's text request (code 253): the id is the big-endian 16-bit value
// at bytes 4-5; its text is written from byte 4 as UTF-16LE with a terminating NUL character.
// Bytes 0-3 are not touched. A text that does not fit is cut at a character so that the NUL still
// fits. False when the buffer is shorter than 6 bytes or the text had to be cut.
bool WriteTextAnswer(std::span<uint8_t> buffer);

}  // namespace torqwin::core
