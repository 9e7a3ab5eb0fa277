// CSoftwareManagementView: the installed vehicle software by category (screen 445); a cell's
// delete mark or the Delete button removes make folders below "SCAN/" after a confirmation, and
// the catalogue is rescanned. User-interface thread only.
#pragma once

#include <memory>

#include "core/online/store_model.h"
#include "core/screens/screen_table.h"
#include "ui/online/software_list_view.h"

namespace torqwin::ui {

class CSoftwareManagementView : public CSoftwareListView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kSoftwareManagement;
  static constexpr int kSelectAllId = 3135;
  static constexpr int kDeleteId = 1126;

  explicit CSoftwareManagementView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool handlesCommand(int id) const override;

  core::ManagementModel& model() { return *model_; }
  QCheckBox* selectAllSwitch() const { return switch_; }
  QPushButton* deleteButton() const { return button_; }

 protected:
  void onOtherCommand(int id) override;

 private:
  void connectWidgets();
  void updateWidgets();
  void showCategory(int category);
  bool confirmDelete(const QString& what);

  std::unique_ptr<core::ManagementModel> model_;
};

}  // namespace torqwin::ui
