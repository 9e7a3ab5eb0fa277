/*
 * Tests the live data model, which turns a stream of requests into a list of names, values and
 * units and answers each one during the load. Send() plays the program's side: it writes a
 * request, keeps the key mailbox at the end of the buffer intact and lets the model load it.
 * Button calls between two requests leave a key that the next answer carries. Requests with
 * unchanged keys refresh only the values, others rebuild the rows from the tables on disk, so many
 * tests depend on what the previous Send() left behind. Recording, graphs and the CSV log follow
 * the same refreshes.
 */
#include "core/screens/live_data_model.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "core/common/request_codes.h"
#include "screen_data_fixture.h"

namespace torqwin::core {
namespace {

using test::AppendKey;
using test::AppendString;
using test::AppendU16;
using test::FakeChannel;
using test::Key;

// The second byte separates item keys (1) from text keys (2), so a key of one kind cannot match a
// record of the other.
ItemKey ItemN(uint8_t n) { return Key(0, 1, 0, 0, 0, n); }
ItemKey TextN(uint8_t n) { return Key(0, 2, 0, 0, 0, n); }

struct IdItem {
  ItemKey key;
  std::string value;
  // Set only for requests with key mode 1, where a second key stands between the item key and the
  // value.
  std::optional<ItemKey> unitKey;
};

// Order of the fields: end-paging flag, key mode, count, optional paging pair, table name, title,
// items. A count of 0xFFFF means "use the number of items"; other values let the request claim
// more than it holds.
std::vector<uint8_t> IdRequest(const std::vector<IdItem>& items, uint8_t keyMode = 0, bool endPaging = false,
                               std::optional<std::pair<uint16_t, uint16_t>> paging = std::nullopt,
                               const std::string& table = "", uint16_t count = 0xFFFF) {
  std::vector<uint8_t> p;
  p.push_back(endPaging ? 1 : 0);
  p.push_back(keyMode);
  AppendU16(p, count == 0xFFFF ? static_cast<uint16_t>(items.size()) : count);
  // The pair is the total number of items and the index of the first one sent. It adds four bytes
  // before the table name, so the tests pass it together with layout 0x01.
  if (paging) AppendU16(p, paging->first), AppendU16(p, paging->second);
  AppendString(p, table);
  AppendString(p, "Engine data");
  for (const auto& item : items) {
    AppendKey(p, item.key);
    if (item.unitKey) AppendKey(p, *item.unitKey);
    AppendString(p, item.value);
  }
  return p;
}

// Items of layout 0x80 carry name, value and unit as plain strings, so no table is needed to show
// them.
std::vector<uint8_t> TextRequest(const std::vector<std::array<std::string, 3>>& items) {
  std::vector<uint8_t> p{0, 0};
  AppendU16(p, static_cast<uint16_t>(items.size()));
  AppendString(p, "");
  AppendString(p, "");
  for (const auto& item : items)
    for (const auto& s : item) AppendString(p, s);
  return p;
}

// Keeps what the model hands over and counts the calls, so that a test can tell a recording
// stopped once from one stopped twice or not at all.
class FakeRecorder : public ILiveRecorder {
 public:
  bool Start(const std::vector<Signal>& c) override {
    channels = c;
    ++starts;
    return true;
  }
  bool WriteFrame(const std::vector<std::string>& values) override {
    frames.push_back(values);
    return frameResult;
  }
  void Stop() override { ++stops; }
  void OpenRecordings() override { ++opened; }
  std::vector<Signal> channels;
  std::vector<std::vector<std::string>> frames;
  int starts = 0, stops = 0, opened = 0;
  bool frameResult = true;
};

class LiveDataModelTest : public test::ScreenDataTest {
 protected:
  void SetUp() override {
    test::ScreenDataTest::SetUp();
    // A record is a name and a unit; item 4 has no unit on purpose. The degree sign is a separate
    // literal because a C directly behind \xB0 would be read as another hex digit of the escape.
    WriteDb("EN_DS.DB", {{ItemN(1), {"Engine speed", "rpm"}},
                         {ItemN(2), {"Vehicle speed", "km/h"}},
                         {ItemN(3),
                          {"Coolant",
                           "\xC2\xB0"
                           "C"}},
                         {ItemN(4), {"Lamp"}}});
    // Holds the unit texts that requests with key mode 1 refer to by key.
    WriteDb("EN_TXT.DB", {{TextN(1), {"mph"}}});
    list.SetPageCapacity(20);
    // The mailbox is free when its first two bytes are equal, so zeros start each test without a
    // waiting key.
    std::fill(channel.bytes.begin() + 0xFFFC, channel.bytes.end(), uint8_t{0});
  }
  // Request() overwrites the entire buffer, including the mailbox, which has to keep its state
  // between requests. It is saved first and restored before the load. The layout byte is set
  // afterwards because Request() zeroes it.
  void Send(uint8_t layout, const std::vector<uint8_t>& payload) {
    const auto mailbox = channel.At(0xFFFC, 4);  // the mailbox lives beside the requests
    channel.Request(request::kLiveData, payload);
    std::copy(mailbox.begin(), mailbox.end(), channel.bytes.begin() + 0xFFFC);
    channel.bytes[3] = layout;
    model.LoadRequest();
  }
  std::vector<uint8_t> Answer(size_t n = 5) const { return channel.At(0, n); }
  std::string Cell(int row, int column) const { return list.GetCellText(row, column).value_or("<none>"); }
  // Acts as the program taking a key: it copies the counter at 0xFFFC to 0xFFFD, which frees the
  // mailbox.
  void TakeMailbox() { channel.bytes[0xFFFD] = channel.bytes[0xFFFC]; }

  FakeChannel channel;
  MultiList list;
  LiveDataModel model{channel, list, test::TestDecode};
};

TEST_F(LiveDataModelTest, UnitConversionOfValuesAndUnits) {
  struct Case {
    int mode;
    const char* unit;
    const char* value;
    const char* shownValue;
    const char* shownUnit;
  } cases[] = {
      {kUnitImperial, "km/h", "100", "62", "mph"},
      {kUnitImperial, "km/h", "100.0", "62.1", "mph"},
      {kUnitMetric, "mph", "62.1", "100", "km/h"},
      {kUnitImperial,
       "\xC2\xB0"
       "C",
       "20", "68", "deg F"},
      {kUnitImperial, "\xC2\xB0kw", "20", "20", "deg kw"},
      {kUnitImperial, "km/h", "----", "----", "mph"},
      {kUnitMetric, "km/h", " 100 ", "100", "km/h"},
      {kUnitMetric, "km/h", "\xFF", "", "km/h"},  // a value the decoder cannot read shows empty
  };
  for (const auto& c : cases) {
    // The mode must be set before the load, which is when values and units are converted.
    SetUnitMode(c.mode);
    Send(0x80, TextRequest({{"Speed", c.value, c.unit}}));
    EXPECT_EQ(Cell(0, 1), c.shownValue) << c.unit << " " << c.value;
    EXPECT_EQ(Cell(0, 2), c.shownUnit) << c.unit;
  }
}

TEST_F(LiveDataModelTest, SameKeysRefreshValuesWithoutTheDatabase) {
  Send(0x00, IdRequest({{ItemN(1), "800"}, {ItemN(2), "0"}, {ItemN(9), "1"}, {ItemN(4), "on"}}));
  EXPECT_TRUE(model.Rebuilt());
  EXPECT_EQ(Cell(0, 0), "Engine speed");
  EXPECT_EQ(Cell(1, 2), "km/h");
  EXPECT_EQ(Cell(2, 0), "????");
  EXPECT_EQ(Cell(2, 2), "????");
  EXPECT_EQ(Cell(3, 2), "");  // a record without a unit

  // The table is gone: the same keys still update, because no file is opened.
  RemoveDb("EN_DS.DB");
  Send(0x00, IdRequest({{ItemN(1), "850"}, {ItemN(2), "0"}, {ItemN(9), "1"}, {ItemN(4), "on"}}));
  EXPECT_FALSE(model.Rebuilt());
  EXPECT_EQ(Cell(0, 1), "850");
  // Only the first value differs from the request before, so only row 0 is reported.
  EXPECT_EQ(model.ChangedRows(), (std::vector<int>{0}));

  // One key changed: a full rebuild, which needs the table; without it the rows stay.
  Send(0x00, IdRequest({{ItemN(1), "900"}, {ItemN(3), "90"}, {ItemN(9), "1"}, {ItemN(4), "on"}}));
  EXPECT_EQ(Cell(1, 0), "Vehicle speed");
  // The failed rebuild leaves the values alone too: the 900 of this request is not shown. The
  // request is answered all the same.
  EXPECT_EQ(Cell(0, 1), "850");
  EXPECT_EQ(Answer(), (std::vector<uint8_t>{0, 5, request::kLiveData, 0, 255}));
  WriteDb("EN_DS.DB", {{ItemN(3),
                        {"Coolant",
                         "\xC2\xB0"
                         "C"}}});
  Send(0x00, IdRequest({{ItemN(1), "900"}, {ItemN(3), "90"}, {ItemN(9), "1"}, {ItemN(4), "on"}}));
  EXPECT_TRUE(model.Rebuilt());
  EXPECT_EQ(Cell(1, 0), "Coolant");
  EXPECT_EQ(Cell(1, 2), "deg C");
  // The new table holds only item 3. Row 0 losing its name shows that the rebuild looked up all
  // rows again instead of reusing earlier texts.
  EXPECT_EQ(Cell(0, 0), "????");
}

TEST_F(LiveDataModelTest, ARefreshRewritesOnlyTheValuesWhoseShownTextChanged) {
  // Row 0 in rpm (trimmed only), row 1 in km/h (converted to mph): bytes that differ only in
  // blanks, or convert to the same text, leave the row as it is.
  SetUnitMode(kUnitImperial);
  struct Refresh {
    const char* rpm;
    const char* speed;
    const char* shownRpm;
    const char* shownSpeed;
    std::vector<int> changed;
    bool rpmNumeric;
  } refreshes[] = {
      {"800", "100", "800", "62", {0, 1}, true},  // the rebuild fills every row
      {"800", "100", "800", "62", {}, true},     {" 800 ", "100 ", "800", "62", {}, true},
      {"810", "101", "810", "63", {0, 1}, true}, {"----", "101", "----", "63", {0}, false},
      {"----", "\xFF", "----", "", {1}, false},  // a value the decoder cannot read shows empty
      {"1200", "\xFF", "1200", "", {0}, true},
  };
  for (const auto& r : refreshes) {
    Send(0x00, IdRequest({{ItemN(1), r.rpm}, {ItemN(2), r.speed}}));
    EXPECT_EQ(Cell(0, 1), r.shownRpm) << r.rpm;
    EXPECT_EQ(Cell(1, 1), r.shownSpeed) << r.speed;
    EXPECT_EQ(model.ChangedRows(), r.changed) << r.rpm << " " << r.speed;
    // The numeric flag must follow the value during a refresh as well, not only at a rebuild:
    // "----" clears it and "1200" sets it again.
    EXPECT_EQ(model.IsNumeric(0), r.rpmNumeric) << r.rpm;
  }
  EXPECT_EQ(model.Rows()[1], (std::vector<std::string>{"Vehicle speed", "", "mph"}));
}

TEST_F(LiveDataModelTest, AnotherVehicleWithTheSameKeysIsLookedUpAgain) {
  Send(0x00, IdRequest({{ItemN(1), "800"}}));
  EXPECT_EQ(Cell(0, 0), "Engine speed");
  const std::string other = root_ + "OTHER/";
  ASSERT_TRUE(platform::CreateFolderPath(other));
  // The next request repeats the same key, so only the changed directory can cause the new lookup.
  SetVehicleDataDirectory(other);
  // WriteDb() has to write into the new vehicle's folder as well.
  dir_ = other;
  WriteDb("EN_DS.DB", {{ItemN(1), {"Motordrehzahl", "rpm"}}});
  Send(0x00, IdRequest({{ItemN(1), "800"}}));
  EXPECT_TRUE(model.Rebuilt());
  EXPECT_EQ(Cell(0, 0), "Motordrehzahl");
}

TEST_F(LiveDataModelTest, KeyModeOneTakesUnitsFromTheUnitKey) {
  SetUnitMode(kUnitMetric);
  // The record of item 2 says km/h, but the unit key leads to "mph" and takes precedence. The
  // value is therefore converted: 62.1 mph shows as 100 km/h.
  Send(0x00, IdRequest({{ItemN(2), "62.1", TextN(1)}, {ItemN(9), "5", TextN(7)}}, 1));
  EXPECT_EQ(Cell(0, 0), "Vehicle speed");
  EXPECT_EQ(Cell(0, 1), "100");
  EXPECT_EQ(Cell(0, 2), "km/h");
  EXPECT_EQ(Cell(1, 0), "????");
  EXPECT_EQ(Cell(1, 2), "");
}

TEST_F(LiveDataModelTest, EveryRequestIsAnsweredOnceWithThePendingKey) {
  Send(0x00, IdRequest({{ItemN(1), "800"}}));
  EXPECT_EQ(Answer(), (std::vector<uint8_t>{0, 5, request::kLiveData, 0, 255}));
  EXPECT_EQ(channel.releases, 1);
  // The button only leaves a pending key. The next request is answered with 12 instead of 255, and
  // the one after that with 255 again, because answering uses up the key.
  model.ChooseSignals();
  Send(0x02, IdRequest({{ItemN(1), "800"}}));
  EXPECT_EQ(Answer(), (std::vector<uint8_t>{0, 5, request::kLiveData, 2, 12}));
  Send(0x00, IdRequest({{ItemN(1), "800"}}));
  EXPECT_EQ(Answer()[4], 255);
  EXPECT_EQ(channel.releases, 3);

  // Count 0 acts as Back: answered 11, the list emptied.
  Send(0x00, IdRequest({}));
  EXPECT_EQ(Answer(), (std::vector<uint8_t>{0, 5, request::kLiveData, 0, 11}));
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(model.KeyCachesEmpty());
}

TEST_F(LiveDataModelTest, ProgramPagingAsksForPagesAndReportsTheCurrentOne) {
  std::vector<IdItem> items;
  // All items share one key, so rows have to be told apart by position and not by key.
  for (int i = 0; i < 20; ++i) items.push_back({ItemN(1), std::to_string(i)});
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{45}, uint16_t{0})));
  // No page key: the current first item and count.
  EXPECT_EQ(Answer(9), (std::vector<uint8_t>{0, 5, request::kLiveData, 1, 255, 0, 0, 0, 20}));
  EXPECT_FALSE(model.Buttons().pageUp);
  EXPECT_TRUE(model.Buttons().pageDown);

  model.PageDown();
  EXPECT_EQ(channel.bytes[0xFFFE], kMailboxPageDown);
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{45}, uint16_t{0})));
  // The answer asks for the page that starts at 0 + 20 = 20. This request still says 0; only the
  // next one brings the new first item.
  EXPECT_EQ(Answer(9), (std::vector<uint8_t>{0, 5, request::kLiveData, 1, 14, 0, 20, 0, 20}));
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{45}, uint16_t{20})));
  EXPECT_EQ(Answer(9), (std::vector<uint8_t>{0, 5, request::kLiveData, 1, 255, 0, 20, 0, 20}));
  EXPECT_TRUE(model.Buttons().pageUp);

  model.PageUp();
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{45}, uint16_t{20})));
  // Back by one page: 20 - 20 = 0, together with the key 15.
  EXPECT_EQ(Answer(9), (std::vector<uint8_t>{0, 5, request::kLiveData, 1, 15, 0, 0, 0, 20}));

  // The last page: 3003 off at first + count = min(total, 300).
  items.resize(5);
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{45}, uint16_t{40})));
  // 40 + 5 reaches the total of 45, so there is no further page.
  EXPECT_FALSE(model.Buttons().pageDown);
  // Items at 300 and beyond take no part.
  Send(0x01, IdRequest(items, 0, false, std::make_pair(uint16_t{400}, uint16_t{298})));
  // The request holds five items from index 298 on, and only 298 and 299 lie below the limit.
  EXPECT_EQ(list.RowCount(), 2);
}

TEST_F(LiveDataModelTest, EndPagingAsksBeyondTheEndsAndPostsKeysThroughTheQueue) {
  std::vector<IdItem> items(3, {ItemN(1), "1"});
  Send(0x00, IdRequest(items, 0, true));
  EXPECT_TRUE(model.Buttons().channelShown);
  // With the end-paging flag the button is enabled although all three items fit on one page,
  // because the program decides what lies beyond the ends.
  EXPECT_TRUE(model.Buttons().pageUp);
  EXPECT_EQ(model.PageUp(), KeyMailboxQueue::Result::Posted);
  // The first byte is the sender's counter and the second the one last taken. They differ while a
  // key is waiting to be fetched.
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, kMailboxPageUp, 0x55}));
  // The program has not taken the key: the next presses wait; the same key again right behind
  // itself is not queued twice.
  EXPECT_EQ(model.PageDown(), KeyMailboxQueue::Result::Queued);
  EXPECT_EQ(model.PageDown(), KeyMailboxQueue::Result::Queued);
  EXPECT_EQ(model.WaitingKeys(), 1u);
  // Up and down alternate, so no press equals the one queued just before it and each takes a
  // place. The key already in the mailbox does not count towards the capacity.
  for (size_t i = 2; i <= KeyMailboxQueue::kCapacity; ++i) {
    EXPECT_EQ(i % 2 == 0 ? model.PageUp() : model.PageDown(), KeyMailboxQueue::Result::Queued);
  }
  EXPECT_EQ(model.WaitingKeys(), KeyMailboxQueue::kCapacity);
  EXPECT_EQ(model.PageDown(), KeyMailboxQueue::Result::Full);
  Send(0x00, IdRequest(items, 0, true));
  EXPECT_EQ(Answer()[4], kLiveKeyAfterLast);
  // Send() restores the mailbox with its key still untaken, so loading a request cannot move the
  // queue on.
  EXPECT_EQ(model.WaitingKeys(), KeyMailboxQueue::kCapacity);
  TakeMailbox();
  // PumpKeys() returns how many keys still wait after one has moved into the free mailbox.
  EXPECT_EQ(model.PumpKeys(), KeyMailboxQueue::kCapacity - 1);
  // The oldest waiting key goes first, with the counter raised to 2 and the taken counter at 1.
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{2, 1, kMailboxPageDown, 0x55}));
  // Leaving the screen drops the waiting keys.
  model.Leave();
  EXPECT_EQ(model.WaitingKeys(), 0u);
}

TEST_F(LiveDataModelTest, LocalPagingScrollsAndEmptiesTheKeyCaches) {
  list.SetPageCapacity(2);
  std::vector<IdItem> items(5, {ItemN(1), "1"});
  Send(0x00, IdRequest(items));
  EXPECT_TRUE(model.Buttons().pageDown);
  model.PageDown();
  EXPECT_EQ(list.FirstRowOfPage(), 2);
  // Scrolling shows other rows, so the remembered keys are dropped and the next request rebuilds
  // the list even though its keys are the same.
  EXPECT_TRUE(model.KeyCachesEmpty());
  Send(0x00, IdRequest(items));
  EXPECT_TRUE(model.Rebuilt());
  // The page change was handled in the list, so no page key is reported to the program.
  EXPECT_EQ(Answer()[4], 255);
}

TEST_F(LiveDataModelTest, EveryWayOfLeavingStopsARunningRecording) {
  FakeRecorder recorder;
  model.SetRecorder(&recorder);
  const auto four = IdRequest({{ItemN(1), "1"}, {ItemN(2), "2"}, {ItemN(3), "3"}, {ItemN(4), "4"}});
  struct Way {
    const char* name;
    std::function<void()> leave;
  } ways[] = {
      {"Back", [&] { model.Back(); }},
      {"count 0", [&] { Send(0x00, IdRequest({})); }},
      {"Home", [&] { model.Home(); }},
      {"abort, 254 or exit", [&] { model.Leave(); }},
      {"other items",
       [&] {
         Send(0x00, IdRequest({{ItemN(1), "1"}}));
       }},
      {"auto-stop", [&] { model.StopRecording(); }},
  };
  for (const auto& way : ways) {
    // Sending the four items again brings back the same starting point, whatever the previous way
    // of leaving did to the list.
    Send(0x00, four);
    // The recorder serves all the ways, so its stops are compared with the count before this one.
    const int stops = recorder.stops;
    ASSERT_EQ(model.ToggleRecording(), LiveDataModel::RecordResult::Started) << way.name;
    // The Back button is disabled while recording, but a direct call to Back() must still end the
    // recording.
    EXPECT_FALSE(model.Buttons().back);
    way.leave();
    EXPECT_FALSE(model.Recording()) << way.name;
    EXPECT_EQ(recorder.stops, stops + 1) << way.name;
  }
  Send(0x00, four);
  ASSERT_EQ(model.ToggleRecording(), LiveDataModel::RecordResult::Started);
  Send(0x00, four);
  // A refresh during a recording hands over the shown values in row order.
  EXPECT_EQ(recorder.frames.back(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(model.ToggleRecording(), LiveDataModel::RecordResult::Stopped);
  EXPECT_TRUE(model.Buttons().back);

  // Four signals were accepted above; a fifth is refused, and no recording starts.
  Send(0x00, IdRequest({{ItemN(1), "1"}, {ItemN(2), "2"}, {ItemN(3), "3"}, {ItemN(4), "4"}, {ItemN(1), "5"}}));
  EXPECT_EQ(model.ToggleRecording(), LiveDataModel::RecordResult::TooMany);
  EXPECT_FALSE(model.Recording());
}

TEST_F(LiveDataModelTest, WithoutARecorderRecordingAndPrintingAreDisabled) {
  Send(0x00, IdRequest({{ItemN(1), "1"}}));
  EXPECT_FALSE(model.Buttons().record);
  EXPECT_FALSE(model.Buttons().play);
  EXPECT_FALSE(model.Buttons().print);
  EXPECT_EQ(model.ToggleRecording(), LiveDataModel::RecordResult::Unavailable);
  EXPECT_FALSE(model.Print());
}

TEST_F(LiveDataModelTest, AGraphedRowGetsTallerAndAPointPerRefresh) {
  model.SetGraphGeometry(1000, 600);
  // 460 / 23 gives 20 rows, just enough for the 20 items as long as no row is taller.
  list.SetPageHeight(460, 23);
  std::vector<IdItem> items(20, {ItemN(1), "10"});
  Send(0x00, IdRequest(items));
  EXPECT_EQ(list.RowsOnPage(), 20);
  model.SelectRow(1);
  ASSERT_TRUE(model.ToggleGraph());
  EXPECT_EQ(list.RowHeight(1), 23 + 105);
  // 15 rows take 15 * 23 + 105 = 450 pixels; a sixteenth would need 473.
  EXPECT_EQ(list.RowsOnPage(), 15);  // 460 px: 15 rows of 23 and the graph's 105
  items[1].value = "12.5";
  Send(0x00, IdRequest(items));
  ASSERT_NE(model.Graph(1), nullptr);
  // One refresh followed the switching on, so the graph already held a point before it.
  EXPECT_EQ(model.Graph(1)->Points().size(), 2u);
  EXPECT_EQ(model.Graph(1)->MaximumText(), "12.5");
  model.ChooseSignals();  // 3008 clears the graphs
  EXPECT_EQ(model.Graph(1), nullptr);
  EXPECT_EQ(list.RowHeight(1), 23);
}

TEST_F(LiveDataModelTest, PendingBackAnswersWithoutShowingTheRequest) {
  Send(0x00, IdRequest({{ItemN(1), "1"}}));
  model.Back();
  Send(0x00, IdRequest({{ItemN(2), "2"}}));
  EXPECT_EQ(Answer()[4], kLiveKeyBack);
  // The request that receives the pending Back is answered but not shown. The key is then used up,
  // and the same items appear with the next request.
  EXPECT_EQ(list.RowCount(), 0);
  Send(0x00, IdRequest({{ItemN(2), "2"}}));
  EXPECT_EQ(Cell(0, 0), "Vehicle speed");
}

TEST_F(LiveDataModelTest, CutPayloadsShowWhatIsPresent) {
  auto p = IdRequest({{ItemN(1), "1"}, {ItemN(2), "2"}}, 0, false, std::nullopt, "", 50);
  p.pop_back();  // the last value loses its terminator
  FakeChannel small(4 + p.size());
  small.Request(request::kLiveData, p);
  MultiList rows;
  LiveDataModel live(small, rows, test::TestDecode);
  live.LoadRequest();
  EXPECT_EQ(rows.RowCount(), 2);
  EXPECT_EQ(rows.GetCellText(1, 1), "2");
  EXPECT_EQ(small.releases, 1);

  // The payload is cut at every length. At 0 the buffer holds only the four header bytes, fewer
  // than an answer needs, and the request must still be released exactly once.
  for (size_t cut = 0; cut < p.size(); ++cut) {
    FakeChannel shorter(4 + cut);
    shorter.Request(request::kLiveData, {p.begin(), p.begin() + static_cast<long>(cut)});
    MultiList r;
    LiveDataModel m(shorter, r, test::TestDecode);
    m.LoadRequest();
    EXPECT_EQ(shorter.releases, 1) << cut;
  }
}

TEST_F(LiveDataModelTest, CsvLogHasAHeaderARowPerRefreshAndANewFileForOtherItems) {
  const std::string folder = root_ + "Export";
  int tick = 0;
  // The replaced clock starts at 123 milliseconds past a full second and moves on by one second
  // per call, so ".123" can be expected in the log.
  CsvLogger csv(folder, [&] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123 + 1000 * tick++));
  });
  // Declared after the logger it points to, so it is destroyed first. Send() would load the
  // fixture's own model, which is why this test has its own helper.
  LiveDataModel logged(channel, list, test::TestDecode, &csv);
  const auto send = [&](const std::vector<uint8_t>& p) {
    channel.Request(request::kLiveData, p);
    logged.LoadRequest();
  };
  send(IdRequest({{ItemN(1), "800"}, {ItemN(2), "1,5"}}));
  // Switching on returns an empty string, while switching off returns the path of the file just
  // written.
  EXPECT_EQ(logged.ToggleCsv(), "");
  send(IdRequest({{ItemN(1), "800"}, {ItemN(2), "1,5"}}));
  send(IdRequest({{ItemN(1), "820"}, {ItemN(2), "say \"hi\""}}));
  const std::string first = csv.CurrentPath();
  // Other items need another header line, so the log continues in a new file.
  send(IdRequest({{ItemN(3), "90"}}));
  const std::string second = csv.CurrentPath();
  EXPECT_NE(first, second);
  EXPECT_EQ(logged.ToggleCsv(), second);
  EXPECT_FALSE(logged.CsvOn());

  // Binary mode keeps the "\r\n" line ends that are compared below.
  std::ifstream in(first, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  EXPECT_EQ(content.substr(0, content.find("\r\n")), "Time,Engine speed (rpm),Vehicle speed (km/h)");
  EXPECT_NE(content.find(".123"), std::string::npos);
  // A value with a comma is put in quotes, and quotes inside a value are doubled.
  EXPECT_NE(content.find(",800,\"1,5\"\r\n"), std::string::npos);
  EXPECT_NE(content.find(",820,\"say \"\"hi\"\"\"\r\n"), std::string::npos);
  // The header and two refreshes. The request loaded before the log was switched on is not in it,
  // and the one with item 3 went to the second file.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 3);
}

TEST(CsvLoggerTimestamp, IsoWithMillisecondsAndZone) {
  // The 42 milliseconds must be padded to ".042". Date and hour depend on the local time zone, so
  // only fixed positions are compared.
  const std::string t =
      CsvLogger::Timestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000042)));
  ASSERT_GE(t.size(), 23u);
  EXPECT_EQ(t[4], '-');
  EXPECT_EQ(t[10], 'T');
  EXPECT_EQ(t.substr(19, 4), ".042");
  // The date, the time and the milliseconds take 23 characters, so the colon of an offset stands
  // at 23 + 3 = 26. A timestamp without an offset is accepted too.
  if (t.size() > 26) {
    EXPECT_EQ(t[26], ':');  // the zone offset, "+hh:mm"
  }
}

}  // namespace
}  // namespace torqwin::core
