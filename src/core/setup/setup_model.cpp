/*
 * Holds the edits of the settings pages between opening and confirming. Open copies the session
 * and the store into members, the setters change only those copies, and Confirm writes back the
 * copy behind the visible page. Edits made on another page stay pending until that page is
 * confirmed or Open runs again.
 */
#include "core/setup/setup_model.h"

#include "core/app/restart.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

void SetupModel::Open(const std::string& programFolder) {
  demo_ = values_.runMode == "1";
  imperial_ = GetUnitMode() != 0;
  windowed_ = settings::Get(settings::kWindowedScreen, store_);
  textSize_ = settings::Get(settings::kTextSize, store_);
  logOn_ = settings::Get(settings::kLogSwitch, store_);

  languages_.clear();
  checkedLanguage_ = -1;
  const std::string current = Upper(settings::Get(settings::kLanguage, store_));
  for (const std::string& code : CResAPI::GetLanguageList()) {
    if (!platform::FileExists(LanguageFilePath(code, programFolder))) continue;
    const std::string title = CResAPI::GetLanguageTitle(code);
    // The first three characters of the title are cut off, so "01 English" would give "English"; a
    // title of three characters or fewer gives an empty caption.
    SetupLanguage language{Upper(code), title.size() > 3 ? title.substr(3) : std::string()};
    // Taken before the push_back, so the size is the index this entry is about to get. If a code
    // is listed twice, the first one stays checked.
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
  // Tells that the page is one confirm handles, not that anything was changed or written.
  result.applied = ConfirmEnabled();
  switch (visible_) {
    case SetupEntry::RunMode:
      values_.runMode = demo_ ? "1" : "0";
      result.writeFailed = !settings::Set(settings::kDemoMode, demo_, store_);
      break;
    case SetupEntry::UnitSelection: SetUnitMode(imperial_ ? 1 : 0); break;
    case SetupEntry::Language: {
      // Open and ChooseLanguage keep the index at -1 or inside languages_, so this one test is
      // enough before indexing.
      if (checkedLanguage_ < 0) break;
      const std::string& chosen = languages_[checkedLanguage_].code;
      if (chosen == Upper(settings::Get(settings::kLanguage, store_))) break;
      result.writeFailed = !settings::Set(settings::kLanguage, chosen, store_);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::WindowSize: {
      const int storedSize = settings::Get(settings::kTextSize, store_);
      const int size = settings::InRangeOrDefault(settings::kTextSize, textSize_);
      if (size != storedSize) {
        result.writeFailed = !settings::Set(settings::kTextSize, size, store_);
        result.textSizeChanged = !result.writeFailed;
        // A failed text-size write ends the page here, so the window mode is not written either.
        if (result.writeFailed) break;
      }
      // Also reached after a new text size was stored, so one confirm can report both
      // textSizeChanged and restart.
      if (windowed_ == settings::Get(settings::kWindowedScreen, store_)) break;
      result.writeFailed = !settings::Set(settings::kWindowedScreen, windowed_, store_);
      result.restart = !result.writeFailed;
      break;
    }
    case SetupEntry::Log: result.writeFailed = !settings::Set(settings::kLogSwitch, logOn_, store_); break;
    default: break;
  }
  if (result.restart) RequestRestart();
  return result;
}

}  // namespace torqwin::core
