// CSoftwareStoreMakerVersionView: the detail page of a store item (screen 476): logo, name and
// version, and the item's two texts from the software server. Back returns to the store.
// User-interface thread only.
#pragma once

#include <QString>

#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QLabel;
class QPlainTextEdit;

namespace torqwin::ui {

class CSoftwareStoreMakerVersionView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kStoreVersions;
  static constexpr int kHeaderHeight = 48;

  explicit CSoftwareStoreMakerVersionView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

  QLabel* nameLabel() const { return name_; }
  QPlainTextEdit* firstText() const { return first_; }
  QPlainTextEdit* secondText() const { return second_; }

 protected:
  void onBack() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void createWidgets();
  void layoutWidgets();
  void updateWidgets();

  QLabel* logo_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* secondHeading_ = nullptr;
  QPlainTextEdit* first_ = nullptr;
  QPlainTextEdit* second_ = nullptr;
};

}  // namespace torqwin::ui
