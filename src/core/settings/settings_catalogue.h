// The catalogue of every setting the shell and its tools read or write in "Config.xml": each
// defined once with its section (key path), key (value name), type and default, and read and
// written through the typed accessors below. No other file names a section or a key.
//
// Text forms in the file: text as it is; int as decimal text; bool as "1" or "0"; double with a
// fixed number of decimals and "." whatever the locale (core/common/number_text.h).
// Reading: a value that is missing or empty, that is not a whole number (int, bool), not a
// decimal number (double), or lies outside the entry's range gives the default.
//
// The definitions are constexpr and need nothing at run time, so a program that cannot link the
// store (the link library "Link.so") reads its keys from here too.
#pragma once

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torqwin::core {
class SettingsStore;
SettingsStore& Settings();
}  // namespace torqwin::core

namespace torqwin::core::settings {

enum class Type { Text, Int, Bool, Double };

struct TextSetting {
  static constexpr Type kType = Type::Text;
  std::string_view section;
  std::string_view key;
  std::string_view defaultValue;
};

struct IntSetting {
  static constexpr Type kType = Type::Int;
  std::string_view section;
  std::string_view key;
  int defaultValue;
  int min = INT_MIN;  // a stored value outside [min, max] gives the default
  int max = INT_MAX;
};

struct BoolSetting {
  static constexpr Type kType = Type::Bool;
  std::string_view section;
  std::string_view key;
  bool defaultValue;
};

struct DoubleSetting {
  static constexpr Type kType = Type::Double;
  std::string_view section;
  std::string_view key;
  double defaultValue;
  int decimals;  // written with exactly this many
};

// ---- Sections --------------------------------------------------------------------------------
inline constexpr std::string_view kLanguageSection = "COMMON\\LANGUAGE";
inline constexpr std::string_view kSystemSection = "COMMON\\SYSTEM";
inline constexpr std::string_view kDemoModeSection = "COMMON\\DEMOMODE";
inline constexpr std::string_view kBtConfigSection = "COMMON\\BTCONFIG";
inline constexpr std::string_view kDiagnosisSection = "COMMON\\DIAGNOSIS";
inline constexpr std::string_view kDebugSection = "COMMON\\DEBUG";
inline constexpr std::string_view kDbFormatSection = "COMMON\\DBFORMAT";
inline constexpr std::string_view kFontSection = "COMMON\\FONT";
// "VERSION" is the client version; the other values of the section are version records, one per
// language code (see kVersionRecordSection).
inline constexpr std::string_view kVersionSection = "COMMON\\VERSION";
inline constexpr std::string_view kLogSection = "COMMON\\LOG";
inline constexpr std::string_view kSkinSection = "COMMON\\SKINSETTING";
inline constexpr std::string_view kLoginSection = "COMMON\\LOGIN";
inline constexpr std::string_view kWifiSection = "COMMON\\WIFI";
inline constexpr std::string_view kRestartSection = "COMMON\\RESTART";
inline constexpr std::string_view kWorkshopSection = "COMMON\\USERINFO";
inline constexpr std::string_view kFeedbackSection = "COMMON\\FEEDBACK";
inline constexpr std::string_view kServerSection = "COMMON\\SERVER";
inline constexpr std::string_view kCrashSection = "COMMON\\CRASH";
inline constexpr std::string_view kVciSection = "COMMON\\VCI";

// ---- Start-up, language and display ----------------------------------------------------------
inline constexpr TextSetting kLanguage{kLanguageSection, "CURMODE", "EN"};  // language code
inline constexpr BoolSetting kWindowedScreen{kSystemSection, "SCREENMODE", false};
inline constexpr IntSetting kUnitMode{kSystemSection, "UNITMODE", 0};  // 0 metric, 1 imperial
// Text size: 0 small, 1 normal, 2 large; the shell's text and rows follow it on top of the
// window's height. Applied at once from the window-size page.
inline constexpr int kTextSizeSmall = 0;
inline constexpr int kTextSizeNormal = 1;
inline constexpr int kTextSizeLarge = 2;
inline constexpr IntSetting kTextSize{kSystemSection, "TEXTSIZE", kTextSizeNormal, kTextSizeSmall, kTextSizeLarge};
inline constexpr IntSetting kDisplayUi{kSystemSection, "DISPLAYUI", 1};            // written 1 at start-up
inline constexpr TextSetting kDisplayUiName{kSystemSection, "DISPLAYUINAME", ""};  // written at start-up
inline constexpr BoolSetting kDemoMode{kDemoModeSection, "MODE", false};           // the run mode; "0" at every start
inline constexpr BoolSetting kUiOrDiag{kBtConfigSection, "ISUIORDIAG", false};     // written "0", never read
// "Y" a Bluetooth VCI, "N" a Wi-Fi VCI (compared as text).
inline constexpr TextSetting kBluetoothVci{kBtConfigSection, "ISBLUETOOTHDEV", "N"};
inline constexpr IntSetting kPrintWay{kDiagnosisSection, "PRINTWAY", 2};  // bit set, 2 = capture to a file
inline constexpr IntSetting kDiagDebug{kDebugSection, "FOR_DIAG_DEBUG", 0};
inline constexpr IntSetting kDbFormat{kDbFormatSection, "DBFORMAT", 0};     // 0 UTF-8, 1 language code page
inline constexpr IntSetting kFontCharset{kFontSection, "CHARSET", 1};       // written from the language
inline constexpr TextSetting kFontFace{kFontSection, "FACENAME", "Arial"};  // written from the language
inline constexpr BoolSetting kFontChecked{kFontSection, "FACENAMECHECKFLAG", true};
inline constexpr DoubleSetting kAppVersion{kVersionSection, "VERSION", 8.9, 1};  // the client version
// The version record: one value per language code in kVersionSection, the client version's
// default in its text form (GetNamed / SetNamed).
inline constexpr std::string_view kVersionRecordSection = kVersionSection;
inline constexpr BoolSetting kLogSwitch{kLogSection, "FLAG", true};       // 1 on, 0 off
inline constexpr IntSetting kSkinMode{kSkinSection, "MODE", 1, 1, 5};     // main page picture
inline constexpr TextSetting kRestartFlag{kRestartSection, "MODE", "0"};  // "1": open VCI Connect

// ---- The VCI and its Wi-Fi -------------------------------------------------------------------
inline constexpr TextSetting kSerialNumber{kLoginSection, "SERIALNO", ""};  // also the VCI's network
inline constexpr TextSetting kWifiNetwork{kWifiSection, "SSID", "Torqwin"};
inline constexpr TextSetting kWifiDefaultKey{kWifiSection, "DEFAULTKEY", "13572468"};
inline constexpr TextSetting kWifiFactoryNetwork{kWifiSection, "FACTORYSSID", "HF-LPT120"};
// The link library's connection (docs/vci.md); TORQWIN_VCI_DEVICE and TORQWIN_VCI_TCP override it.
inline constexpr TextSetting kVciTransport{kVciSection, "TRANSPORT", "serial"};  // "serial" or "tcp"
inline constexpr TextSetting kVciDevice{kVciSection, "DEVICE", "/dev/ttyUSB0"};
inline constexpr IntSetting kVciBaud{kVciSection, "BAUD", 115200, 1, 4000000};
inline constexpr TextSetting kVciHost{kVciSection, "HOST", "10.10.100.254"};
inline constexpr TextSetting kVciPort{kVciSection, "PORT", "8899"};
inline constexpr IntSetting kVciConnectTimeout{kVciSection, "CONNECTTIMEOUT", 3000, 1, 60000};  // ms
inline constexpr IntSetting kVciWriteTimeout{kVciSection, "WRITETIMEOUT", 1000, 1, 60000};      // ms

// ---- Workshop information (report headers), in the order they are entered and printed ---------
inline constexpr TextSetting kWorkshopCompany{kWorkshopSection, "COMPANY", ""};
inline constexpr TextSetting kWorkshopAddress{kWorkshopSection, "ADDRESS", ""};
inline constexpr TextSetting kWorkshopTelephone{kWorkshopSection, "TELEPHONE", ""};
inline constexpr TextSetting kWorkshopFax{kWorkshopSection, "FAX", ""};
inline constexpr TextSetting kWorkshopEmail{kWorkshopSection, "EMAIL", ""};
inline constexpr std::array<TextSetting, 5> kWorkshop{kWorkshopCompany, kWorkshopAddress, kWorkshopTelephone,
                                                      kWorkshopFax, kWorkshopEmail};

// ---- The feedback server (FTP) ---------------------------------------------------------------
inline constexpr TextSetting kFeedbackHost{kFeedbackSection, "HOST", ""};
inline constexpr IntSetting kFeedbackPort{kFeedbackSection, "PORT", 21};
inline constexpr TextSetting kFeedbackUser{kFeedbackSection, "USER", ""};
inline constexpr TextSetting kFeedbackPassword{kFeedbackSection, "PASSWORD", ""};
inline constexpr BoolSetting kFeedbackTls{kFeedbackSection, "FTPS", false};
inline constexpr IntSetting kFeedbackTimeout{kFeedbackSection, "TIMEOUT", 30};  // seconds

// ---- The software server ---------------------------------------------------------------------
inline constexpr TextSetting kServerScheme{kServerSection, "SCHEME", "http"};
inline constexpr TextSetting kServerHost{kServerSection, "HOST", ""};
inline constexpr IntSetting kServerPort{kServerSection, "PORT", 80};
inline constexpr IntSetting kServerDownloadPort{kServerSection, "DOWNLOADPORT", 8088};
inline constexpr TextSetting kServerDownloadPath{kServerSection, "DOWNLOADPATH", "/myweb/"};
inline constexpr IntSetting kServerConnectTimeout{kServerSection, "CONNECTTIMEOUT", 10000};  // ms
inline constexpr IntSetting kServerTimeout{kServerSection, "TIMEOUT", 30000};                // ms
inline constexpr IntSetting kServerStallTimeout{kServerSection, "STALLTIMEOUT", 30000};      // ms
// The packages' signing key: 64 hexadecimal digits; empty: packages are not checked.
inline constexpr TextSetting kServerPublicKey{kServerSection, "PUBKEY", ""};
inline constexpr IntSetting kMaxUnpackRatio{kServerSection, "MAXUNPACKRATIO", 200, 0};      // unpacked per packed byte
inline constexpr IntSetting kFreeSpaceReserve{kServerSection, "FREESPACERESERVE", 256, 0};  // MiB

// ---- Crash reports ---------------------------------------------------------------------------
inline constexpr TextSetting kLastCrashOffered{kCrashSection, "LASTOFFERED", ""};  // newest report offered

// ---- The vehicle software tables: names in every language, region order ----------------------
// One section per software category, in the order of the category slots.
inline constexpr std::array<std::string_view, 3> kCategorySections{"VEHICLE", "EXPERTDSS", "MAINTTENANCESS"};
// Below a category's section: the category's name per language code, the region ids per region
// key, the region names (one child per region key, a name per language code) and the make names
// (one child per make folder, a name per language code).
inline constexpr std::string_view kCategoryNameKey = "DIAGNOSE";
inline constexpr std::string_view kRegionIdKey = "REGIONID";
inline constexpr std::string_view kRegionNameKey = "MULTILANGUAGE\\REGION";
inline constexpr std::string_view kVehicleNameKey = "MULTILANGUAGE\\VEHICLENAME";
std::string CategoryNameSection(std::string_view category);
std::string RegionIdSection(std::string_view category);
std::string RegionListSection(std::string_view category);
std::string VehicleNameSection(std::string_view category);
// `section` + "\" + `child`: a region's or a make's own element.
std::string ChildSection(std::string_view section, std::string_view child);

// Every entry with a fixed key, for the tests and the documentation.
struct Entry {
  Type type;
  std::string_view section;
  std::string_view key;
  std::string defaultText;  // the default in its stored text form
};
std::vector<Entry> AllEntries();

// ---- Accessors (the process-wide store unless one is given) ----------------------------------
// The stored value; nothing when it is missing, empty or not a value of the entry (above).
std::optional<std::string> Stored(const TextSetting& s, const SettingsStore& store = Settings());
std::optional<int> Stored(const IntSetting& s, const SettingsStore& store = Settings());
std::optional<bool> Stored(const BoolSetting& s, const SettingsStore& store = Settings());
std::optional<double> Stored(const DoubleSetting& s, const SettingsStore& store = Settings());
// True when the file holds a non-empty text for the entry (valid or not).
bool HasText(std::string_view section, std::string_view key, const SettingsStore& store);
template <class S>
bool IsSet(const S& s, const SettingsStore& store = Settings()) {
  return HasText(s.section, s.key, store);
}

template <class S>
auto Get(const S& s, const SettingsStore& store = Settings()) {
  using T = typename decltype(Stored(s, store))::value_type;
  return Stored(s, store).value_or(T(s.defaultValue));
}
// The default when nothing is stored, `whenBad` when the stored text is not a value of the entry
// (a port that is garbage is refused rather than replaced by the default).
template <class S, class T>
auto GetOrBad(const S& s, T whenBad, const SettingsStore& store = Settings()) {
  using V = typename decltype(Stored(s, store))::value_type;
  if (!IsSet(s, store)) return V(s.defaultValue);
  return Stored(s, store).value_or(V(whenBad));
}

// `value` when it lies in the entry's range, the default otherwise.
constexpr int InRangeOrDefault(const IntSetting& s, int value) {
  return value < s.min || value > s.max ? s.defaultValue : value;
}

// The text each type stores.
std::string Format(const TextSetting& s, std::string_view value);
std::string Format(const IntSetting& s, int value);
std::string Format(const BoolSetting& s, bool value);
std::string Format(const DoubleSetting& s, double value);
// Parses stored text as the entry's type; nothing when it is not a value of the entry.
std::optional<int> Parse(const IntSetting& s, std::string_view text);
std::optional<bool> Parse(const BoolSetting& s, std::string_view text);
std::optional<double> Parse(const DoubleSetting& s, std::string_view text);

// Writes the value and saves the file at once; false when the file was not written (the old
// value stays).
bool Set(const TextSetting& s, std::string_view value, SettingsStore& store = Settings());
bool Set(const IntSetting& s, int value, SettingsStore& store = Settings());
bool Set(const BoolSetting& s, bool value, SettingsStore& store = Settings());
bool Set(const DoubleSetting& s, double value, SettingsStore& store = Settings());
// Several text entries of one section in one save: all reach the file, or none. False (nothing
// written) when the entries are not all of one section.
bool SetAll(const std::vector<std::pair<TextSetting, std::string>>& values, SettingsStore& store = Settings());

// Values whose name is given at run time (a language code, a region key) in a section of this
// catalogue; `fallback` when missing or empty.
std::string GetNamed(std::string_view section, std::string_view name, std::string_view fallback = {},
                     const SettingsStore& store = Settings());
bool SetNamed(std::string_view section, std::string_view name, std::string_view value,
              SettingsStore& store = Settings());
// Names of the child elements of `section` in file order; false when the section is missing.
bool ChildNames(std::string_view section, std::vector<std::string>& names, const SettingsStore& store = Settings());

// The main page's skin mode (kSkinMode): the stored mode; a stored value outside 1 to 5 (or not
// a number) is replaced by the default and written back; nothing stored is the default.
int TakeSkinMode(SettingsStore& store = Settings());

}  // namespace torqwin::core::settings
