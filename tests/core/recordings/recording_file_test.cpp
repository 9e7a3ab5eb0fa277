/*
 * Pins down the recording file format byte by byte. A file holds a channel count, a name line and
 * a unit line per channel, a value count, and then one line per value, frame after frame. The
 * tests build records with AddChannel and AddFrame and compare what Encode gives, or hand bytes to
 * Decode and query the result. Texts are UTF-8 in memory and Latin-1 in the file, and a failed
 * Decode leaves the record empty.
 */
#include "core/recordings/recording_file.h"

#include <gtest/gtest.h>
#include <string>

namespace torqwin::core {
namespace {

using namespace std::string_literals;

// Builds a count as the file stores it: four bytes, lowest first, with a carriage return before a
// byte of value 10, as text mode on Windows writes it. So 301 gives 2D 01 00 00, while 10 takes
// five bytes, 0D 0A 00 00 00.
std::string count(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const char b = static_cast<char>((v >> (8 * i)) & 0xFF);
    if (b == '\n') out += '\r';
    out += b;
  }
  return out;
}

TEST(RecordingFile, EncodesByteForByte) {
  CDSRecord r;
  ASSERT_TRUE(r.AddChannel("Speed", "km/h"));
  ASSERT_TRUE(r.AddFrame({"10"}));
  ASSERT_TRUE(r.AddFrame({"20"}));
  // The second count is of values, not frames: two frames of one channel give 2. The s suffix
  // keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(r.Encode(),
            "\x01\x00\x00\x00Speed\r\nkm/h\r\n\x02\x00\x00\x00"
            "10\r\n20\r\n"s);
}

TEST(RecordingFile, CountOfTenIsStoredWithCarriageReturn) {
  CDSRecord r;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(r.AddChannel("c" + std::to_string(i), "u"));
  const std::string bytes = r.Encode();
  EXPECT_EQ(bytes.substr(0, 5), "\x0D\x0A\x00\x00\x00"s);
  // A hand-made file with ten channels and one frame reads back.
  std::string file = "\x0D\x0A\x00\x00\x00"s;
  for (int i = 0; i < 10; ++i) file += "n" + std::to_string(i) + "\r\nu\r\n";
  // Ten channels times one frame is again ten values, so this count needs the carriage return as
  // well.
  file += "\x0D\x0A\x00\x00\x00"s;
  for (int i = 0; i < 10; ++i) file += std::to_string(i * 11) + "\r\n";
  CDSRecord back;
  std::string error;
  ASSERT_TRUE(back.Decode(file, &error)) << error;
  ASSERT_EQ(back.ChannelCount(), 10u);
  EXPECT_EQ(back.FrameCount(), 1u);
  EXPECT_EQ(back.ChannelAt(9).name, "n9");
  EXPECT_EQ(back.Value(0, 9), "99");
  EXPECT_EQ(back.Encode(), file);
}

TEST(RecordingFile, TextsAreLatin1CutBeforeTheFirstWiderCharacter) {
  CDSRecord r;
  // The literal is split because a hex escape takes in every hex digit that follows, and "C" is
  // one.
  ASSERT_TRUE(r.AddChannel("Temp\xC3\x84x\xE4\xB8\xADrest",
                           "\xC2\xB0"
                           "C"));  // "TempÄx中rest", "°C"
  ASSERT_TRUE(r.AddFrame({"1\xE4\xB8\xAD"}));
  const std::string bytes = r.Encode();
  // The letter U+00C4 fits Latin-1 and becomes one byte. The first character above U+00FF ends the
  // text, so "rest" is lost as well.
  EXPECT_EQ(bytes,
            "\x01\x00\x00\x00Temp\xC4x\r\n\xB0"
            "C\r\n\x01\x00\x00\x00"
            "1\r\n"s);
  CDSRecord back;
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.ChannelAt(0).name, "Temp\xC3\x84x");
  EXPECT_EQ(back.ChannelAt(0).unit,
            "\xC2\xB0"
            "C");
  EXPECT_EQ(back.Value(0, 0), "1");
}

// Each text fills one line of the file, so a break inside it would shift everything after it.
// Every break character becomes its own blank, which is why "\r\n" gives two.
TEST(RecordingFile, LineBreaksInsideTextsBecomeBlanks) {
  CDSRecord r;
  ASSERT_TRUE(r.AddChannel("a\nb", "c\rd"));
  ASSERT_TRUE(r.AddFrame({"1\r\n2"}));
  CDSRecord back;
  ASSERT_TRUE(back.Decode(r.Encode()));
  EXPECT_EQ(back.ChannelAt(0).name, "a b");
  EXPECT_EQ(back.ChannelAt(0).unit, "c d");
  EXPECT_EQ(back.Value(0, 0), "1  2");
}

TEST(RecordingFile, ReaderKeepsItsLimitsAndConsumesWholeLines) {
  struct Case {
    size_t length;
    size_t nameKept, unitKept, valueKept;
  };
  // The reader keeps 255 characters of a name, 19 of a unit and 99 of a value; the lengths sit on
  // both sides of each limit. The rest of a long line must be skipped, or it would be taken for
  // the next text and "next" and "after" would not be found.
  for (const Case c : {Case{19, 19, 19, 19}, Case{20, 20, 19, 20}, Case{99, 99, 19, 99}, Case{100, 100, 19, 99},
                       Case{255, 255, 19, 99}, Case{256, 255, 19, 99}, Case{400, 255, 19, 99}}) {
    const std::string text(c.length, 'x');
    CDSRecord r;
    ASSERT_TRUE(r.AddChannel(text, text));
    ASSERT_TRUE(r.AddChannel("next", "unit"));
    ASSERT_TRUE(r.AddFrame({text, "after"}));
    CDSRecord back;
    ASSERT_TRUE(back.Decode(r.Encode())) << c.length;
    EXPECT_EQ(back.ChannelAt(0).name.size(), c.nameKept) << c.length;
    EXPECT_EQ(back.ChannelAt(0).unit.size(), c.unitKept) << c.length;
    EXPECT_EQ(back.Value(0, 0).size(), c.valueKept) << c.length;
    EXPECT_EQ(back.ChannelAt(1).name, "next") << c.length;
    EXPECT_EQ(back.Value(0, 1), "after") << c.length;
  }
}

// The value count 0x1A is 26, two channels times 13 frames. The same byte is Ctrl-Z, which text
// mode on Windows takes as the end of a file, but here it must count as data. Value(12, 1) is
// entry 12 * 2 + 1 = 25, and a frame past the end reads as "".
TEST(RecordingFile, TwoChannelsThirteenFramesReadBackWhole) {
  std::string file =
      "\x02\x00\x00\x00"
      "A\r\nV\r\nB\r\nkPa\r\n\x1A\x00\x00\x00"s;
  for (int i = 0; i < 26; ++i) file += std::to_string(i) + "\r\n";
  CDSRecord r;
  ASSERT_TRUE(r.Decode(file));
  EXPECT_EQ(r.ValueCount(), 26u);
  EXPECT_EQ(r.FrameCount(), 13u);
  EXPECT_EQ(r.Value(12, 1), "25");
  EXPECT_EQ(r.Value(13, 0), "");
}

TEST(RecordingFile, RefusesBrokenFilesWithAMessage) {
  const std::string one =
      "\x01\x00\x00\x00"
      "A\r\nV\r\n"s;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The 301 channels come with 2000 line ends, more than the 602 lines they need, so the limit
  // itself must refuse them. In the last case the value is there but its line is not ended, which
  // counts as cut short.
  const Case cases[] = {
      {"empty", ""},
      {"short count", "\x01\x00\x00"s},
      {"no channel", "\x00\x00\x00\x00\x00\x00\x00\x00"s},
      {"301 channels", count(301) + std::string(2000, '\n')},
      {"channel count larger than the file", count(200) + "A\r\nV\r\n"},
      {"huge channel count", "\xFF\xFF\xFF\xFF"s + "A\r\n"},
      {"channel list cut",
       "\x02\x00\x00\x00"
       "A\r\nV\r\nB\r\n"s},
      {"value count missing", one},
      {"value count larger than the file", one + "\xFF\xFF\xFF\x7F"
                                                 "1\r\n"s},
      {"values cut short", one + "\x03\x00\x00\x00"
                                 "1\r\n2\r\n"s},
      {"last value without line feed", one + "\x01\x00\x00\x00"
                                             "1"s},
  };
  for (const Case& c : cases) {
    CDSRecord r;
    std::string error;
    EXPECT_FALSE(r.Decode(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(r.ChannelCount(), 0u) << c.what;
    EXPECT_EQ(r.FrameCount(), 0u) << c.what;
  }
  // 300 channels are still read.
  CDSRecord r;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(r.AddChannel("n", "u"));
  // AddChannel stops at the same limit as Decode.
  EXPECT_FALSE(r.AddChannel("n", "u"));
  CDSRecord back;
  EXPECT_TRUE(back.Decode(r.Encode()));
  EXPECT_EQ(back.ChannelCount(), 300u);
}

TEST(RecordingFile, FrameBudgetRefusesTheFrameThatWouldPassIt) {
  // Counter: 8 + ("A" + 1) + ("" + 1) = 11; each frame of one value of n characters adds n + 1.
  CDSRecord r;
  ASSERT_TRUE(r.AddChannel("A", ""));
  ASSERT_EQ(r.Size(), 11u);
  const size_t room = kRecordBudget - 11;  // 524,277
  const size_t frames = room / 100;        // frames of 99 characters, 100 each
  const std::string value(99, '7');
  for (size_t i = 0; i < frames; ++i) ASSERT_TRUE(r.AddFrame({value}));
  const size_t left = kRecordBudget - r.Size();        // 77
  // The 77 characters left would cost 78 with the extra one per text. The refused frame leaves the
  // record as it was, so a shorter one can still follow.
  EXPECT_FALSE(r.AddFrame({std::string(left, '1')}));  // left + 1: one above
  EXPECT_EQ(r.FrameCount(), frames);
  EXPECT_TRUE(r.AddFrame({std::string(left - 1, '1')}));  // exactly at the budget
  EXPECT_EQ(r.Size(), kRecordBudget);
  // Even an empty value costs one, and nothing is left.
  EXPECT_FALSE(r.AddFrame({""}));
  // A character outside the basic plane counts two.
  CDSRecord wide;
  ASSERT_TRUE(wide.AddChannel("", ""));
  const size_t before = wide.Size();
  ASSERT_TRUE(wide.AddFrame({"\xF0\x9F\x98\x80"}));
  // Four UTF-8 bytes, but two UTF-16 units, plus one for the text's end.
  EXPECT_EQ(wide.Size(), before + 3);
}

}  // namespace
}  // namespace torqwin::core
