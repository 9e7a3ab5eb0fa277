// Numbers as text in the protocol, the files and the settings, read and written the same way
// whatever the desktop's locale: "." is always the decimal point. Built on std::from_chars and
// std::to_chars, which never consult the locale (strtod, atof and "%f" do, and a Qt application
// sets the numeric locale to the user's).
#pragma once

#include <charconv>
#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace torqwin::core {

// A decimal number at the start of `text`, read the way the standard text-to-double conversion
// reads it in the "C" locale: leading blanks, an optional sign, digits with an optional "." and
// exponent. `used` receives the characters taken (0 when there is no number, which reads as 0).
// Out-of-range numbers read as infinity (or 0 when too small), as that conversion gives them.
inline double LeadingDouble(std::string_view text, size_t* used = nullptr) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  double value = 0;
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  // from_chars takes no sign of its own after ours: "+-1" is no number.
  const auto result = (first != last && *first != '-' && *first != '+')
                          ? std::from_chars(first, last, value, std::chars_format::general)
                          : std::from_chars_result{first, std::errc::invalid_argument};
  if (result.ec == std::errc::invalid_argument) {
    if (used) *used = 0;
    return 0;
  }
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves `value` alone: give what the standard conversion gives.
    bool tiny = false;
    for (const char* p = first; p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p + 1 < result.ptr && p[1] == '-';
        break;
      }
    }
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (used) *used = static_cast<size_t>(result.ptr - text.data());
  return negative ? -value : value;
}

// An integer at the start of `text`, read as the standard text-to-long conversion does (leading
// blanks, an optional sign, decimal digits up to the first other character); no digits read as
// 0; values outside int are clamped to its range.
inline int LeadingInt(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[pos] - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// `value` with exactly `decimals` digits after a "." (none, and no point, for 0), rounded to
// nearest as "%.*f" rounds it; empty when it does not fit 1024 characters.
inline std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  char buf[1024];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  return std::string(buf, result.ptr);
}

// Decimal text of an integer.
inline std::string FormatInt(long long value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace torqwin::core
