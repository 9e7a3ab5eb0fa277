// Unit conversion of live-data values and unit names between metric and imperial, by the
// twelve-row unit table. The unit mode is a process value (0 metric, 1 imperial) set at start-up
// from "COMMON\SYSTEM" / "UNITMODE" and by the settings screen.
#pragma once

#include <string>
#include <string_view>

namespace torqwin::core {

inline constexpr int kUnitMetric = 0;
inline constexpr int kUnitImperial = 1;

void SetUnitMode(int mode);
int GetUnitMode();

// Converts a value shown with `unit` into the current unit mode: in imperial mode a value in a
// metric unit of the table, in metric mode a value in an imperial unit. The leading number of the
// value is converted, with "." as the decimal point whatever the locale. Anything else (unit not
// in the table, value with no leading number) comes back unchanged, trimmed of blanks.
std::string ConvertUnitValue(std::string_view value, std::string_view unit);
// The same for narrow bytes in the database text encoding; empty when they do not decode.
std::string ConvertUnitValueNarrow(std::string_view valueBytes, std::string_view unitBytes);

// True when values in `unit` are converted in the current unit mode (the unit has a row of the
// table on the side the mode converts from).
bool IsConvertibleUnit(std::string_view unit);

// The unit name to show in the current unit mode; degree signs are spelled out ("°C" -> "deg C").
std::string ConvertUnitName(std::string_view unit);

}  // namespace torqwin::core
