// The demo diagnostic program runs as a separate process against the real shell window: the
// test clicks the menu and message screens as a person would, and the program moves on only
// when it has received the answer bytes it expects.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "core/channel/display_channel.h"
#include "core/screens/navigation_trail.h"
#include "platform/named_semaphore.h"
#include "ui/base/button_bar.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/scripted_message_box.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

constexpr int kWaitMs = 20000;  // an upper bound for a slow machine, never a pause

class DemoMakerProcessTest : public ::testing::Test {
 protected:
  DemoMakerProcessTest() : frame(box, CMainFrame::Options{false, QSize(1024, 700)}) {
    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
    frame.show();
    frame.SwitchScreen(286, true);
  }
  ~DemoMakerProcessTest() override {
    if (maker.state() != QProcess::NotRunning) {
      maker.kill();
      maker.waitForFinished();
    }
    // The shell keeps its semaphore for its whole life; the test removes the name it made.
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
  }

  CMultiCtrl* list() { return static_cast<CMenuView*>(frame.view(137))->list(); }
  bool menuShows(const QString& firstItem) {
    return frame.GetCurrentScreenId() == 137 && list()->RowCount() > 0 && list()->GetCellText(0, 0) == firstItem &&
           !static_cast<CMenuView*>(frame.view(137))->model().Answering();
  }
  bool messageShows(const QString& text) {
    auto* view = static_cast<CMsgView*>(frame.view(164));
    return frame.GetCurrentScreenId() == 164 && view->messageText() == text && !view->model().Answered();
  }
  void clickRow(int row) { QTest::mouseClick(list(), Qt::LeftButton, {}, list()->rowRect(row).center()); }
  SkinButton* slot(int k) { return frame.buttonBar()->GetButton(3012 + k); }

  test::ScriptedMessageBox box;
  CMainFrame frame;
  QProcess maker;
};

TEST_F(DemoMakerProcessTest, MenusAndMessagesThroughTheChannel) {
  core::SetVehicleTitle("Demo Motors");
  std::string error;
  ASSERT_TRUE(frame.startChannel(&error)) << error;
  maker.setProcessChannelMode(QProcess::ForwardedChannels);
  maker.start(QStringLiteral(TORQWIN_MAKER_PATH), {});
  ASSERT_TRUE(maker.waitForStarted());

  // Start of diagnosis, then the system menu.
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  EXPECT_TRUE(frame.topBar()->busy());
  EXPECT_EQ(list()->RowCount(), 6);  // with "Diagnostic screens"

  // A system, a function, a Yes/No question answered No.
  clickRow(0);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);
  EXPECT_EQ(frame.guide()->path(), "Demo Motors>>Engine control module");
  clickRow(1);
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("Clear all trouble codes of this module?"), kWaitMs);
  ASSERT_TRUE(slot(1)->isVisible());
  QTest::mouseClick(slot(1), Qt::LeftButton);  // No: back to the functions
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Read trouble codes"), kWaitMs);

  // Back by keyboard to the systems, then the gallery: type 9 acknowledged with OK.
  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(3);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Type 1: OK"), kWaitMs);
  const int typeNine = list()->RowCount() - 2;
  list()->ShowRow(typeNine);
  clickRow(typeNine);
  QTRY_VERIFY_WITH_TIMEOUT(frame.GetCurrentScreenId() == 164 && slot(0)->isVisible() && slot(0)->isEnabled(), kWaitMs);
  QTest::keyClick(frame.view(164), Qt::Key_F10);  // OK of the notice
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("Thank you: the notice was acknowledged."), kWaitMs);
  QTest::keyClick(frame.view(164), Qt::Key_F10);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Type 1: OK"), kWaitMs);

  // Leave: Back, End diagnosis, Yes; the end of diagnosis clears the busy marks.
  QTest::keyClick(list(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(menuShows("Engine control module"), kWaitMs);
  clickRow(4);
  QTRY_VERIFY_WITH_TIMEOUT(messageShows("End the diagnosis of this vehicle?"), kWaitMs);
  QTest::mouseClick(slot(0), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(maker.state() == QProcess::NotRunning, kWaitMs);
  EXPECT_EQ(maker.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(maker.exitCode(), 0);
  EXPECT_FALSE(frame.topBar()->busy());
  EXPECT_EQ(frame.GetCurrentScreenId(), 136);
}

}  // namespace
}  // namespace torqwin::ui
