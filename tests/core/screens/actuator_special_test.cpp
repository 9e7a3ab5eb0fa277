#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "core/screens/actuator_model.h"
#include "core/screens/special_func_model.h"
#include "screen_data_fixture.h"

namespace torqwin::core {
namespace {

using test::AppendKey;
using test::AppendString;
using test::AppendU16;
using test::FakeChannel;
using test::Key;

ItemKey ItemN(uint8_t n) { return Key(0, 1, 0, 0, 0, n); }
// Keys for button captions, kept apart from the items by the second byte.
ItemKey TextN(uint8_t n) { return Key(0, 2, 0, 0, 0, n); }

// Writes a key and one state byte per button. The count is not written here, because the title
// stands between it and the buttons.
void AppendButtons(std::vector<uint8_t>& p, const std::vector<std::pair<ItemKey, uint8_t>>& buttons) {
  for (const auto& [key, state] : buttons) AppendKey(p, key), p.push_back(state);
}

class ItemScreenTest : public test::ScreenDataTest {
 protected:
  void SetUp() override {
    test::ScreenDataTest::SetUp();
    WriteDb("EN_DS.DB", {{ItemN(1), {"Engine speed", "rpm"}}, {ItemN(2), {"Vehicle speed", "km/h"}}});
    WriteDb("EN_TXT.DB", {{TextN(1), {"Start"}}, {TextN(2), {"Stop"}}, {TextN(3), {"Fan"}}});
    // Bytes 0xFFFC to 0xFFFF are the mailbox for button keys. It starts at zero, so the first key
    // posted gets number 1.
    std::fill(channel.bytes.begin() + 0xFFFC, channel.bytes.end(), uint8_t{0});
  }
  // Places a request without disturbing the mailbox: its four bytes are saved before the call to
  // Request and put back afterwards. A key posted under one request can thus still be waiting at
  // the next.
  void Send(uint8_t code, uint8_t flag, const std::vector<uint8_t>& payload) {
    const auto mailbox = channel.At(0xFFFC, 4);
    channel.Request(code, payload);
    std::copy(mailbox.begin(), mailbox.end(), channel.bytes.begin() + 0xFFFC);
    // Byte 3 holds the layout or mode and must be set before the model's LoadRequest reads it.
    channel.bytes[3] = flag;
  }
  // These stand in the base class so that they are constructed before the models of the derived
  // fixtures, which are built on them, and destroyed after them.
  FakeChannel channel;
  MultiList list;
  NavigationTrail trail;
};

// Writes the fields in the order the model reads them: button count, title, buttons, optional
// headers, one zero byte, row count, rows of three strings, optional help. Nothing in the payload
// marks where a part begins, so a field left out or added shifts all that follows.
std::vector<uint8_t> ActuatorRequest(const std::vector<std::pair<ItemKey, uint8_t>>& buttons,
                                     const std::vector<std::array<std::string, 3>>& textItems,
                                     const std::string& help = "", const std::vector<std::string>* headers = nullptr) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(buttons.size()));
  AppendString(p, "Fuel pump");
  AppendButtons(p, buttons);
  // A null pointer leaves the whole block out, count included; the layout byte passed to Load has
  // to match.
  if (headers) {
    AppendU16(p, static_cast<uint16_t>(headers->size()));
    for (const auto& h : *headers) AppendString(p, h);
  }
  p.push_back(0);
  AppendU16(p, static_cast<uint16_t>(textItems.size()));
  for (const auto& item : textItems)
    for (const auto& s : item) AppendString(p, s);
  // An empty help text is not written at all, so the payload then ends with the last row.
  if (!help.empty()) AppendString(p, help);
  return p;
}

class ActuatorModelTest : public ItemScreenTest {
 protected:
  void Load(uint8_t layout, const std::vector<uint8_t>& p) {
    Send(request::kActuatorTest, layout, p);
    model.LoadRequest();
  }
  ActuatorModel model{channel, list, trail, test::TestDecode};
};

// State 2 disables a button, 0 and 1 leave it enabled: here the middle one can't be pressed.
const std::vector<std::pair<ItemKey, uint8_t>> kThree{{TextN(1), 0}, {TextN(2), 2}, {TextN(3), 1}};

TEST_F(ActuatorModelTest, WaitModeHoldsUntilAButtonAnswersItsIndex) {
  Load(0x8F, ActuatorRequest({{TextN(1), 0}, {TextN(3), 0}, {TextN(2), 0}}, {{"Pump", "on", ""}}));
  EXPECT_TRUE(model.WaitMode());
  EXPECT_EQ(channel.releases, 0);
  EXPECT_EQ(model.PressButton(1), ActuatorModel::PressResult::Answered);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kActuatorTest, 0x8F, 1}));
  EXPECT_EQ(model.PressButton(0), ActuatorModel::PressResult::Ignored);
  EXPECT_EQ(channel.releases, 1);
}

TEST_F(ActuatorModelTest, MailboxModeAnswersAtOnceAndPostsButtonKeys) {
  Load(0x80, ActuatorRequest(kThree, {{"Pump", "on", ""}}));
  EXPECT_FALSE(model.WaitMode());
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kActuatorTest, 0x80, 255}));
  ASSERT_EQ(model.Buttons().size(), 3u);
  EXPECT_EQ(model.Buttons()[0].caption, "Start");
  EXPECT_FALSE(model.Buttons()[1].enabled);  // state byte 2
  EXPECT_EQ(model.PressButton(1), ActuatorModel::PressResult::Ignored);
  EXPECT_EQ(model.PressButton(2), ActuatorModel::PressResult::Posted);
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, 3, 0x55}));
  EXPECT_EQ(model.PressButton(0), ActuatorModel::PressResult::Queued);
  // Start held or hammered while it waits is one press; Stop pressed after it is kept.
  EXPECT_EQ(model.PressButton(0), ActuatorModel::PressResult::Queued);
  EXPECT_EQ(model.WaitingKeys(), 1u);
  EXPECT_EQ(model.PressButton(2), ActuatorModel::PressResult::Queued);
  EXPECT_EQ(model.WaitingKeys(), 2u);
  // The next request posts the waiting key once the program has taken the first.
  channel.bytes[0xFFFD] = 1;
  Load(0x80, ActuatorRequest(kThree, {{"Pump", "on", ""}}));
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{2, 1, 1, 0x55}));
  EXPECT_EQ(model.WaitingKeys(), 1u);
  EXPECT_EQ(channel.releases, 2);
}

TEST_F(ActuatorModelTest, FortyButtonsAreReadButThirtyTwoShownAndTheHelpFollows) {
  std::vector<std::pair<ItemKey, uint8_t>> forty(40, {TextN(1), 0});
  // One row more than the 300 shown. The buttons and rows that are not shown must still be read,
  // or the help text would be taken from the wrong place.
  std::vector<std::array<std::string, 3>> many(301, {"Valve", "1", ""});
  Load(0x80, ActuatorRequest(forty, many, "Press Start to run the pump."));
  EXPECT_EQ(model.Buttons().size(), 32u);
  EXPECT_EQ(list.RowCount(), 300);
  EXPECT_EQ(model.HelpText(), "Press Start to run the pump.");
  EXPECT_TRUE(model.HelpChanged());
  EXPECT_EQ(model.Columns(), 2);  // no unit
  // Without the unit column the widths are split 60 to 40.
  EXPECT_EQ(model.ColumnWidths(1000), (std::vector<int>{600, 400}));
  Load(0x80, ActuatorRequest(forty, many, "Press Start to run the pump."));
  // The same text again is no change, although the request was loaded anew.
  EXPECT_FALSE(model.HelpChanged());
}

TEST_F(ActuatorModelTest, ColumnBlockReadsEveryHeaderAndShowsSix) {
  const std::vector<std::string> headers{"A", "B", "C", "D", "E", "F", "G", "H"};
  Load(0x82, ActuatorRequest(kThree, {{"Pump", "on", "V"}}, "help", &headers));
  // All eight headers have to be read to reach the rows behind them, but only six are kept.
  EXPECT_EQ(model.Headers().size(), 6u);
  EXPECT_EQ(model.Columns(), 6);
  EXPECT_EQ(list.GetCellText(0, 0), "Pump");
  EXPECT_EQ(model.HelpText(), "help");
  Load(0x83, ActuatorRequest(kThree, {{"Pump", "on", "V"}}));
  // The layout byte alone makes the difference here: the same rows take one column under 0x83 and
  // three under 0x80.
  EXPECT_EQ(model.Columns(), 1);
  Load(0x80, ActuatorRequest(kThree, {{"Pump", "on", "V"}}));
  EXPECT_EQ(model.Columns(), 3);
  EXPECT_EQ(model.ColumnWidths(1000), (std::vector<int>{600, 200, 200}));
}

TEST_F(ActuatorModelTest, IdItemsAreResolvedAndCached) {
  std::vector<uint8_t> p;
  AppendU16(p, 1);
  AppendString(p, "");
  AppendButtons(p, {{TextN(1), 0}});
  p.push_back(0);
  AppendU16(p, 2);
  AppendKey(p, ItemN(1)), AppendString(p, "800");
  AppendKey(p, ItemN(7)), AppendString(p, "1");
  Load(0xFF, p);
  EXPECT_EQ(list.GetCellText(0, 0), "Engine speed");
  EXPECT_EQ(list.GetCellText(1, 0), "????");
  EXPECT_FALSE(model.KeyCacheUsed());
  // A quick test records the pick in the trail before the answer.
  ASSERT_TRUE(model.ChooseRow(1, "Demo >> Quick Test"));
  EXPECT_EQ(channel.At(0, 8), (std::vector<uint8_t>{0, 5, request::kActuatorTest, 0xFF, 255, 0x01, 0, 1}));
  EXPECT_EQ(trail.TrailText(), "????");
  EXPECT_FALSE(model.ChooseRow(0, ""));
  Load(0xFF, p);
  EXPECT_TRUE(model.KeyCacheUsed());
  EXPECT_EQ(list.GetCellText(0, 1), "800");
}

// Builds the payload of the special function screen. The numbers at the end come after the rows
// and the message, so they are read correctly only if everything before them was.
std::vector<uint8_t> SpecialRequest(const std::vector<std::pair<ItemKey, uint8_t>>& buttons, uint8_t form,
                                    const std::vector<std::pair<ItemKey, std::string>>& rows,
                                    const std::string& message, uint16_t low, uint16_t high, uint16_t position) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(buttons.size()));
  AppendString(p, "Service reset");
  AppendButtons(p, buttons);
  p.push_back(form);
  AppendU16(p, static_cast<uint16_t>(rows.size()));
  for (const auto& [key, value] : rows) {
    AppendKey(p, key);
    // Form 1 puts a second key between the item and its value; a reader that missed it would take
    // key bytes for text.
    if (form == 1) AppendKey(p, TextN(9));
    AppendString(p, value);
  }
  AppendString(p, message);
  AppendU16(p, low), AppendU16(p, high), AppendU16(p, position);
  return p;
}

class SpecialFuncModelTest : public ItemScreenTest {
 protected:
  void Load(uint8_t mode, const std::vector<uint8_t>& p) {
    Send(request::kSpecialFunction, mode, p);
    model.LoadRequest();
  }
  SpecialFuncModel model{channel, list, test::TestDecode};
};

TEST_F(SpecialFuncModelTest, AtOnceModeDeliversAPressWithTheNextRequest) {
  const auto p = SpecialRequest({{TextN(1), 0}, {TextN(2), 0}}, 0, {{ItemN(1), "800"}}, "Resetting", 0, 100, 40);
  Load(0x00, p);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kSpecialFunction, 0x00, 255}));
  EXPECT_TRUE(model.PressButton(1));
  EXPECT_EQ(channel.releases, 1);
  Load(0x00, p);
  EXPECT_EQ(channel.At(0, 5)[4], 1);
  Load(0x00, p);
  EXPECT_EQ(channel.At(0, 5)[4], 255);
  EXPECT_EQ(channel.releases, 3);
  EXPECT_EQ(model.StatusLine(), "Engine speed 800 rpm");
  EXPECT_EQ(model.ProgressPosition(), 40);
}

TEST_F(SpecialFuncModelTest, WaitModeAnswersTheButtonOnce) {
  const auto p = SpecialRequest({{TextN(1), 0}, {TextN(2), 0}, {TextN(3), 0}}, 0, {}, "", 0, 100, 0);
  Load(0xFF, p);
  EXPECT_TRUE(model.Waiting());
  EXPECT_EQ(model.Message(), "1");
  EXPECT_TRUE(model.PressButton(2));
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, request::kSpecialFunction, 0xFF, 2}));
  EXPECT_EQ(channel.releases, 1);
  // A second press finds no request: it is kept for the next one.
  EXPECT_TRUE(model.PressButton(0));
  EXPECT_EQ(channel.releases, 1);
  Load(0x8F, p);
  EXPECT_EQ(channel.At(0, 5)[4], 0);
  EXPECT_EQ(channel.releases, 2);
}

// A kept press answers only a request that shows the buttons it was pressed on; on another
// question it is dropped, once, and the screen is told.
TEST_F(SpecialFuncModelTest, AKeptPressGoesOnlyToARequestWithTheSameButtons) {
  // Both requests have two buttons and differ only in the first key, so comparing the number of
  // buttons would not tell them apart.
  const auto question = SpecialRequest({{TextN(1), 0}, {TextN(2), 0}}, 0, {}, "", 0, 100, 0);
  const auto other = SpecialRequest({{TextN(3), 0}, {TextN(2), 0}}, 0, {}, "", 0, 100, 0);
  // Wait mode: the press after the answer is kept; the next request asks something else.
  Load(0xFF, question);
  EXPECT_TRUE(model.PressButton(1));
  // The press before has already answered the request, so this one is kept for the next.
  EXPECT_TRUE(model.PressButton(0));
  EXPECT_EQ(channel.releases, 1);
  Load(0xFF, other);
  EXPECT_TRUE(model.Waiting());
  // The kept press is not used as an answer to the other question: the count stays at 1 and the
  // user must choose.
  EXPECT_EQ(channel.releases, 1);
  EXPECT_TRUE(model.TakeDroppedPress());
  // Asking once clears the flag, so one lost press is reported once.
  EXPECT_FALSE(model.TakeDroppedPress());
  // At once: a press kept for the same buttons goes with the next request, not to another one.
  Load(0x00, question);
  EXPECT_TRUE(model.PressButton(1));
  Load(0x00, question);
  EXPECT_EQ(channel.At(0, 5)[4], 1);
  EXPECT_TRUE(model.PressButton(1));
  Load(0x00, other);
  // This mode must answer at once, so the answer goes out without a button.
  EXPECT_EQ(channel.At(0, 5)[4], kSpecialKeyNone);
  EXPECT_TRUE(model.TakeDroppedPress());
}

// The position is read as a signed 16-bit number: 65531 means -5 and becomes 0, where an unsigned
// reading would end up at 100. If the upper end lies below the lower, it is raised to it: 50 to 10
// becomes 50 to 50, and the position follows.
TEST_F(SpecialFuncModelTest, ProgressRangeAndPositionAreClamped) {
  struct Case {
    uint16_t low, high, position;
    int shownLow, shownHigh, shown;
  } cases[] = {
      {0, 100, static_cast<uint16_t>(-5), 0, 100, 0},
      {0, 100, 150, 0, 100, 100},
      {0, 100, 100, 0, 100, 100},
      {50, 10, 30, 50, 50, 50},
  };
  for (const auto& c : cases) {
    Load(0x00, SpecialRequest({}, 0, {}, "m", c.low, c.high, c.position));
    EXPECT_EQ(model.ProgressLow(), c.shownLow);
    EXPECT_EQ(model.ProgressHigh(), c.shownHigh);
    EXPECT_EQ(model.ProgressPosition(), c.shown) << c.position;
  }
}

TEST_F(SpecialFuncModelTest, ButtonsBeyondEightAndUnknownItems) {
  std::vector<std::pair<ItemKey, uint8_t>> ten(10, {TextN(1), 0});
  // One disabled button among the first eight, to tell a disabled state from an index that is too
  // high.
  ten[3].second = 2;
  Load(0xFF, SpecialRequest(ten, 0, {{ItemN(1), "800"}, {ItemN(8), "5"}}, "msg", 0, 100, 0));
  // All ten are kept, but only indices 0 to 7 can be enabled.
  EXPECT_EQ(model.Buttons().size(), 10u);
  EXPECT_TRUE(model.ButtonEnabled(7));
  EXPECT_FALSE(model.ButtonEnabled(8));
  EXPECT_FALSE(model.ButtonEnabled(3));
  EXPECT_FALSE(model.PressButton(9));
  EXPECT_EQ(model.StatusLine(), "Engine speed 800 rpm");  // "????" is not shown there
  EXPECT_EQ(list.GetCellText(1, 0), "????");
  EXPECT_FALSE(model.KeyCacheUsed());
  // With the database gone, the names in the next load can come only from the cache.
  RemoveDb("EN_DS.DB");
  Load(0x00, SpecialRequest(ten, 0, {{ItemN(1), "900"}, {ItemN(8), "5"}}, "msg", 0, 100, 0));
  EXPECT_TRUE(model.KeyCacheUsed());
  // The new value shows that the cache holds names and not whole rows.
  EXPECT_EQ(list.GetCellText(0, 1), "900");
}

TEST_F(SpecialFuncModelTest, CutPayloadsNeverReadPastTheEnd) {
  const auto p = SpecialRequest({{TextN(1), 0}}, 1, {{ItemN(1), "800"}}, "msg", 0, 100, 50);
  for (size_t cut = 0; cut <= p.size(); ++cut) {
    FakeChannel small(4 + cut);
    small.Request(request::kSpecialFunction, {p.begin(), p.begin() + static_cast<long>(cut)});
    MultiList rows;
    SpecialFuncModel m(small, rows, test::TestDecode);
    m.LoadRequest();
    EXPECT_EQ(small.releases, 1) << cut;
    NavigationTrail t;
    ActuatorModel a(small, rows, t, test::TestDecode);
    small.bytes[2] = request::kActuatorTest;
    a.LoadRequest();
  }
}

}  // namespace
}  // namespace torqwin::core
