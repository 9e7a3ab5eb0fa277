#include "core/setup/setup_model.h"

#include <charconv>

#include "core/app/restart.h"
#include "core/settings/settings_store.h"
#include "core/settings/text_size_setting.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

constexpr const char* kDemoKey = "COMMON\\DEMOMODE";
constexpr const char* kSystemKey = "COMMON\\SYSTEM";
constexpr const char* kLanguageKey = "COMMON\\LANGUAGE";
constexpr const char* kLogKey = "COMMON\\LOG";

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

int SetupModel::ReadInt(const char* key, const char* name, int fallback) const {
  // A value that is not a whole number keeps the page's default.
  const std::string text = store_.ReadString(key, name, "");
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return text.empty() || ec != std::errc() || ptr != end ? fallback : value;
}

void SetupModel::Open(const std::string& programFolder) {
  demo_ = values_.runMode == "1";
  imperial_ = GetUnitMode() != 0;
  windowed_ = ReadInt(kSystemKey, "SCREENMODE", 0) != 0;
  textSize_ =
      TextSizeSetting::Clamp(ReadInt(TextSizeSetting::kSection, TextSizeSetting::kKey, TextSizeSetting::kDefault));
  logOn_ = ReadInt(kLogKey, "FLAG", 1) != 0;

  languages_.clear();
  checkedLanguage_ = -1;
  const std::string current = Upper(store_.ReadString(kLanguageKey, "CURMODE", "EN"));
  for (const std::string& code : CResAPI::GetLanguageList()) {
    if (!platform::FileExists(LanguageFilePath(code, programFolder))) continue;
    const std::string title = CResAPI::GetLanguageTitle(code);
    SetupLanguage language{Upper(code), title.size() > 3 ? title.substr(3) : std::string()};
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
      values_.runMode = demo_ ? "1" : "0";
      result.writeFailed = !store_.WriteString(kDemoKey, "MODE", values_.runMode);
      break;
    case SetupEntry::UnitSelection: SetUnitMode(imperial_ ? 1 : 0); break;
    case SetupEntry::Language: {
      if (checkedLanguage_ < 0) break;
      const std::string& chosen = languages_[checkedLanguage_].code;
      if (chosen == Upper(store_.ReadString(kLanguageKey, "CURMODE", "EN"))) break;
      result.writeFailed = !store_.WriteString(kLanguageKey, "CURMODE", chosen);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::WindowSize: {
      const int storedSize =
          TextSizeSetting::Clamp(ReadInt(TextSizeSetting::kSection, TextSizeSetting::kKey, TextSizeSetting::kDefault));
      const int size = TextSizeSetting::Clamp(textSize_);
      if (size != storedSize) {
        result.writeFailed = !store_.WriteInt(TextSizeSetting::kSection, TextSizeSetting::kKey, size);
        result.textSizeChanged = !result.writeFailed;
        if (result.writeFailed) break;
      }
      const int stored = ReadInt(kSystemKey, "SCREENMODE", 0);
      if (windowed_ == (stored != 0)) break;
      result.writeFailed = !store_.WriteInt(kSystemKey, "SCREENMODE", windowed_ ? 1 : 0);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::Log: result.writeFailed = !store_.WriteInt(kLogKey, "FLAG", logOn_ ? 1 : 0); break;
    default: break;
  }
  if (result.restart) RequestRestart();
  return result;
}

}  // namespace torqwin::core
