// CCheckConnectDlg: the "VCI Connect" page of the settings screen. Shows the VCI's serial number
// and the connection status, with Connect (3014) and Configure (3015), a help text and a legend
// of the status texts. Created with its controls only when a serial number is stored. A thin
// view over core::CheckConnectModel: the model's steps run on a single-shot timer, so the window
// keeps painting while the page waits for the network and the VCI. Drawn as the other plain
// pages: a title strip with the connection status as a chip at its right, text at the look's
// scale. User-interface thread only.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/wifi/check_connect_model.h"
#include "ui/resources/look.h"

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
  // The chip the status is shown with in the title strip (None: no status yet).
  look::Status chipStatus() const;
  // The legend's chips: not found, in range, connected.
  const std::vector<QWidget*>& legendChips() const { return legendChips_; }
  // The title strip's height; the page's controls start under it.
  static constexpr int kHeaderHeight = 48;

 signals:
  // The navigation is disabled from Connect or Configure until the refresh enables it again.
  void navigationEnabledChanged(bool enabled);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  // Text sizes at the scale in use (the window may have been laid out since).
  void applyLook();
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
  std::vector<QLabel*> labels_;  // cell and legend captions, with their unscaled pixel size
  std::vector<int> labelSizes_;
  // The legend's three states, each as the chip the title strip shows for it.
  std::vector<QWidget*> legendChips_;
};

}  // namespace torqwin::ui
