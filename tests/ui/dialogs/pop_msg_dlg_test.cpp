#include "ui/dialogs/pop_msg_dlg.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Runs `act` once the box's own event loop is running, then returns DoModal's result. A box
// that `act` failed to close is closed by a guard (with result 0, so the test fails, not hangs).
int RunModal(PopMsgDlg& dlg, std::function<void()> act) {
  // Queued before DoModal because that call blocks until the box closes; the zero-delay timer
  // fires only once events are being processed.
  QTimer::singleShot(0, &dlg, std::move(act));
  bool guarded = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &dlg, [&] {
    guarded = true;
    dlg.done(0);
  });
  // The guard is a local object, so it is destroyed on return and cannot fire into a later box.
  guard.start(20000);
  const int result = dlg.DoModal();
  // The flag decides, so a guarded run gives 0 whatever DoModal makes of done(0).
  return guarded ? 0 : result;
}

class PopMsgDlgTest : public ::testing::Test {};

TEST_F(PopMsgDlgTest, FirstButtonGivesOneSecondGivesTwo) {
  PopMsgDlg first;
  first.SetMessage("Continue?");
  EXPECT_EQ(RunModal(first, [&] { QTest::mouseClick(first.firstButton(), Qt::LeftButton); }), 1);
  PopMsgDlg second;
  EXPECT_EQ(RunModal(second, [&] { QTest::mouseClick(second.secondButton(), Qt::LeftButton); }), 2);
  PopMsgDlg keyboard;  // the first button has the focus: Enter presses it
  EXPECT_EQ(RunModal(keyboard, [&] { QTest::keyClick(keyboard.firstButton(), Qt::Key_Return); }), 1);
}

// A question whose "Yes" ends the diagnosis or the program opens on "No": Enter alone keeps
// the work going, Left then Enter confirms.
TEST_F(PopMsgDlgTest, AQuestionOpenedOnNoAnswersTwoToEnterAndOneAfterLeft) {
  PopMsgDlg no;
  no.setSecondFocused(true);
  EXPECT_EQ(RunModal(no,
                     [&] {
                       ASSERT_EQ(no.focusWidget(), no.secondButton());
                       QTest::keyClick(no.focusWidget(), Qt::Key_Return);
                     }),
            2);
  PopMsgDlg yes;
  yes.setSecondFocused(true);
  EXPECT_EQ(RunModal(yes,
                     [&] {
                       QTest::keyClick(&yes, Qt::Key_Left);
                       ASSERT_EQ(yes.focusWidget(), yes.firstButton());
                       QTest::keyClick(yes.focusWidget(), Qt::Key_Return);
                     }),
            1);
  PopMsgDlg one;  // one button: it has the focus whatever was asked
  one.SetButtonCount(1);
  one.setSecondFocused(true);
  EXPECT_EQ(RunModal(one,
                     [&] {
                       ASSERT_EQ(one.focusWidget(), one.firstButton());
                       QTest::keyClick(one.focusWidget(), Qt::Key_Return);
                     }),
            1);
}

// Leaving the box without choosing counts as the second button, so callers never take a dismissal
// for consent.
TEST_F(PopMsgDlgTest, EscapeAndCloseGiveTwo) {
  PopMsgDlg escape;
  EXPECT_EQ(RunModal(escape, [&] { QTest::keyClick(&escape, Qt::Key_Escape); }), 2);
  PopMsgDlg closed;
  EXPECT_EQ(RunModal(closed, [&] { closed.close(); }), 2);
}

TEST_F(PopMsgDlgTest, ButtonCountAndLabels) {
  PopMsgDlg dlg;
  EXPECT_EQ(dlg.firstButton()->text(), "Yes");  // no language file: the built-in text
  EXPECT_EQ(dlg.secondButton()->text(), "No");
  EXPECT_FALSE(dlg.SetButtonCount(3));
  EXPECT_FALSE(dlg.SetButtonCount(0));
  EXPECT_EQ(dlg.buttonCount(), 2);
  EXPECT_EQ(RunModal(dlg,
                     [&] {
                       EXPECT_TRUE(dlg.secondButton()->isVisible());
                       QTest::keyClick(&dlg, Qt::Key_Escape);
                     }),
            2);

  PopMsgDlg one;
  ASSERT_TRUE(one.SetButtonCount(1));
  one.SetMessage("Done.");
  EXPECT_EQ(RunModal(one,
                     [&] {
                       EXPECT_FALSE(one.secondButton()->isVisible());
                       // As large as a button of the two-button box, centred, a finger's size.
                       const QRect r = one.firstButton()->geometry();
                       EXPECT_EQ(r.size(), dlg.firstButton()->size());
                       EXPECT_GE(r.height(), 44);
                       EXPECT_LE(std::abs(r.center().x() - one.width() / 2), 1);
                       QTest::keyClick(&one, Qt::Key_Escape);
                     }),
            2);
  PopMsgDlg oneClicked;
  oneClicked.SetButtonCount(1);
  EXPECT_EQ(RunModal(oneClicked, [&] { QTest::mouseClick(oneClicked.firstButton(), Qt::LeftButton); }), 1);
}

TEST_F(PopMsgDlgTest, TextFieldPlacement) {
  QDir().mkpath(QStringLiteral(TORQWIN_BUILD_DIR "/screenshots"));
  PopMsgDlg shot;
  shot.SetMessage("Do you want to exit this program?");
  shot.grab().save(QStringLiteral(TORQWIN_BUILD_DIR "/screenshots/message_box.png"));
  PopMsgDlg oneShot;
  oneShot.SetButtonCount(1);
  oneShot.SetMessage("Please confirm if there is this file:\n/opt/torqwin/tools/Dictionary/Dictionary.exe");
  oneShot.grab().save(QStringLiteral(TORQWIN_BUILD_DIR "/screenshots/message_box_one_button.png"));

  PopMsgDlg dlg;
  dlg.SetMessage("Line one\r\nLine two");
  EXPECT_EQ(dlg.textLabel()->text(), "Line one\nLine two");
  EXPECT_TRUE(dlg.textLabel()->alignment() & Qt::AlignHCenter);
  dlg.SetLongTextMode(true);
  EXPECT_FALSE(dlg.textLabel()->alignment() & Qt::AlignHCenter);
}

}  // namespace
}  // namespace torqwin::ui
