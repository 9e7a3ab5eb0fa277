#include "core/settings/unit_conversion.h"

#include <gtest/gtest.h>

#include "core/settings/text_encoding.h"

namespace {

using torqwin::core::ConvertUnitName;
using torqwin::core::ConvertUnitValue;
using torqwin::core::kUnitImperial;
using torqwin::core::kUnitMetric;
using torqwin::core::SetUnitMode;

struct ValueCase {
  int mode;
  const char* value;
  const char* unit;
  const char* expected;
};

class UnitConversionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetUnitMode(kUnitMetric);
    torqwin::core::SetDatabaseTextEncoding(0);
    torqwin::core::SetCurrentCodePage(0);
  }
};

TEST_F(UnitConversionTest, Values) {
  const ValueCase cases[] = {
      {kUnitImperial, "20.5", "\u00B0C", "68.9"},
      {kUnitImperial, "20.5", "\u2103", "68.9"},
      {kUnitMetric, "50.0", "deg F", "10"},  // one decimal fewer than the value has
      {kUnitMetric, "62.1", "mph", "100"},
      {kUnitImperial, "100", "kPa", "1"},
      {kUnitImperial, "12", "V", "12"},
      {kUnitMetric, "12", "V", "12"},
      {kUnitImperial, " 1.00 ", " KM/H ", "0.62"},  // blanks trimmed, unit case ignored
      {kUnitMetric, "212.00", "\u00B0F", "100.0"},  // row 3: imperial "°F"
      {kUnitImperial, "0", "degC", "32"},
      {kUnitImperial, "1000", "hPa", "1"},
      {kUnitMetric, "1", "BAR", "100"},  // first row with imperial "Bar" is kPa
      {kUnitImperial, "10.0", "m", "32.8"},
      {kUnitMetric, "3.2808", "feet", "1.000"},
      {kUnitImperial, "2.54", "cm", "1.00"},
      {kUnitMetric, "1.", "mile", "2"},         // a "." with nothing after it: no decimals
      {kUnitImperial, "55", "mph", "55"},       // already imperial: no row in this mode
      {kUnitImperial, "----", "km/h", "----"},  // not a number: shown as it came
      {kUnitImperial, "", "km/h", ""},
      // Every row of the unit table in each direction it is reached, with four significant
      // digits shown: a factor one digit off shows here.
      {kUnitImperial, "36.60", "deg C", "97.88"},
      {kUnitImperial, "36.60", "\u2103", "97.88"},
      {kUnitImperial, "36.60", "\u00B0C", "97.88"},
      {kUnitImperial, "36.60", "degC", "97.88"},
      {kUnitMetric, "97.880", "deg F", "36.60"},
      {kUnitMetric, "97.880", "\u00B0F", "36.60"},
      {kUnitImperial, "1234.000", "kPa", "12.340"},
      {kUnitMetric, "12.3400", "Bar", "1234.000"},
      {kUnitImperial, "1234.000", "hPa", "1.234"},
      {kUnitImperial, "10.000", "cm", "3.937"},
      {kUnitMetric, "3.9370", "inch", "10.000"},
      {kUnitImperial, "10.000", "m", "32.808"},
      {kUnitMetric, "32.8080", "feet", "10.000"},
      {kUnitImperial, "10.000", "m/h", "32.808"},
      {kUnitMetric, "32.8080", "feet/h", "10.000"},
      {kUnitImperial, "100.00", "km", "62.14"},
      {kUnitMetric, "62.140", "mile", "100.00"},
      {kUnitImperial, "100.00", "km/h", "62.14"},
      {kUnitMetric, "62.140", "mph", "100.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.unit + " mode " + std::to_string(c.mode));
    SetUnitMode(c.mode);
    EXPECT_EQ(ConvertUnitValue(c.value, c.unit), c.expected);
  }
}

TEST_F(UnitConversionTest, NarrowValuesAreDecodedWithTheDatabaseEncoding) {
  SetUnitMode(kUnitImperial);
  torqwin::core::SetDatabaseTextEncoding(1);
  torqwin::core::SetCurrentCodePage(1252);
  EXPECT_EQ(torqwin::core::ConvertUnitValueNarrow("20.5",
                                                  "\xB0"
                                                  "C"),
            "68.9");  // "°C" in 1252
  torqwin::core::SetDatabaseTextEncoding(0);
  EXPECT_EQ(torqwin::core::ConvertUnitValueNarrow("20.5",
                                                  "\xC2\xB0"
                                                  "C"),
            "68.9");
  EXPECT_EQ(torqwin::core::ConvertUnitValueNarrow("20.5",
                                                  "\xB0"
                                                  "C"),
            "");  // not UTF-8
}

TEST_F(UnitConversionTest, Names) {
  const ValueCase cases[] = {
      {kUnitImperial, "", "km/h", "mph"},
      {kUnitImperial, "", "mph", "mph"},
      {kUnitMetric, "", "mph", "km/h"},
      {kUnitImperial, "", "\u00B0/s", "deg/s"},
      {kUnitMetric, "", "\u00B0/s", "deg/s"},
      {kUnitImperial, "", "\u00B0C", "deg F"},
      {kUnitMetric, "", "\u00B0C", "deg C"},
      {kUnitMetric, "", "\u2103", "deg C"},
      {kUnitMetric, "", "\u00B0F", "deg C"},  // row 3 converts it first
      {kUnitImperial, "", "\u00B0F", "deg F"},
      {kUnitMetric, "", " \u00B0 ", "deg"},
      {kUnitMetric, "", "\u00B0kw", "deg kw"},
      {kUnitMetric, "", "<\u00B0", "< deg"},
      {kUnitMetric, "", "\u00B0n.OT", "deg n.OT"},
      {kUnitMetric, "", "\u00B0v.OT", "deg v.OT"},
      {kUnitImperial, "", "KPA", "Bar"},
      {kUnitMetric, "", "BAR", "kPa"},
      {kUnitMetric, "", "FEET/H", "m/h"},       // the longest unit of the table
      {kUnitMetric, "", "feet/hr", "feet/hr"},  // one byte longer: not in the table
      {kUnitMetric, "", "", ""},
      {kUnitMetric, "", "rpm", "rpm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " mode " + std::to_string(c.mode));
    SetUnitMode(c.mode);
    EXPECT_EQ(ConvertUnitName(c.unit), c.expected);
  }
}

// The leading number of a value is converted, as the standard text-to-double conversion reads
// it; its decimals are those of that number. A value with no leading number is shown as it came.
TEST_F(UnitConversionTest, LeadingNumberOfAValue) {
  const ValueCase cases[] = {
      {kUnitImperial, "100 km/h", "km/h", "62"}, {kUnitImperial, "100,5", "km/h", "62"},  // a comma ends the number
      {kUnitImperial, "12.5 km", "km", "7.8"},  // one decimal: the number's own
      {kUnitImperial, "-40", "\u00B0C", "-40"},  {kUnitImperial, "+10.0", "\u00B0C", "50.0"},
      {kUnitMetric, "1e2", "mph", "161"},        {kUnitImperial, "N/A", "km/h", "N/A"},  // no leading number
      {kUnitImperial, ".", "km/h", "."},         {kUnitImperial, "-", "\u00B0C", "-"},
      {kUnitImperial, "1e999", "km/h", "1e999"},  // not a finite number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.unit + " mode " + std::to_string(c.mode));
    SetUnitMode(c.mode);
    EXPECT_EQ(ConvertUnitValue(c.value, c.unit), c.expected);
  }
}

}  // namespace
