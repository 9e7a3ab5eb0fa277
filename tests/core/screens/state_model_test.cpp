/*
 * Drives StateModel the way a polling program does: a payload goes into a fake channel,
 * LoadRequest takes it over into texts, buttons and the list, and a nine-byte answer comes back.
 * What the user does between two polls is kept and leaves with the next answer, after which the
 * answers return to 0xFF for no action. The fixture's channel, list and model carry their state
 * from poll to poll within a test, so the order of the calls matters. The tests call Activate
 * before their first poll.
 */
#include "core/screens/state_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// The table's header as sent: rows is the number of rows in this payload, total the length of the
// whole list and first the position of the first row sent. {5, 25, 20} is thus the last page of 25
// rows.
struct Table {
  uint16_t rows, total, first;
};

// Lays the payload out in the order the model reads it: button count, layout, title, four texts, a
// label and an attribute byte per button, then the optional table behind a byte of 1. The button
// count is not checked against the labels, so the caller must pass as many labels as it announces.
std::vector<uint8_t> StatePayload(uint16_t buttons, uint16_t layout,
                                  const std::vector<std::pair<std::string, uint8_t>>& labels,
                                  const Table* table = nullptr) {
  std::vector<uint8_t> p;
  AppendU16(p, buttons);
  AppendU16(p, layout);
  AppendString(p, "Injector test");
  for (const char* t : {"Heading", "12.5 V", "Bottom left", "Bottom right"}) AppendString(p, t);
  for (const auto& [label, attr] : labels) {
    AppendString(p, label);
    p.push_back(attr);
  }
  if (table != nullptr) {
    p.push_back(1);
    AppendU16(p, table->rows);
    AppendU16(p, table->total);
    AppendU16(p, table->first);
    for (int i = 0; i < table->rows; ++i) {
      // A row is sent as name, unit, value, while the list shows name, value, unit: "rpm" is sent
      // second and read back from column 2.
      AppendString(p, "Item " + std::to_string(table->first + i));
      AppendString(p, "rpm");
      AppendString(p, std::to_string(800 + i));
    }
  }
  return p;
}

class StateTest : public ::testing::Test {
 protected:
  void Poll(const std::vector<uint8_t>& payload) {
    channel.Request(request::kStateScreen, payload);
    model.LoadRequest();
  }
  std::vector<uint8_t> Answer() const { return channel.At(0, 9); }
  // The position goes out high byte first, so 10 becomes 0x00 0x0A and 300 becomes 0x01 0x2C. Byte
  // 1 is the length of the answer, 9.
  static std::vector<uint8_t> Expected(uint8_t action, uint16_t position, uint8_t rows) {
    return {0x00,
            0x09,
            request::kStateScreen,
            0x00,
            action,
            static_cast<uint8_t>(position >> 8),
            static_cast<uint8_t>(position),
            0x00,
            rows};
  }

  FakeChannel channel;
  MultiList list;
  // Declared last because it is built from channel and list, and members are constructed in the
  // order of their declaration.
  StateModel model{channel, list, nullptr};
};

// In the answers 14 stands for page down, 15 for page up and 0xFF for no action. The position
// beside them is the first row wanted: 0 + 10 = 10 for the first step down.
TEST_F(StateTest, PagingByTheProgramWithThePageStack) {
  model.Activate();
  Table page1{10, 25, 0};
  Poll(StatePayload(0, 5, {}, &page1));
  EXPECT_EQ(Answer(), Expected(0xFF, 0, 10));
  EXPECT_FALSE(model.PageUpEnabled());
  EXPECT_TRUE(model.PageDownEnabled());
  EXPECT_EQ(list.GetCellText(3, 0), "Item 3");
  EXPECT_EQ(list.GetCellText(3, 1), "803");
  EXPECT_EQ(list.GetCellText(3, 2), "rpm");

  EXPECT_TRUE(model.PageDown());
  // Paging down is locked until the program has been polled again. A second press now would still
  // be reckoned from the first page.
  EXPECT_FALSE(model.PageDownEnabled());
  Poll(StatePayload(0, 5, {}, &page1));  // the poll before the program has moved
  EXPECT_EQ(Answer(), Expected(14, 10, 10));

  Table page2{10, 25, 10};
  Poll(StatePayload(0, 5, {}, &page2));
  EXPECT_EQ(Answer(), Expected(0xFF, 10, 10));
  Table page3{5, 25, 20};
  EXPECT_TRUE(model.PageDown());
  Poll(StatePayload(0, 5, {}, &page3));
  // The answer carries 10 rows although this page holds 5.
  EXPECT_EQ(Answer(), Expected(14, 20, 10));
  EXPECT_FALSE(model.PageDownEnabled()) << "20 + 5 rows reach the total";
  EXPECT_EQ(model.PageStackDepth(), 2);

  // The way back comes from the stack, which holds 0 and 10 here. Subtracting the 5 rows shown
  // from 20 would land on 15 instead of on 10, where the second page began.
  EXPECT_TRUE(model.PageUp());
  Poll(StatePayload(0, 5, {}, &page3));
  EXPECT_EQ(Answer(), Expected(15, 10, 10));
  Poll(StatePayload(0, 5, {}, &page2));
  EXPECT_TRUE(model.PageUp());
  Poll(StatePayload(0, 5, {}, &page2));
  EXPECT_EQ(Answer(), Expected(15, 0, 10));
  EXPECT_EQ(model.PageStackDepth(), 0);
  Poll(StatePayload(0, 5, {}, &page1));
  EXPECT_FALSE(model.PageUp()) << "nothing to go back to";
}

TEST_F(StateTest, ThePageStackStopsAtThreeHundred) {
  model.Activate();
  for (int i = 0; i < kStatePageStackDepth; ++i) {
    // One row per page and a total of 1000 keep more rows ahead throughout, so the full stack is
    // the one thing that can stop the paging after 300 steps.
    Table t{1, 1000, static_cast<uint16_t>(i)};
    Poll(StatePayload(0, 5, {}, &t));
    ASSERT_TRUE(model.PageDown()) << i;
  }
  Table t{1, 1000, 300};
  Poll(StatePayload(0, 5, {}, &t));
  EXPECT_EQ(model.PageStackDepth(), kStatePageStackDepth);
  EXPECT_FALSE(model.PageDownEnabled());
  EXPECT_FALSE(model.PageDown());
}

TEST_F(StateTest, ButtonsAndTheirEnabledBits) {
  model.Activate();
  // Bit 2 (0x04) of the attribute enables a button. The second one has the bit but no label, the
  // third a label but no bit, and neither can be pressed.
  Poll(StatePayload(3, 8, {{"Start", 0x04}, {"", 0x04}, {"Stop", 0x00}}));
  EXPECT_EQ(model.CurrentLayout(), StateModel::kText);
  EXPECT_EQ(model.Texts()[1], "12.5 V");
  EXPECT_EQ(model.Buttons()[0].label, "Start");
  EXPECT_TRUE(model.Buttons()[0].enabled);
  EXPECT_FALSE(model.PressButton(1)) << "an empty label hides the button";
  EXPECT_FALSE(model.PressButton(2)) << "attribute without bit 2: disabled";
  // Index 3 lies past the three buttons sent and is refused.
  EXPECT_FALSE(model.PressButton(3));
  EXPECT_TRUE(model.PressButton(0));
  // The press made before this poll leaves with its answer, and the same poll enables Stop for the
  // next press.
  Poll(StatePayload(3, 8, {{"Start", 0x04}, {"", 0x04}, {"Stop", 0x04}}));
  EXPECT_EQ(Answer(), Expected(16, 0, 0));
  EXPECT_TRUE(model.PressButton(2));
  model.ValueFieldClicked();  // the last action wins
  Poll(StatePayload(0, 12, {}));
  EXPECT_EQ(Answer(), Expected(20, 0, 0));
  EXPECT_EQ(model.Buttons()[0].label, "") << "B = 0 hides every button";
}

TEST_F(StateTest, MoreThanFourButtonsOrAnUnknownLayoutChangeNothing) {
  model.Activate();
  // A valid table and button come first, so that there is something the refused requests could
  // damage.
  Table t{2, 2, 0};
  Poll(StatePayload(1, 3, {{"Go", 4}}, &t));
  // {5, 3} fails by its button count alone, the other three by their layout alone, so each check
  // is tested without the other.
  for (const auto& [buttons, layout] : {std::pair{5, 3}, std::pair{1, 0}, std::pair{1, 4}, std::pair{1, 13}}) {
    SCOPED_TRACE(std::to_string(buttons) + "/" + std::to_string(layout));
    std::vector<std::pair<std::string, uint8_t>> labels(static_cast<size_t>(buttons), {"X", 0});
    channel.releases = 0;
    Poll(StatePayload(static_cast<uint16_t>(buttons), static_cast<uint16_t>(layout), labels));
    EXPECT_EQ(channel.releases, 1) << "still answered";
    // The 2 is the row count of the table that was kept.
    EXPECT_EQ(Answer(), Expected(0xFF, 0, 2));
    EXPECT_EQ(model.CurrentLayout(), StateModel::kTable);
    EXPECT_EQ(model.Buttons()[0].label, "Go");
    EXPECT_EQ(list.RowCount(), 2);
  }
}

TEST_F(StateTest, TablesOfMoreThanTenRowsAndCutRequests) {
  model.Activate();
  Table t{4, 4, 0};
  Poll(StatePayload(0, 3, {}, &t));
  // Ten rows are accepted in the paging test, so 11 is the first count refused.
  Table big{11, 30, 0};
  Poll(StatePayload(0, 3, {}, &big));
  EXPECT_EQ(list.RowCount(), 4) << "the table stays as it was";
  EXPECT_EQ(Answer(), Expected(0xFF, 0, 4));

  // Layout 3 then 11: the list is cleared and hidden.
  Poll(StatePayload(0, 11, {}));
  EXPECT_FALSE(model.HasTable());
  EXPECT_EQ(list.RowCount(), 0);

  // A table whose rows end early: the present rows are shown.
  auto payload = StatePayload(0, 5, {}, &t);
  payload.resize(payload.size() - 15);  // the last row is missing
  // Sized to the cut payload plus 4 bytes, so no left-over bytes can pass for the fourth row. The
  // header still announces 4 rows, and the model must stop at the end of the data and release the
  // channel all the same.
  FakeChannel small(4 + payload.size());
  MultiList smallList;
  StateModel cut{small, smallList, nullptr};
  small.Request(request::kStateScreen, payload);
  cut.Activate();
  cut.LoadRequest();
  EXPECT_EQ(smallList.RowCount(), 3);
  EXPECT_EQ(small.releases, 1);
}

}  // namespace
}  // namespace torqwin::core
