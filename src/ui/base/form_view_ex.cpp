/*
 * Supplies the default behaviour that screens inherit for bar commands. A command id enters
 * through onCommand, which passes it to one virtual handler, so a screen changes an action by
 * overriding that handler and not the dispatch. Whether a command is offered comes from the flags
 * in enabled_ or, for an id without a flag, from handlesCommand. Printing runs under a named
 * semaphore shared with other processes, and Back, Home and Print all go through releasePrintLock.
 */
#include "ui/base/form_view_ex.h"

#include <QHideEvent>
#include <QPainter>

#include "core/app/display_app.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/navigation_trail.h"
#include "core/screens/screen_table.h"
#include "core/texts/res_api.h"
#include "platform/named_semaphore.h"
#include "ui/base/button_bar.h"
#include "ui/base/capture.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

constexpr const char* kPrintSemaphore = "CANPRINT";
constexpr uint32_t kTextPrinted = 0x10000700;

}  // namespace

CFormViewEx::CFormViewEx(int templateId, IFrameContext* frame, QWidget* parent)
    : QWidget(parent), templateId_(templateId), frame_(frame) {
  // Fixes the set of ids that carry a flag. EnableCommand adds none later, so an id outside this
  // list can't be switched on or off through it.
  for (int id : cmd::kEnableable) enabled_[id] = true;
  // Qt paints no background here; paintEvent fills the whole rectangle. A screen that overrides
  // paintEvent has to fill it as well.
  setAttribute(Qt::WA_StyledBackground, false);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
}

// Defined here because the header only forward-declares NamedSemaphore, and unique_ptr needs the
// complete type to delete it.
CFormViewEx::~CFormViewEx() = default;

void CFormViewEx::EnableCommand(int id, bool enabled) {
  auto it = enabled_.find(id);
  if (it == enabled_.end() || it->second == enabled) return;
  it->second = enabled;
  // The bars follow the active screen only, so a change on another screen is just stored.
  if (frame_ != nullptr && frame_->activeView() == this) frame_->refreshCommandStates();
}

bool CFormViewEx::isCommandEnabled(int id) const {
  if (auto it = enabled_.find(id); it != enabled_.end()) return it->second;
  // "Save as PDF" goes with the screen's report print: offered only by screens that save their
  // report, and only while their print command is enabled.
  if (id == cmd::kSavePdf) return handlesCommand(id) && isCommandEnabled(cmd::kPrint);
  return handlesCommand(id);
}

// Gaps in the ranges count: 3017 and 3134 are handled, 3018 is not. The "Save as PDF" id is
// absent, so a screen that offers it must override this.
bool CFormViewEx::handlesCommand(int id) const {
  if (id == 1 || id == 2 || id == 1005 || (id >= 1090 && id <= 1099)) return true;
  if (id == 1116 || id == 1117 || id == 1125 || id == 1126) return true;
  if (id >= 3001 && id <= 3017) return true;
  return id == 3019 || id == 3025 || id == 3028 || id == 3128 || id == 3131 || (id >= 3133 && id <= 3135);
}

void CFormViewEx::onCommand(int id) {
  switch (id) {
    case cmd::kBack: onBack(); break;
    case cmd::kPageUp: onPageUp(); break;
    case cmd::kPageDown: onPageDown(); break;
    case cmd::kOk: onOk(); break;
    case cmd::kPrint: onPrint(); break;
    case cmd::kHelp: onHelp(); break;
    case cmd::kHome: onHome(); break;
    case cmd::kExit: onExit(); break;
    case cmd::kMainPage: onMainPage(); break;
    case cmd::kSnapshot: onSnapshot(); break;
    case cmd::kSavePdf:
      if (isCommandEnabled(id)) onSavePdf();
      break;
    default:
      if (id >= cmd::kMsgSlot0 && id < cmd::kMsgSlot0 + 5)
        onMsgSlot(id - cmd::kMsgSlot0);
      else
        onOtherCommand(id);
  }
}

void CFormViewEx::OnActivateScreen() {
  if (frame_ != nullptr && frame_->buttonBar() != nullptr) frame_->buttonBar()->ClearButtons();
}

// Resetting the pointer makes a second call harmless, so handlers may call this whether or not a
// lock is held.
void CFormViewEx::releasePrintLock() {
  if (printLock_) {
    printLock_->Release();
    printLock_.reset();
  }
}

void CFormViewEx::onBack() { releasePrintLock(); }

void CFormViewEx::onPrint() {
  releasePrintLock();
  // One printer or capture at a time across processes; the wait has no time limit.
  printLock_ = platform::NamedSemaphore::Create(kPrintSemaphore);
  if (printLock_) printLock_->Wait();
  const int printWay = core::CDisplayApp::Values().printWay;
  QString file;
  // Bit value 2 decides on the capture: printWay 2 or 3 writes a file, 1 does not.
  if ((printWay & 2) != 0) file = CaptureScreen(windowTitle(), frame_ ? frame_->mainWindow() : window());
  // Released before the message appears, so other processes don't wait for the user to close it.
  releasePrintLock();
  QString message =
      QString::fromStdString(core::TextOr(kTextPrinted, "The displayed content has been printed to file:"));
  if (!file.isEmpty()) message += QStringLiteral("\n") + file;
  if (printWay > 0 && frame_ != nullptr) {
    frame_->messageBox().PopMessage(message.toStdString());
    update();
  }
}

void CFormViewEx::onHome() {
  releasePrintLock();
  if (frame_ == nullptr) return;
  frame_->session().Home();
}

void CFormViewEx::onExit() {
  if (frame_ != nullptr) frame_->exitProgram();
}

void CFormViewEx::onMainPage() {
  // A refused confirmation leaves the diagnosis running and the screen unchanged.
  if (frame_ == nullptr || !frame_->confirmTopBarNavigation()) return;
  frame_->AbortDiagnosis();
  frame_->SwitchScreen(core::screen::kMainPage, true);
}

void CFormViewEx::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system (the window minimised); the frame's own
  // switch hides the screen itself.
  if (!event->spontaneous()) leaveScreen();
}

void CFormViewEx::onSnapshot() {
  if (frame_ != nullptr) saveSnapshot(frame_->mainWindow(), &frame_->session());
}

void CFormViewEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
}

void CFormViewEx::paintTitleHeader(QPainter& p, int headerHeight) const {
  look::drawTitleStrip(p, width(), headerHeight, windowTitle());
}

}  // namespace torqwin::ui
