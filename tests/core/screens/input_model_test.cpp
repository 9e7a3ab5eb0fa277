/*
 * Tests the input dialog's model: reading a request, filtering typed characters, checking the
 * range and writing the text back. InputPayload() builds the fields in the order the model reads
 * them, and Show() loads them. SetText() stands for typing, and Ok() or Back() writes the answer
 * over the request in the same buffer. A value outside the range leaves the request open, while an
 * answer closes it for both buttons.
 */
#include "core/screens/input_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::FakeChannel;

// The type is passed as raw bytes and gets no terminator here, so callers supply it themselves, as
// in {'9', 0}.
std::vector<uint8_t> InputPayload(std::string_view prompt, std::string_view title, std::string_view initial,
                                  std::vector<uint8_t> type, std::string_view min, std::string_view max) {
  std::vector<uint8_t> p;
  AppendString(p, prompt);
  AppendString(p, title);
  AppendString(p, initial);
  p.insert(p.end(), type.begin(), type.end());
  AppendString(p, min);
  AppendString(p, max);
  return p;
}

class InputModelTest : public ::testing::Test {
 protected:
  // The initial text comes last here because few tests need it, although it precedes the type in
  // the payload.
  void Show(char type, std::string_view min = "", std::string_view max = "", std::string_view initial = "") {
    channel.Request(request::kInput,
                    InputPayload("Enter the value", "Coding", initial, {static_cast<uint8_t>(type), 0}, min, max));
    model.LoadRequest();
  }

  FakeChannel channel;
  InputModel model{channel, nullptr, nullptr};
};

TEST_F(InputModelTest, ReadsEveryFieldAndUpperCasesTheType) {
  Show('x', "0", "FF", "1A");
  EXPECT_EQ(model.Prompt(), "Enter the value");
  EXPECT_EQ(model.Title(), "Coding");
  EXPECT_EQ(model.Text(), "1A");
  EXPECT_EQ(model.Type(), 'X');
  EXPECT_EQ(model.Minimum(), "0");
  EXPECT_EQ(model.Maximum(), "FF");
}

TEST_F(InputModelTest, TypingFilterOfEachType) {
  struct Case {
    char type;
    std::string passes;
    std::string dropped;
  };
  // Type 9 accepts a minus but no plus or point, X takes hex digits in both cases, and A takes
  // letters only. Q and 0 drop nothing.
  const Case cases[] = {
      {'9', "0123456789-", "aZ+. x"}, {'X', "0123456789ABCDEFabcdef", "gG-+ "},
      {'A', "AZaz", "09-_ .@"},       {'Q', "09aZ-+ .@~", ""},
      {0, "09aZ-+ .@~", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    for (char ch : c.passes) EXPECT_TRUE(InputModel::Allows(c.type, static_cast<char32_t>(ch))) << ch;
    for (char ch : c.dropped) EXPECT_FALSE(InputModel::Allows(c.type, static_cast<char32_t>(ch))) << ch;
    // Backspace, other control characters and codes above 126 always pass.
    EXPECT_TRUE(InputModel::Allows(c.type, U'\b'));
    EXPECT_TRUE(InputModel::Allows(c.type, 127));
    EXPECT_TRUE(InputModel::Allows(c.type, U'\u00e9'));
  }
}

TEST_F(InputModelTest, NumbersAreReadWithThirtyTwoBitLimits) {
  // Leading blanks are skipped, one sign may follow, and reading stops at the first character that
  // is not a digit, so "1-2" gives 1. The sign must touch the digits: "- 5" gives 0. Values beyond
  // 32 bits stick to the nearest limit instead of wrapping.
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42", 42},
      {"\t-7x", -7},
      {"+15", 15},
      {"1-2", 1},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(InputModel::ParseLong32(text), value) << text;
}

TEST_F(InputModelTest, RangeOfTypeNineKeepsTheRequestOpenWhenOutside) {
  struct Case {
    const char* min;
    const char* max;
    const char* text;
    bool inRange;
  };
  // Both limits belong to the range. Empty limits are read as 0, so a request without them accepts
  // only 0 for type 9.
  const Case cases[] = {
      {"0", "100", "-1", false},
      {"0", "100", "0", true},
      {"0", "100", "100", true},
      {"0", "100", "101", false},
      {"", "", "0", true},
      {"", "", "5", false},
      {"", "", "-5", false},
      {"-10", "10", "", true},  // no digits read as 0
      // 3000000000 would pass a 64-bit reading of the maximum; with 32-bit limits the value and
      // the maximum are both 2147483647.
      {"0", "2147483647", "3000000000", true},
      {"0", "2147483646", "3000000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.min) + ".." + c.max + " " + c.text);
    Show('9', c.min, c.max);
    model.SetText(c.text);
    EXPECT_EQ(model.Ok(), c.inRange ? InputModel::OkResult::Answered : InputModel::OkResult::OutOfRange);
    EXPECT_EQ(channel.releases, c.inRange ? 1 : 0);
    EXPECT_EQ(model.Open(), !c.inRange);
    // One channel serves all cases, so the count is cleared for the next one.
    channel.releases = 0;
  }
}

TEST_F(InputModelTest, OtherTypesHaveNoRangeCheck) {
  Show('X', "0", "1");
  // FFFF lies above the maximum of 1, yet it is answered because only type 9 compares with the
  // limits.
  model.SetText("FFFF");
  EXPECT_EQ(model.Ok(), InputModel::OkResult::Answered);
}

TEST_F(InputModelTest, AnswersCarryTheTextOnce) {
  Show('9', "0", "100", "50");
  model.SetText("42");
  EXPECT_EQ(model.Ok(), InputModel::OkResult::Answered);
  // The length 8 is five header bytes, the two characters and the terminator. Byte 4 is 1 for OK
  // and 2 for Back.
  EXPECT_EQ(channel.At(0, 8), (std::vector<uint8_t>{0x00, 0x08, request::kInput, 0x00, 0x01, '4', '2', 0x00}));
  // Once answered, neither button may write or release again.
  EXPECT_EQ(model.Ok(), InputModel::OkResult::None);
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);

  Show('A', "", "", "abc");
  EXPECT_TRUE(model.Back());  // Back carries the field's text too
  EXPECT_EQ(channel.At(0, 9), (std::vector<uint8_t>{0x00, 0x09, request::kInput, 0x00, 0x02, 'a', 'b', 'c', 0x00}));
  EXPECT_EQ(channel.releases, 2);
}

TEST_F(InputModelTest, LengthOfALongTextAndTheLimitBeforeTheMailbox) {
  Show('Q');
  model.SetText(std::string(300, 'a'));
  model.Ok();
  // 5 + 300 + 1 = 306, which is 0x0132, high byte first. The text fills bytes 5 to 304 and its
  // terminator is byte 305.
  EXPECT_EQ(channel.At(0, 2), (std::vector<uint8_t>{0x01, 0x32}));
  EXPECT_EQ(channel.bytes[304], 'a');
  EXPECT_EQ(channel.bytes[305], 0);

  // A text longer than the buffer can take is cut so that the answer ends before the mailbox.
  channel.bytes[0xFFFC] = 0x11;
  Show('Q');
  model.SetText(std::string(70000, 'b'));
  model.Ok();
  // The length is 0xFFFC = 65532: five header bytes, 65526 of the 70000 characters and the
  // terminator at 0xFFFB.
  EXPECT_EQ(channel.At(0, 2), (std::vector<uint8_t>{0xFF, 0xFC}));
  EXPECT_EQ(channel.bytes[0xFFFA], 'b');
  EXPECT_EQ(channel.bytes[0xFFFB], 0);
  // Show() refilled the buffer with 0xEE, so finding that value here means the answer ended before
  // this byte.
  EXPECT_EQ(channel.bytes[0xFFFC], 0xEE) << "the key mailbox is not touched";
}

TEST_F(InputModelTest, TheAnswerIsEncodedForTheShellCodePage) {
  // The encoder adds two characters, so the length 9 shows that the encoded text is counted: 5 + 3
  // + 1.
  InputModel encoded{channel, nullptr, [](std::string_view utf8) { return "<" + std::string(utf8) + ">"; }};
  channel.Request(request::kInput, InputPayload("p", "t", "", {'Q', 0}, "", ""));
  encoded.LoadRequest();
  encoded.SetText("x");
  encoded.Ok();
  EXPECT_EQ(channel.At(0, 9), (std::vector<uint8_t>{0x00, 0x09, request::kInput, 0x00, 0x01, '<', 'x', '>', 0x00}));
}

TEST_F(InputModelTest, MalformedRequestsShowWhatIsPresent) {
  // The prompt runs to the end of the buffer without a terminator.
  FakeChannel small(64);
  // 64 bytes less the 4-byte header leave exactly 60 for the prompt, so every later field is read
  // at the end of the buffer and comes out empty.
  InputModel cut{small, nullptr, nullptr};
  small.Request(request::kInput, std::vector<uint8_t>(60, 'p'));
  cut.LoadRequest();
  EXPECT_EQ(cut.Prompt(), std::string(60, 'p'));
  EXPECT_EQ(cut.Title(), "");
  EXPECT_EQ(cut.Type(), 0);
  cut.SetText("1");
  // The missing type is 0, which has no range check, so the text can still be answered.
  EXPECT_EQ(cut.Ok(), InputModel::OkResult::Answered);
  EXPECT_EQ(small.At(0, 7), (std::vector<uint8_t>{0x00, 0x07, request::kInput, 0x00, 0x01, '1', 0x00}));
}

}  // namespace
}  // namespace torqwin::core
