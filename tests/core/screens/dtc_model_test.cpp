/*
 * Drives the trouble-code model through an in-memory display buffer and checks both directions of
 * the exchange. A test composes the payload byte by byte, Show() puts it in the channel and makes
 * the model load it, and the assertions then read the list cells and the answer bytes left in the
 * same buffer. Code and description texts come from tables written to disk, so a table has to be
 * created or removed before the load. The model answers a request at most once, and
 * channel.releases counts those answers.
 */
#include "core/screens/dtc_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "screen_data_fixture.h"

namespace torqwin::core {
namespace {

using test::AppendKey;
using test::AppendString;
using test::AppendU16;
using test::FakeChannel;
using test::Key;

// SetUp() writes records for this key and the next one. Their last two bytes spell the code: 0x01
// 0x00 for P0100.
const ItemKey kP0100 = Key(0, 0, 0, 0, 0x01, 0x00);
const ItemKey kP0420 = Key(0, 0, 0, 0, 0x04, 0x20);
// No test writes a record for this key or the next one, so lookups fail and the fallbacks for code
// and description become visible.
const ItemKey kUnknown = Key(0, 0, 0, 0, 0x12, 0x34);
const ItemKey kUnknown2 = Key(0, 0, 0, 0, 0x56, 0x78);
const ItemKey kDescA = Key(0, 9, 0, 0, 0, 1);
// Used as the second key of an entry in two-key mode, where the strings after it are read by
// different rules than after an ordinary description key.
const ItemKey kUndefinedEntry = Key(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE);

class DtcModelTest : public test::ScreenDataTest {
 protected:
  void SetUp() override {
    test::ScreenDataTest::SetUp();
    // The 200-byte description is longer than the limit of 150, so the P0420 row shows a cut text.
    WriteDb("EN_DTC.DB", {{kP0100, {"P0100", "Mass air flow circuit"}}, {kP0420, {"P0420", std::string(200, 'd')}}});
  }
  // Request() refills the whole buffer and zeroes byte 3, so the layout byte must be written after
  // it and before the load.
  void Show(uint8_t layout, std::vector<uint8_t> payload) {
    channel.Request(request::kTroubleCodes, payload);
    channel.bytes[3] = layout;
    model.LoadRequest();
  }
  std::string Cell(int row, int column) const { return list.GetCellText(row, column).value_or("<none>"); }

  FakeChannel channel;
  MultiList list;
  // Declared after the channel and the list because members are constructed in declaration order
  // and this one is built from both.
  DtcModel model{channel, list, test::TestDecode, ""};
};

// The count goes high byte first, then the NUL-terminated title: Header(2, "") gives 00 02 00. The
// count lands at buffer bytes 4-5, which matters where an answer leaves byte 5 alone.
std::vector<uint8_t> Header(uint16_t count, const std::string& title) {
  std::vector<uint8_t> p;
  AppendU16(p, count);
  AppendString(p, title);
  return p;
}

TEST_F(DtcModelTest, TextRowsTakeThreeColumnsWhenAnyRowHasAStatus) {
  auto p = Header(2, "");
  // Three strings make a row: code, description, status. Only the second row has a status, which
  // is enough to give the whole table a third column.
  for (const char* s : {"P1", "First", "", "P2", "Second", "Stored"}) AppendString(p, s);
  Show(kDtcTextRows, p);
  EXPECT_EQ(model.Title(), "");
  EXPECT_EQ(model.Columns(), 3);
  EXPECT_EQ(model.ColumnWidths(1000), (std::vector<int>{200, 500, 300}));
  EXPECT_EQ(Cell(1, 2), "Stored");
  EXPECT_EQ(Cell(0, 2), "");
  EXPECT_EQ(channel.releases, 0);  // the request stays open

  // The same model loads a smaller request, so the rows and the status column of the previous one
  // must not survive.
  p = Header(1, "Codes");
  for (const char* s : {"P1", "First", ""}) AppendString(p, s);
  Show(kDtcTextRows, p);
  EXPECT_EQ(model.Columns(), 2);
  // Without a status column the description takes its share as well: 500 + 300 = 800.
  EXPECT_EQ(model.ColumnWidths(1000), (std::vector<int>{200, 800}));
  EXPECT_EQ(list.RowCount(), 1);
}

TEST_F(DtcModelTest, SingleKeyRowsFollowTheCodeTextAndStepRules) {
  auto p = Header(4, "Engine");
  // Known code with a code text: the record's code wins.
  AppendKey(p, kP0100), AppendString(p, ""), AppendString(p, "P0101");
  // Unknown code, "SAE:" code text.
  AppendKey(p, kUnknown), AppendString(p, "Active"), AppendString(p, "SAE:P0300");
  // Unknown code without a code text followed by an unknown key: one more string is skipped.
  AppendKey(p, kUnknown2), AppendString(p, "");
  // Both strings have to be consumed, or the next key would be read from the wrong offset. Row 3
  // showing P0420 proves the position, and row 2 showing "5678" proves that "SAE:X" was not used
  // as the code.
  AppendString(p, "skipped"), AppendString(p, "SAE:X");
  // Known code with a 200-byte description.
  AppendKey(p, kP0420), AppendString(p, "");
  Show(0, p);
  ASSERT_TRUE(model.DatabaseOpen());
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(Cell(0, 0), "P0100");
  EXPECT_EQ(Cell(0, 1), "Mass air flow circuit");
  EXPECT_EQ(Cell(1, 0), "P0300");
  EXPECT_EQ(Cell(1, 1), "Unknown Code");  // the fallback when the undefined text is empty
  EXPECT_EQ(Cell(1, 2), "Active");
  // With no record and no usable code text, the code is the last two key bytes in hex: 0x56 0x78
  // becomes "5678".
  EXPECT_EQ(Cell(2, 0), "5678");
  EXPECT_EQ(Cell(3, 0), "P0420");
  EXPECT_EQ(Cell(3, 1), std::string(147, 'd') + "...");
  EXPECT_EQ(model.Columns(), 3);
  EXPECT_FALSE(model.HelpTable());  // no "EN_DTC_H.db"
}

// A description of up to 150 bytes is shown whole; a longer one is cut to 147 bytes and "...".
TEST_F(DtcModelTest, DescriptionsAreCutOnlyPast150Bytes) {
  const std::vector<std::pair<size_t, std::string>> cases{
      {149, std::string(149, 'e')}, {150, std::string(150, 'e')}, {151, std::string(147, 'e') + "..."}};
  std::vector<std::pair<ItemKey, std::vector<std::string>>> records;
  auto p = Header(static_cast<uint16_t>(cases.size()), "Engine");
  for (const auto& [length, shown] : cases) {
    // The lengths 149 to 151 fit in one byte and double as the last key byte, which gives each
    // record its own key.
    const ItemKey key = Key(0, 0, 0, 0, 0x07, static_cast<uint8_t>(length));
    records.push_back({key, {"P07" + std::to_string(length), std::string(length, 'e')}});
    AppendKey(p, key), AppendString(p, "");
  }
  WriteDb("EN_DTC.DB", records);
  Show(0, p);
  ASSERT_EQ(list.RowCount(), static_cast<int>(cases.size()));
  for (size_t row = 0; row < cases.size(); ++row) {
    EXPECT_EQ(Cell(static_cast<int>(row), 1), cases[row].second) << cases[row].first << " bytes";
  }
}

TEST_F(DtcModelTest, TwoKeyModeLooksUpTheDescriptionAndRebuildsMarkedCodes) {
  // The request names the table only as "FAULT"; the records are in FAULT_EN.dat.
  WriteDat("FAULT_EN.dat", {{kP0100, "P0100 body"}, {kDescA, "Door open"}});
  auto p = Header(4, "");
  // These two bytes stand where the first key would otherwise start. They switch to two keys per
  // entry and are followed by the table name.
  p.push_back(0xFE), p.push_back(0x00), AppendString(p, "FAULT");
  // The first key supplies the code column and the second the description.
  AppendKey(p, kP0100), AppendKey(p, kDescA), AppendString(p, "");
  AppendKey(p, kUnknown), AppendKey(p, kUnknown2), AppendString(p, ""), AppendString(p, "B1234");
  // No code text follows "1234": the next bytes are already the key of the fourth entry and must
  // not be consumed as one.
  AppendKey(p, kUnknown), AppendKey(p, kUndefinedEntry), AppendString(p, "1234");
  // The code text contains the 3FFE marker in lower case, so the code is rebuilt from "C123". The
  // hex digit C is 1100, its top two bits 11 select the letter U, and all four characters are kept
  // behind it.
  AppendKey(p, kUnknown), AppendKey(p, kUndefinedEntry), AppendString(p, "C123"), AppendString(p, "SAE:3ffe");
  Show(0, p);
  EXPECT_EQ(model.TableName(), "FAULT");
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(Cell(0, 0), "P0100 body");
  EXPECT_EQ(Cell(0, 1), "Door open");
  EXPECT_EQ(Cell(1, 0), "B1234");  // description unknown: the code text
  EXPECT_EQ(Cell(1, 1), "Unknown Code");
  EXPECT_EQ(Cell(2, 0), "1234");
  EXPECT_EQ(Cell(3, 0), "UC123");  // 0xC1: bits 11
  EXPECT_EQ(model.Columns(), 3);   // an undefined entry counts as a status
}

// An "SAE:" text loses its first four characters, counted from the start of the string and not
// from the marker, which is why "xSAE:Q" gives ":Q". A lower-case first letter and a plain status
// word such as "Active" are refused.
TEST(DtcCodeText, Rules) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {{"P0101", "P0101"},      {"N", "N"},         {"SAE:P0300", "P0300"},  {"xSAE:Q", ":Q"},
               {"p0101", std::nullopt}, {"", std::nullopt}, {"Active", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(DtcModel::CodeText(c.in), c.out) << c.in;
  // The top two bits of the first hex digit pick the letter: 0 gives P, 4 gives C, 8 gives B. The
  // digit itself stays in the code.
  EXPECT_EQ(DtcModel::RebuildMarkedCode("3FFE", "0123"), "P0123");
  EXPECT_EQ(DtcModel::RebuildMarkedCode("x3FFE", "4123"), "C4123");
  EXPECT_EQ(DtcModel::RebuildMarkedCode("3FFE", "8123"), "B8123");
  // Without the 3FFE marker the code is returned and the second argument is ignored.
  EXPECT_EQ(DtcModel::RebuildMarkedCode("P0001", "8123"), "P0001");
  // Z is not a hex digit, so no letter can be derived and the text comes back unchanged.
  EXPECT_EQ(DtcModel::RebuildMarkedCode("3FFE", "Z1"), "Z1");
}

TEST_F(DtcModelTest, BackAndRowPicksAnswerOnce) {
  auto p = Header(1, "");
  AppendKey(p, kP0100), AppendString(p, "");
  Show(0x01, p);
  EXPECT_FALSE(model.ChooseRow(0));  // no help table: a click does nothing
  EXPECT_EQ(channel.releases, 0);
  ASSERT_TRUE(model.Back());
  // Bytes 0-1 hold the answer length 5, the request code and layout byte are kept, and byte 4 is
  // 11 for Back.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kTroubleCodes, 0x01, 11}));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);

  Touch("EN_DTC_H.db");
  p = Header(2, "");
  AppendKey(p, kP0100), AppendString(p, "");
  AppendKey(p, kP0420), AppendString(p, "");
  Show(0x00, p);
  EXPECT_TRUE(model.HelpTable());
  // Two rows are shown, so index 2 is the first one out of range. It must not use up the answer,
  // as the next pick still has to succeed.
  EXPECT_FALSE(model.ChooseRow(2));
  ASSERT_TRUE(model.ChooseRow(1));  // byte 5 keeps the request's (the count's low byte)
  // The length stays 5 although the row number follows in bytes 6-7, high byte first. Byte 4 is
  // 255 here instead of the 11 of Back.
  EXPECT_EQ(channel.At(0, 8), (std::vector<uint8_t>{0x00, 0x05, request::kTroubleCodes, 0x00, 255, 0x02, 0x00, 0x01}));
  EXPECT_FALSE(model.ChooseRow(0));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 2);
}

TEST_F(DtcModelTest, MissingDatabaseShowsTheTitleAndAnEmptyTable) {
  RemoveDb("EN_DTC.DB");
  auto p = Header(1, "Engine");
  AppendKey(p, kP0100), AppendString(p, "Active");
  Show(0, p);
  EXPECT_FALSE(model.DatabaseOpen());
  EXPECT_EQ(model.Title(), "Engine");
  EXPECT_EQ(list.RowCount(), 0);
  // The status "Active" adds no third column because no row was taken from the request.
  EXPECT_EQ(model.Columns(), 2);
}

TEST_F(DtcModelTest, CutPayloadsShowWhatIsPresent) {
  struct Case {
    const char* name;
    uint8_t layout;
    std::vector<uint8_t> payload;
    int rows;
  };
  std::vector<Case> cases;
  {
    auto p = Header(9, "T");
    // One complete row and the code of a second: the incomplete row still counts, giving 2.
    for (const char* s : {"P1", "A", "", "P2"}) AppendString(p, s);
    cases.push_back({"text rows short of their count", kDtcTextRows, p, 2});
  }
  {
    auto p = Header(9, "T");
    // Two bytes of a second key are present. A row needs its whole key, so only the first row is
    // shown.
    AppendKey(p, kP0100), AppendString(p, ""), p.push_back(0x00), p.push_back(0x00);
    cases.push_back({"a code cut inside its key", 0, p, 1});
  }
  {
    auto p = Header(3, "T");
    // The two-key mark is complete but the name runs into the end of the buffer, so no entry can
    // follow.
    p.push_back(0xFE), p.push_back(0x00), p.push_back('F');
    cases.push_back({"a table name without terminator", 0, p, 0});
  }
  cases.push_back({"nothing but the count", 0, {0x00, 0x05}, 0});
  for (const auto& c : cases) {
    // A buffer that ends with the payload: nothing may be read past it.
    FakeChannel small(4 + c.payload.size());
    small.Request(request::kTroubleCodes, c.payload);
    small.bytes[3] = c.layout;
    MultiList rows;
    DtcModel dtc(small, rows, test::TestDecode, "Undefined");
    dtc.LoadRequest();
    EXPECT_EQ(rows.RowCount(), c.rows) << c.name;
  }
}

}  // namespace
}  // namespace torqwin::core
