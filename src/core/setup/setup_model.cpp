#include "core/setup/setup_model.h"

#include <charconv>

#include "core/app/restart.h"
#include "core/channel/channel_values.h"
#include "core/settings/settings_store.h"
#include "core/settings/unit_conversion.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

SetupEntry g_requestedEntry = SetupEntry::Language;

constexpr const char* kDemoKey = "COMMON\\DEMOMODE";
constexpr const char* kSystemKey = "COMMON\\SYSTEM";
constexpr const char* kLanguageKey = "COMMON\\LANGUAGE";
constexpr const char* kLogKey = "COMMON\\LOG";

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

int SetupModel::readInt(const char* key, const char* name, int fallback) const {
  // A value that is not a whole number keeps the page's default.
  const std::string text = store_.readString(key, name, "");
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return text.empty() || ec != std::errc() || ptr != end ? fallback : value;
}

void SetupModel::Open(const std::string& programFolder) {
  demo_ = Channel().runMode == "1";
  imperial_ = GetUnitMode() != 0;
  windowed_ = readInt(kSystemKey, "SCREENMODE", 0) != 0;
  logOn_ = readInt(kLogKey, "FLAG", 1) != 0;

  languages_.clear();
  checkedLanguage_ = -1;
  const std::string current = upper(store_.readString(kLanguageKey, "CURMODE", "EN"));
  for (const std::string& code : CResAPI::GetLanguageList()) {
    if (!platform::FileExists(LanguageFilePath(code, programFolder))) continue;
    const std::string title = CResAPI::GetLanguageTitle(code);
    SetupLanguage language{upper(code), title.size() > 3 ? title.substr(3) : std::string()};
    if (language.code == current && checkedLanguage_ < 0) checkedLanguage_ = static_cast<int>(languages_.size());
    languages_.push_back(std::move(language));
  }
}

bool SetupModel::ConfirmEnabled() const {
  switch (visible_) {
    case SetupEntry::Language:
    case SetupEntry::RunMode:
    case SetupEntry::UnitSelection:
    case SetupEntry::WindowSize:
    case SetupEntry::Log: return true;
    default: return false;
  }
}

void SetupModel::ChooseLanguage(int index) {
  if (index >= 0 && index < static_cast<int>(languages_.size())) checkedLanguage_ = index;
}

SetupModel::ConfirmResult SetupModel::Confirm() {
  ConfirmResult result;
  result.applied = ConfirmEnabled();
  switch (visible_) {
    case SetupEntry::RunMode:
      Channel().runMode = demo_ ? "1" : "0";
      result.writeFailed = !store_.writeString(kDemoKey, "MODE", Channel().runMode);
      break;
    case SetupEntry::UnitSelection: SetUnitMode(imperial_ ? 1 : 0); break;
    case SetupEntry::Language: {
      if (checkedLanguage_ < 0) break;
      const std::string& chosen = languages_[checkedLanguage_].code;
      if (chosen == upper(store_.readString(kLanguageKey, "CURMODE", "EN"))) break;
      result.writeFailed = !store_.writeString(kLanguageKey, "CURMODE", chosen);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::WindowSize: {
      const int stored = readInt(kSystemKey, "SCREENMODE", 0);
      if (windowed_ == (stored != 0)) break;
      result.writeFailed = !store_.writeInt(kSystemKey, "SCREENMODE", windowed_ ? 1 : 0);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::Log: result.writeFailed = !store_.writeInt(kLogKey, "FLAG", logOn_ ? 1 : 0); break;
    default: break;
  }
  if (result.restart) RequestRestart();
  return result;
}

void RequestSetupEntry(SetupEntry entry) { g_requestedEntry = entry; }

SetupEntry TakeRequestedSetupEntry() {
  const SetupEntry entry = g_requestedEntry;
  g_requestedEntry = SetupEntry::Language;
  return entry;
}

}  // namespace torqwin::core
