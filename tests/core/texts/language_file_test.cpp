/*
 * Checks the binary STRRES language files from both ends. Small helpers build files byte by byte,
 * so the parser can be fed damaged input that the encoder would not produce, and the encoder is
 * checked by parsing its output again. Further tests cover the text source that such files are
 * built from, and the command-line tool that turns source into file and back. Texts are finally
 * looked up through CResAPI, whose folder and language are shared by the whole process, so a test
 * sets both before it loads.
 */
#include "core/texts/language_file.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/texts/substitution_table.h"
#include "strres_source.h"
#include "text_test_util.h"

namespace {

using texttest::le16;
using texttest::le32;
using torqwin::core::TAG_STRING_RESOURCE_ITEM;

// Looks at the string's bytes in place without copying them, so the string only has to live until
// the call returns.
std::vector<TAG_STRING_RESOURCE_ITEM> parse(const std::string& bytes) {
  return torqwin::core::ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string stored(const std::string& utf8) { return torqwin::core::EncodeStoredText(utf8); }

// One record: the id in 4 bytes, the size in 2 bytes, then the text, numbers in little-endian
// order. The size counts stored bytes and not characters: "one" is 6. Being 16 bits wide it ends
// at 65535, which is why the text of 40000 characters in RoundTrip, 80000 bytes, is refused.
std::string record(uint32_t id, const std::string& storedText) {
  return le32(id) + le16(static_cast<uint16_t>(storedText.size())) + storedText;
}

TEST(LanguageFile, StoredTextIsSubstitutedUtf16) {
  // Byte by byte: 'A' (41 00) goes through the table, and back through its inverse.
  const std::string s = stored("A");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(s[0]), torqwin::core::kTextSubstitution[0x41]);
  EXPECT_EQ(static_cast<uint8_t>(s[1]), torqwin::core::kTextSubstitution[0x00]);
  // Holds for all 256 byte values, so no two bytes share a substitute and any stored text can be
  // turned back.
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(torqwin::core::kTextSubstitutionInverse[torqwin::core::kTextSubstitution[i]], i);
}

TEST(LanguageFile, RoundTrip) {
  // Covers a line break, letters outside Latin, a character that needs a surrogate pair in UTF-16,
  // the highest possible id with an empty text, and an id that occurs twice.
  const std::vector<TAG_STRING_RESOURCE_ITEM> items = {
      {0x10000001, "Abbrechen"},
      {0x0000FFFF, "\u041F\u0440\u0438\u0432\u0435\u0442\n\u4E2D\u6587 \U0001F600"},
      {0xFFFFFFFF, ""},
      {0x10000001, "duplicate kept in file order"},
  };
  const auto bytes = torqwin::core::EncodeLanguageFile(items);
  ASSERT_TRUE(bytes);
  // The file starts with the number of records in 4 bytes.
  EXPECT_EQ(bytes->substr(0, 4), le32(4));
  EXPECT_EQ(parse(*bytes), items);
  // A text longer than a record can hold is refused, not cut.
  EXPECT_FALSE(torqwin::core::EncodeLanguageFile({{1, std::string(40000, 'x')}}));
}

TEST(LanguageFile, DamagedFilesNeverReadPastTheEnd) {
  const std::string ok1 = record(1, stored("one"));
  const std::string ok2 = record(2, stored("two"));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<TAG_STRING_RESOURCE_ITEM> expected;
  };
  // The rule behind all cases: complete records before the damage are kept, and nothing after it
  // is guessed. A count of 0xFFFFFFFF is taken as negative and yields nothing, while 0x7FFFFFFF is
  // merely too large, so reading goes on until the bytes run out. The cut header has 5 of its 6
  // bytes. The overlong record claims 500 bytes where 6 follow.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"count cut short", std::string("\x02\x00", 2), {}},
      {"negative count", le32(0xFFFFFFFF) + ok1, {}},
      {"zero count", le32(0) + ok1, {}},
      {"count larger than the records", le32(0x7FFFFFFF) + ok1 + ok2, {{1, "one"}, {2, "two"}}},
      {"record header cut short", le32(2) + ok1 + ok2.substr(0, 5), {{1, "one"}}},
      {"record longer than the file", le32(2) + ok1 + le32(2) + le16(500) + stored("two"), {{1, "one"}}},
      {"odd length: last byte ignored", le32(1) + record(3, stored("ab") + stored("c").substr(0, 1)), {{3, "ab"}}},
      {"NUL ends the text", le32(1) + record(4, stored(std::string("ab\0cd", 5))), {{4, "ab"}}},
      {"trailing bytes ignored", le32(1) + ok1 + "garbage", {{1, "one"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse(c.bytes), c.expected);
  }
}

TEST(LanguageFile, DamagedFileStillLoadsItsGoodRecords) {
  texttest::ProgramFolder folder("damaged");
  // Announces three records but holds one good one and a header for id 9 that promises 100 bytes,
  // none of which follow.
  folder.writeRaw("STRRES.EN", le32(3) + record(0x10000001, stored("Abort me")) + le32(9) + le16(100));
  torqwin::core::CResAPI::SetAppPath(folder.path());
  torqwin::core::CResAPI::SetLanguage("EN");
  // A damaged file still counts as loaded, and the lost id answers with an empty text.
  ASSERT_TRUE(torqwin::core::CResAPI::LoadStringResource());
  EXPECT_EQ(torqwin::core::CResAPI::GetString(0x10000001), "Abort me");
  EXPECT_EQ(torqwin::core::CResAPI::GetString(9), "");
}

TEST(StrresSource, ParsesEscapesCommentsAndReportsBadLines) {
  std::vector<torqwin::tools::SourceError> errors;
  // Mixes what the format allows: a byte order mark, both kinds of line end, blank and comment
  // lines, ids in hex or decimal, and an empty text. The escape \s stands for a blank, so one at
  // the end of a text stays visible in the source.
  const auto items = torqwin::tools::ParseStringSource(
      "\xEF\xBB\xBF# header comment\r\n"
      "\n"
      "0x10000401\tLine one\\nline two\\t\\\\ \\sx\\s\r\n"
      "  # indented comment\n"
      "62\t\u0424\n"
      "0x10000402\t\n",
      errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(items, (std::vector<TAG_STRING_RESOURCE_ITEM>{
                       {0x10000401, "Line one\nline two\t\\  x "}, {62, "\u0424"}, {0x10000402, ""}}));
  // Each item must survive being written as a source line and parsed again, which needs every
  // special character to be escaped.
  for (const auto& item : items) {
    std::vector<torqwin::tools::SourceError> again;
    EXPECT_EQ(torqwin::tools::ParseStringSource(torqwin::tools::FormatSourceLine(item), again),
              (std::vector<TAG_STRING_RESOURCE_ITEM>{item}));
  }

  errors.clear();
  // Seven lines with one good one, the fifth. The third id is one past the largest 32-bit value,
  // and the sixth repeats id 3 in decimal, so duplicates are found by value and not by spelling.
  torqwin::tools::ParseStringSource(
      "0x1 no tab\n"
      "0xZZ\tbad id\n"
      "0x100000000\ttoo big\n"
      "0x2\tbad \\q escape\n"
      "0x3\tok\n"
      "3\tsame id in decimal\n"
      "0x4\t\xFF not utf-8\n",
      errors);
  std::vector<int> lines;
  for (const auto& e : errors) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 6, 7}));
}

// A command line for the system's shell, every word quoted, standard output to `output`.
std::string shellCommand(std::initializer_list<std::string> words, const std::string& output = {}) {
#ifdef _WIN32
  // cmd.exe takes double quotes, and drops the outermost pair of a command that holds several.
  std::string line = "\"";
  for (const auto& w : words) line += "\"" + w + "\" ";
  if (!output.empty()) line += "> \"" + output + "\"";
  return line + "\"";
#else
  // Words go between single quotes without escaping, so none of them may contain a single quote.
  std::string line;
  for (const auto& w : words) line += "'" + w + "' ";
  if (!output.empty()) line += "> '" + output + "'";
  return line;
#endif
}

TEST(StrresTool, BuildThenDumpAndLoad) {
  texttest::ProgramFolder folder("tool");
  const std::string source = folder.path() + "de.txt";
  const std::string out = folder.path() + "SysString/STRRES.de";
  texttest::fs::create_directories(folder.root() / "SysString");
  const std::string text = "# test\n0x10000001\tAbbrechen\n0x10000401\tZeile 1\\nZeile 2\n0x20\t\\sf\u00FChrend\n";
  ASSERT_TRUE(torqwin::platform::WriteFileAtomically(source, text));

  const std::string tool = STRRES_TOOL;
  ASSERT_EQ(std::system(shellCommand({tool, "build", source, out}).c_str()), 0);
  const std::string dumped = folder.path() + "dump.txt";
  ASSERT_EQ(std::system(shellCommand({tool, "dump", out}, dumped).c_str()), 0);
  std::string dump;
  ASSERT_TRUE(torqwin::platform::ReadWholeFile(dumped, dump));
#ifdef _WIN32  // the dump is a text file: its lines end in CR LF there
  std::erase(dump, '\r');
#endif
  // The dump is normalised: comments are gone, ids have eight hex digits (0x20 becomes
  // 0x00000020), and the order of the source is kept.
  EXPECT_EQ(dump, "0x10000001\tAbbrechen\n0x10000401\tZeile 1\\nZeile 2\n0x00000020\t\\sf\u00FChrend\n");

  torqwin::core::CResAPI::SetAppPath(folder.path());
  // The file ends in "de" and the language is "DE", so the lookup must ignore letter case.
  torqwin::core::CResAPI::SetLanguage("DE");
  ASSERT_TRUE(torqwin::core::CResAPI::LoadStringResource());
  EXPECT_EQ(torqwin::core::CResAPI::GetString(0x10000401), "Zeile 1\nZeile 2");

  // A bad source writes nothing and fails.
  ASSERT_TRUE(torqwin::platform::WriteFileAtomically(source, "0x1\tok\n0x1\ttwice\n"));
  EXPECT_NE(std::system((tool + " build '" + source + "' '" + out + "' 2>/dev/null").c_str()), 0);
  // Loads from disk again to show that the failed build left the earlier file alone. The built-in
  // text of this id is "Cancel", so "Abbrechen" can only come from that file.
  ASSERT_TRUE(torqwin::core::CResAPI::LoadStringResource());
  EXPECT_EQ(torqwin::core::CResAPI::GetString(0x10000001), "Abbrechen");
}

}  // namespace
