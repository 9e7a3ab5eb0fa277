// A small frame for a view's test: the intents a view may use, recorded, with a real button bar
// and a plain window, so a test builds the one view it checks and not the whole main window.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/navigation_trail.h"
#include "ui/base/button_bar.h"
#include "ui/base/form_view_ex.h"
#include "ui/base/frame_context.h"
#include "ui/scripted_message_box.h"

namespace torqwin::test {

class FakeFrame : public ui::IFrameContext {
 public:
  FakeFrame() : window(std::make_unique<QWidget>()) {
    window->resize(1024, 700);
    bar = new ui::CButtonBar(window.get());
    bar->setGeometry(0, 640, 1024, 60);
  }

  // Shows `view` in the window as the active view and activates it (as a switch would).
  void activate(ui::CFormViewEx* view) {
    view->setParent(window.get());
    view->setGeometry(0, 0, 1024, 640);
    active = view;
    window->show();
    view->show();
    view->OnActivateScreen();
  }

  ui::CButtonBar* buttonBar() override { return bar; }
  void setBottomSet(std::span<const int> commands) override { bottomSet.assign(commands.begin(), commands.end()); }
  bool hasBottomSet() const override { return !bottomSet.empty(); }
  int SwitchScreen(int screenId, bool) override {
    switches.push_back(screenId);
    return 1;
  }
  int GetCurrentScreenId() const override { return active != nullptr ? active->screenId() : 0; }
  ui::CFormViewEx* activeView() const override { return active; }
  void SetGuideText(const QString& text) override { guide = text; }
  void setTitleText(const QString& text) override { title = text; }
  void setHelpText(const QString& text) override { help = text; }
  core::IMessageBox& messageBox() override { return box; }
  core::IReportPrinter* reportPrinter() override { return printer; }
  QWidget* mainWindow() override { return window.get(); }
  bool confirmTopBarNavigation() override { return true; }
  void AbortDiagnosis() override { ++aborts; }
  core::DiagnosisSession& session() override { return diagnosis; }
  void exitProgram() override {}
  void navigate(int command) override { navigations.push_back(command); }
  core::NavigationTrail& navigationTrail() override { return trail; }
  void setVehicleLogo(const QPixmap& pixmap) override { logo = pixmap; }
  void refreshCommandStates() override {}
  void setNavigationEnabled(bool enabled) override { navigationEnabled = enabled; }

  std::unique_ptr<QWidget> window;
  ui::CButtonBar* bar = nullptr;
  ui::CFormViewEx* active = nullptr;
  ScriptedMessageBox box;
  core::IReportPrinter* printer = nullptr;
  core::NavigationTrail trail;
  core::DiagnosisSession diagnosis{core::CurrentSession(), core::Display()};
  std::vector<int> bottomSet;
  std::vector<int> switches;
  std::vector<int> navigations;
  QString guide, title, help;
  QPixmap logo;
  int aborts = 0;
  bool navigationEnabled = true;
};

}  // namespace torqwin::test
