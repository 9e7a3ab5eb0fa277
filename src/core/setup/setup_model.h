// The settings screen (screen 295): its side list of entries and the pages that take effect on
// confirm (run mode, units, language, window size, log). Each page shows the stored state when
// the screen opens; confirm applies only the visible page; the language and window-size pages
// restart the program, and only when the stored value changed. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torqwin::core {

class SettingsStore;
struct SessionValues;

enum class SetupEntry {
  Language,
  VciConnect,
  RunMode,
  UnitSelection,
  WindowSize,
  Log,
  Update,
  SystemInformation,
  LinkCheck,
};

struct SetupEntryInfo {
  SetupEntry entry;
  uint32_t textId;
  const char* fallback;
};
// The side list, in its order. "Link check" (why the VCI does not answer) follows the entries of
// the original list.
inline constexpr std::array<SetupEntryInfo, 9> kSetupEntries{{
    {SetupEntry::Language, 0x10080008, "Language"},
    {SetupEntry::VciConnect, 0x20000261, "VCI Connect"},
    {SetupEntry::RunMode, 0x1008000A, "Run Mode"},
    {SetupEntry::UnitSelection, 0x10080009, "Unit Selection"},
    {SetupEntry::WindowSize, 0x10080034, "Window Size"},
    {SetupEntry::Log, 0x10080037, "log"},
    {SetupEntry::Update, 0x20000005, "Update"},
    {SetupEntry::SystemInformation, 0x10080004, "System Information"},
    {SetupEntry::LinkCheck, 0x100A3400, "Link check"},
}};

// One installed language on the language page.
struct SetupLanguage {
  std::string code;     // upper case
  std::string caption;  // the language title without its number ("English")
};

class SetupModel {
 public:
  struct ConfirmResult {
    bool applied = false;          // a page that confirm applies was visible
    bool restart = false;          // a restart was asked for
    bool writeFailed = false;      // a settings write failed: the old value stays, no restart
    bool textSizeChanged = false;  // the text size was stored anew: the shell redraws at it
  };

  // `values`: the running diagnosis's (the run mode of this run).
  SetupModel(SettingsStore& store, SessionValues& values) : store_(store), values_(values) {}

  // Reads the state every page shows: run mode and unit flag of this run, the stored window size
  // and text size, language (and the installed languages) and log switch.
  void Open(const std::string& programFolder);
  void Select(SetupEntry entry) { visible_ = entry; }
  SetupEntry Visible() const { return visible_; }
  // The pages confirm applies; "System Information", "Update", "VCI Connect" and "Link check" have
  // their own buttons.
  bool ConfirmEnabled() const;

  // Two-button pages: true when the second button (Demo, Imperial, 1094, Close) is checked.
  void SetDemo(bool demo) { demo_ = demo; }
  bool Demo() const { return demo_; }
  void SetImperial(bool imperial) { imperial_ = imperial; }
  bool Imperial() const { return imperial_; }
  void SetWindowed(bool windowed) { windowed_ = windowed; }
  bool Windowed() const { return windowed_; }
  void SetLogOn(bool on) { logOn_ = on; }
  // The window-size page also holds the text size (settings::kTextSize): applied at once, no restart.
  void SetTextSize(int size) { textSize_ = size; }
  int TextSize() const { return textSize_; }
  bool LogOn() const { return logOn_; }

  const std::vector<SetupLanguage>& Languages() const { return languages_; }
  // Index of the checked language button, -1 when none (the current code has no file).
  int CheckedLanguage() const { return checkedLanguage_; }
  void ChooseLanguage(int index);

  // Applies the visible page: run mode (process value and settings::kDemoMode), unit flag (process
  // value only), language (kLanguage, restart on change), window size (kWindowedScreen, restart on
  // change; kTextSize at once), log (kLogSwitch). Asks for the restart through core::RequestRestart.
  ConfirmResult Confirm();

 private:
  SettingsStore& store_;
  SessionValues& values_;
  SetupEntry visible_ = SetupEntry::Language;
  bool demo_ = false;
  bool imperial_ = false;
  bool windowed_ = false;
  bool logOn_ = true;
  int textSize_ = 1;
  std::vector<SetupLanguage> languages_;
  int checkedLanguage_ = -1;
};

}  // namespace torqwin::core
