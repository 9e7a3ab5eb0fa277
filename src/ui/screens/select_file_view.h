// CSelectFileView (screen 506): the file selection of request 160, one column of names. A click
// on a row chooses it and enables OK; OK answers the row, Back (Escape) answers 2. A request
// without rows may be answered as soon as it is read.
#pragma once

#include "core/screens/file_select_model.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CSelectFileView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kSelectFile;
  CSelectFileView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::FileSelectModel& model() const { return model_; }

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
  core::FileSelectModel model_;
};

}  // namespace torqwin::ui
