/*
 * Checks the multiple selection screen by loading requests into a fake channel, clicking and
 * paging, and reading the answer from the same buffer. Bits in the request preselect rows, the
 * list holds the selection while the screen is open, and Ok or Back writes the result over the
 * front of the request. In the normal mode the answer code is in byte 4 and the bits start at byte
 * 7; in single mode the code is in byte 3, followed by one row and a page position. Bytes that an
 * answer does not write keep the request's content, and some expectations rely on that.
 */
#include "core/screens/multi_select_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// Describes one request. The mode is not part of the payload; Show puts it into header byte 3.
struct Request40 {
  uint8_t mode = 0;
  uint16_t first = 0;
  std::string title = "Options";
  std::vector<std::string> items;
  // One bit per item, most significant first, rounded up to whole bytes: 10 items need 2 bytes and
  // 20 need 3. The test must supply that many, because the maximum is read right after them.
  std::vector<uint8_t> bits;
  uint16_t max = 0;
  std::string help;
  bool lengthCoversHelp = true;
};

// The request bytes from offset 4 and the total length for bytes 0-1.
std::vector<uint8_t> Payload(const Request40& r) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(r.items.size()));
  AppendU16(p, r.first);
  AppendString(p, r.title);
  for (const auto& item : r.items) AppendString(p, item);
  p.insert(p.end(), r.bits.begin(), r.bits.end());
  AppendU16(p, r.max);
  AppendString(p, r.help);
  return p;
}

std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

class MultiSelectTest : public ::testing::Test {
 protected:
  // The mode and total length are written after Request has placed the payload and before
  // LoadRequest reads them.
  void Show(const Request40& r) {
    const auto payload = Payload(r);
    channel.Request(request::kMultipleSelection, payload);
    channel.bytes[3] = r.mode;
    // Bytes 0-1: the request's total length; without the help text when it is to be ignored.
    const size_t total = 4 + payload.size() - (r.lengthCoversHelp ? 0 : r.help.size() + 1);
    channel.bytes[0] = static_cast<uint8_t>(total >> 8);
    channel.bytes[1] = static_cast<uint8_t>(total);
    model.Activate();
    model.LoadRequest();
  }
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int r = 0; r < list.RowCount(); ++r) {
      if (list.IsSelected(r)) rows.push_back(r);
    }
    return rows;
  }

  FakeChannel channel;
  MultiList list;
  MultiSelectModel model{channel, list, nullptr};
};

TEST_F(MultiSelectTest, PreselectionIsMostSignificantBitFirstUpToTheLimit) {
  Request40 r;
  r.items = Items(10);
  // 0xC0 sets items 0 and 1, and 0x40 in the second byte sets item 8 + 1 = 9. The answer is 7
  // bytes plus these 2, hence length 9.
  r.bits = {0xC0, 0x40};
  r.max = 3;
  Show(r);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 9}));
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(channel.At(0, 9),
            (std::vector<uint8_t>{0x00, 0x09, request::kMultipleSelection, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x40}));

  r.bits = {0xFF, 0xC0};  // ten bits, limit 3: only the first three in item order
  Show(r);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(model.Click(5)) << "a further row stays unselected at the limit";
  EXPECT_TRUE(model.Click(1));  // deselects
  EXPECT_TRUE(model.Click(5));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 5}));
  model.Ok();
  // Rows 0, 2 and 5 give the bits 1010 0100, which is 0xA4.
  EXPECT_EQ(channel.At(7, 2), (std::vector<uint8_t>{0xA4, 0x00}));
}

// With five rows a page, row 7 shows the page starting at row 5, yet an answer without paging
// returns the 7. After PageDown or PageUp it carries the first row of the page reached, 10 or 0.
TEST_F(MultiSelectTest, AnswerCarriesThePagePositionOncePaged) {
  Request40 r;
  r.items = Items(20);
  r.bits = {0, 0, 0};
  r.max = 20;
  r.first = 7;
  list.SetPageCapacity(5);
  Show(r);
  EXPECT_EQ(list.FirstRowOfPage(), 5) << "row P is brought into view";
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(channel.At(5, 2), (std::vector<uint8_t>{0x00, 0x07})) << "P as received";

  Show(r);
  model.PageDown();
  model.Ok();
  EXPECT_EQ(channel.At(5, 2), (std::vector<uint8_t>{0x00, 0x0A}));
  Show(r);
  model.PageUp();
  model.Ok();
  EXPECT_EQ(channel.At(5, 2), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST_F(MultiSelectTest, BackWritesLengthSevenAndCodeTwoOnly) {
  Request40 r;
  r.items = Items(3);
  r.bits = {0x80};
  r.max = 1;
  r.first = 0x0102;
  Show(r);
  // N = 3 occupies bytes 4-5 and P bytes 6-7. Code 2 replaces only the high byte of N, so 0x03 and
  // 0x01 0x02 are still there afterwards.
  ASSERT_TRUE(model.Back());
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x07, request::kMultipleSelection, 0x00, 0x02, 0x03, 0x01, 0x02}))
      << "bytes 5-6 keep the request's bytes (N and P)";
  EXPECT_FALSE(model.Ok());
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);
}

TEST_F(MultiSelectTest, SingleSelectionAnswersInByteThree) {
  Request40 r;
  r.mode = kMultiSelectSingleMode;
  r.items = Items(12);
  r.bits = {0, 0};
  r.max = 1;
  list.SetPageCapacity(4);
  Show(r);
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.GetCellText(0, 1), "Item 0");
  EXPECT_FALSE(model.OkEnabled()) << "OK waits for a selected row";
  EXPECT_FALSE(model.Ok());
  // Two steps of four rows reach the page starting at row 8, where row 9 is clicked. PageUp then
  // returns to row 4, and the click on row 10 records that page, so the answer ends in 0x00 0x04.
  model.PageDown();
  model.PageDown();
  EXPECT_TRUE(model.Click(9));
  EXPECT_EQ(list.GetCellText(9, 0), kMultiSelectMarker);
  model.PageUp();  // the answer keeps the page of the selecting click
  EXPECT_TRUE(model.Click(10));
  EXPECT_EQ(list.GetCellText(9, 0), "") << "one marker";
  EXPECT_TRUE(model.OkEnabled());
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x08, request::kMultipleSelection, 0x01, 0x00, 0x0A, 0x00, 0x04}));

  r.bits = {0x00, 0x20};  // row 10 pre-selected: OK is enabled at once
  Show(r);
  EXPECT_EQ(model.SelectedRow(), 10);
  EXPECT_EQ(list.GetCellText(10, 0), kMultiSelectMarker);

  // 0x40 is row 1, and 0x20 in the second byte is row 8 + 2 = 10. A larger maximum does not allow
  // a second row in single mode.
  r.bits = {0x40, 0x20};  // rows 1 and 10 sent selected, and room for more than one
  r.max = 5;
  Show(r);
  EXPECT_EQ(model.SelectedRow(), 10) << "the last row sent selected is the selection";
  EXPECT_EQ(list.GetCellText(1, 0), "") << "one marker";
  EXPECT_EQ(list.GetCellText(10, 0), kMultiSelectMarker);
  ASSERT_TRUE(model.Back());
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x08, request::kMultipleSelection, 0x02, 0x00, 0x0C, 0x00, 0x00}))
      << "bytes 4-7 keep N and P of the request";
}

TEST_F(MultiSelectTest, ModeIsReadWithEveryRequest) {
  Request40 r;
  r.mode = kMultiSelectSingleMode;
  r.items = Items(2);
  r.bits = {0x40};
  r.max = 1;
  Show(r);
  r.mode = 0;
  const auto payload = Payload(r);
  channel.Request(request::kMultipleSelection, payload);  // the screen stays active: no activation
  channel.bytes[1] = static_cast<uint8_t>(4 + payload.size());
  // Without Activate the mode can only come from this load. The answer is back in the normal form,
  // with code 1 in byte 4 and length 7 + 1 = 8 for a single bit byte.
  model.LoadRequest();
  EXPECT_FALSE(model.SingleMode());
  model.Ok();
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x08, request::kMultipleSelection, 0x00, 0x01, 0x00, 0x00, 0x40}));
}

TEST_F(MultiSelectTest, HelpTextOnlyWhenItStartsBeforeTheTotalLength) {
  Request40 r;
  r.items = {};
  r.max = 0;
  r.help = "Choose the options fitted to the vehicle.";
  Show(r);  // N = 0: the help text follows M directly
  EXPECT_EQ(model.HelpText(), r.help);
  // The help text starts at offset 18: 4 header bytes, 2 for N, 2 for P, 8 for the title with its
  // zero and 2 for M. The total is now 18 as well, so the text is ignored although its bytes are
  // in the buffer.
  r.lengthCoversHelp = false;
  Show(r);
  EXPECT_EQ(model.HelpText(), "");
  model.Ok();
  EXPECT_EQ(channel.At(0, 8),
            (std::vector<uint8_t>{0x00, 0x08, request::kMultipleSelection, 0x00, 0x01, 0x00, 0x00, 0x00}))
      << "at least one bit byte";
}

// Rows exist only for the first 300 items; bits of later items pass from request to answer
// unchanged. They do not count towards the limit either: five such items are set and the maximum
// is 5, yet row 299 can still be selected.
TEST_F(MultiSelectTest, ItemsBeyondTheListKeepTheProgramsBitsAndTheLengthIsSixteenBits) {
  Request40 r;
  r.items = Items(2100);  // 263 bit bytes: the length no longer fits one byte
  r.bits.assign(263, 0);
  r.bits[0] = 0x80;    // item 0
  r.bits[37] = 0x0F;   // items 300-303, beyond the 300 rows of the list
  r.bits[262] = 0x17;  // item 2099, then bits after the last item, which answer clear
  r.max = 5;
  Show(r);
  EXPECT_EQ(list.RowCount(), MultiList::kMaxRows);
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  model.Click(0);  // deselect row 0
  model.Click(299);
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(channel.At(0, 2), (std::vector<uint8_t>{0x01, 0x0E}));  // 7 + 263 = 270
  EXPECT_EQ(channel.bytes[7], 0x00);
  // Byte 37 covers items 296-303. Row 299 adds 0x10 to the 0x0F already there.
  EXPECT_EQ(channel.bytes[7 + 37], 0x1F) << "row 299 selected, items 300-303 as the program sent them";
  // Byte 262 starts at item 2096, so item 2099 is 0x10, and the 0x07 after the last item is
  // dropped.
  EXPECT_EQ(channel.bytes[7 + 262], 0x10);
}

// The count of 50 still sets the answer's size, 50 / 8 rounded up to 7 bytes, though only three
// rows exist. The maximum lies past the end of the buffer and reads as 0.
TEST_F(MultiSelectTest, RequestsCutShortGiveWhatIsPresent) {
  // N says 50 items; two are present, then the buffer ends in an unterminated item.
  FakeChannel small(32);
  MultiList smallList;
  MultiSelectModel cut{small, smallList, nullptr};
  std::vector<uint8_t> p;
  AppendU16(p, 50);
  AppendU16(p, 0);
  AppendString(p, "T");
  AppendString(p, "one");
  AppendString(p, "two");
  AppendString(p, "three and more", false);
  // 28 payload bytes after the 4 header bytes fill the 32-byte buffer exactly, so the last item
  // ends at the buffer's edge without a zero.
  ASSERT_EQ(p.size(), 28u);
  small.Request(request::kMultipleSelection, p);
  small.bytes[1] = 32;
  cut.Activate();
  cut.LoadRequest();
  EXPECT_EQ(smallList.RowCount(), 3);
  EXPECT_EQ(smallList.GetCellText(2, 0), "three and more");
  EXPECT_EQ(cut.MaxSelection(), 0);
  EXPECT_TRUE(cut.Ok());
  EXPECT_EQ(small.At(0, 2), (std::vector<uint8_t>{0x00, 7 + 7}));  // 50 items: 7 bit bytes, all clear
  EXPECT_EQ(small.At(7, 7), std::vector<uint8_t>(7, 0));
}

}  // namespace
}  // namespace torqwin::core
