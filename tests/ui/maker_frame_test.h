// The fixture of the tests that run a diagnostic program in its own process against the real
// shell window: the 1024 x 700 frame on the display channel, showing the main page, with the
// program (`maker`) ended when the test ends, and the clicks and checks of the menu and message
// screens as a person meets them.
#pragma once

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/state/session_values.h"
#include "platform/process.h"
#include "ui/base/button_bar.h"
#include "ui/display_request.h"
#include "ui/frame/main_frame.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::test {

class MakerFrameTest : public ::testing::Test {
 protected:
  MakerFrameTest() : frame(torqwin::test::TestSession(), box, ui::CMainFrame::Options{false, QSize(1024, 700)}) {
    test::OpenDisplayChannel();
    frame.show();
    frame.SwitchScreen(286, true);
  }
  ~MakerFrameTest() override { stopMaker(); }

  // Ends the program if it still runs and forgets it as the shell's diagnostic program.
  void stopMaker() {
    if (maker && maker->Running()) {
      maker->Terminate();
      maker->WaitFor(kEventuallyMs);
    }
    core::CurrentSession().diagnosticProcess.reset();
  }
  bool makerEnded() { return maker && !maker->Running(); }

  ui::CMultiCtrl* list() { return static_cast<ui::CMenuView*>(frame.view(137))->list(); }
  // The menu screen shows, its first row reads `firstItem` and it waits for no answer.
  bool menuShows(const QString& firstItem) {
    return frame.GetCurrentScreenId() == 137 && list()->RowCount() > 0 && list()->GetCellText(0, 0) == firstItem &&
           !static_cast<ui::CMenuView*>(frame.view(137))->model().Answering();
  }
  // The message screen shows `text` and has not been answered yet.
  bool messageShows(const QString& text) {
    auto* view = static_cast<ui::CMsgView*>(frame.view(164));
    return frame.GetCurrentScreenId() == 164 && view->messageText() == text && !view->model().Answered();
  }
  // Shows and clicks the menu row with this text; false when the menu has none.
  bool clickItem(const QString& text) {
    for (int row = 0; row < list()->RowCount(); ++row) {
      if (list()->GetCellText(row, 0) != text) continue;
      list()->ShowRow(row);
      QTest::mouseClick(list(), Qt::LeftButton, {}, list()->rowRect(row).center());
      return true;
    }
    return false;
  }
  // Button `k` (from 0) of the bottom bar's slots.
  ui::SkinButton* slot(int k) { return frame.buttonBar()->GetButton(3012 + k); }

  ScriptedMessageBox box;
  ui::CMainFrame frame;
  std::shared_ptr<platform::Process> maker;
};

}  // namespace torqwin::test
