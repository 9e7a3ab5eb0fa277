// CUpdate: the update screen of the side bar (screen 305). When shown it starts the updater
// program "Update/Update.exe" once (timer 123); a missing or unstartable updater is reported.
// User-interface thread only.
#pragma once

#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QLabel;
class QTimer;

namespace torqwin::ui {

class CUpdate : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kUpdate;
  static constexpr int kTimerId = 123;
  static constexpr int kTimerMs = 100;
  static constexpr int kHeaderHeight = 48;

  explicit CUpdate(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  // Starts "Update/Update.exe" of the program folder; the message box says why when it cannot.
  bool startUpdater();

 protected:
  void onBack() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace torqwin::ui
