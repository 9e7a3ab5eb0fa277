// The manuals screen (505): the installed makes that have a PDF manual, one page per region in
// the page column, each make as its logo and name in the icon grid. Enter, OK or a click opens
// the focused make's manual in the viewer; Escape goes back to the main page. The exit of the
// program from this screen closes the viewer it opened. Renders a core::ManualListModel.
// User-interface thread only.
#pragma once

#include <memory>

#include "core/launch/manual_list_model.h"
#include "ui/base/form_view_ex.h"

class QLabel;

namespace torqwin::ui {

class CIconGrid;
class CPageTabBar;

class CManualView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kManual;
  static constexpr int kHeaderHeight = 48;

  CManualView(IFrameContext* frame, QWidget* parent = nullptr);
  CManualView(IFrameContext* frame, core::VehicleCatalogue& catalogue, core::ManualListModel::Environment env,
              QWidget* parent = nullptr);
  ~CManualView() override;

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  bool handlesCommand(int id) const override;
  void closeViewer() override;

  core::ManualListModel& model() { return *model_; }
  CIconGrid* grid() const { return grid_; }
  CPageTabBar* tabs() const { return tabs_; }
  QLabel* emptyLabel() const { return empty_; }
  void showPage(int page);

 protected:
  void onBack() override;
  void onOk() override;
  void onPageUp() override;
  void onPageDown() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void layoutWidgets();
  void openManual();

  std::unique_ptr<core::ManualListModel> model_;
  CPageTabBar* tabs_ = nullptr;
  CIconGrid* grid_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace torqwin::ui
