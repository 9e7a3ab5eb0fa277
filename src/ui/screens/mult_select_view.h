// CMultSelectView (screen 160): the multiple selection of request 40. A click (or Enter/Space on
// the focus row) toggles a row within the limit; with byte 3 = 1 it marks the one chosen row.
// OK answers the selection, Back (Escape) answers 2.
#pragma once

#include "core/screens/multi_select_model.h"
#include "core/screens/screen_table.h"
#include "ui/screens/list_screen_view.h"

namespace torqwin::ui {

class CMultSelectView : public CListScreenView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kMultiSelect;
  static constexpr int kMarkerColumnWidth = 200;
  CMultSelectView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  const core::MultiSelectModel& model() const { return model_; }

 protected:
  Shown readRequest() override;
  void click(int row) override;
  bool pageModel(bool down) override;
  void listPaged() override;
  void updateCommands() override;
  void onOk() override;
  void onBack() override;

 private:
  core::MultiSelectModel model_;
};

}  // namespace torqwin::ui
