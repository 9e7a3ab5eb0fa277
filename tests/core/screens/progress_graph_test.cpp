/*
 * Pins down the arithmetic of the inline graph, from reading a value text through placing points
 * to marking the time axis, then how row heights decide a list page, and last how a progress
 * screen answers. InlineGraph keeps its points between AddPoint calls, so the expected coordinates
 * depend on what was added before. The progress fixture keeps one model over several requests,
 * because a cancel waits in the model until the next request carries it out.
 */
#include <gtest/gtest.h>
#include <limits>

#include "core/common/request_codes.h"
#include "core/screens/inline_graph.h"
#include "core/screens/multi_list.h"
#include "core/screens/progress_model.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::FakeChannel;

// The decimal point is dropped, not applied: "12.5" becomes 125 and "-3.25" becomes -325. A text
// with no digit before the point gives 0, and numbers beyond the 64-bit range stop at its limits.
TEST(GraphValue, NumericRuleWithSaturationAndOnePoint) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"12", 12},
      {"12.5", 125},
      {"-3.25", -325},
      {"0.0", 0},
      {"1.", 1},
      {".5", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999.9", kMax},
      {"-9223372036854775808", kMin},
      {"-99999999999999999999", kMin},
      {"1.2.3", std::nullopt},
      {"1-2", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(GraphValue(c.text), c.value) << c.text;
  // An empty text passes here although GraphValue returns nothing for it, so this check does not
  // promise a value.
  EXPECT_TRUE(IsNumericValue(""));
  EXPECT_TRUE(IsNumericValue("-1.5"));
  EXPECT_FALSE(IsNumericValue("1-"));
  EXPECT_FALSE(IsNumericValue(" 1"));
}

// With 21 items the graph is three times U high, where U is the list height less 38, divided by
// 20: (1038 - 38) / 20 = 50 gives 150. A U below 35 counts as 35, hence the 105.
TEST(GraphHeight, FromTheItemCountAndTheListHeight) {
  EXPECT_EQ(GraphHeight(20, 2000), 105);
  EXPECT_EQ(GraphHeight(21, 38 + 20 * 34), 105);  // U = 34 is below 35
  EXPECT_EQ(GraphHeight(21, 38 + 20 * 50), 150);
  EXPECT_EQ(GraphHeight(21, 0), 105);
}

TEST(InlineGraph, PointsExtremesAndRescaling) {
  InlineGraph g;
  // Refused texts leave no gap: the first number accepted still starts at x 80.
  EXPECT_FALSE(g.AddPoint(" ", 1000, 105));
  EXPECT_FALSE(g.AddPoint("N/A", 1000, 105));
  ASSERT_TRUE(g.AddPoint("5", 1000, 105));
  ASSERT_TRUE(g.AddPoint("5", 1000, 105));
  // A flat line at y 5 with equal texts.
  EXPECT_EQ(g.Points()[0].x, 80);
  EXPECT_EQ(g.Points()[1].x, 88);
  EXPECT_EQ(g.Points()[1].y, 5);
  EXPECT_EQ(g.MaximumText(), g.MinimumText());
  // A new maximum rescales every point; a spread smaller than the height still scales.
  ASSERT_TRUE(g.AddPoint("7", 1000, 105));
  // By the formula used for the fourth point, 7 would land at 105 and 5 at 0; both stay 5 inside
  // the edges, at 100 and 5.
  EXPECT_EQ(g.Points()[2].y, 100);
  EXPECT_EQ(g.Points()[0].y, 5);
  ASSERT_TRUE(g.AddPoint("6", 1000, 105));
  EXPECT_EQ(g.Points()[3].y, 52);  // (6 - 5) / (2 / 105)
  EXPECT_EQ(g.MaximumText(), "7");
  EXPECT_EQ(g.MinimumText(), "5");
}

TEST(InlineGraph, SpacingAndRingReuse) {
  InlineGraph g;
  const int width = 500;  // points up to x 420
  // With room for 56 points, the remaining 144 values each push out the oldest one, which leaves
  // the texts 144 to 199.
  for (int i = 0; i < 200; ++i) g.AddPoint(std::to_string(i), width, 105);
  // 80..320 by 8 (31 points), then by 4 up to 420 (25 points).
  ASSERT_EQ(g.Points().size(), 56u);
  EXPECT_EQ(g.Points().back().x, 420);
  EXPECT_EQ(g.Points().back().text, "199");
  EXPECT_EQ(g.Points().front().text, "144");
  // Reuse moves every point 4 px left: the 8 px gaps leave the graph one by one.
  EXPECT_EQ(g.Points()[1].x - g.Points()[0].x, 4);
  // 55 gaps of 4 px put the oldest point at x 200, no longer at the starting x of 80.
  EXPECT_EQ(g.Points().front().x, 420 - 55 * 4);
}

// The time axis: seconds before the newest point, a step that keeps marks apart, each mark
// between the points around its time; nothing without times.
TEST(InlineGraph, TimeMarksCountBackFromTheNewestPoint) {
  using Marks = std::vector<std::pair<int, int>>;  // x, seconds ago
  // Times are in milliseconds and -1 means none. The value stays "5" because the marks depend on x
  // and time alone.
  const auto marksOf = [](const std::vector<int64_t>& times, int minSpacing) {
    InlineGraph g;
    for (int64_t t : times) g.AddPoint("5", 1000, 105, t);
    Marks out;
    for (const GraphTimeMark& m : GraphTimeMarks(g, minSpacing)) out.emplace_back(m.x, m.secondsAgo);
    return out;
  };
  // Nine points 500 ms apart, 8 px apart (x 80..144): 16 px a second.
  std::vector<int64_t> even;
  for (int i = 0; i < 9; ++i) even.push_back(10000 + 500 * i);
  struct Case {
    const char* name;
    std::vector<int64_t> times;
    int minSpacing;
    Marks marks;
  };
  // In the uneven case the points stand at x 80, 88 and 96. One second before the newest is time
  // 2000, halfway between 1000 and 3000, so its mark falls halfway between 88 and 96, at 92. In
  // the even cases the whole span is 4 s or 64 px, so a step of 5 s leaves the newest mark alone.
  const Case cases[] = {
      {"a second apart at 16 px", even, 16, {{144, 0}, {128, 1}, {112, 2}, {96, 3}, {80, 4}}},
      {"just over a second's width: two", even, 17, {{144, 0}, {112, 2}, {80, 4}}},
      {"five seconds are wider than the graph's span", even, 33, {{144, 0}}},
      {"slower than a mark a minute", even, 16 * 61, {{144, 0}}},
      {"uneven times: a mark between its points", {0, 1000, 3000}, 5, {{96, 0}, {92, 1}, {88, 2}, {80, 3}}},
      {"only the timed run at the end counts", {-1, -1, 0, 1000}, 8, {{104, 0}, {96, 1}}},
      {"a point out of order ends the run", {5000, 0, 1000}, 8, {{96, 0}, {88, 1}}},
      {"no times", {-1, -1, -1}, 8, {}},
      {"the newest without a time", {0, 1000, -1}, 8, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(marksOf(c.times, c.minSpacing), c.marks) << c.name;
}

TEST(MultiListHeights, PagesFollowTheSummedRowHeights) {
  MultiList list;
  list.SetPageCapacity(20);
  for (int i = 0; i < 30; ++i) list.AddRow();
  list.SetPageHeight(230, 23);
  EXPECT_EQ(list.RowsOnPage(), 10);
  // A sixth row would bring the sum to 243, over the 230 of the page.
  list.SetRowExtraHeight(2, 105);
  EXPECT_EQ(list.RowsOnPage(), 5);  // 5 x 23 + 105 = 220
  list.SetRowExtraHeight(0, 400);   // taller than the page: still one row
  EXPECT_EQ(list.RowsOnPage(), 1);
  EXPECT_TRUE(list.PageDown());
  // Paging moves on by the rows the page really showed, here one, not by the capacity of 20.
  EXPECT_EQ(list.FirstRowOfPage(), 1);
}

class ProgressModelTest : public ::testing::Test {
 protected:
  void Send(uint8_t position, const std::string& message, const std::string& title) {
    std::vector<uint8_t> p{position};
    AppendString(p, message);
    AppendString(p, title);
    channel.Request(request::kProgress, p);
    // A recognisable value the answers must still carry, which shows that the model leaves byte 3
    // alone. It has to be in place before LoadRequest, because loading already answers.
    channel.bytes[3] = 0x5A;
    model.LoadRequest();
  }
  FakeChannel channel;
  ProgressModel model{channel, nullptr};
};

TEST_F(ProgressModelTest, CancelBetweenTwoRequestsIsAnsweredOnce) {
  Send(10, "Erasing", "");
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kProgress, 0x5A, 255}));
  EXPECT_EQ(model.Title(), "");
  EXPECT_TRUE(model.MessageChanged());
  // Cancelling writes nothing by itself. The two calls merge into a single 2 in the next answer,
  // and the one after that is back to 255, meaning no cancel.
  model.Cancel();
  model.Cancel();
  Send(20, "Erasing", "Flash");
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kProgress, 0x5A, 2}));
  EXPECT_FALSE(model.MessageChanged());
  EXPECT_EQ(model.Title(), "Flash");
  Send(150, "Writing", "Flash");
  EXPECT_EQ(channel.At(0, 5)[4], 255);
  // The raw position is kept as sent; only ClampedPosition limits it to 100.
  EXPECT_EQ(model.Position(), 150);
  EXPECT_EQ(model.ClampedPosition(), 100);
  EXPECT_EQ(channel.releases, 3);
}

TEST_F(ProgressModelTest, EmptyPayloadIsAnswered) {
  // The buffer holds just the four header bytes, with no position byte to read and no room for the
  // usual fifth answer byte. The request must still be released.
  FakeChannel small(4);
  small.Request(request::kProgress, {});
  ProgressModel m(small, nullptr);
  m.LoadRequest();
  EXPECT_EQ(small.releases, 1);
  EXPECT_EQ(m.Position(), 0);
  EXPECT_EQ(m.Message(), "");
}

}  // namespace
}  // namespace torqwin::core
