// The vehicle selection screens: CMakerView (131, a page per region and a "PRO" page),
// CExpertDSSView (492) and CECUResetView (520). Each shows a title, a page column and the icon
// grid of the current page; a make button hands the make over to the launch screen (136).
// The screens render a core::SelectionScreenModel. User-interface thread only.
#pragma once

#include <memory>

#include "core/catalogue/selection_model.h"
#include "core/channel/screen_channel.h"
#include "ui/base/form_view_ex.h"

namespace torqwin::ui {

class CIconGrid;
class CPageTabBar;

class CVehicleSelectionView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 48;

  CVehicleSelectionView(core::SelectionScreen screen, IFrameContext* frame, core::IScreenChannel& channel,
                        QWidget* parent = nullptr, core::VehicleCatalogue* catalogue = nullptr);
  ~CVehicleSelectionView() override;

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  bool handlesCommand(int id) const override;

  core::SelectionScreenModel& model() { return *model_; }
  CIconGrid* grid() const { return grid_; }
  CPageTabBar* tabs() const { return tabs_; }
  // Shows a page (a tab picked here or on the launch screen).
  void showPage(int page);
  // The next showing opens this page instead of the one the last make was chosen on.
  void requestPage(int page) { requestedPage_ = page; }

  // The selection screen with that id, when it exists (the launch screen shows its tabs).
  static CVehicleSelectionView* forScreen(int screenId);

 signals:
  // A make was handed over to the launch screen.
  void makeChosen(const core::MakeChoice& choice);

 protected:
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;
  void onOtherCommand(int id) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void layoutWidgets();
  void chooseMake();

  std::unique_ptr<core::SelectionScreenModel> model_;
  CPageTabBar* tabs_ = nullptr;
  CIconGrid* grid_ = nullptr;
  int requestedPage_ = -1;
};

class CMakerView : public CVehicleSelectionView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kVehicleSelection;
  CMakerView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr,
             core::VehicleCatalogue* catalogue = nullptr);
};

class CExpertDSSView : public CVehicleSelectionView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kExpertDss;
  CExpertDSSView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr,
                 core::VehicleCatalogue* catalogue = nullptr);
};

class CECUResetView : public CVehicleSelectionView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kEcuReset;
  CECUResetView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr,
                core::VehicleCatalogue* catalogue = nullptr);
};

}  // namespace torqwin::ui
