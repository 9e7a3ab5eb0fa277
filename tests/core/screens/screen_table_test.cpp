/*
 * Holds the screen table and the lookups built on it to literal numbers: request code to screen,
 * navigation command to screen, and the row flags that steer viewer events, live data and the
 * moment a screen shows. The table tests share kScreenTable and keep no state between them, so
 * their order does not matter. The last two tests take rows from the same table, build a
 * PlaceholderModel on them and read the answer bytes it leaves in a fake channel.
 */
#include "core/screens/screen_table.h"

#include <gtest/gtest.h>
#include <set>

#include "core/common/request_codes.h"
#include "core/screens/placeholder_model.h"
#include "fake_channel.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

TEST(ScreenTable, EveryScreenHasExactlyOneRow) {
  // The ids are plain numbers rather than screen:: constants, so a constant changed by mistake
  // fails here. A new screen needs its id in this list as well as its row.
  const int screens[] = {305, 445, 446, 476, 492, 295, 493, 494, 505,   510, 515, 286,   131, 136, 137, 138, 158,
                         159, 160, 161, 162, 164, 165, 506, 166, 10056, 167, 168, 10046, 249, 491, 520, 525};
  std::set<int> ids;
  // A second row with the same id makes insert return false. The comparison of the sets below
  // could not see it, because a set drops duplicates.
  for (const ScreenRow& row : kScreenTable) EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  EXPECT_EQ(ids, std::set<int>(std::begin(screens), std::end(screens)));
  // 4711 has no row. FindScreen answers an unknown id with nullptr, so a caller must check before
  // it dereferences.
  EXPECT_EQ(FindScreen(4711), nullptr);
}

TEST(ScreenTable, EveryRequestCodeOpensItsScreen) {
  // Request code first, screen id second.
  const std::pair<int, int> codes[] = {{0, 137},   {10, 138},    {20, 161},    {30, 166}, {40, 160},
                                       {50, 158},  {60, 164},    {70, 167},    {80, 165}, {90, 168},
                                       {100, 159}, {110, 10046}, {120, 10056}, {160, 506}};
  for (const auto& [code, id] : codes) {
    EXPECT_EQ(ScreenForRequest(code, screen::kMainPage), id) << code;
    // LoaderOfRequest takes no current screen, so code 20 gives 161 here even where
    // ScreenForRequest stays on the replay screen.
    EXPECT_EQ(LoaderOfRequest(code), id) << code;
    // Every code but 20 opens its screen whatever screen is current.
    EXPECT_EQ(ScreenForRequest(code, screen::kReplay), code == 20 ? screen::kReplay : id) << code;
  }
  // The codes the dispatcher answers itself, and codes nobody takes, open no screen.
  for (int code : {253, 130, 150, 255, 254, 101, 5, 61, 161, 200, kNoRequest}) {
    // As a result 0 means no screen, and no row has that id. As a request code 0 is valid: it is
    // the menu request and opens 137.
    EXPECT_EQ(ScreenForRequest(code, screen::kMenu), 0) << code;
  }
}

// Staying is expressed by returning the id of the current screen. The exception is tied to the
// live-data code: a menu request leaves the replay screen as usual.
TEST(ScreenTable, LiveDataStaysOnPlaybackAndRecordingsWhileTheyAreCurrent) {
  EXPECT_EQ(ScreenForRequest(request::kLiveData, screen::kReplay), screen::kReplay);
  EXPECT_EQ(ScreenForRequest(request::kLiveData, screen::kRecorderInfo), screen::kRecorderInfo);
  EXPECT_EQ(ScreenForRequest(request::kLiveData, screen::kMenu), screen::kLiveData);
  EXPECT_EQ(ScreenForRequest(request::kMenu, screen::kReplay), screen::kMenu);
  EXPECT_EQ(LoaderOfRequest(request::kLiveData), screen::kLiveData);
}

// The names of the request codes against the codes the diagnostic programs send.
TEST(RequestCodes, EveryNameHasItsCode) {
  const std::pair<int, int> codes[] = {
      {request::kMenu, 0},
      {request::kTroubleCodes, 10},
      {request::kLiveData, 20},
      {request::kActuatorTest, 30},
      {request::kMultipleSelection, 40},
      {request::kInformationTable, 50},
      {request::kMessageScreen, 60},
      {request::kInput, 70},
      {request::kProgress, 80},
      {request::kPicture, 90},
      {request::kQuickTest, 100},
      {request::kModalMessage, 101},
      {request::kSpecialFunction, 110},
      {request::kStateScreen, 120},
      {request::kDiagnosticInfoText, 130},
      {request::kVehicleDataDirectory, 150},
      {request::kFileSelection, 160},
      {request::kTextById, 253},
      {request::kEndOfDiagnosis, 254},
      {request::kStartOfDiagnosis, 255},
  };
  // Catches a name listed twice and two names that share one value, which the comparison with the
  // code beside them would let pass.
  std::set<int> seen;
  for (const auto& [name, code] : codes) {
    EXPECT_EQ(name, code);
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
}

// The ids of the rows for which `fact` holds.
template <typename Fact>
std::set<int> RowsWhere(Fact fact) {
  // A set makes the result independent of the table's order. It would also hide a duplicate row,
  // which the first test rules out.
  std::set<int> ids;
  for (const ScreenRow& row : kScreenTable) {
    if (fact(row)) ids.insert(row.id);
  }
  return ids;
}

TEST(ScreenTable, ManualAndDocumentViewersGoToTheirScreens) {
  // Comparing the whole set fails for a flag set on a wrong row as well as for one that is
  // missing.
  EXPECT_EQ(RowsWhere([](const ScreenRow& r) { return r.manualViewer; }),
            (std::set<int>{screen::kManual, screen::kDataManagement, screen::kFeedback}));
  for (int id : {screen::kManual, screen::kDataManagement, screen::kFeedback}) EXPECT_TRUE(ShowsManualViewer(id)) << id;
  // 0 and 4711 have no row, so the lookup must answer false for them rather than read through a
  // null row.
  for (int id : {screen::kDocument, screen::kMainPage, screen::kLiveData, 0, 4711}) {
    EXPECT_FALSE(ShowsManualViewer(id)) << id;
  }
  // One screen takes the document viewer's events, whichever screen is current.
  EXPECT_EQ(RowsWhere([](const ScreenRow& r) { return r.documentViewer; }), std::set<int>{screen::kDocument});
  EXPECT_EQ(DocumentViewerScreen(), screen::kDocument);
}

TEST(ScreenTable, LiveDataKeepsRunningOnlyBehindItsOwnScreens) {
  EXPECT_EQ(RowsWhere([](const ScreenRow& r) { return r.keepsLiveData; }),
            (std::set<int>{screen::kLiveData, screen::kReplay, screen::kRecorderInfo}));
  // Every screen that keeps the live-data request while current keeps the live data behind it.
  for (const ScreenRow& row : kScreenTable) {
    // The check runs one way: a row with this request must keep live data, but a row may keep live
    // data without having the request.
    if (row.requestWhenCurrent == request::kLiveData) {
      EXPECT_TRUE(row.keepsLiveData) << row.id;
    }
  }
}

TEST(ScreenTable, TroubleCodesAfterTheMessageScreenShowOnceDrawn) {
  EXPECT_EQ(RowsWhere([](const ScreenRow& r) { return r.waitsForDataAfter != 0; }), std::set<int>{screen::kDtc});
  const ScreenRow& dtc = *FindScreen(screen::kDtc);
  // The trouble code screen is held back after the message screen alone; any of the previous
  // screens below lets it show at once.
  EXPECT_FALSE(ShowsAtSwitch(dtc, screen::kMessage));
  for (int previous : {screen::kMenu, screen::kProgress, screen::kDtc, screen::kLaunch, 0}) {
    EXPECT_TRUE(ShowsAtSwitch(dtc, previous)) << previous;
  }
  // Every other screen shows at the switch, after the message screen too and as the first screen.
  for (const ScreenRow& row : kScreenTable) {
    if (row.id == screen::kDtc) continue;
    EXPECT_TRUE(ShowsAtSwitch(row, screen::kMessage)) << row.id;
    // A row that waits for nothing has 0 in waitsForDataAfter, and 0 is also passed when there is
    // no previous screen. A bare comparison of the two would hold back the first screen.
    EXPECT_TRUE(ShowsAtSwitch(row, 0)) << row.id;
  }
}

TEST(ScreenTable, NavigationCommandsOpenTheirScreens) {
  // Command first, screen id second. Two commands may share a screen: 1104 and 1101 both open 446.
  const std::pair<int, int> commands[] = {{3028, 286}, {1097, 131}, {1177, 520}, {1104, 446}, {1130, 510},
                                          {1103, 505}, {1106, 515}, {1132, 295}, {1096, 492}, {1178, 525},
                                          {1108, 493}, {1101, 446}, {1102, 445}};
  for (const auto& [command, id] : commands) EXPECT_EQ(ScreenForCommand(command), id) << command;
  for (int command : {1105, 1131, 1184, 3011, 0}) EXPECT_EQ(ScreenForCommand(command), 0) << command;
}

// A screen that is not built yet answers in its place: Back's answer, or 255 where the screen
// answers every request at once.
TEST(PlaceholderModel, AnswersAtOnceWithTheLeaveAnswerOfItsRow) {
  platform::SetProgramFolder(::testing::TempDir());  // the communication log goes there
  struct Case {
    int screen;
    std::vector<uint8_t> answer;  // bytes 0..length-1
  };
  // Byte 1 is the length of the whole answer, byte 2 repeats the request code and byte 4 is the
  // leave answer. For kDtc, {0, 5, 10, 0, 11} is five bytes, code 10, answer 11. The longer
  // answers end in zero bytes.
  const Case cases[] = {
      {screen::kDtc, {0, 5, 10, 0, 11}},
      {screen::kLiveData, {0, 5, 20, 0, 11}},
      {screen::kInfoTable, {0, 5, 50, 0, 1}},
      {screen::kQuickTest, {0, 5, 100, 0, 2}},
      {screen::kMultiSelect, {0, 7, 40, 0, 2, 0, 0}},
      {screen::kInput, {0, 6, 70, 0, 2, 0}},
      {screen::kState, {0, 9, 120, 0, 255, 0, 0, 0, 0}},
      {screen::kProgress, {0, 5, 80, 0, 255}},
  };
  for (const Case& c : cases) {
    const ScreenRow* row = FindScreen(c.screen);
    // ASSERT, because the row is dereferenced from the next line on.
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE(row->id);
    test::FakeChannel channel;
    channel.Request(static_cast<uint8_t>(row->request), {});
    PlaceholderModel model(channel, *row);
    EXPECT_TRUE(model.LoadRequest());
    EXPECT_EQ(channel.releases, 1);
    EXPECT_EQ(channel.At(0, c.answer.size()), c.answer);
    EXPECT_EQ(channel.bytes[c.answer.size()], 0xEE);  // nothing written past the answer
    EXPECT_EQ(model.LastRequestCode(), row->request);
    EXPECT_NE(model.LastLogLine().find("cannot show yet"), std::string::npos);
  }
}

// Two separate reasons to answer nothing. The settings screen finds a waiting menu request and
// must leave it alone, while the trouble code screen has a request code but a channel of size 0.
TEST(PlaceholderModel, ScreensWithoutRequestsAndMissingBuffersAnswerNothing) {
  test::FakeChannel channel;
  channel.Request(request::kMenu, {});
  PlaceholderModel settings(channel, *FindScreen(screen::kSettings));
  EXPECT_FALSE(settings.LoadRequest());
  test::FakeChannel none(0);
  PlaceholderModel dtc(none, *FindScreen(screen::kDtc));
  EXPECT_FALSE(dtc.LoadRequest());
  // One sum covers both channels: a release on either would make it 1.
  EXPECT_EQ(channel.releases + none.releases, 0);
}

}  // namespace
}  // namespace torqwin::core
