// What a screen needs of the main window, as intents: the bottom bar's command set, the screen's
// own buttons on the button bar, the guide, title and help texts, the switch, the message box
// and the shared navigation trail. A view never reaches a bar other than through this. CMainFrame
// implements it; a view's test uses the small fake frame under tests/ui. User-interface thread
// only.
#pragma once

#include <QPixmap>
#include <QString>
#include <span>

#include "ui/resources/look.h"

namespace torqwin::core {
class DiagnosisSession;
class IMessageBox;
class IReportPrinter;
class NavigationTrail;
}  // namespace torqwin::core

namespace torqwin::ui {

class CButtonBar;
class CFormViewEx;

class IFrameContext {
 public:
  virtual ~IFrameContext() = default;
  // The screen's own buttons (button bar): a screen adds, labels, shows and places them.
  virtual CButtonBar* buttonBar() = 0;
  // The bottom bar's fixed command buttons, in the order given (ids without a bottom button
  // create nothing); replaces the current set.
  virtual void setBottomSet(std::span<const int> commands) = 0;
  virtual bool hasBottomSet() const = 0;
  virtual int SwitchScreen(int screenId, bool initialise) = 0;
  virtual int GetCurrentScreenId() const = 0;
  virtual CFormViewEx* activeView() const = 0;
  // A screen's title or navigation path in the guide bar.
  virtual void SetGuideText(const QString& text) = 0;
  // A warning in the guide bar in place of the path ("Key not sent ..."); the path comes back
  // when another screen comes.
  virtual void warnInGuide(const QString& text) { SetGuideText(text); }
  virtual void setTitleText(const QString& text) = 0;
  // A running state at the right of the title strip ("REC 00:12"); empty removes it. A screen
  // switch removes it too.
  virtual void setTitleBadge(const QString& text, look::Status status) {
    (void)text;
    (void)status;
  }
  // The help information bar's text (shown where the screen table shows that bar).
  virtual void setHelpText(const QString& text) = 0;
  virtual core::IMessageBox& messageBox() = 0;
  // The report printer of the screens' print command (3005) and "Save as PDF" (3140); none
  // keeps both disabled.
  virtual core::IReportPrinter* reportPrinter() { return nullptr; }
  virtual QWidget* mainWindow() = 0;
  // The top bar's busy confirmation: true when navigation may go on (the mark is then cleared).
  virtual bool confirmTopBarNavigation() = 0;
  // Ends a running diagnosis (terminates the diagnostic program, frees the channel): the
  // session's Abort.
  virtual void AbortDiagnosis() = 0;
  // The running diagnosis the frame was made with (core/diagnosis/diagnosis_session.h): its
  // values, the hand-offs between screens, Home.
  virtual core::DiagnosisSession& session() = 0;
  // Exit with confirmation (command 3011).
  virtual void exitProgram() = 0;
  // A navigation command of the main page (1097, 1104, ..., 3011): the frame opens its screen.
  virtual void navigate(int command) = 0;
  virtual core::NavigationTrail& navigationTrail() = 0;
  // The vehicle logo shown by the middle-left bar (a null pixmap removes it).
  virtual void setVehicleLogo(const QPixmap& logo) = 0;
  // Re-derives the enabled state of every bar button from the active screen.
  virtual void refreshCommandStates() = 0;
  // Enables or disables the navigation bars (top, middle-left, bottom and button bar) while a
  // screen talks to the VCI.
  virtual void setNavigationEnabled(bool enabled) = 0;
  // Enables or disables one navigation entry of the top bar (the store's busy mode disables
  // software management, 1102).
  virtual void setNavigationEntryEnabled(int command, bool enabled) {
    (void)command;
    (void)enabled;
  }
};

}  // namespace torqwin::ui
