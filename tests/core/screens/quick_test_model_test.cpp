/*
 * Plays the other side of a polled screen: loading a request answers it at once with the user's
 * last action, or with 0xFF when there was none. Clicks, Back and Toggle only store an action in
 * the model, so what they send shows after the next Poll. The action also goes behind the last row
 * of the request, if it fits there. The rows themselves land in a MultiList that the model shares
 * with the test.
 */
#include "core/screens/quick_test_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// Rows of "Test i" / "OK"; `control` 0 = no control word.
std::vector<uint8_t> QuickPayload(int rows, uint16_t control, std::string_view title = "Quick test") {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(rows));
  AppendString(p, title);
  if (control != 0) AppendU16(p, control);
  for (int i = 0; i < rows; ++i) {
    AppendString(p, "Test " + std::to_string(i));
    AppendString(p, "OK");
  }
  return p;
}

class QuickTestTest : public ::testing::Test {
 protected:
  // Sends a request; `activate` for the first request after the screen was switched to.
  size_t Poll(const std::vector<uint8_t>& payload, bool activate = false) {
    channel.Request(request::kQuickTest, payload);
    if (activate) model.Activate();
    model.LoadRequest();
    return 4 + payload.size();  // where the copy of the action stands
  }

  FakeChannel channel;
  MultiList list;
  QuickTestModel model{channel, list, nullptr};
};

TEST_F(QuickTestTest, EveryRequestIsAnsweredAtOnceWithTheLastAction) {
  const size_t end = Poll(QuickPayload(3, 0), true);
  EXPECT_EQ(channel.releases, 1);
  // Loading alone has answered; no user action was needed.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kQuickTest, 0x00, 0xFF}));
  EXPECT_EQ(channel.bytes[end], 0xFF) << "the action is copied after the last row";
  // 0xEE is what the fake channel holds where nothing was written, so the copy is one byte long.
  EXPECT_EQ(channel.bytes[end + 1], 0xEE);

  EXPECT_TRUE(model.ClickRow(2));
  Poll(QuickPayload(3, 0));
  // A row click sends action 13 and the row index in two bytes, high byte first, which makes the
  // length 7. The copy behind the rows carries the same three bytes without the header.
  EXPECT_EQ(channel.At(0, 7), (std::vector<uint8_t>{0x00, 0x07, request::kQuickTest, 0x00, 13, 0x00, 0x02}));
  EXPECT_EQ(channel.At(end, 3), (std::vector<uint8_t>{13, 0x00, 0x02}));
  // An action goes out with one answer only; the next poll reports none again.
  Poll(QuickPayload(3, 0));
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kQuickTest, 0x00, 0xFF}));

  // There is room for one pending action, so Back, sent as 2, replaces the click on row 1.
  model.ClickRow(1);
  model.Back();  // the last action wins
  Poll(QuickPayload(3, 0));
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kQuickTest, 0x00, 0x02}));
  EXPECT_FALSE(model.ClickRow(3));
}

TEST_F(QuickTestTest, ToggleStopThenActivate) {
  Poll(QuickPayload(2, 1), true);
  EXPECT_TRUE(model.ToggleShown());
  EXPECT_EQ(model.ToggleLabel(), kTextStop);
  EXPECT_EQ(list.GetCellText(0, 0), "Test 0") << "the rows follow the control word";
  // The label changes on the press, before the answer goes out. Stop sends 1 and Activate sends
  // 29. The poll in between repeats control word 1 without resetting the label, otherwise the
  // second press would send 1 again.
  EXPECT_TRUE(model.Toggle());
  EXPECT_EQ(model.ToggleLabel(), kTextActivate);
  Poll(QuickPayload(2, 1));
  EXPECT_EQ(channel.bytes[4], 1);
  EXPECT_TRUE(model.Toggle());
  EXPECT_EQ(model.ToggleLabel(), kTextStop);
  Poll(QuickPayload(2, 1));
  EXPECT_EQ(channel.bytes[4], 29);
}

TEST_F(QuickTestTest, ControlWordTwoDisablesTheToggleAndOtherValuesAreRows) {
  Poll(QuickPayload(1, 2), true);
  EXPECT_TRUE(model.ToggleShown());
  EXPECT_FALSE(model.ToggleEnabled());
  EXPECT_FALSE(model.Toggle());

  // 0x00 0x05 after the title is no control word: the rows start right after the title.
  std::vector<uint8_t> p;
  AppendU16(p, 1);
  AppendString(p, "T");
  // Read as row data, the 0x00 is an empty first cell, and the 0x05 becomes the first character of
  // the second cell.
  p.push_back(0x00);
  p.push_back(0x05);
  AppendString(p, "right");
  Poll(p, true);
  EXPECT_FALSE(model.ToggleShown());
  EXPECT_EQ(list.GetCellText(0, 0), "");
  EXPECT_EQ(list.GetCellText(0, 1), "\x05right");
}

TEST_F(QuickTestTest, TheCopyIsWrittenOnlyWhereItFits) {
  // The last row ends two bytes before the end: action 13 needs three.
  auto payload = QuickPayload(1, 0);
  // The answer at the start of the buffer has room enough; only the copy is dropped, and whole
  // rather than cut to two bytes.
  FakeChannel small(4 + payload.size() + 2);
  MultiList smallList;
  QuickTestModel model2{small, smallList, nullptr};
  small.Request(request::kQuickTest, payload);
  model2.Activate();
  model2.LoadRequest();
  model2.ClickRow(0);
  // The click is stored after the first answer, so it takes a second request to carry it out.
  small.Request(request::kQuickTest, payload);
  model2.LoadRequest();
  EXPECT_EQ(small.At(0, 7), (std::vector<uint8_t>{0x00, 0x07, request::kQuickTest, 0x00, 13, 0x00, 0x00}));
  EXPECT_EQ(small.At(4 + payload.size(), 2), (std::vector<uint8_t>{0xEE, 0xEE})) << "no partial copy";
  // One byte fits.
  small.Request(request::kQuickTest, payload);
  model2.LoadRequest();
  EXPECT_EQ(small.At(4 + payload.size(), 2), (std::vector<uint8_t>{0xFF, 0xEE}));

  // A row count larger than present: the rows run to the end, no copy, still an answer.
  auto many = QuickPayload(1, 0);
  // The low byte of the row count: 50 rows are announced and one is present. The channel ends with
  // that row, which leaves no room for a copy either.
  many[1] = 50;
  FakeChannel exact(4 + many.size());
  MultiList exactList;
  QuickTestModel model3{exact, exactList, nullptr};
  exact.Request(request::kQuickTest, many);
  model3.Activate();
  model3.LoadRequest();
  EXPECT_EQ(exactList.RowCount(), 1);
  EXPECT_EQ(exact.releases, 1);
}

TEST_F(QuickTestTest, RowsAreReplacedInPlaceOrRefilled) {
  list.SetPageCapacity(2);
  Poll(QuickPayload(5, 0), true);
  // With two rows to a page this moves to row 2, so a refill would show as a jump back to row 0,
  // as the request with four rows does below.
  list.PageDown();
  Poll(QuickPayload(5, 0, "again"));
  EXPECT_EQ(list.FirstRowOfPage(), 2) << "same row count: texts replaced, page kept";
  EXPECT_EQ(model.Title(), "again");
  Poll(QuickPayload(4, 0));
  EXPECT_EQ(list.FirstRowOfPage(), 0);
  EXPECT_EQ(list.RowCount(), 4);
}

}  // namespace
}  // namespace torqwin::core
