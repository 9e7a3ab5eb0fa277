#include "core/settings/settings_catalogue.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/common/number_text.h"
#include "core/settings/settings_store.h"

namespace torqwin::core::settings {
namespace {

std::string Text(std::string_view section, std::string_view key, const SettingsStore& store) {
  return store.ReadString(section, key, "");
}

std::string Join(std::string_view a, std::string_view b) {
  std::string out(a);
  out += '\\';
  out += b;
  return out;
}

}  // namespace

std::string CategoryNameSection(std::string_view category) { return Join(category, kCategoryNameKey); }
std::string RegionIdSection(std::string_view category) { return Join(category, kRegionIdKey); }
std::string RegionListSection(std::string_view category) { return Join(category, kRegionNameKey); }
std::string VehicleNameSection(std::string_view category) { return Join(category, kVehicleNameKey); }
std::string ChildSection(std::string_view section, std::string_view child) { return Join(section, child); }

std::vector<Entry> AllEntries() {
  std::vector<Entry> out;
  auto add = [&out](const auto& s) { out.push_back({s.kType, s.section, s.key, Format(s, s.defaultValue)}); };
  add(kLanguage);
  add(kWindowedScreen);
  add(kUnitMode);
  add(kTextSize);
  add(kDisplayUi);
  add(kDisplayUiName);
  add(kDemoMode);
  add(kUiOrDiag);
  add(kBluetoothVci);
  add(kPrintWay);
  add(kDiagDebug);
  add(kDbFormat);
  add(kFontCharset);
  add(kFontFace);
  add(kFontChecked);
  add(kAppVersion);
  add(kLogSwitch);
  add(kSkinMode);
  add(kRestartFlag);
  add(kSerialNumber);
  add(kWifiNetwork);
  add(kWifiDefaultKey);
  add(kWifiFactoryNetwork);
  add(kVciTransport);
  add(kVciDevice);
  add(kVciBaud);
  add(kVciHost);
  add(kVciPort);
  add(kVciConnectTimeout);
  add(kVciWriteTimeout);
  for (const auto& s : kWorkshop) add(s);
  add(kFeedbackHost);
  add(kFeedbackPort);
  add(kFeedbackUser);
  add(kFeedbackPassword);
  add(kFeedbackTls);
  add(kFeedbackTimeout);
  add(kServerScheme);
  add(kServerHost);
  add(kServerPort);
  add(kServerDownloadPort);
  add(kServerDownloadPath);
  add(kServerConnectTimeout);
  add(kServerTimeout);
  add(kServerStallTimeout);
  add(kServerPublicKey);
  add(kMaxUnpackRatio);
  add(kFreeSpaceReserve);
  add(kLastCrashOffered);
  return out;
}

bool HasText(std::string_view section, std::string_view key, const SettingsStore& store) {
  return !Text(section, key, store).empty();
}

std::optional<int> Parse(const IntSetting& s, std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < s.min || value > s.max) return std::nullopt;
  return value;
}

std::optional<bool> Parse(const BoolSetting&, std::string_view text) {
  const auto value = Parse(IntSetting{{}, {}, 0}, text);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<double> Parse(const DoubleSetting&, std::string_view text) {
  // The whole text is one finite number: no blanks, nothing after it.
  if (text.empty() || text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')) return std::nullopt;
  size_t used = 0;
  const double value = LeadingDouble(text, &used);
  if (used != text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> Stored(const TextSetting& s, const SettingsStore& store) {
  std::string text = Text(s.section, s.key, store);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<int> Stored(const IntSetting& s, const SettingsStore& store) {
  return Parse(s, Text(s.section, s.key, store));
}

std::optional<bool> Stored(const BoolSetting& s, const SettingsStore& store) {
  return Parse(s, Text(s.section, s.key, store));
}

std::optional<double> Stored(const DoubleSetting& s, const SettingsStore& store) {
  return Parse(s, Text(s.section, s.key, store));
}

std::string Format(const TextSetting&, std::string_view value) { return std::string(value); }
std::string Format(const IntSetting&, int value) { return FormatInt(value); }
std::string Format(const BoolSetting&, bool value) { return value ? "1" : "0"; }
std::string Format(const DoubleSetting& s, double value) { return FormatFixed(value, s.decimals); }

bool Set(const TextSetting& s, std::string_view value, SettingsStore& store) {
  return store.WriteString(s.section, s.key, value);
}

bool Set(const IntSetting& s, int value, SettingsStore& store) {
  return store.WriteString(s.section, s.key, Format(s, value));
}

bool Set(const BoolSetting& s, bool value, SettingsStore& store) {
  return store.WriteString(s.section, s.key, Format(s, value));
}

bool Set(const DoubleSetting& s, double value, SettingsStore& store) {
  return store.WriteString(s.section, s.key, Format(s, value));
}

bool SetAll(const std::vector<std::pair<TextSetting, std::string>>& values, SettingsStore& store) {
  if (values.empty()) return true;
  const std::string_view section = values.front().first.section;
  std::vector<std::pair<std::string, std::string>> named;
  named.reserve(values.size());
  for (const auto& [setting, value] : values) {
    if (setting.section != section) return false;
    named.emplace_back(std::string(setting.key), value);
  }
  return store.WriteStrings(section, named);
}

std::string GetNamed(std::string_view section, std::string_view name, std::string_view fallback,
                     const SettingsStore& store) {
  return store.ReadString(section, name, fallback);
}

bool SetNamed(std::string_view section, std::string_view name, std::string_view value, SettingsStore& store) {
  return store.WriteString(section, name, value);
}

bool ChildNames(std::string_view section, std::vector<std::string>& names, const SettingsStore& store) {
  return store.ReadChildren(section, names);
}

int TakeSkinMode(SettingsStore& store) {
  if (const auto stored = Stored(kSkinMode, store)) return *stored;
  if (IsSet(kSkinMode, store)) Set(kSkinMode, kSkinMode.defaultValue, store);
  return kSkinMode.defaultValue;
}

}  // namespace torqwin::core::settings
