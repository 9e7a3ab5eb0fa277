// CVersionView: the launch screen (136). It shows the make handed over by the vehicle selection
// (logo, name, description, manual, demonstration switch) and starts its diagnostic program on
// OK or a click on the logo. The start runs as timer steps of the launch model, so the window
// keeps painting while the VCI is prepared; the download reports its progress here. Once the
// program runs, the screen watches for its end: a program that ends without request 254 no
// longer leaves the shell waiting. User-interface thread only.
#pragma once

#include <memory>

#include "core/channel/screen_channel.h"
#include "core/launch/launch_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTimer;

namespace torqwin::ui {

class CPageTabBar;
class SkinButton;

class CVersionView : public CFormViewEx, public core::ILaunchView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kLaunch;
  static constexpr int kLogoButtonId = 3012;
  static constexpr int kManualButtonId = 1123;
  static constexpr int kDemoCheckId = 1003;
  static constexpr int kRecordCheckId = 1176;
  static constexpr int kHeaderHeight = 48;
  // After the program's end is seen, the time given to a request 254 it may have posted last.
  static constexpr int kEndGraceMs = 250;

  CVersionView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);
  CVersionView(IFrameContext* frame, core::IScreenChannel& channel, core::LaunchModel::Environment env,
               QWidget* parent = nullptr);
  ~CVersionView() override;

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  bool handlesCommand(int id) const override;

  core::LaunchModel& model() { return *model_; }
  QLabel* statusLine() const { return status_; }
  QProgressBar* progressBar() const { return progress_; }
  QCheckBox* demoCheck() const { return demo_; }
  SkinButton* manualButton() const { return manual_; }
  SkinButton* versionInfoButton() const { return versionInfo_; }
  QPushButton* logoButton() const { return logo_; }
  // After a diagnosis of this make: the health report of its session (ui/sessions).
  QPushButton* healthReportButton() const { return healthReport_; }
  QLabel* descriptionTitle() const { return title_; }
  QPlainTextEdit* descriptionBody() const { return body_; }
  bool watchingProgram() const { return static_cast<bool>(watched_); }

  // The start request (command 3004 and the logo button).
  void OnEnter();
  // Command 1123: the make's manual in the PDF viewer.
  void OpenManual();
  // The VCI's versions (dialog over ReadVersionInfo); not offered for a make with its own link.
  void OnReadVer();

  // core::ILaunchView
  void SetNavigationEnabled(bool enabled) override;
  void SetStatusLine(const std::string& text, bool visible) override;
  void SetProgressVisible(bool visible) override;
  void SetProgressRange(int low, int high) override;
  void SetProgress(int value) override;
  void DiagnosticProgramStarted(const std::shared_ptr<platform::Process>& process) override;

 protected:
  void onOk() override { OnEnter(); }
  // Enter starts the diagnosis, as OK does: the launch screen's one main action.
  void keyPressEvent(QKeyEvent* event) override;
  void onBack() override;
  void onOtherCommand(int id) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void layoutWidgets();
  void fitTitle();
  void onVersionTimer();
  void schedule(int delayMs);
  void updateStartControls();
  void onProgramExit();
  void checkProgramEnded();
  void stopWatching();
  QRect contentRect() const;

  core::IScreenChannel& channel_;
  std::unique_ptr<core::LaunchModel> model_;
  CPageTabBar* tabs_ = nullptr;
  QPushButton* logo_ = nullptr;
  QPushButton* healthReport_ = nullptr;
  std::string diagnosedMake_;  // the make folder of the last diagnosis started here
  QLabel* name_ = nullptr;
  QLabel* title_ = nullptr;
  QString titleText_;  // the description's whole title; title_ may show it cut
  QLabel* heading_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
  SkinButton* manual_ = nullptr;
  SkinButton* versionInfo_ = nullptr;
  QCheckBox* demo_ = nullptr;
  QCheckBox* record_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTimer* versionTimer_ = nullptr;  // timer 3
  QTimer* stepTimer_ = nullptr;     // timers 1 and 2 and the pauses between the start steps
  QTimer* endTimer_ = nullptr;      // the grace after the program's end, and polling without a pidfd
  std::shared_ptr<platform::Process> watched_;
  QSocketNotifier* exitNotifier_ = nullptr;
  bool exitSeen_ = false;
};

}  // namespace torqwin::ui
