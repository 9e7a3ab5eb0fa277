// Numbers as text, the same in every locale: the C library's conversions are the reference in the
// "C" locale, and a comma-decimal locale changes nothing.
#include "core/common/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "comma_locale.h"

namespace {

using torqwin::core::FormatFixed;
using torqwin::core::FormatInt;
using torqwin::core::LeadingDouble;
using torqwin::core::LeadingInt;

// The field used counts the characters taken from the start of text, leading white space included,
// and is 0 where no number begins.
struct DoubleCase {
  const char* text;
  double value;
  size_t used;
};

// In "  -3.5e2x" two blanks and the six characters of "-3.5e2" make 8, and the x ends the number.
// In "1e" the exponent has no digits, so only the "1" is taken.
const DoubleCase kDoubles[] = {
    {"1.02", 1.02, 4}, {"8.9", 8.9, 3}, {"  -3.5e2x", -350, 8}, {"+.5", 0.5, 3}, {"100 rpm", 100, 3}, {"100,5", 100, 3},
    {"1.", 1, 2},      {"", 0, 0},      {"abc", 0, 0},          {"-", 0, 0},     {"+-1", 0, 0},       {" .", 0, 0},
    {"1e", 1, 1},      {"\t7\n", 7, 2},
};

void expectDoubles() {
  for (const auto& c : kDoubles) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // No case expects 99, so a call that leaves the count unwritten fails even where 0 is
    // expected.
    size_t used = 99;
    EXPECT_EQ(LeadingDouble(c.text, &used), c.value);
    EXPECT_EQ(used, c.used);
  }
}

TEST(NumberText, LeadingDoubleReadsAsTheStandardConversionInTheCLocale) {
  // A program starts in the "C" locale, which the strtod comparison below depends on.
  expectDoubles();
  // The same numbers as strtod gives them where "." is the decimal point.
  for (const auto& c : kDoubles) {
    char* end = nullptr;
    const double reference = std::strtod(c.text, &end);
    EXPECT_EQ(LeadingDouble(c.text), reference) << c.text;
    // This holds the table's own counts against strtod; expectDoubles has already held
    // LeadingDouble against the table.
    EXPECT_EQ(c.used, static_cast<size_t>(end - c.text)) << c.text;
  }
  EXPECT_TRUE(std::isinf(LeadingDouble("1e999")));
  EXPECT_EQ(LeadingDouble("1e-999"), 0.0);
}

// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus is applied.
TEST(NumberText, LeadingIntClampsAndStopsAtTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42},
               {" -7x", -7},
               {"+3", 3},
               {"abc", 0},
               {"", 0},
               {"2147483647", 2147483647},
               {"2147483648", 2147483647},
               {"-2147483648", -2147483647 - 1},
               {"-99999999999999999999", -2147483647 - 1},
               {"1.9", 1}};
  for (const auto& c : cases) EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
}

TEST(NumberText, FormatsWithAPointAndRoundsAsPrintf) {
  EXPECT_EQ(FormatFixed(8.9, 1), "8.9");
  EXPECT_EQ(FormatFixed(68.9, 1), "68.9");
  EXPECT_EQ(FormatFixed(10.0, 0), "10");
  EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // exactly representable: to even, as printf
  EXPECT_EQ(FormatFixed(-0.004, 2), "-0.00");
  // A negative digit count works as 0 digits, and the tie 1.5 goes to the even 2.
  EXPECT_EQ(FormatFixed(1.5, -3), "2");
  EXPECT_EQ(FormatInt(-12), "-12");
  EXPECT_EQ(FormatInt(0), "0");
}

TEST(NumberText, CommaDecimalLocaleChangesNothing) {
  const std::string reason = torqwin::locale_test::PrepareCommaLocale();
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, torqwin::locale_test::kCommaLocale));
  ASSERT_TRUE(torqwin::locale_test::CommaDecimalActive());
  expectDoubles();
  EXPECT_EQ(FormatFixed(8.9, 1), "8.9");
  EXPECT_EQ(FormatFixed(68.94, 2), "68.94");
  // The locale belongs to the whole process, so tests that run later would otherwise inherit the
  // decimal comma.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
