// UTF-16LE <-> UTF-8 conversion of index and text fields: every length class of a character, the
// stop at NUL, half surrogate pairs and bad UTF-8 at the end of the input, where an output sized
// for the longest result is easiest to get wrong.
#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace torqwin;

namespace {

// Takes ints so that values above 0x7F and zeros can be listed as they are; a zero is kept as an
// ordinary byte and does not end the string.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// One row serves both directions: the first test feeds `wide` and expects `utf8`, the second does
// the reverse. `wide` holds raw bytes, low byte of each unit first.
struct WideCase {
  const char* what;
  std::string wide;
  std::string utf8;
};

TEST(TextCodecTest, Utf16LeToUtf8) {
  // The pair 3D D8 00 DE is D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
  // UTF-8. A half without its partner becomes U+FFFD (EF BF BD), so the last row turns 4 bytes
  // into 6, the most a unit can need.
  const WideCase cases[] = {
      {"empty", "", ""},
      {"ascii", bytes({'A', 0, 'z', 0}), "Az"},
      {"stops at NUL", bytes({'A', 0, 0, 0, 'B', 0}), "A"},
      {"odd last byte ignored", bytes({'A', 0, 'B'}), "A"},
      {"two-byte", bytes({0xE9, 0x00}), "\xC3\xA9"},
      {"three-byte", bytes({0x03, 0x21}), "\xE2\x84\x83"},
      {"pair", bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"high half at the end", bytes({'A', 0, 0x3D, 0xD8}), "A\xEF\xBF\xBD"},
      {"high half before a non-low", bytes({0x3D, 0xD8, 'A', 0}), std::string("\xEF\xBF\xBD") + "A"},
      {"low half alone", bytes({0x00, 0xDE}), "\xEF\xBF\xBD"},
      {"all three-byte units", bytes({0xFF, 0xFF, 0x00, 0xD8}), "\xEF\xBF\xBF\xEF\xBF\xBD"},
  };
  for (const WideCase& c : cases) EXPECT_EQ(platform::Utf16LeToUtf8(c.wide), c.utf8) << c.what;
}

TEST(TextCodecTest, Utf8ToUtf16Le) {
  // NUL is kept in this direction, hence the explicit length 2. Bad input gives one U+FFFD per
  // byte: the cut E2 84 gives two, the surrogate ED A0 80 three.
  const WideCase cases[] = {
      {"empty", "", ""},
      {"ascii with NUL kept", bytes({'A', 0, 0, 0}), std::string("A\0", 2)},
      {"two-byte", bytes({0xE9, 0x00}), "\xC3\xA9"},
      {"three-byte", bytes({0x03, 0x21}), "\xE2\x84\x83"},
      {"four-byte becomes a pair", bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"cut sequence at the end", bytes({'A', 0, 0xFD, 0xFF, 0xFD, 0xFF}), "A\xE2\x84"},
      {"stray continuation bytes", bytes({0xFD, 0xFF, 0xFD, 0xFF}), "\x80\x80"},
      {"overlong", bytes({0xFD, 0xFF, 0xFD, 0xFF}), "\xC0\xAF"},
      {"encoded surrogate", bytes({0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}), "\xED\xA0\x80"},
  };
  for (const WideCase& c : cases) EXPECT_EQ(platform::Utf8ToUtf16Le(c.utf8), c.wide) << c.what;
}

TEST(TextCodecTest, RoundTripOfValidText) {
  // Holds characters of one, two, three and four bytes, but no NUL, at which the way back would
  // stop.
  const std::string text = "Motor \xC3\xB6l 90 \xE2\x84\x83 \xF0\x9F\x98\x80 km/h";
  EXPECT_EQ(platform::Utf16LeToUtf8(platform::Utf8ToUtf16Le(text)), text);
}

}  // namespace
