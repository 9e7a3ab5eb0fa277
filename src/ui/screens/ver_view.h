// CVerView (screen 158): the information table of request 50, names and values; Back (the
// button or Escape) answers 1.
#pragma once

#include "core/screens/info_table_model.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CVerView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kInfoTable;
  static constexpr int kMinRowHeight = 35;
  CVerView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::InfoTableModel& model() const { return model_; }

 protected:
  core::MultiList* modelList() override { return &items_; }
  void onBack() override;

 private:
  void updateWidgets();

  core::MultiList items_;
  core::InfoTableModel model_;
};

}  // namespace torqwin::ui
