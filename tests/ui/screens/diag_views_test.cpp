// The trouble-code, live-data, progress, actuator-test and special-function views built alone
// with the fake frame and a plain buffer: requests in, clicks and commands as a person gives
// them, answer bytes and the key mailbox out.
#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/screens/fake_channel.h"
#include "ui/fake_frame.h"
#include "ui/screens/active_test_view.h"
#include "ui/screens/bar_view.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/live_requests.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/special_func_view.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {
namespace {

using core::test::AppendString;
using core::test::AppendU16;
using core::test::FakeChannel;

// Puts a request into the buffer as the program would, but carries the four mailbox bytes at
// 0xFFFC over, so filling the buffer does not disturb a key posted there. The flag goes in last,
// over whatever the channel wrote at byte 3.
void Request(FakeChannel& channel, uint8_t code, uint8_t flag, const std::vector<uint8_t>& payload) {
  const auto mailbox = channel.At(0xFFFC, 4);
  channel.Request(code, payload);
  std::copy(mailbox.begin(), mailbox.end(), channel.bytes.begin() + 0xFFFC);
  channel.bytes[3] = flag;
}

// Gives each test a frame and a buffer of its own. The views are locals of the test bodies, so
// they go before the frame and the channel they refer to.
class DiagViewsTest : public ::testing::Test {
 protected:
  // Starts with an empty mailbox, so that four zero bytes mean that no key has been posted.
  void SetUp() override { std::fill(channel.bytes.begin() + 0xFFFC, channel.bytes.end(), uint8_t{0}); }
  test::FakeFrame frame;
  FakeChannel channel;
};

TEST_F(DiagViewsTest, TroubleCodesAreDrawnAfterTheParseTimerAndARowIsAnsweredOnce) {
  CDtcView view(&frame, channel);
  frame.activate(&view);
  std::vector<uint8_t> p;
  AppendU16(p, 2);
  AppendString(p, "Engine");
  for (const char* s : {"P0100", "Air flow", "", "P0300", "Misfire", "Stored"}) AppendString(p, s);
  Request(channel, 10, 0x80, p);
  view.LoadRequest();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.parsePending(); }, 5000));
  EXPECT_EQ(view.list()->RowCount(), 2);
  EXPECT_EQ(view.list()->GetCellText(1, 2), QStringLiteral("Stored"));
  EXPECT_EQ(frame.title, QStringLiteral("Engine (2)"));  // the number of codes read stands in the title
  EXPECT_EQ(channel.releases, 0);
  // Text rows leave the help-table flag as it starts (on): a click answers 255 and the row.
  QTest::mouseClick(view.list(), Qt::LeftButton, {}, view.list()->rowRect(1).center());
  view.onCommand(3001);
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0, 8), (std::vector<uint8_t>{0, 5, 10, 0x80, 255, 2, 0, 1}));
}

TEST_F(DiagViewsTest, LiveDataGraphsARowPagesThroughTheMailboxAndGoesBack) {
  CRdsView view(&frame, channel);
  frame.activate(&view);
  Request(channel, 20, 0x80, LiveText(30, 0));
  view.LoadRequest();
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, 20, 0x80, 255}));
  EXPECT_EQ(view.list()->GetCellText(2, 1), QStringLiteral("106"));
  const int before = view.list()->rowRect(1).height();
  QTest::mouseClick(view.list(), Qt::LeftButton, {}, view.list()->rowRect(1).center());
  view.onCommand(CRdsView::kWave);
  view.list()->syncPageCapacity();
  // The graph has room to be read: at least 160 pixels under the row's text.
  EXPECT_GE(view.list()->rowRect(1).height(), before + 160);
  EXPECT_EQ(view.list()->rowRect(2).height(), before);  // rows without a graph keep their height
  Request(channel, 20, 0x80, LiveText(30, 1));
  view.LoadRequest();
  ASSERT_NE(view.model().Graph(1), nullptr);
  EXPECT_EQ(view.model().Graph(1)->Points().size(), 2u);
  EXPECT_LE(view.list()->list().RowsOnPage(), core::kLivePageRows);

  ASSERT_TRUE(view.isCommandEnabled(3003));
  view.onCommand(3003);
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, core::kMailboxPageDown, 0x55}));
  view.onCommand(3001);
  Request(channel, 20, 0x80, LiveText(30, 2));
  view.LoadRequest();
  EXPECT_EQ(channel.At(0, 5)[4], 11);
  EXPECT_EQ(view.list()->RowCount(), 0);
}

TEST_F(DiagViewsTest, LiveDataKeysGraphTheRowTheFocusMovedTo) {
  CRdsView view(&frame, channel);
  frame.activate(&view);
  Request(channel, 20, 0x80, LiveText(3, 0));
  view.LoadRequest();
  // Down then the graph button (F8 on the bar): the graph is the focus row's, as with a click.
  QTest::keyClick(view.list(), Qt::Key_Down);
  // The focus starts on row 0, so one press of Down is enough to select row 1 without a click.
  EXPECT_EQ(view.list()->SelectedRow(), 1);
  view.onCommand(CRdsView::kWave);
  EXPECT_NE(view.model().Graph(1), nullptr);
  EXPECT_EQ(view.model().Graph(0), nullptr);
  // Up again and the button: the first row gets its own graph, the second keeps its one.
  QTest::keyClick(view.list(), Qt::Key_Up);
  EXPECT_EQ(view.list()->SelectedRow(), 0);
  view.onCommand(CRdsView::kWave);
  EXPECT_NE(view.model().Graph(0), nullptr);
  EXPECT_NE(view.model().Graph(1), nullptr);
}

// Down past a page's last row and the wheel page through the program exactly as the Page Down
// button does; Enter and the graph button then act on the shown page's focus row.
TEST_F(DiagViewsTest, LiveDataKeysAndWheelPageThroughTheProgramAndActOnTheShownPage) {
  CRdsView view(&frame, channel);
  frame.activate(&view);
  Request(channel, 20, 0x80, LiveText(30, 0));
  view.LoadRequest();
  CMultiCtrl* list = view.list();
  // The page size is asked of the list instead of being written down here, so the key counts below
  // follow the layout.
  const int rows = list->list().RowsOnPage();
  ASSERT_LT(rows, 30);
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
  // The click put the focus on row 1, so rows - 2 presses bring it to the page's last row. With 10
  // rows, eight presses go from row 1 to row 9. None of them may turn the page or post a key.
  for (int i = 1; i < rows - 1; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->FirstRowOfPage(), 0);
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  QTest::keyClick(list, Qt::Key_Down);  // past the page's last row
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, core::kMailboxPageDown, 0x55}));
  ASSERT_EQ(list->FirstRowOfPage(), rows);
  Request(channel, 20, 0x80, LiveText(30, 1));
  view.LoadRequest();
  QTest::keyClick(list, Qt::Key_Return);
  // Turning the page moved the focus to its first row, which Enter selects. Rows are counted over
  // the whole list, so this is row `rows` and not row 0.
  EXPECT_EQ(list->SelectedRow(), rows);
  view.onCommand(CRdsView::kWave);
  EXPECT_NE(view.model().Graph(rows), nullptr);
  // Row 1 was clicked on the page before; a graph there would mean that the old selection had been
  // used.
  EXPECT_EQ(view.model().Graph(1), nullptr);

  // Empties the mailbox, so the next check sees a key posted by the wheel and not the earlier one.
  std::fill(channel.bytes.begin() + 0xFFFC, channel.bytes.end(), uint8_t{0});
  // An angle of 120 is one notch of the wheel, and a positive one turns it up.
  QWheelEvent up(QPointF(list->rect().center()), QPointF(list->mapToGlobal(list->rect().center())), {}, {0, 120},
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list, &up);
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, core::kMailboxPageUp, 0x55}));
  EXPECT_EQ(list->FirstRowOfPage(), 0);
  EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(DiagViewsTest, LiveDataCsvLoggingStopsWhenTheScreenIsLeft) {
  CRdsView view(&frame, channel);
  frame.activate(&view);
  Request(channel, 20, 0x80, LiveText(3, 0));
  view.LoadRequest();
  view.onCommand(CRdsView::kCsvLog);
  EXPECT_TRUE(view.model().CsvOn());
  // Hiding is how the view learns that it is left; no command to stop logging is given.
  view.hide();  // another screen
  EXPECT_FALSE(view.model().CsvOn());
}

TEST_F(DiagViewsTest, ProgressClampsTheBarAndCancelIsAnsweredOnce) {
  CBarView view(&frame, channel);
  frame.activate(&view);
  // 150 is beyond the end of the bar, which must stop at 100.
  std::vector<uint8_t> p{150};
  AppendString(p, "Erasing");
  AppendString(p, "");
  Request(channel, 80, 0, p);
  view.LoadRequest();
  EXPECT_EQ(view.bar()->value(), 100);
  EXPECT_TRUE(view.handlesCommand(2));
  // Cancel is kept until the next request, which gets the answer 2. The one after that gets 255
  // again, so a single press cannot cancel twice.
  view.onCommand(2);
  Request(channel, 80, 0, p);
  view.LoadRequest();
  EXPECT_EQ(channel.At(0, 5)[4], 2);
  Request(channel, 80, 0, p);
  view.LoadRequest();
  EXPECT_EQ(channel.At(0, 5)[4], 255);
}

// Builds the part of the payload that both button screens share: the count, a title and seven
// bytes a button, six zeros and then the state. Three states give 21 bytes. The count is not
// checked against the states, so callers must pass matching ones.
std::vector<uint8_t> WithButtons(uint16_t count, const std::vector<uint8_t>& states) {
  std::vector<uint8_t> p;
  AppendU16(p, count);
  AppendString(p, "Fuel pump");
  for (uint8_t state : states) {
    for (int i = 0; i < 6; ++i) p.push_back(0);
    p.push_back(state);
  }
  return p;
}

TEST_F(DiagViewsTest, ActuatorButtonsPostKeysAndTheHelpGoesToTheHelpBar) {
  CActiveTestView view(&frame, channel);
  frame.activate(&view);
  auto p = WithButtons(3, {0, 0, 2});
  p.push_back(0);
  AppendU16(p, 1);
  for (const char* s : {"Pump", "ON", ""}) AppendString(p, s);
  AppendString(p, "Start runs the pump.");
  Request(channel, 30, 0x80, p);
  view.LoadRequest();
  // The request is answered on loading, so the button press below goes through the mailbox and not
  // through an answer.
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(frame.help, QStringLiteral("Start runs the pump."));
  EXPECT_TRUE(view.handlesCommand(3018));
  EXPECT_FALSE(view.handlesCommand(3019));  // state byte 2
  view.onCommand(3018);
  // The buttons' commands start at 3017 and the keys at 1, so 3018 posts key 2.
  EXPECT_EQ(channel.At(0xFFFC, 4), (std::vector<uint8_t>{1, 0, 2, 0x55}));
  EXPECT_FALSE(view.isCommandEnabled(3001));
}

// Enter on the focused row: a waiting program gets the row pick (255 and the row); a running
// test (mailbox mode) gets nothing, neither an answer nor a key.
TEST_F(DiagViewsTest, EnterOnTheActuatorsFocusRowIsARowPickOnlyWhileTheProgramWaits) {
  CActiveTestView view(&frame, channel);
  frame.activate(&view);
  auto p = WithButtons(2, {0, 0});
  p.push_back(0);
  AppendU16(p, 2);
  for (const char* s : {"Pump", "ON", "", "Pressure", "349.0", "kPa"}) AppendString(p, s);
  AppendString(p, "");
  Request(channel, 30, 0x80, p);
  view.LoadRequest();
  ASSERT_EQ(channel.releases, 1);  // answered at once
  const auto mailbox = channel.At(0xFFFC, 4);
  QTest::keyClick(view.list(), Qt::Key_Down);
  QTest::keyClick(view.list(), Qt::Key_Return);
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0xFFFC, 4), mailbox);

  Request(channel, 30, 0x8F, p);
  view.LoadRequest();
  ASSERT_EQ(channel.releases, 1);  // held for the choice
  QTest::keyClick(view.list(), Qt::Key_Down);
  QTest::keyClick(view.list(), Qt::Key_Return);
  ASSERT_EQ(channel.releases, 2);
  const auto answer = channel.At(0, 8);
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(answer[1], 5);
  EXPECT_EQ(answer[4], 255);
  EXPECT_EQ(answer[6], 0);
  EXPECT_EQ(answer[7], 1);
}

TEST_F(DiagViewsTest, SpecialFunctionWaitsForAButtonAndClampsTheProgress) {
  CSpecialFuncView view(&frame, channel);
  frame.activate(&view);
  auto p = WithButtons(10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  p.push_back(0);
  AppendU16(p, 0);
  AppendString(p, "");
  // The last number, 150, is greater than the 100 before it, and the bar has to show 100.
  AppendU16(p, 0), AppendU16(p, 100), AppendU16(p, 150);
  Request(channel, 110, 0xFF, p);
  view.LoadRequest();
  EXPECT_EQ(view.textBox()->toPlainText(), QStringLiteral("1"));
  EXPECT_EQ(view.progress()->value(), 100);
  EXPECT_TRUE(view.handlesCommand(3024));
  EXPECT_FALSE(view.handlesCommand(3025));  // beyond the eight that answer
  EXPECT_EQ(channel.releases, 0);
  view.onCommand(3019);
  // The button's place is counted from 0 here, so 3019, the third button, answers 2, whereas the
  // actuator test counts its keys from 1.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0, 5, 110, 0xFF, 2}));
  view.onCommand(3019);
  // The second press finds the request already answered and must not release the channel again.
  EXPECT_EQ(channel.releases, 1);
}

}  // namespace
}  // namespace torqwin::ui
