// The text service: every visible text is looked up by a 32-bit id in the current language's
// file "SysString\STRRES.<code>", then in the built-in English table. Process-wide, loaded once
// at start-up on the user-interface thread and read-only afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

struct TAG_STRING_RESOURCE_ITEM {
  uint32_t id = 0;
  std::string text;  // UTF-8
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

// Current code page of the user language (set at start-up) and its iconv charset.
int CurrentCodePage();
void SetCurrentCodePage(int codePage);

}  // namespace torqwin::core
