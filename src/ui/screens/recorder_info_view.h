// CRecorderInfoView (screen 249): the live-data recordings of the current vehicle and language
// (start time, menu path). OK (3004) plays the selected one on the replay screen, 3019 deletes
// it after asking, Back returns to the live data, which keeps running behind this screen.
#pragma once

#include "core/screens/multi_list.h"
#include "core/screens/recorder_info_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CRecorderInfoView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kRecorderInfo;
  static constexpr int kDelete = 3019;

  CRecorderInfoView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override {}  // request 20 goes to the live-data screen behind
  bool handlesCommand(int id) const override;
  core::RecorderInfoModel& model() { return model_; }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void onBack() override;
  void onOk() override;
  void onHome() override;
  void onExit() override;
  void onOtherCommand(int id) override;

 private:
  void connectWidgets();
  void updateWidgets();
  void selectRow(int row);

  core::MultiList rows_;
  core::RecorderInfoModel model_;
  bool connected_ = false;
};

}  // namespace torqwin::ui
