// CFormViewEx: the base of every screen. A white page that receives the commands of the bar
// buttons, keeps the enabled state of the fifteen bottom-bar commands, and gives the default
// print, home, exit, main-page and snapshot actions. Views are created once by the main frame
// and live until exit. User-interface thread only.
#pragma once

#include <QWidget>

class QPainter;
#include <map>
#include <memory>

namespace torqwin::platform {
class NamedSemaphore;
}

namespace torqwin::ui {

class IFrameContext;

class CFormViewEx : public QWidget {
  Q_OBJECT
 public:
  CFormViewEx(int templateId, IFrameContext* frame, QWidget* parent = nullptr);
  ~CFormViewEx() override;

  int screenId() const { return templateId_; }
  IFrameContext* frame() const { return frame_; }

  // The fifteen bottom-bar commands; other ids are ignored.
  void EnableCommand(int id, bool enabled);
  bool isCommandEnabled(int id) const;
  // True when this screen (or its base) acts on the command; the bar enables such buttons.
  virtual bool handlesCommand(int id) const;
  // A button's command reaches the active screen here.
  void onCommand(int id);
  // Escape goes Back on screens that have Back.
  virtual bool hasBack() const { return false; }

  // Run by SwitchScreen with initialise = true: the button bar is cleared.
  virtual void OnActivateScreen();
  // A display request for this screen: the diagnostic screens read it from the display buffer;
  // the other screens take none.
  virtual void LoadRequest() {}

  // Events of the outside manual viewer (types 0, 1, 8 and 9) for the screens that show one.
  virtual void OnViewerEvent(int type, int value) {
    (void)type;
    (void)value;
  }
  // Closes the screen's manual viewer, if it has one open (exit of the program).
  virtual void closeViewer() {}
  // The frame's help information bar covers the bottom `pixels` of this screen (0: nothing).
  virtual void setBottomCover(int pixels) { (void)pixels; }

  // The screen's title (the view's window text).
  QString screenTitle() const { return windowTitle(); }

 protected:
  // The screen is left: the frame has switched to another screen, or the window is being taken
  // down. Minimising the window hides the screen without leaving it: what runs here goes on.
  virtual void leaveScreen() {}
  void hideEvent(QHideEvent* event) override;

  // The screen's own title strip across the top (accent mark, title elided to fit, rule below),
  // for screens of zone A that have no guide bar.
  void paintTitleHeader(QPainter& p, int headerHeight) const;
  virtual void onBack();
  virtual void onPageUp() {}
  virtual void onPageDown() {}
  virtual void onOk() {}
  virtual void onPrint();
  // "Save as PDF" (3140): the screen's report as a PDF file. Only screens that print a report
  // offer it (they handle the command); it runs only while enabled.
  virtual void onSavePdf() {}
  virtual void onHelp() {}
  virtual void onHome();
  virtual void onExit();
  virtual void onMainPage();
  virtual void onSnapshot();
  virtual void onMsgSlot(int slot) { (void)slot; }
  // Commands without a default action of their own (1-2, 1005, 1090-1099, 3008-3010, ...).
  virtual void onOtherCommand(int id) { (void)id; }

  void releasePrintLock();
  void paintEvent(QPaintEvent* event) override;

 private:
  int templateId_;
  IFrameContext* frame_;
  std::map<int, bool> enabled_;
  std::unique_ptr<platform::NamedSemaphore> printLock_;
};

}  // namespace torqwin::ui
