// CMenuView (screen 137): the menu of request 0. A click, or Enter on the focus row, chooses an
// item; Back (the button, or Escape) answers 0xFFFF.
#pragma once

#include "core/screens/menu_model.h"
#include "core/screens/multi_list.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CMenuView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = 137;
  CMenuView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::MenuModel& model() const { return model_; }

 protected:
  core::MultiList* modelList() override { return &items_; }
  void OnBack() override;
  void OnPrint() override {}

 private:
  void choose(int row);
  void updateGuide();

  DisplayScreenChannel channel_;
  core::MultiList items_;
  core::MenuModel model_;
  bool listConfigured_ = false;
};

}  // namespace torqwin::ui
