/*
 * Checks the information table: pairs of name and value are loaded into a list, and the request
 * then stays open until Back() answers it. InfoPayload() composes the request, Show() activates
 * and loads, and the assertions read the list and the answer bytes.
 */
#include "core/screens/info_table_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// The count is separate from the number of pairs so that a request can promise more rows than it
// contains.
std::vector<uint8_t> InfoPayload(uint16_t count, std::string_view title, int pairs) {
  std::vector<uint8_t> p;
  AppendU16(p, count);
  AppendString(p, title);
  for (int i = 0; i < pairs; ++i) {
    AppendString(p, "Name " + std::to_string(i));
    AppendString(p, "Value " + std::to_string(i));
  }
  return p;
}

class InfoTableTest : public ::testing::Test {
 protected:
  void Show(const std::vector<uint8_t>& payload) {
    channel.Request(request::kInformationTable, payload);
    model.Activate();
    model.LoadRequest();
  }
  FakeChannel channel;
  MultiList list;
  InfoTableModel model{channel, list, nullptr};
};

TEST_F(InfoTableTest, RowsUpToThreeHundredWithAWideCounter) {
  // The values lie on both sides of the one-byte limit (255, 256) and of the row limit (300, 301).
  for (int n : {0, 1, 255, 256, 300, 301, 1000}) {
    SCOPED_TRACE(n);
    Show(InfoPayload(static_cast<uint16_t>(n), "ECU", n));
    EXPECT_EQ(list.RowCount(), std::min(n, 300));
    if (n > 0) {
      const int last = std::min(n, 300) - 1;
      EXPECT_EQ(list.GetCellText(last, 0), "Name " + std::to_string(last));
      EXPECT_EQ(list.GetCellText(last, 1), "Value " + std::to_string(last));
    }
    EXPECT_TRUE(model.Open()) << "only Back answers";
  }
  EXPECT_EQ(channel.releases, 0);
}

TEST_F(InfoTableTest, BackAnswersOneOnce) {
  Show(InfoPayload(0, "", 0));
  EXPECT_EQ(model.Title(), "") << "the screen shows the default title";
  EXPECT_TRUE(model.Back());
  // The answer is five bytes long, with 1 in byte 4 for Back.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kInformationTable, 0x00, 0x01}));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);
}

TEST_F(InfoTableTest, ACountLargerThanPresentShowsThePresentRows) {
  auto payload = InfoPayload(200, "ECU", 3);
  // The fourth name has neither a terminator nor a value, and the buffer below ends with its last
  // character. It still becomes a row, with an empty value.
  AppendString(payload, "Name without value", false);
  FakeChannel small(4 + payload.size());
  MultiList smallList;
  InfoTableModel cut{small, smallList, nullptr};
  small.Request(request::kInformationTable, payload);
  cut.Activate();
  cut.LoadRequest();
  ASSERT_EQ(smallList.RowCount(), 4);
  EXPECT_EQ(smallList.GetCellText(3, 0), "Name without value");
  EXPECT_EQ(smallList.GetCellText(3, 1), "");
  EXPECT_TRUE(cut.Back());
}

}  // namespace
}  // namespace torqwin::core
