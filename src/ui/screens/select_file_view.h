// CSelectFileView (screen 506): the file selection of request 160, one column of names. A click
// on a row chooses it and enables OK; OK answers the row, Back (Escape) answers 2. A request
// without rows may be answered as soon as it is read.
#pragma once

#include "core/screens/file_select_model.h"
#include "core/screens/screen_table.h"
#include "ui/screens/list_screen_view.h"

namespace torqwin::ui {

class CSelectFileView : public CListScreenView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kSelectFile;
  CSelectFileView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  const core::FileSelectModel& model() const { return model_; }

 protected:
  Shown readRequest() override;
  void click(int row) override;
  void activateRow(int row) override;
  bool pageModel(bool down) override;
  void listPaged() override;
  void updateCommands() override;
  void onOk() override;
  void onBack() override;

 private:
  core::FileSelectModel model_;
};

}  // namespace torqwin::ui
