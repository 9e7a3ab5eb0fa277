// CBarView (screen 165): the progress screen of request 80, a message and a progress bar; the
// Cancel button (command 2) is answered with the next request.
#pragma once

#include "core/screens/progress_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

class QProgressBar;

namespace torqwin::ui {

class CBarView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kProgress;
  CBarView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override { return id == 2 || CDiagView::handlesCommand(id); }
  const core::ProgressModel& model() const { return model_; }
  QProgressBar* bar() const { return bar_; }

 protected:
  void onOtherCommand(int id) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void updateWidgets();

  core::ProgressModel model_;
  QProgressBar* bar_ = nullptr;
};

}  // namespace torqwin::ui
