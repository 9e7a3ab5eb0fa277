// CShopmanagementView: the workshop information screen (525). Five fields (company, address,
// telephone, fax, e-mail) shown read-only until Edit; Save, Clean and Cancel while editing; a
// save that cannot be written is reported. A thin view over core::WorkshopModel.
// User-interface thread only.
#pragma once

#include <array>

#include "core/records/workshop_info.h"
#include "ui/base/form_view_ex.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace torqwin::core {
class SettingsStore;
}

namespace torqwin::ui {

class CShopmanagementView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kSave = 3012;
  static constexpr int kClean = 3013;
  static constexpr int kCancel = 3014;
  static constexpr int kEdit = 3015;

  CShopmanagementView(IFrameContext* frame, QWidget* parent = nullptr);
  CShopmanagementView(IFrameContext* frame, core::SettingsStore& store, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

  QLineEdit* field(size_t index) const { return fields_[index]; }
  // Save, Clean, Cancel and Edit by their command ids.
  QPushButton* button(int id) const;
  const core::WorkshopModel& model() const { return model_; }

 protected:
  void onBack() override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void save();

  core::WorkshopModel model_;
  QLabel* note_ = nullptr;
  std::array<QLineEdit*, 5> fields_{};
  std::array<QPushButton*, 4> buttons_{};  // Save, Clean, Cancel, Edit
};

}  // namespace torqwin::ui
