#include "core/screens/menu_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;
using test::Wide;

std::vector<uint8_t> MenuPayload(uint16_t selection, uint16_t first, uint16_t count, std::string_view title,
                                 const std::vector<std::string>& items) {
  std::vector<uint8_t> p;
  AppendU16(p, selection);
  AppendU16(p, first);
  AppendU16(p, count);
  AppendString(p, title);
  for (const auto& item : items) AppendString(p, item);
  return p;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

class MenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trail.SetSwitchInProgress(false);
    list.SetPageCapacity(10);
  }
  void Show(uint16_t selection, uint16_t first, const std::string& title, const std::vector<std::string>& items) {
    channel.Request(request::kMenu, MenuPayload(selection, first, static_cast<uint16_t>(items.size()), title, items));
    model.LoadRequest();
  }

  FakeChannel channel;
  NavigationTrail trail;
  MultiList list;
  MenuModel model{channel, trail, list, [](std::string_view b) {
                    return b == "\xFF" ? std::string() : std::string(b);  // \xFF cannot be decoded
                  }};
};

// A new menu with as many items as the previous one pages from its start: the old page (rows
// 20-29) is not kept when the new request asks for item 0 (or, below, for item 12).
TEST_F(MenuModelTest, EqualSizedMenusStartTheirOwnPaging) {
  Show(25, 22, "", Numbered(30));
  ASSERT_GT(list.FirstRowOfPage(), 0);
  ASSERT_TRUE(model.ChooseItem(25));
  for (uint16_t first : {uint16_t{0}, uint16_t{9}}) {
    Show(0xFFFF, first, "", Numbered(30));
    EXPECT_EQ(list.FirstRowOfPage(), 0) << first;  // item 9 is on the first page of 10
  }
  Show(12, 12, "", Numbered(30));
  EXPECT_EQ(list.FirstRowOfPage(), 10);
}

TEST_F(MenuModelTest, ShowsItemsWithoutSelectionUnderAnEmptyTitle) {
  trail.ChooseItem({"Engine", "ABS"}, 1);
  Show(0xFFFF, 0, "", {"A", "B", "C"});
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.GetCellText(2, 0), "C");
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_TRUE(model.TitleEmpty());
  EXPECT_EQ(trail.TrailText(), "ABS");  // no node with exactly these items
  EXPECT_EQ(channel.releases, 0);       // the request stays open
  Show(0xFFFF, 0, "Systems", {"A", "B", "C"});
  EXPECT_FALSE(model.TitleEmpty());
}

TEST_F(MenuModelTest, InitialSelectionBeforeFirstItemShowsFromTheTop) {
  Show(2, 10, "", Numbered(20));
  EXPECT_EQ(model.FirstItem(), 0);
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_EQ(list.FirstRowOfPage(), 0);
  Show(15, 12, "", Numbered(30));  // selection after the first item: first item kept
  EXPECT_EQ(model.FirstItem(), 12);
  EXPECT_EQ(list.FirstRowOfPage(), 10);
}

TEST_F(MenuModelTest, ChoosingAnItemAnswersWithTheTrail) {
  Show(0xFFFF, 0, "", {"A", "B", "C"});
  ASSERT_TRUE(model.ChooseItem(1));
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0, 8), (std::vector<uint8_t>{0x00, 0x08, request::kMenu, 0x00, 0x00, 0x01, 0x00, 0x00}));
  const auto wide = Wide("MENU_CHOOSEDB");
  EXPECT_EQ(channel.At(8, wide.size()), wide);
  EXPECT_EQ(model.GuideText("Demo"), "Demo>>B");

  // The same item again, or another one, before the next request: nothing more is written.
  channel.bytes[5] = 0x77;
  EXPECT_FALSE(model.ChooseItem(1));
  EXPECT_FALSE(model.ChooseItem(2));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.bytes[5], 0x77);
}

TEST_F(MenuModelTest, AnswerCarriesTheFirstRowOfTheShownPage) {
  Show(0xFFFF, 0, "", {"Engine", "ABS"});
  ASSERT_TRUE(model.ChooseItem(0));
  Show(0xFFFF, 12, "", Numbered(30));
  ASSERT_TRUE(model.ChooseItem(15));
  EXPECT_EQ(channel.At(4, 4), (std::vector<uint8_t>{0x00, 0x0F, 0x00, 0x0A}));
  const auto wide = Wide("MENU_CHOOSEDEngine->Item 15");
  EXPECT_EQ(channel.At(8, wide.size()), wide);
}

TEST_F(MenuModelTest, BackAnswersFfffAndStepsBackOnce) {
  Show(0xFFFF, 0, "", {"Engine", "ABS"});
  model.ChooseItem(1);
  Show(1, 0, "", {"Read codes", "Clear codes"});
  ASSERT_TRUE(model.Back());
  EXPECT_EQ(channel.releases, 2);
  // Bytes from 8 on keep the request (here the item count 2): Back writes no trail.
  EXPECT_EQ(channel.At(0, 10),
            (std::vector<uint8_t>{0x00, 0x08, request::kMenu, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02}));
  EXPECT_EQ(list.SelectedCount(), 0);  // Back deselects the page
  EXPECT_EQ(trail.TrailText(), "");
  // A second Back before the next request does nothing.
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 2);
  // The next request's screen switch clears the flag; Back works again.
  trail.SetSwitchInProgress(false);
  Show(0xFFFF, 0, "", {"Engine", "ABS"});
  EXPECT_TRUE(model.Back());
}

TEST_F(MenuModelTest, ShowingAMenuOnTheTrailCutsItBack) {
  Show(0xFFFF, 0, "", {"Engine", "ABS"});
  model.ChooseItem(0);
  Show(0xFFFF, 0, "", {"Read codes", "Clear codes"});
  model.ChooseItem(1);
  EXPECT_EQ(trail.TrailText(), "Engine->Clear codes");
  Show(0xFFFF, 0, "", {"Engine", "ABS"});
  EXPECT_EQ(trail.TrailText(), "");
  ASSERT_TRUE(model.ChooseItem(1));
  const auto wide = Wide("MENU_CHOOSEDABS");
  EXPECT_EQ(channel.At(8, wide.size()), wide);
}

TEST_F(MenuModelTest, NothingAnsweredBeforeTheFirstRequest) {
  EXPECT_FALSE(model.ChooseItem(0));
  EXPECT_FALSE(model.Back());
  EXPECT_EQ(channel.releases, 0);
}

TEST(MenuModelMalformed, ShowsWhatIsPresent) {
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    std::vector<std::string> rows;
  };
  std::vector<uint8_t> countTooLarge = MenuPayload(0xFFFF, 0, 9, "", {"A", "B"});
  std::vector<uint8_t> unterminated = MenuPayload(0xFFFF, 0, 3, "", {"A"});
  AppendString(unterminated, "Tail", false);
  std::vector<uint8_t> noTitle;
  AppendU16(noTitle, 0xFFFF);
  AppendU16(noTitle, 0);
  AppendU16(noTitle, 4);
  std::vector<uint8_t> headerCut{0x00, 0x01, 0x00};
  std::vector<uint8_t> undecodable = MenuPayload(0xFFFF, 0, 2, "", {"\xFF", "ok"});
  const Case cases[] = {
      {"count larger than the strings", countTooLarge, {"A", "B"}},
      {"last string without zero", unterminated, {"A", "Tail"}},
      {"no title", noTitle, {}},
      {"header cut short", headerCut, {}},
      {"undecodable item shows empty", undecodable, {"", "ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeChannel channel(4 + c.payload.size());  // the buffer ends where the payload ends
    channel.Request(request::kMenu, c.payload);
    NavigationTrail trail;
    MultiList list;
    MenuModel model(channel, trail, list,
                    [](std::string_view b) { return b == "\xFF" ? std::string() : std::string(b); });
    model.LoadRequest();
    ASSERT_EQ(list.RowCount(), static_cast<int>(c.rows.size()));
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(list.GetCellText(static_cast<int>(i), 0), c.rows[i]);
    if (!c.rows.empty()) {
      EXPECT_TRUE(model.ChooseItem(static_cast<int>(c.rows.size()) - 1));
    }
    EXPECT_FALSE(model.ChooseItem(static_cast<int>(c.rows.size())));
  }
}

TEST(MenuModelLimits, AtMostThreeHundredRowsAndTheAnswerStaysInTheBuffer) {
  FakeChannel channel;
  std::vector<std::string> items = Numbered(400);
  channel.Request(request::kMenu, MenuPayload(0xFFFF, 0, 400, "", items));
  NavigationTrail trail;
  MultiList list;
  MenuModel model(channel, trail, list, nullptr);
  model.LoadRequest();
  EXPECT_EQ(list.RowCount(), 300);

  // One huge item: the trail text is cut so that the answer ends before the key mailbox.
  std::vector<uint8_t> payload = MenuPayload(0xFFFF, 0, 1, "", {std::string(40000, 'x')});
  channel.Request(request::kMenu, payload);
  channel.bytes[0xFFFC] = 0x12;
  model.LoadRequest();
  ASSERT_TRUE(model.ChooseItem(0));
  EXPECT_EQ(channel.bytes[0xFFFC], 0x12);
  EXPECT_EQ(channel.bytes[0xFFFA], 0);
  EXPECT_EQ(channel.bytes[0xFFFB], 0);
}

// The first item is kept unless the initial selection lies before it: a selection equal to it
// keeps the page that shows it, and the answer carries that page's first row.
TEST_F(MenuModelTest, SelectionEqualToTheFirstItemKeepsItsPage) {
  struct Case {
    uint16_t selection;
    uint16_t first;
    uint16_t firstItem;  // after the request
    int pageFirstRow;
  };
  const Case cases[] = {
      {11, 12, 0, 0},    // before the first item: from the top
      {12, 12, 12, 10},  // equal: the first item stays
      {13, 12, 12, 10},  // after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("selection " + std::to_string(c.selection) + ", first item " + std::to_string(c.first));
    Show(c.selection, c.first, "", Numbered(30));
    EXPECT_EQ(model.FirstItem(), c.firstItem) << "first item after the request";
    EXPECT_EQ(list.FirstRowOfPage(), c.pageFirstRow) << "page shown";
    EXPECT_TRUE(list.IsSelected(c.selection)) << "the selected row is selected";
    ASSERT_TRUE(model.ChooseItem(c.selection));
    const auto page = static_cast<uint8_t>(c.pageFirstRow);
    EXPECT_EQ(channel.At(4, 4), (std::vector<uint8_t>{0x00, static_cast<uint8_t>(c.selection), 0x00, page}))
        << "the answer carries the item and the first row of the page shown";
  }
}

// A first item on a page boundary shows the page it starts, not the one before it.
TEST_F(MenuModelTest, FirstItemOnAPageBoundaryShowsThatPage) {
  struct Case {
    uint16_t first;
    int pageFirstRow;
  };
  const Case cases[] = {{9, 0}, {10, 10}, {11, 10}, {19, 10}, {20, 20}, {29, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE("first item " + std::to_string(c.first) + " with ten rows a page");
    Show(0xFFFF, c.first, "", Numbered(30));
    EXPECT_EQ(list.FirstRowOfPage(), c.pageFirstRow) << "page shown";
    ASSERT_TRUE(model.ChooseItem(c.first));
    EXPECT_EQ(channel.At(6, 2), (std::vector<uint8_t>{0x00, static_cast<uint8_t>(c.pageFirstRow)}))
        << "first row of the page answered";
  }
}

}  // namespace
}  // namespace torqwin::core
