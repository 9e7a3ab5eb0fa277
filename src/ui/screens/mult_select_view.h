// CMultSelectView (screen 160): the multiple selection of request 40. A click (or Enter/Space on
// the focus row) toggles a row within the limit; with byte 3 = 1 it marks the one chosen row.
// OK answers the selection, Back (Escape) answers 2.
#pragma once

#include "core/screens/multi_list.h"
#include "core/screens/multi_select_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CMultSelectView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kMultiSelect;
  static constexpr int kMarkerColumnWidth = 200;
  CMultSelectView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::MultiSelectModel& model() const { return model_; }

 protected:
  core::MultiList* modelList() override { return &items_; }
  void onOk() override;
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void click(int row);

  core::MultiList items_;
  core::MultiSelectModel model_;
};

}  // namespace torqwin::ui
