// CMenuView (screen 137): the menu of request 0. A click, or Enter on the focus row, chooses an
// item; Back (the button, or Escape) answers 0xFFFF.
#pragma once

#include "core/screens/menu_model.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CMenuView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kMenu;
  CMenuView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::MenuModel& model() const { return model_; }

 protected:
  core::MultiList* modelList() override { return &items_; }
  void onBack() override;
  void onPrint() override {}

 private:
  void createWidgets();
  void connectWidgets();
  // Guide, focus row and paging buttons from the model.
  void updateWidgets();
  void choose(int row);

  core::MultiList items_;
  core::MenuModel model_;
};

}  // namespace torqwin::ui
