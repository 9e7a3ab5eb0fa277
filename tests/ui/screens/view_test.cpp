// Views built one at a time with the fake frame and a plain buffer, without the main window.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/common/request_codes.h"
#include "core/screens/fake_channel.h"
#include "core/screens/screen_table.h"
#include "ui/fake_frame.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/placeholder_view.h"
#include "ui/screens/view_factory.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {
namespace {

using core::test::FakeChannel;

TEST(ViewFactory, EveryRowGetsAViewNamedAfterItsClass) {
  test::FakeFrame frame;
  FakeChannel channel;
  for (const core::ScreenRow& row : core::kScreenTable) {
    std::unique_ptr<CFormViewEx> view(createView(row, {&frame, channel, frame.window.get()}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->screenId(), row.id);
    EXPECT_EQ(view->objectName().toStdString(), row.className);
    EXPECT_EQ(qobject_cast<CPlaceholderView*>(view.get()) == nullptr, hasOwnView(row.id)) << row.id;
    // A request row without a view of its own has an answer to give in its place.
    if (row.request != core::kNoRequest && !hasOwnView(row.id)) {
      EXPECT_GT(row.leave.length, 0) << row.id;
    }
  }
}

// Every request for a screen that is not built yet is answered at once, and the screen says so.
TEST(PlaceholderView, AnswersItsRequestAtOnceAndSaysSo) {
  for (const core::ScreenRow& row : core::kScreenTable) {
    if (row.request == core::kNoRequest || hasOwnView(row.id)) continue;
    SCOPED_TRACE(row.id);
    test::FakeFrame frame;
    FakeChannel channel;
    CPlaceholderView view(row, &frame, channel);
    frame.activate(&view);
    EXPECT_NE(view.note().indexOf(QStringLiteral("later version")), -1);
    channel.Request(static_cast<uint8_t>(row.request), {});
    view.LoadRequest();
    EXPECT_EQ(channel.releases, 1);
    EXPECT_EQ(channel.bytes[0] * 256 + channel.bytes[1], row.leave.length);
    EXPECT_EQ(channel.bytes[4], row.leave.value);
    EXPECT_NE(view.note().indexOf(QStringLiteral("cannot show yet")), -1);
    EXPECT_NE(view.note().indexOf(QString::number(row.request)), -1);
  }
}

TEST(MenuView, BuiltAloneAnswersTheChosenItem) {
  test::FakeFrame frame;
  FakeChannel channel;
  CMenuView view(&frame, channel);
  frame.activate(&view);
  std::vector<uint8_t> payload;
  core::test::AppendU16(payload, 0xFFFF);
  core::test::AppendU16(payload, 0);
  core::test::AppendU16(payload, 3);
  core::test::AppendString(payload, "");
  for (const char* item : {"Engine", "Brakes", "Airbag"}) core::test::AppendString(payload, item);
  channel.Request(core::request::kMenu, payload);
  view.LoadRequest();
  ASSERT_EQ(view.list()->RowCount(), 3);
  EXPECT_FALSE(frame.bottomSet.empty());  // the standard diagnostic set was asked for
  view.list()->setCurrentRow(1);
  QTest::keyClick(view.list(), Qt::Key_Return);
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.bytes[4] * 256 + channel.bytes[5], 1);
  EXPECT_NE(frame.guide.indexOf(QStringLiteral("Brakes")), -1);
}

// A message longer than the screen scrolls from the keyboard: the text is a focus stop of its
// own, and Page Down and the arrow keys move it while the paging buttons stay disabled.
TEST(MsgView, LongTextScrollsFromTheKeyboard) {
  test::FakeFrame frame;
  FakeChannel channel;
  CMsgView view(&frame, channel);
  frame.activate(&view);
  std::vector<uint8_t> payload;
  core::test::AppendU16(payload, 1);
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "Step " + std::to_string(i) + " of the procedure.\n";
  core::test::AppendString(payload, text);
  core::test::AppendString(payload, "");
  channel.Request(core::request::kMessageScreen, payload);
  view.LoadRequest();
  auto* scroll = view.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_NE(scroll->focusPolicy() & Qt::TabFocus, 0);
  scroll->setFocus();
  QTest::keyClick(scroll, Qt::Key_PageDown);
  const int afterPage = scroll->verticalScrollBar()->value();
  EXPECT_GT(afterPage, 0);
  QTest::keyClick(scroll, Qt::Key_Down);
  EXPECT_GT(scroll->verticalScrollBar()->value(), afterPage);
  EXPECT_FALSE(view.isCommandEnabled(3003));
  EXPECT_EQ(channel.releases, 0);  // reading does not answer
}

}  // namespace
}  // namespace torqwin::ui
