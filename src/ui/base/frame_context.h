// What a screen needs of the main window: its bars, the switch, the guide and title texts, the
// message box and the shared navigation trail. CMainFrame implements it; tests implement it
// with a small host. User-interface thread only.
#pragma once

#include <QPixmap>
#include <QString>

namespace torqwin::core {
class IMessageBox;
class NavigationTrail;
}  // namespace torqwin::core

namespace torqwin::ui {

class CButtonBar;
class CBottomBar;
class CFormViewEx;

class IFrameContext {
 public:
  virtual ~IFrameContext() = default;
  virtual CButtonBar* buttonBar() = 0;
  virtual CBottomBar* bottomBar() = 0;
  virtual int SwitchScreen(int screenId, bool initialise) = 0;
  virtual int GetCurrentScreenId() const = 0;
  virtual CFormViewEx* activeView() const = 0;
  // A screen's title or navigation path in the guide bar.
  virtual void SetGuideText(const QString& text) = 0;
  virtual void SetTitleText(const QString& text) = 0;
  virtual core::IMessageBox& messageBox() = 0;
  virtual QWidget* mainWindow() = 0;
  // The top bar's busy confirmation: true when navigation may go on (the mark is then cleared).
  virtual bool confirmTopBarNavigation() = 0;
  // Ends a running diagnosis (terminates the diagnostic program, frees the channel).
  virtual void abortDiagnosis() = 0;
  // Exit with confirmation (command 3011).
  virtual void exitProgram() = 0;
  virtual core::NavigationTrail& navigationTrail() = 0;
  // The vehicle logo shown by the middle-left bar (a null pixmap removes it).
  virtual void setVehicleLogo(const QPixmap& logo) = 0;
  // Re-derives the enabled state of every bar button from the active screen.
  virtual void refreshCommandStates() = 0;
  // Enables or disables the navigation bars (top, middle-left, bottom and button bar) while a
  // screen talks to the VCI.
  virtual void setNavigationEnabled(bool enabled) = 0;
};

}  // namespace torqwin::ui
