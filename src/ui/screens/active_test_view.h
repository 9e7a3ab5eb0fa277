// CActiveTestView (screen 166): the actuator test of request 30. Test buttons 3017 and up post
// their key into the key mailbox (mailbox mode) or answer their index (wait mode); a row pick in
// wait mode answers 255 and the row. The help text goes to the main window's help information
// bar.
#pragma once

#include <QTimer>

#include "core/screens/actuator_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CActiveTestView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kActuatorTest;
  CActiveTestView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  const core::ActuatorModel& model() const { return model_; }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void onOtherCommand(int id) override;
  void leaveScreen() override;

 private:
  void connectWidgets();
  void updateWidgets();
  void choose(int row);

  core::MultiList rows_;
  core::ActuatorModel model_;
  QTimer keyPump_;
  int barButtons_ = -1;
  bool listConfigured_ = false;
};

}  // namespace torqwin::ui
