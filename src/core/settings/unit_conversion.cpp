#include "core/settings/unit_conversion.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "core/common/number_text.h"
#include "core/settings/text_encoding.h"

namespace torqwin::core {
namespace {

std::atomic<int> g_unitMode{kUnitMetric};

struct UnitRow {
  std::string_view metric;
  std::string_view imperial;
  double factor;  // 0: temperature, converted by formula
};

// Searched from the first row; the first match wins.
constexpr std::array<UnitRow, 12> kUnitTable{{
    {"deg C", "deg F", 0},
    {"\u2103", "deg F", 0},  // ℃
    {"\u00B0C", "deg F", 0},
    {"deg C", "\u00B0F", 0},
    {"degC", "deg F", 0},
    {"kPa", "Bar", 0.01},
    {"hPa", "Bar", 0.001},
    {"cm", "inch", 0.3937},
    {"m", "feet", 3.2808},
    {"m/h", "feet/h", 3.2808},
    {"km", "mile", 0.6214},
    {"km/h", "mph", 0.6214},
}};

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ImperialMode() { return GetUnitMode() == kUnitImperial; }

constexpr size_t kLongestUnit = [] {
  size_t longest = 0;
  for (const UnitRow& row : kUnitTable) longest = std::max({longest, row.metric.size(), row.imperial.size()});
  return longest;
}();

// The first bytes (lower case) that begin a unit of the table, on either side.
constexpr std::array<bool, 256> kUnitStarts = [] {
  std::array<bool, 256> starts{};
  for (const UnitRow& row : kUnitTable) {
    starts[static_cast<unsigned char>(LowerAscii(row.metric[0]))] = true;
    starts[static_cast<unsigned char>(LowerAscii(row.imperial[0]))] = true;
  }
  return starts;
}();

// Index of the first row whose unit on the "from" side equals `unit`, or -1.
int FindRow(std::string_view unit) {
  // Most items have no unit, or one the table does not know: no row to compare.
  if (unit.empty() || unit.size() > kLongestUnit || !kUnitStarts[static_cast<unsigned char>(LowerAscii(unit[0]))])
    return -1;
  const bool imperial = ImperialMode();
  for (size_t i = 0; i < kUnitTable.size(); ++i) {
    const std::string_view from = imperial ? kUnitTable[i].metric : kUnitTable[i].imperial;
    if (EqualsNoCase(unit, from)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void SetUnitMode(int mode) { g_unitMode.store(mode); }
int GetUnitMode() { return g_unitMode.load(); }

std::string ConvertUnitValue(std::string_view valueIn, std::string_view unitIn) {
  const std::string_view unit = Trim(unitIn);
  const std::string value(Trim(valueIn));
  const int row = FindRow(unit);
  if (row < 0) return value;

  // The leading number of the value is converted ("100 rpm" reads 100, "100,5" reads 100), as
  // the standard text-to-double conversion reads it in any locale. A value with no leading
  // number ("----", "N/A") is shown as it came: converting it would show 0 in the other unit.
  size_t used = 0;
  const double v = LeadingDouble(value, &used);
  if (used == 0 || !std::isfinite(v)) return value;

  // Decimals are those of the number read: the digits after its ".".
  const bool imperial = ImperialMode();
  int decimals = 0;
  const std::string_view number = std::string_view(value).substr(0, used);
  if (const size_t dot = number.find('.'); dot != std::string_view::npos) {
    size_t digits = 0;
    while (dot + 1 + digits < number.size() && number[dot + 1 + digits] >= '0' && number[dot + 1 + digits] <= '9')
      ++digits;
    decimals = static_cast<int>(digits);
    if (!imperial) decimals = decimals > 0 ? decimals - 1 : 0;
  }

  const double factor = kUnitTable[static_cast<size_t>(row)].factor;
  double result;
  if (factor == 0) {
    result = imperial ? v * 9 / 5 + 32 : (v - 32) * 5 / 9;
  } else {
    result = imperial ? v * factor : v / factor;
  }

  std::string out = FormatFixed(result, decimals);
  return out.empty() ? value : out;
}

std::string ConvertUnitValueNarrow(std::string_view valueBytes, std::string_view unitBytes) {
  auto value = DecodeDatabaseText(valueBytes);
  auto unit = DecodeDatabaseText(unitBytes);
  if (!value || !unit) return {};
  return ConvertUnitValue(*value, *unit);
}

bool IsConvertibleUnit(std::string_view unit) { return FindRow(Trim(unit)) >= 0; }

std::string ConvertUnitName(std::string_view unitIn) {
  const std::string_view unit = Trim(unitIn);
  const int row = FindRow(unit);
  if (row >= 0) {
    const UnitRow& r = kUnitTable[static_cast<size_t>(row)];
    return std::string(ImperialMode() ? r.imperial : r.metric);
  }
  struct Spelling {
    std::string_view sign;
    const char* words;
  };
  static constexpr Spelling kSpellings[] = {
      {"\u2103", "deg C"},  {"\u00B0C", "deg C"},       {"\u00B0F", "deg F"},
      {"\u00B0", "deg"},    {"\u00B0/s", "deg/s"},      {"\u00B0kw", "deg kw"},
      {"<\u00B0", "< deg"}, {"\u00B0n.OT", "deg n.OT"}, {"\u00B0v.OT", "deg v.OT"},
  };
  for (const auto& s : kSpellings)
    if (unit == s.sign) return s.words;
  return std::string(unit);
}

}  // namespace torqwin::core
