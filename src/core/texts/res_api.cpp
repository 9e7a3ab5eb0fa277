#include "core/texts/res_api.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <unordered_map>

#include "core/settings/settings_catalogue.h"
#include "core/settings/text_encoding.h"
#include "core/texts/language_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

struct LanguageInfo {
  const char* code;
  int codePage;
};

// Searched in order: the first "FR" row wins.
constexpr std::array<LanguageInfo, 25> s_languageInfo{{
    {"CN", 936},  {"TW", 936},  {"EN", 936},  {"RU", 1251}, {"KR", 949},  {"TR", 1254}, {"PL", 1250},
    {"FR", 1252}, {"SP", 1252}, {"HU", 1252}, {"JP", 932},  {"IT", 1252}, {"FR", 1252}, {"DE", 1252},
    {"CZ", 1250}, {"PT", 1252}, {"PE", 1256}, {"IN", 936},  {"AR", 1256}, {"TH", 874},  {"DU", 1252},
    {"VI", 1258}, {"FI", 852},  {"RO", 852},  {"SE", 1252},
}};

struct LanguageTitle {
  const char* code;
  uint32_t textId;
};

constexpr LanguageTitle kLanguageTitles[] = {
    {"EN", 0x10000300}, {"CN", 0x10000301}, {"TW", 0x10000302}, {"RU", 0x10000303}, {"DE", 0x10000304},
    {"FR", 0x10000305}, {"SP", 0x10000306}, {"JP", 0x10000307}, {"VI", 0x10000308}, {"AR", 0x10000309},
    {"IT", 0x1000030A}, {"KR", 0x1000030B}, {"DU", 0x1000030C}, {"PL", 0x1000030D}, {"SS", 0x1000030E},
    {"TH", 0x1000030F}, {"TR", 0x10000310}, {"HU", 0x10000311}, {"CZ", 0x10000312}, {"PT", 0x10000313},
    {"IN", 0x10000314}, {"SU", 0x10000315}, {"FI", 0x10000316}, {"SE", 0x10000317}, {"RO", 0x10000318},
};

// The loaded texts. Written at start-up on the user-interface thread; the lock keeps a late
// reader (the request dispatcher, the catalogue scan thread) from seeing a half-built list.
struct TextState {
  std::mutex mutex;
  std::string appPath;
  std::string language = "EN";
  std::vector<TAG_STRING_RESOURCE_ITEM> items;     // file order
  std::unordered_map<uint32_t, size_t> firstById;  // id -> index of its first record
  std::vector<std::string> languageList;
};

TextState& State() {
  static TextState s;
  return s;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Language codes end up in a file name: only two ASCII letters name a language file, so a code
// taken from the settings file cannot point the loader at another folder.
bool IsLanguageCode(const std::string& code) {
  return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
         std::isalpha(static_cast<unsigned char>(code[1])) && static_cast<unsigned char>(code[0]) < 0x80 &&
         static_cast<unsigned char>(code[1]) < 0x80;
}

bool OffersChinese(int productNumber) { return productNumber != 1 && productNumber != 4; }

}  // namespace

void CResAPI::SetAppPath(const std::string& path) {
  std::lock_guard lock(State().mutex);
  State().appPath = path;
}

std::string CResAPI::GetAppPath() {
  std::lock_guard lock(State().mutex);
  return State().appPath;
}

void CResAPI::SetLanguage(const std::string& code) {
  std::lock_guard lock(State().mutex);
  State().language = code;
}

std::string CResAPI::GetLanguage() {
  std::lock_guard lock(State().mutex);
  return State().language;
}

std::string LanguageFilePath(const std::string& code, const std::string& programFolder) {
  return platform::ResolvePath("SysString\\STRRES." + code, programFolder);
}

bool CResAPI::LoadStringResource() {
  auto& s = State();
  std::string folder;
  std::string code;
  {
    std::lock_guard lock(s.mutex);
    s.items.clear();
    s.firstById.clear();
    folder = s.appPath;
    code = s.language;
  }
  std::string path = IsLanguageCode(code) ? LanguageFilePath(code, folder) : std::string();
  if (path.empty() || !platform::FileExists(path)) {
    code = "EN";
    path = LanguageFilePath("en", folder);
  }
  std::string bytes;
  const bool read = platform::FileExists(path) && platform::ReadWholeFile(path, bytes);
  auto items = read ? ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                    : std::vector<TAG_STRING_RESOURCE_ITEM>{};

  std::lock_guard lock(s.mutex);
  s.language = code;
  if (!read) return false;
  s.items = std::move(items);
  s.firstById.reserve(s.items.size());
  for (size_t i = 0; i < s.items.size(); ++i) s.firstById.emplace(s.items[i].id, i);
  return true;
}

std::string CResAPI::GetString(uint32_t id) {
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.firstById.find(id); it != s.firstById.end()) return s.items[it->second].text;
  }
  for (const auto& row : DefaultStrings())
    if (row.id == id) return row.text;
  return {};
}

std::string CResAPI::GetLanguageTitle(const std::string& code) {
  const std::string key = Upper(code);
  for (const auto& t : kLanguageTitles)
    if (key == t.code) return GetString(t.textId);
  return "X";
}

int CResAPI::GetCodePage(const std::string& code) {
  for (const auto& info : s_languageInfo)
    if (code == info.code) return info.codePage;
  return 0;
}

void CResAPI::SetLanguageList(const std::vector<std::string>& codes) {
  std::lock_guard lock(State().mutex);
  State().languageList = codes;
}

std::vector<std::string> CResAPI::GetLanguageList() {
  std::lock_guard lock(State().mutex);
  return State().languageList;
}

std::string TextOr(uint32_t id, std::string_view fallback) {
  std::string text = CResAPI::GetString(id);
  if (text.empty()) return std::string(fallback);
  return text;
}

std::vector<std::string> DiscoverLanguages(const std::string& programFolder, int productNumber) {
  // One listing of the folder instead of 676 probes; the result is the same: every
  // "STRRES.<two letters>" regular file, its name matched without regard to case.
  std::set<std::string> found;  // lower-case codes, so iteration is "aa".."zz"
  const std::string folder = platform::ResolvePath("SysString", programFolder);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 9 || Lower(name.substr(0, 7)) != "strres.") continue;
    const std::string code = Lower(name.substr(7));
    if (!IsLanguageCode(code)) continue;
    std::error_code statEc;
    if (!std::filesystem::is_regular_file(it->path(), statEc)) continue;
    found.insert(code);
  }
  std::vector<std::string> codes;
  for (const auto& code : found) {
    const std::string u = Upper(code);
    if (!OffersChinese(productNumber) && (u == "CN" || u == "TW")) continue;
    codes.push_back(u);
  }
  return codes;
}

int DeleteChineseLanguageFiles(const std::string& programFolder) {
  int deleted = 0;
  for (const char* code : {"cn", "tw"}) {
    // Several spellings ("STRRES.cn", "STRRES.CN") may exist side by side; each round resolves
    // and removes one of them.
    for (int round = 0; round < 4; ++round) {
      const std::string path = LanguageFilePath(code, programFolder);
      if (!platform::FileExists(path) || std::remove(path.c_str()) != 0) break;
      ++deleted;
    }
  }
  return deleted;
}

int FontCharsetOf(const std::string& code) {
  if (code == "VI") return 163;
  if (code == "TH") return 222;
  if (code == "RU") return 204;
  if (code == "TR") return 162;
  if (code == "JP") return 128;
  if (code == "CN") return 134;
  if (code == "TW") return 136;
  // The Arabic language file carries "AR" (as the code page and title tables name it); "AA" is
  // kept for settings files that still hold it.
  if (code == "AA" || code == "AR") return 178;
  return 1;
}

std::string FontFaceOf(const std::string& code) {
  return code == "KR" ? "\u5B8B\u4F53" : std::string(settings::kFontFace.defaultValue);  // 宋体
}

StartupLanguage ResolveStartupLanguage(int productNumber) {
  StartupLanguage result;
  std::string code = settings::Get(settings::kLanguage);
  if (productNumber == 2) {
    if (code != "CN" && code != "TW") code = "CN";
  } else if (!OffersChinese(productNumber)) {
    if (code == "CN" || code == "TW") code = settings::kLanguage.defaultValue;
  }
  settings::Set(settings::kLanguage, code);

  CResAPI::SetLanguage(code);
  result.code = code;
  result.codePage = CResAPI::GetCodePage(code);
  SetCurrentCodePage(result.codePage);

  result.charset = FontCharsetOf(code);
  const std::string face = FontFaceOf(code);
  settings::Set(settings::kFontCharset, result.charset);
  settings::Set(settings::kFontFace, face);
  result.faceName = settings::Stored(settings::kFontFace).value_or(face);
  return result;
}

bool WriteTextAnswer(std::span<uint8_t> buffer) {
  constexpr size_t kTextOffset = 4;
  if (buffer.size() < kTextOffset + 2) return false;
  const uint32_t id = static_cast<uint32_t>(buffer[4]) << 8 | buffer[5];
  std::string utf16 = platform::Utf8ToUtf16Le(CResAPI::GetString(id));

  const size_t room = buffer.size() - kTextOffset;  // bytes for the text and its NUL
  bool whole = true;
  if (utf16.size() + 2 > room) {
    whole = false;
    size_t keep = (room >= 2 ? room - 2 : 0) & ~size_t{1};
    // Do not leave the first half of a surrogate pair at the end.
    if (keep >= 2) {
      const auto high =
          static_cast<uint16_t>(static_cast<uint8_t>(utf16[keep - 2]) | static_cast<uint8_t>(utf16[keep - 1]) << 8);
      if (high >= 0xD800 && high <= 0xDBFF) keep -= 2;
    }
    utf16.resize(keep);
  }
  utf16.append(2, '\0');
  if (utf16.size() > room) return false;
  std::copy(utf16.begin(), utf16.end(), buffer.begin() + kTextOffset);
  return whole;
}

}  // namespace torqwin::core
