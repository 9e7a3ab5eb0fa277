// CShortTestView (screen 159): the quick test of request 100, a two-column result table the
// diagnostic program refreshes, with the Stop/Activate toggle (3017). Clicks, Back and the
// toggle are recorded and reported by the next request, which is answered at once.
#pragma once

#include "core/screens/quick_test_model.h"
#include "core/screens/screen_table.h"
#include "ui/screens/list_screen_view.h"

namespace torqwin::ui {

class CShortTestView : public CListScreenView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kQuickTest;
  static constexpr int kToggle = 3017;
  CShortTestView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  const core::QuickTestModel& model() const { return model_; }

 protected:
  Shown readRequest() override;
  void click(int row) override;
  void updateCommands() override;
  void onBack() override;
  void onOtherCommand(int id) override;

 private:
  core::QuickTestModel model_;
};

}  // namespace torqwin::ui
