// The readable sources of vdtool: parsing, errors with line numbers, and dumps that parse back
// to the same file.
#include <gtest/gtest.h>
#include <string>

#include "core/vehicledata/writer/vehicle_data_source.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"

namespace torqwin::core::vehicledata {
namespace {

// Turns source texts into definitions and binary files and back, all in memory. The two round
// trips parse a source, build the bytes, decode them, format the result as a source again, and
// require that parsing and building that source gives the same bytes. Bytes are compared because
// the build sorts database records by key, so the definitions may differ in order. The other tests
// cover code page conversion and sources that must be refused.
TEST(SourceFormatTest, DatabaseSourceRoundTripsThroughTheBinaryFile) {
  const std::string source =
      "# comment\n"
      "@key-length 4\n@version 2.5\n@language FR\n"
      "0A0B0C0D \"quote \\\" tab\\t\" \"\"   # trailing comment\n"
      "01-02-03-04 \"Température\" \"raw \\x01\\xFF\"\n";
  DbDefinition definition;
  std::string error;
  ASSERT_TRUE(ParseDbSource(source, definition, &error)) << error;
  ASSERT_EQ(definition.records.size(), 2u);
  ASSERT_EQ(definition.records[0].strings.size(), 2u);
  ASSERT_EQ(definition.records[1].strings.size(), 2u);
  // By default a parsed string gets a closing zero byte, which "@terminate no" turns off.
  EXPECT_EQ(definition.records[0].strings[0], std::string("quote \" tab\t") + '\0');
  // 0xFF cannot occur in UTF-8, so this string shows that escaped bytes are kept as they are.
  EXPECT_EQ(definition.records[1].strings[1], std::string("raw \x01\xFF") + '\0');
  const auto bytes = BuildVehicleDb(definition, &error);
  ASSERT_TRUE(bytes) << error;
  const auto decoded = DecodeVehicleDb(*bytes, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->keyLength, 4);
  EXPECT_EQ(decoded->language, "FR");
  EXPECT_EQ(DbVersionText(decoded->versionBytes), "2.50");
  // Sorted by key in the file.
  ASSERT_EQ(decoded->records.size(), 2u);
  EXPECT_EQ(decoded->records[0].key, (std::vector<uint8_t>{1, 2, 3, 4}));

  DbDefinition again;
  ASSERT_TRUE(ParseDbSource(FormatDbSource(*decoded), again, &error)) << error;
  EXPECT_EQ(BuildVehicleDb(again, &error), bytes);
}

TEST(SourceFormatTest, CodePageSourcesStoreConvertedText) {
  DbDefinition definition;
  std::string error;
  ASSERT_TRUE(ParseDbSource("@encoding CP1251\n@terminate no\n000000000001 \"Пуск\"\n", definition, &error)) << error;
  ASSERT_EQ(definition.records.size(), 1u);
  ASSERT_EQ(definition.records[0].strings.size(), 1u);
  EXPECT_EQ(definition.records[0].strings[0], "\xCF\xF3\xF1\xEA");
  // The definition holds only CP1251 bytes, so the formatter must be told the code page to write
  // the letters as UTF-8 again.
  const std::string dump = FormatDbSource(definition, "CP1251");
  EXPECT_NE(dump.find("\"Пуск\""), std::string::npos) << dump;
}

TEST(SourceFormatTest, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"@key-length 6\n\n00000001 \"x\"\n", "line 3"},
      {"0000000000ZZ \"x\"\n", "line 1"},
      {"000000000001 \"open\n", "line 1"},
      {"000000000001 \"bad \\q\"\n", "line 1"},
      {"@colour red\n", "line 1"},
      {"000000000001 \"a\"\n000000000001 \"b\"\n", "duplicate"},
  };
  for (const auto& c : cases) {
    DbDefinition definition;
    std::string error;
    const bool parsed = ParseDbSource(c.source, definition, &error);
    // A repeated key may be refused by the parser or only by the builder; the error text is
    // checked in the same way for both.
    if (parsed) {
      EXPECT_FALSE(BuildVehicleDb(definition, &error));
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " -> " << error;
  }
}

TEST(SourceFormatTest, KeyedSourceRoundTripsAndChecksTexts) {
  const std::string source = "@kind 3\n@version 100\n@language 7\n000000000002 \"Давление\"\n000000000001 \"one\"\n";
  KeyedTextDefinition definition;
  std::string error;
  ASSERT_TRUE(ParseKeyedSource(source, definition, &error)) << error;
  const auto bytes = BuildKeyedTextFile(definition, &error);
  ASSERT_TRUE(bytes);
  const auto decoded = DecodeKeyedTextFile(*bytes, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->kind, 3);
  EXPECT_EQ(decoded->languageNumber, 7u);
  KeyedTextDefinition again;
  ASSERT_TRUE(ParseKeyedSource(FormatKeyedSource(*decoded), again, &error)) << error;
  EXPECT_EQ(BuildKeyedTextFile(again, &error), bytes);

  // Refused are an empty text, a second text for one key, a 2-byte key and a one-letter language.
  for (const char* bad : {"000000000001 \"\"\n", "000000000001 \"a\" \"b\"\n", "0001 \"a\"\n", "@language E\n"}) {
    KeyedTextDefinition s;
    EXPECT_FALSE(ParseKeyedSource(bad, s, &error)) << bad;
  }
}

}  // namespace
}  // namespace torqwin::core::vehicledata
