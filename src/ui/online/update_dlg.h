// CUpdateDlg: the Update page of the settings screen. It checks the software server for a newer
// client (one second after it is opened), shows the versions and what the update brings,
// downloads the package through the download pipeline and hands it to the updater program.
// The settings screen embeds the page and gives it the hand-over hooks. User-interface thread only;
// the server is asked through the online service and the package comes through the pipeline.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/online/client_update.h"
#include "core/online/download_pipeline.h"
#include "core/online/online_service.h"
#include "ui/resources/look.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

class CUpdateDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kUpdateCommand = 1125;
  static constexpr int kCheckDelayMs = 1000;

  struct Hooks {
    // Disables or enables the main window's bars (while the update is under way).
    std::function<void(bool)> setBarsEnabled;
    // Called once the updater runs: the settings screen closes (command 3011) and the shell ends
    // so that the updater can replace its files (default: the application quits).
    std::function<void()> handedOver;
    // How the updater is started (tests replace it); default: core::StartUpdater.
    std::function<bool(const core::UpdaterStart&, std::string*)> startUpdater;
  };

  CUpdateDlg(core::IMessageBox& messageBox, Hooks hooks, QWidget* parent = nullptr);
  ~CUpdateDlg() override;

  // Opening the page: state 6 and the check one second later.
  void open();
  // The check (what the timer runs): asked on the online service's worker; the answer updates the
  // page when it comes.
  void check();
  // The settings screen is left: the check is cancelled.
  void leave();
  // True while the package downloads (the bars, Back and Escape are disabled meanwhile).
  bool busy() const;
  // True while the check's answer has not come.
  bool checking() const;
  // The "Update" button (command 1125).
  void onUpdate();

  const core::ClientUpdateModel& model() const { return model_; }
  core::DownloadPipeline& pipeline() { return pipeline_; }
  QPushButton* updateButton() const { return update_; }
  QLabel* stateLabel() const { return state_; }
  // The state in a word or two, as the chip at the title strip's right shows it.
  QString stateWord() const { return stateWord_; }
  look::Status stateStatus() const { return stateStatus_; }
  static constexpr int kHeaderHeight = 48;  // the title strip
  QProgressBar* progressBar() const { return progress_; }
  QPlainTextEdit* contentBox() const { return content_; }
  void drainEvents();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void handOver();

  core::IMessageBox& messageBox_;
  Hooks hooks_;
  core::ClientUpdateModel model_;
  const int group_ = core::OnlineService::NewGroup();
  QTimer* timer_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* details_ = nullptr;
  QPlainTextEdit* content_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* update_ = nullptr;
  // The last hand-over to the updater failed (the package stays; Update tries again).
  bool updaterFailed_ = false;
  QString stateWord_;
  look::Status stateStatus_ = look::Status::None;
  // Last member: stopped and joined first.
  core::DownloadPipeline pipeline_;
};

}  // namespace torqwin::ui
