#include "ui/frame/main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <filesystem>

#include "core/app/display_app.h"
#include "core/app/trace.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/common/number_text.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_catalogue.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/crash_handler.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/form_view_ex.h"
#include "ui/channel/display_channel_bridge.h"
#include "ui/frame/bars.h"
#include "ui/frame/external_programs.h"
#include "ui/reports/report_printer.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/view_factory.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextExit = 0x10000D07;
constexpr uint32_t kTextBusy = 0x10080018;
constexpr uint32_t kTextStoreCategory = 0x10000401;

// Start-up chores of the frame that need no window: the version record, a pending updater and a
// shipped font file.
void runStartupChores() {
  const std::string folder = platform::GetProgramFolder();
  if (platform::FileExists(platform::ResolvePath("Ver.ini"))) {
    core::settings::SetNamed(
        core::settings::kVersionRecordSection, core::CResAPI::GetLanguage(),
        core::settings::Format(core::settings::kAppVersion, core::settings::kAppVersion.defaultValue));
  }
  const std::string newVersion = platform::ResolvePath("Update\\Update.NewVersion");
  if (platform::FileExists(newVersion)) {
    const std::string updater = platform::ResolvePath("Update\\Update.exe");
    std::error_code ec;
    std::filesystem::remove(updater, ec);
    std::filesystem::copy_file(newVersion, updater, std::filesystem::copy_options::none, ec);
    if (platform::FileExists(updater)) std::filesystem::remove(newVersion, ec);
  }
  const std::string font = platform::ResolvePath("arialuni.ttf");
  if (platform::FileExists(font) && core::settings::Get(core::settings::kFontChecked)) {
    core::settings::Set(core::settings::kFontChecked, true);
    std::error_code ec;
    std::filesystem::remove(font, ec);
  }
}

}  // namespace

CMainFrame::CMainFrame(core::DiagnosisSession& session, core::IMessageBox& messageBox, Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(session),
      messageBox_(messageBox),
      options_(options) {
  session_.AttachHost(*this);
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(QString::fromLatin1(core::kMainWindowTitle));
  QSize size = options_.size;
  QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 700);
  if (!size.isValid()) size = options_.windowedScreen ? QSize(1024, 700) : work.size();
  setFixedSize(size);
  move(options_.windowedScreen ? work.center() - QPoint(size.width() / 2, size.height() / 2) : work.topLeft());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, theme::kPage);
  setPalette(pal);

  runStartupChores();
  printer_ = std::make_unique<ReportPrinter>(this, messageBox_, [this] { return session_.Trail().TrailText(); });
  createBars();  // first: views connect to the bars they use
  createViews();
  connectWidgets();
  layoutFrame();
  qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  session_.DetachHost(*this);
}

bool CMainFrame::startChannel(std::string* error) {
  if (bridge_ == nullptr) {
    bridge_ = new DisplayChannelBridge(session_, messageBox_, this);
    bridge_->setViewerEventHandler([this](int type, int value) { return OnViewerEvent(type, value); });
  }
  return bridge_->start(error);
}

// Fills views_ and zones_ under the same id; layoutFrame relies on each view having a zone entry.
// The view stays hidden until a switch or a load request shows it.
void CMainFrame::addView(CFormViewEx* view, core::Zone zone) {
  view->hide();
  views_[view->screenId()] = view;
  zones_[view->screenId()] = zone;
  view->installEventFilter(this);
}

core::IReportPrinter* CMainFrame::reportPrinter() { return printer_.get(); }

void CMainFrame::createViews() {
  for (const core::ScreenRow& row : core::kScreenTable)
    addView(createView(row, {this, session_.Screens(), this}), row.zone);
}

void CMainFrame::createBars() {
  topBar_ = new CTopBar(this);
  bottomBar_ = new CBottomBar(this);
  middleLeft_ = new CMiddleLeftBar(this);
  lines_[0] = new CLineBar(415, this);
  lines_[1] = new CLineBar(416, this);
  lines_[2] = new CLineBar(417, this);
  lines_[3] = new CLineBar(418, this);
  buttonBar_ = new CButtonBar(this);
  helpInfo_ = new CTextBar(QStringLiteral("CHelpInfoBar"), theme::kHelpInfoHeight, this);
  guide_ = new CTopGuide(this);
  titleBar_ = new CTextBar(QStringLiteral("CTitleBar"), theme::kTitleBarHeight, this);
  leftGuide_ = new CLeftGuideBar(this);
  leftGuide_->hide();
  focusRing_ = new FocusRing(this);
  for (ChromeBar* bar : {static_cast<ChromeBar*>(topBar_), static_cast<ChromeBar*>(middleLeft_)}) {
    bar->setDragMovesWindow(options_.windowedScreen);
  }
  bottomBar_->setStatusText(QString::fromStdString(core::CDisplayApp::Values().buildText));
  // Qt shows child widgets together with their parent unless they were hidden explicitly. Hiding
  // them here leaves the choice of visible bars to SwitchScreen.
  for (QWidget* w : std::initializer_list<QWidget*>{topBar_, bottomBar_, middleLeft_, lines_[0], lines_[1], lines_[2],
                                                    lines_[3], buttonBar_, helpInfo_, guide_, titleBar_}) {
    w->hide();
  }
}

void CMainFrame::connectWidgets() {
  connect(buttonBar_, &CButtonBar::commandTriggered, this, &CMainFrame::onCommand);
  connect(buttonBar_, &CButtonBar::buttonsChanged, this, &CMainFrame::refreshCommandStates);
  connect(bottomBar_, &CBottomBar::commandTriggered, this, &CMainFrame::onCommand);
  // Ctrl + double-click on the help information bar shows the diagnostic information text.
  connect(helpInfo_, &CTextBar::diagnosticInfoAsked, this, [this] {
    helpInfo_->setText(QString::fromStdString(session_.Values().diagnosticInfoText));
    update();
  });
  connect(topBar_, &CTopBar::navigate, this, [this](int c) { navigate(c, topBar_); });
  connect(middleLeft_, &CMiddleLeftBar::navigate, this, [this](int c) { navigate(c, middleLeft_); });
}

void CMainFrame::layoutFrame() {
  const int w = width();
  const int h = height();
  using namespace theme;
  // Text and rows grow with the window's height, so a large screen shows larger text, not
  // only wider tables; the views take the scale as they are resized below.
  look::setScale(look::scaleFor(h, look::textSize()));
  // The bars around the zones follow it too (never below their 1024 x 700 size).
  const int topHeight = look::chromeScaled(kTopBarHeight);
  const int bottomHeight = look::chromeScaled(kBottomBarHeight);
  const int sideWidth = look::chromeScaled(kMiddleLeftWidth);
  const int guideHeight = look::chromeScaled(kGuideHeight);
  topBar_->setFixedHeight(topHeight);
  bottomBar_->setFixedHeight(bottomHeight);
  middleLeft_->setFixedWidth(sideWidth);
  guide_->setFixedHeight(guideHeight);
  topBar_->setGeometry(0, 0, w, topHeight);
  bottomBar_->setGeometry(0, h - bottomHeight, w, bottomHeight);
  middleLeft_->setGeometry(0, topHeight, sideWidth, h - topHeight - bottomHeight);
  zoneA_ = QRect(sideWidth, topHeight, w - sideWidth, h - topHeight - bottomHeight);
  lines_[0]->setGeometry(zoneA_.left(), zoneA_.top(), zoneA_.width(), kLineHeight);
  lines_[1]->setGeometry(zoneA_.left(), zoneA_.bottom() + 1 - kLineHeight, zoneA_.width(), kLineHeight);
  lines_[2]->setGeometry(zoneA_.left(), zoneA_.top() + kLineHeight, kColumnWidth, zoneA_.height() - 2 * kLineHeight);
  lines_[3]->setGeometry(zoneA_.right() + 1 - kColumnWidth, zoneA_.top() + kLineHeight, kColumnWidth,
                         zoneA_.height() - 2 * kLineHeight);
  zoneB_ = QRect(zoneA_.left() + kColumnWidth, zoneA_.top() + kLineHeight + guideHeight,
                 zoneA_.width() - 2 * kColumnWidth, zoneA_.height() - 2 * kLineHeight - guideHeight);
  guide_->setGeometry(zoneB_.left(), zoneA_.top() + kLineHeight, zoneB_.width(), guideHeight);
  zoneC_ = zoneB_.adjusted(0, 0, 0, -kButtonBarHeight);
  zoneD_ = zoneC_.adjusted(0, 0, 0, -kHelpInfoHeight);
  buttonBar_->setGeometry(zoneB_.left(), zoneC_.bottom() + 1, zoneB_.width(), kButtonBarHeight);
  helpInfoRect_ = QRect(zoneB_.left(), zoneD_.bottom() + 1, zoneB_.width(), kHelpInfoHeight);
  placeHelpInfo(core::FindScreen(currentId_));
  titleBar_->setGeometry(zoneB_.left(), zoneB_.top(), zoneB_.width(), kTitleBarHeight);
  for (auto& [id, view] : views_) view->setGeometry(zone(zones_[id]));
  updateHelpInfo();
}

// A null row, as when no screen has been chosen yet, puts the bar into its own strip. The other
// position keeps the bar's size and aligns it with the last row of zone B.
void CMainFrame::placeHelpInfo(const core::ScreenRow* row) {
  if (row != nullptr && row->helpInfo == core::HelpInfo::BottomOfZoneB) {
    helpInfo_->setGeometry(zoneB_.left(), zoneB_.bottom() + 1 - helpInfoRect_.height(), helpInfoRect_.width(),
                           helpInfoRect_.height());
  } else {
    helpInfo_->setGeometry(helpInfoRect_);
  }
}

// 'W' has no case of its own: it and any unknown letter give the whole client area.
QRect CMainFrame::zone(char name) const {
  switch (name) {
    case 'A': return zoneA_;
    case 'B': return zoneB_;
    case 'C': return zoneC_;
    case 'D': return zoneD_;
    default: return rect();
  }
}

QWidget* CMainFrame::lineBar(int index) const { return index >= 0 && index < 4 ? lines_[index] : nullptr; }

CFormViewEx* CMainFrame::view(int screenId) const {
  // find() is used instead of the index operator so that asking for an unknown id does not add a
  // null entry, which layoutFrame would then dereference.
  auto it = views_.find(screenId);
  return it == views_.end() ? nullptr : it->second;
}

int CMainFrame::SwitchScreen(int screenId, bool initialise) {
  const core::ScreenRow* row = core::FindScreen(screenId);
  CFormViewEx* next = view(screenId);
  if (row == nullptr || next == nullptr || next == active_) {
    session_.SetSwitchInProgress(false);
    return 0;
  }
  CFormViewEx* previous = active_;
  const int previousId = currentId_;
  active_ = next;
  platform::SetCrashScreen(screenId);

  titleBar_->hide();
  guide_->setBadge({}, look::Status::None);  // a running state belongs to the screen left
  helpInfo_->hide();
  buttonBar_->hide();
  const bool mainPage = row->zone == core::Zone::Whole;
  topBar_->setVisible(!mainPage);
  bottomBar_->setVisible(!mainPage);
  middleLeft_->setVisible(!mainPage);
  for (CLineBar* line : lines_) line->setVisible(!mainPage && !row->linesHidden);
  guide_->setVisible(!mainPage && !row->linesHidden);
  if (!mainPage) {
    storeFlag_ = row->store;
    buttonBar_->setVisible(row->buttonBar);
    placeHelpInfo(row);
    middleLeft_->refresh(screenId);
  }
  // The vehicle data directory belongs to a diagnosis; the selection screens start afresh.
  if (row->startsSelection) session_.StartSelection();

  // A screen may show itself only once it has drawn its data (the trouble codes after the
  // message screen): the screen table says when.
  if (core::ShowsAtSwitch(*row, previousId)) {
    next->show();
    next->raise();
  }
  // The bars that stand inside a zone (help information at the bottom of zone B, title) stay
  // above the view.
  raiseZoneBars();
  if (previous != nullptr) previous->hide();
  currentId_ = screenId;
  // The live data kept running behind the recordings and replay screens ends with any screen
  // that does not keep it.
  if (!row->keepsLiveData) {
    if (auto* live = qobject_cast<CRdsView*>(view(core::screen::kLiveData))) live->endBehind();
  }
  updateHelpInfo();
  if (pathBeforeWarning_) {  // a warning belongs to the screen it was given on
    guide_->setPath(*pathBeforeWarning_);
    pathBeforeWarning_.reset();
  }
  guide_->setTitle(next->windowTitle());
  if (initialise) next->OnActivateScreen();
  core::Trace("screen " + std::to_string(screenId));
  session_.SetSwitchInProgress(false);
  refreshCommandStates();
  // The screen's own answers on the button bar (a message's first answer) keep the focus.
  QWidget* focused = focusWidget();
  if (next->isVisible() && (focused == nullptr || (!next->isAncestorOf(focused) &&
                                                   !(buttonBar_->isVisible() && buttonBar_->isAncestorOf(focused))))) {
    next->setFocus(Qt::OtherFocusReason);
  }
  return 1;
}

void CMainFrame::raiseZoneBars() {
  for (QWidget* bar : std::initializer_list<QWidget*>{helpInfo_, buttonBar_, titleBar_}) bar->raise();
}

// The request reaches the view of that id even when it is not the active one; such a view takes
// its data but is not brought to the front.
void CMainFrame::LoadRequest(int screenId) {
  if (CFormViewEx* target = view(screenId)) {
    target->LoadRequest();
    // The screen of the request is visible once it has its data, also where the switch left it
    // hidden (the trouble codes after the message screen).
    if (target == active_ && !target->isVisible()) {
      target->show();
      target->raise();
      raiseZoneBars();
    }
  }
  refreshCommandStates();
  core::Trace("load " + std::to_string(screenId));
}

void CMainFrame::SetNavigationBusy(bool busy) {
  topBar_->setBusy(busy);
  middleLeft_->setBusy(busy);
  bottomBar_->setBusy(busy);
  leftGuide_->setBusy(busy);
  // No diagnosis runs (request 254, an abort, the program gone): the make's logo goes with it.
  if (!busy) middleLeft_->setLogo(QPixmap());
}

std::string CMainFrame::MainWindowTitle() const { return windowTitle().toStdString(); }

void CMainFrame::ClearNavigationTrail() { session_.Trail().ClearTrail(); }

std::string CMainFrame::CurrentScreenTitle() const {
  return active_ != nullptr ? active_->windowTitle().toStdString() : std::string();
}

std::string CMainFrame::NavigationTrailText() const { return session_.Trail().TrailText(); }

// Dropping the remembered path makes this text final: the next switch will not replace it with the
// path from before a warning.
void CMainFrame::SetGuideText(const QString& text) {
  pathBeforeWarning_.reset();
  guide_->setPath(text);
  update();
}

void CMainFrame::warnInGuide(const QString& text) {
  // Saved for the first warning only. A second warning in a row would otherwise store the first
  // one as the path to return to.
  if (!pathBeforeWarning_) pathBeforeWarning_ = guide_->path();
  guide_->setPath(text);
  update();
}

void CMainFrame::setHelpText(const QString& text) {
  helpInfo_->setText(text);
  updateHelpInfo();
}

void CMainFrame::updateHelpInfo() {
  const core::ScreenRow* row = core::FindScreen(currentId_);
  // Over the bottom of zone B the bar covers the screen's own rows: there it shows only with text.
  // In its own strip below zone D it stays, empty too (Ctrl + double-click on it shows the
  // diagnostic information).
  const bool shown = row != nullptr && row->zone != core::Zone::Whole && row->helpInfo != core::HelpInfo::Hidden &&
                     (row->helpInfo != core::HelpInfo::BottomOfZoneB || !helpInfo_->text().isEmpty());
  helpInfo_->setVisible(shown);
  if (active_ == nullptr) return;
  const QRect view = active_->geometry();
  const QRect bar = helpInfo_->geometry();
  const bool covers = shown && bar.intersects(view);
  // The height covered is counted from the bar's top to the view's end: with a view ending at row
  // 599 and a bar starting at 560, it is 600 - 560 = 40. A value of 0 takes back an earlier cover.
  active_->setBottomCover(covers ? view.bottom() + 1 - bar.top() : 0);
}

void CMainFrame::setBottomSet(std::span<const int> commands) {
  bottomBar_->ClearButtons();
  for (int id : commands) bottomBar_->SetBottomButton(id);
  // The new buttons take their enabled state from the active view, so it is read once all of them
  // are in place.
  refreshCommandStates();
}

bool CMainFrame::hasBottomSet() const { return bottomBar_->hasButtons(); }

void CMainFrame::setTitleBadge(const QString& text, look::Status status) { guide_->setBadge(text, status); }

void CMainFrame::setTitleText(const QString& text) {
  titleBar_->setText(text);
  if (active_ != nullptr) guide_->setTitle(active_->windowTitle());
}

bool CMainFrame::confirmBusy(ChromeBar* bar) {
  if (bar == nullptr || !bar->busy()) return true;
  const std::string text = core::TextOr(
      kTextBusy,
      "The diagnose application is running,and if some of the important operation in progress at this time,it is "
      "recommended to exit after the operation is complete.Are you sure to quit?");
  if (messageBox_.PopMessage(text, {.noFocused = true}) != 1) return false;
  // The navigation goes on and aborts the diagnosis: no bar stays busy (no program runs).
  SetNavigationBusy(false);
  return true;
}

bool CMainFrame::confirmTopBarNavigation() { return confirmBusy(topBar_); }

void CMainFrame::AbortDiagnosis() { session_.Abort(); }

CFormViewEx* CMainFrame::viewerEventTarget() const {
  if (documentViewerOpen_) return view(core::DocumentViewerScreen());
  if (manualViewerOpen_ && core::ShowsManualViewer(currentId_)) return view(currentId_);
  return nullptr;
}

int CMainFrame::OnViewerEvent(int type, int value) {
  if (type != 0 && type != 1 && type != 8 && type != 9) return 0;
  if (CFormViewEx* target = viewerEventTarget()) {
    target->OnViewerEvent(type, value);
    emit viewerEventRouted(type, value, target->screenId());
  }
  return 0;
}

void CMainFrame::exitProgram() {
  if (messageBox_.PopMessage(core::TextOr(kTextExit, "Do you want to exit this program?"), {.noFocused = true}) != 1)
    return;
  // The manuals, data management and feedback screens each close the manual viewer they have
  // open (a screen without one does nothing).
  if (core::ShowsManualViewer(currentId_)) view(currentId_)->closeViewer();
  session_.Abort();
  closing_ = true;
  close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // A close from outside (window manager) asks like the exit button.
  event->ignore();
  exitProgram();
}

void CMainFrame::setVehicleLogo(const QPixmap& logo) { middleLeft_->setLogo(logo); }

void CMainFrame::setNavigationEnabled(bool enabled) {
  topBar_->setEnabled(enabled);
  middleLeft_->setEnabled(enabled);
  bottomBar_->setEnabled(enabled);
  buttonBar_->setEnabled(enabled);
}

void CMainFrame::setNavigationEntryEnabled(int command, bool enabled) {
  if (QAbstractButton* entry = topBar_->entry(command)) entry->setEnabled(enabled);
}

void CMainFrame::refreshCommandStates() {
  if (active_ == nullptr) return;
  const auto enabled = [this](int id) { return active_->isCommandEnabled(id); };
  buttonBar_->refreshEnabled(enabled);
  bottomBar_->refreshEnabled(enabled);
}

void CMainFrame::onCommand(int id) {
  if (active_ == nullptr) return;
  // The state is checked again here because F11 and Escape reach commands without a click on a
  // button that could be greyed out.
  if (cmd::isEnableable(id) && !active_->isCommandEnabled(id)) return;
  active_->onCommand(id);
  // The command may have changed the states or switched the screen, so they are read from
  // whichever view is active now.
  refreshCommandStates();
}

bool CMainFrame::pressFunctionKey(int n) {
  if (n < 1 || n > 10 || !buttonBar_->isVisible()) return false;
  // Positions run against the key numbers: F1 presses button 9 and F10 presses button 0.
  return buttonBar_->pressButtonAt(10 - n);
}

void CMainFrame::navigate(int command, ChromeBar* bar) {
  // Exit comes before the busy check because exitProgram asks its own question; a refusal there
  // leaves the diagnosis untouched.
  if (command == cmd::kExit) {
    exitProgram();
    return;
  }
  if (!confirmBusy(bar)) return;
  AbortDiagnosis();
  switch (command) {
    case cmd::kDtcQuery: openProgram("tools\\DataTroubleCode\\DTCQuery.exe", messageBox_); break;
    case cmd::kDictionary: openProgram("tools\\Dictionary\\Dictionary.exe", messageBox_); break;
    case cmd::kStoreCategory:
      if (messageBox_.PopMessage(core::TextOr(kTextStoreCategory, "Show all software in the online store?")) == 1) {
        // Chosen before the switch, so the category is in place when the store screen is
        // initialised.
        core::SetCurrentCategory(0);  // all software
        SwitchScreen(core::screen::kSoftwareStore, true);
      }
      break;
    default:
      // A result of 0 means the command has no screen, and nothing is shown for it.
      if (const int target = core::ScreenForCommand(command); target != 0) SwitchScreen(target, true);
      break;
  }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFrame();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A view may change its title while it is on display; the guide follows. Returning false lets
  // the view handle the event too.
  if (event->type() == QEvent::WindowTitleChange && watched == active_) {
    guide_->setTitle(active_->windowTitle());
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt also delivers keys to the native window object, which is not a widget, and to dialogs,
  // which are windows of their own. Both pass through untouched, so a message box keeps its Enter
  // and Escape.
  if (widget == nullptr || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Seen before the focus widget: F1-F10 press the button bar's buttons by position, once for a
  // key held down.
  if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
    if (!key->isAutoRepeat()) pressFunctionKey(key->key() - Qt::Key_F1 + 1);
    // Consumed even when no button was pressed, so neither the focused widget nor its parents see
    // these keys.
    return true;
  }
  // The chrome's direct keys, named in the buttons' tooltips: F11 the snapshot (bottom bar), F12
  // the screen recorder (top bar).
  if ((key->key() == Qt::Key_F11 || key->key() == Qt::Key_F12) && key->modifiers() == Qt::NoModifier) {
    if (key->isAutoRepeat()) return true;
    if (key->key() == Qt::Key_F11 && bottomBar_->isVisible()) onCommand(cmd::kSnapshot);
    QAbstractButton* recorder = topBar_->entry(CTopBar::kScreenRecorderCommand);
    // navigate() does not look at the button's state, so the checks a mouse click would imply are
    // made here. Passing topBar_ brings up the busy question as a click would.
    if (key->key() == Qt::Key_F12 && topBar_->isVisible() && recorder != nullptr && recorder->isEnabled())
      navigate(CTopBar::kScreenRecorderCommand, topBar_);
    return true;
  }
  // Enter presses the focused button everywhere (check boxes and push buttons too).
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button != nullptr && button->hasFocus() && button->isEnabled() && !key->isAutoRepeat()) {
      button->click();
      return true;
    }
  }
  // Escape is taken only when the active screen offers Back and has it enabled; otherwise it
  // travels on to the focused widget.
  if (key->key() == Qt::Key_Escape && active_ != nullptr && active_->hasBack() &&
      active_->isCommandEnabled(cmd::kBack)) {
    onCommand(cmd::kBack);
    return true;
  }
  return false;
}

}  // namespace torqwin::ui
