// CMainFrame: the shell's one top-level window. It owns the bars around the edges and one
// pre-created view per screen; switching screens shows one view and hides another, arranges the
// bars for it and, on request, re-initialises it. It is the screen host of the request
// dispatcher and the frame of every screen. User-interface thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "core/diagnosis/diagnosis_session.h"
#include "core/diagnosis/screen_host.h"
#include "core/screens/navigation_trail.h"
#include "ui/base/frame_context.h"

namespace torqwin::ui {

class CTopBar;
class CBottomBar;
class CMiddleLeftBar;
class CLineBar;
class CButtonBar;
class CTopGuide;
class CTextBar;
class CLeftGuideBar;
class FocusRing;
class CFormViewEx;
class DisplayChannelBridge;
class ChromeBar;
class ReportPrinter;

class CMainFrame : public QWidget, public core::IScreenHost, public IFrameContext {
  Q_OBJECT
 public:
  struct Options {
    bool windowedScreen = false;  // 1024 x 700 instead of the work area
    QSize size;                   // a fixed size (tests, screenshots); empty: from the rules
  };
  // `session` is the running diagnosis the shell made; the frame is its host and hands it to
  // every view.
  CMainFrame(core::DiagnosisSession& session, core::IMessageBox& messageBox, Options options,
             QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Starts listening for the diagnostic program's requests.
  bool startChannel(std::string* error = nullptr);

  // core::IScreenHost
  int GetCurrentScreenId() const override { return currentId_; }
  int SwitchScreen(int screenId, bool initialise) override;
  void LoadRequest(int screenId) override;
  void SetNavigationBusy(bool busy) override;
  std::string MainWindowTitle() const override;
  void ClearNavigationTrail() override;
  std::string CurrentScreenTitle() const override;
  std::string NavigationTrailText() const override;

  // IFrameContext
  CButtonBar* buttonBar() override { return buttonBar_; }
  void setBottomSet(std::span<const int> commands) override;
  bool hasBottomSet() const override;
  CFormViewEx* activeView() const override { return active_; }
  void SetGuideText(const QString& text) override;
  void setTitleText(const QString& text) override;
  void setTitleBadge(const QString& text, look::Status status) override;
  void setHelpText(const QString& text) override;
  void warnInGuide(const QString& text) override;
  // Shows or hides the help information bar for the current screen and its text, and tells the
  // screen which strip of it the bar covers.
  void updateHelpInfo();
  core::IMessageBox& messageBox() override { return messageBox_; }
  core::IReportPrinter* reportPrinter() override;
  QWidget* mainWindow() override { return this; }
  bool confirmTopBarNavigation() override;
  void AbortDiagnosis() override;
  void exitProgram() override;
  void navigate(int command) override { navigate(command, nullptr); }
  core::NavigationTrail& navigationTrail() override { return session_.Trail(); }
  core::DiagnosisSession& session() override { return session_; }
  void setVehicleLogo(const QPixmap& logo) override;
  void refreshCommandStates() override;
  void setNavigationEnabled(bool enabled) override;
  void setNavigationEntryEnabled(int command, bool enabled) override;

  CFormViewEx* view(int screenId) const;
  CBottomBar* bottomBar() const { return bottomBar_; }
  CTopBar* topBar() const { return topBar_; }
  CMiddleLeftBar* middleLeftBar() const { return middleLeft_; }
  CTopGuide* guide() const { return guide_; }
  CTextBar* helpInfoBar() const { return helpInfo_; }
  FocusRing* focusRing() const { return focusRing_; }
  CTextBar* titleBar() const { return titleBar_; }
  QWidget* lineBar(int index) const;  // 0 top line, 1 bottom line, 2 left column, 3 right column
  // Zones as computed from the bars ('W' whole client area, 'A'-'D').
  QRect zone(char name) const;
  QRect zone(core::Zone name) const { return zone(static_cast<char>(name)); }
  QRect helpInfoCreatedRect() const { return helpInfoRect_; }
  bool storeFlag() const { return storeFlag_; }
  // A function key by number (1-10): presses the button bar's button 10 - n.
  bool pressFunctionKey(int n);
  // Message 0x86F2 of the manual viewer: types 0, 1, 8 and 9 go to the document display when
  // its viewer is open, else to the manuals, data management or feedback screen that shows the
  // manual viewer. Returns 0.
  int OnViewerEvent(int type, int value);
  CFormViewEx* viewerEventTarget() const;
  void setDocumentViewerOpen(bool open) { documentViewerOpen_ = open; }
  void setManualViewerOpen(bool open) { manualViewerOpen_ = open; }

  // A navigation command of the main page, the top bar or the middle-left bar.
  void navigate(int command, ChromeBar* bar);

 signals:
  // A manual-viewer event was handed to the screen `screenId`.
  void viewerEventRouted(int type, int value, int screenId);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createBars();
  void createViews();
  void connectWidgets();
  void layoutFrame();
  bool confirmBusy(ChromeBar* bar);
  void onCommand(int id);
  void addView(CFormViewEx* view, core::Zone zone);
  void placeHelpInfo(const core::ScreenRow* row);
  void raiseZoneBars();

  core::DiagnosisSession& session_;
  core::IMessageBox& messageBox_;
  Options options_;
  CTopBar* topBar_ = nullptr;
  CBottomBar* bottomBar_ = nullptr;
  CMiddleLeftBar* middleLeft_ = nullptr;
  CLineBar* lines_[4] = {};
  CButtonBar* buttonBar_ = nullptr;
  CTextBar* helpInfo_ = nullptr;
  CTopGuide* guide_ = nullptr;
  FocusRing* focusRing_ = nullptr;
  std::optional<QString> pathBeforeWarning_;  // the guide's path while a warning stands in it
  CTextBar* titleBar_ = nullptr;
  CLeftGuideBar* leftGuide_ = nullptr;
  std::unique_ptr<ReportPrinter> printer_;  // before the views that print through it
  std::map<int, CFormViewEx*> views_;
  std::map<int, core::Zone> zones_;
  CFormViewEx* active_ = nullptr;
  int currentId_ = 0;
  bool storeFlag_ = false;
  QRect zoneA_, zoneB_, zoneC_, zoneD_, helpInfoRect_;
  DisplayChannelBridge* bridge_ = nullptr;
  bool closing_ = false;
  bool documentViewerOpen_ = false;
  bool manualViewerOpen_ = false;
};

}  // namespace torqwin::ui
