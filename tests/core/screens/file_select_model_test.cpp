/*
 * Exercises the file selection model from request to answer over an in-memory buffer.
 * FilePayload() composes a request, Show() activates the screen and loads it, and clicks, paging,
 * Ok() and Back() then lead to an answer that is compared byte by byte. Activation is part of the
 * state under test, because it decides whether a request without rows is answered at once.
 */
#include "core/screens/file_select_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// Order of the fields: button count, title, button entries, form byte, row count, names, help
// text. A rowCount of 0xFFFF means "use the number of names"; any other value lets the request
// claim more rows than it holds.
std::vector<uint8_t> FilePayload(const std::vector<std::string>& names, uint16_t buttons = 0,
                                 std::string_view help = "", uint16_t rowCount = 0xFFFF) {
  std::vector<uint8_t> p;
  AppendU16(p, buttons);
  AppendString(p, "Recordings");
  // The filler is not zero, so a reader that missed an entry would take 0x33 bytes for the form
  // byte and the row count.
  for (uint16_t b = 0; b < buttons; ++b) p.insert(p.end(), kFunctionButtonEntryBytes, 0x33);
  p.push_back(0x01);  // form byte
  AppendU16(p, rowCount == 0xFFFF ? static_cast<uint16_t>(names.size()) : rowCount);
  for (const auto& n : names) AppendString(p, n);
  AppendString(p, help);
  return p;
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("FILE" + std::to_string(i) + ".TXT");
  return names;
}

class FileSelectTest : public ::testing::Test {
 protected:
  // Activation comes before the load because LoadRequest() depends on it when there are no rows.
  // Pass false to load a further request on a screen that is still active.
  void Show(const std::vector<uint8_t>& payload, uint8_t flag = 0, bool activate = true) {
    channel.Request(request::kFileSelection, payload);
    channel.bytes[3] = flag;
    if (activate) model.Activate();
    model.LoadRequest();
  }

  FakeChannel channel;
  MultiList list;
  // The brackets make it visible which strings pass through the name decoder: file names get them,
  // the title and help text do not.
  FileSelectModel model{channel, list, nullptr, [](std::string_view s) { return "[" + std::string(s) + "]"; }};
};

TEST_F(FileSelectTest, NoRowsIsAnsweredAtOnceWithoutWriting) {
  struct Case {
    uint8_t flag;
    bool atOnce;
  };
  for (const Case c : {Case{0x00, true}, Case{0x01, true}, Case{0xFF, false}, Case{0x8F, false}}) {
    SCOPED_TRACE(c.flag);
    // The channel and model serve all four cases, so the count starts again for each.
    channel.releases = 0;
    Show(FilePayload({}), c.flag);
    const auto before = channel.bytes;
    EXPECT_EQ(channel.releases, c.atOnce ? 1 : 0);
    EXPECT_EQ(model.Open(), !c.atOnce);
    EXPECT_EQ(channel.bytes, before);
    // Bytes 0-1 are still the zeros written by Request(), so no answer length was stored.
    EXPECT_EQ(channel.At(0, 4), (std::vector<uint8_t>{0x00, 0x00, request::kFileSelection, c.flag})) << "untouched";
  }
}

TEST_F(FileSelectTest, AfterARequestWithRowsTheScreenWaitsUntilItsNextActivation) {
  Show(FilePayload(Names(2)));
  model.Back();
  // Without a new activation the earlier request with rows still counts, so this empty one stays
  // open and the releases remain at 1.
  Show(FilePayload({}), 0, /*activate=*/false);  // the screen is still active
  EXPECT_TRUE(model.Open());
  EXPECT_EQ(channel.releases, 1);
  Show(FilePayload({}), 0, /*activate=*/true);
  EXPECT_FALSE(model.Open());
  EXPECT_EQ(channel.releases, 2);
}

TEST_F(FileSelectTest, NamesSkipTheButtonsAndUseTheNameDecoder) {
  Show(FilePayload({"A.TXT", "B.TXT"}, 3, "Pick a file"));
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.GetCellText(1, 0), "[B.TXT]");
  EXPECT_EQ(model.Title(), "Recordings");
  EXPECT_EQ(model.HelpText(), "Pick a file");
}

TEST_F(FileSelectTest, OkNeedsAClickOnARow) {
  Show(FilePayload(Names(3)));
  EXPECT_FALSE(model.OkEnabled());
  EXPECT_FALSE(model.Ok());
  model.Click(1);
  EXPECT_TRUE(model.OkEnabled());
  // A click outside the rows also drops the selection made before it.
  model.Click(-1);  // beside the rows
  EXPECT_FALSE(model.OkEnabled());
  model.Click(2);
  ASSERT_TRUE(model.Ok());
  // Byte 4 is 1 for OK and byte 5 is the chosen row.
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x08, request::kFileSelection, 0x00, 0x01, 0x02, 0x00, 0x00}));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);
}

TEST_F(FileSelectTest, RowNumbersAreAnsweredModulo256AndBitsCoverTheButtonCount) {
  list.SetPageCapacity(10);
  // Nine button entries make bytes 4-5 say 9: the bits then cover rows 0-8 in two bytes.
  Show(FilePayload(Names(300), 9));
  // 26 pages of 10 rows lead to row 260. Click() takes the row number in the whole list, not the
  // position on the page.
  for (int i = 0; i < 26; ++i) model.PageDown();
  EXPECT_EQ(list.FirstRowOfPage(), 260);
  model.Click(260);
  ASSERT_TRUE(model.Ok());
  // 260 modulo 256 is 4. The two bit bytes stay zero because row 260 lies outside rows 0-8, and
  // the second one makes the length 9 instead of 8.
  EXPECT_EQ(channel.At(0, 9),
            (std::vector<uint8_t>{0x00, 0x09, request::kFileSelection, 0x00, 0x01, 4, 4, 0x00, 0x00}));

  Show(FilePayload(Names(5), 9));
  model.Click(8 - 4);
  model.Ok();
  // Row 0 is the highest bit, so row 4 is 0x80 shifted right by 4, which is 0x08.
  EXPECT_EQ(channel.At(7, 2), (std::vector<uint8_t>{0x08, 0x00})) << "row 4 selected";

  Show(FilePayload(Names(1)));
  model.Back();
  // Back writes 2 in byte 4.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x07, request::kFileSelection, 0x00, 0x02}));
}

TEST_F(FileSelectTest, RowsBeyondThreeHundredAndCountsLargerThanPresent) {
  Show(FilePayload(Names(310), 0, "help after all rows"));
  EXPECT_EQ(list.RowCount(), 300);
  EXPECT_EQ(model.HelpText(), "help after all rows") << "names beyond 300 are read past";

  // Says 40 rows; two are present and the buffer ends.
  auto payload = FilePayload(Names(2), 0, "", 40);
  // The empty help text consists of its terminator alone, so the buffer now ends right behind the
  // second name.
  payload.pop_back();  // no help text either
  FakeChannel small(4 + payload.size());
  MultiList smallList;
  FileSelectModel cut{small, smallList, nullptr, nullptr};
  small.Request(request::kFileSelection, payload);
  cut.Activate();
  cut.LoadRequest();
  EXPECT_EQ(smallList.RowCount(), 2);
  EXPECT_EQ(cut.HelpText(), "");
  EXPECT_TRUE(cut.Open());
  cut.Click(1);
  EXPECT_TRUE(cut.Ok());
  EXPECT_EQ(small.At(4, 4), (std::vector<uint8_t>{0x01, 0x01, 0x00, 0x00}));
}

}  // namespace
}  // namespace torqwin::core
