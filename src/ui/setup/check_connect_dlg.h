// CCheckConnectDlg: the "VCI Connect" page of the settings screen. Shows the VCI's serial number
// and the connection status, with Connect (3014) and Configure (3015), a help text and a legend
// of the status texts. Created with its controls only when a serial number is stored. A thin
// view over core::CheckConnectModel: the model's steps run on a single-shot timer, so the window
// keeps painting while the page waits for the network and the VCI. User-interface thread only.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/wifi/check_connect_model.h"

class QLabel;

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

class IFrameContext;
class SkinButton;

class CCheckConnectDlg : public QWidget, private core::ICheckConnectView {
  Q_OBJECT
 public:
  CCheckConnectDlg(IFrameContext* frame, core::IMessageBox& messageBox, QWidget* parent = nullptr,
                   core::CheckConnectTimings timings = {});
  ~CCheckConnectDlg() override;

  // Each time the "VCI Connect" entry is chosen: creates the controls when a serial number has
  // been stored since, and tells a Bluetooth VCI that the Wi-Fi set-up is not needed.
  void prepare();
  void onConnect();
  void onConfig();

  core::CheckConnectModel& model() { return *model_; }
  SkinButton* connectButton() const { return connect_; }
  SkinButton* configureButton() const { return configure_; }
  QString statusText() const;
  QString serialText() const;
  bool busy() const { return model_->Busy(); }

 signals:
  // The navigation is disabled from Connect or Configure until the refresh enables it again.
  void navigationEnabledChanged(bool enabled);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void schedule(int delayMs);
  void step();

  void SetNavigationEnabled(bool enabled) override;
  void SetConnectEnabled(bool enabled) override;
  void SetConfigureEnabled(bool enabled) override;
  void SetStatusText(const std::string& text) override;

  IFrameContext* frame_;
  std::unique_ptr<core::CheckConnectModel> model_;
  QTimer timer_;
  QWidget* table_ = nullptr;
  QLabel* notReady_ = nullptr;
  SkinButton* serial_ = nullptr;
  SkinButton* status_ = nullptr;
  SkinButton* connect_ = nullptr;
  SkinButton* configure_ = nullptr;
};

}  // namespace torqwin::ui
