/*
 * Shows one make and runs its launch: the launch model decides each step, while the view times and
 * draws it. Activation fills in the make, then a one-shot timer loads the version list and
 * description. A start request gets a delay from the model, and each timeout asks for the next
 * until the model answers kLaunchDone; progress comes back through the ILaunchView methods. Once
 * the program is handed over, the view holds a shared reference to it, waits for its end by
 * notifier or polling, and returns to this screen if there is a message to show.
 */
#include "ui/launch/version_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include "core/app/trace.h"
#include "core/catalogue/selection_model.h"
#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/navigation_trail.h"
#include "core/sessions/session_texts.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/process.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/base/open_document.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/launch/manual_open.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/look.h"
#include "ui/resources/text_fit.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/sessions/sessions_page.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Gap between activation and the load of the version list, so that activation returns to the event
// loop before the blocking load begins.
constexpr int kTimerStepMs = 10;
// Poll interval when the process gives no exit descriptor; an end can go unnoticed for about this
// long.
constexpr int kPollWithoutPidFdMs = 500;
constexpr int kLogoWidth = 108;
constexpr int kLogoHeight = 100;
constexpr int kCheckWidth = 132;
constexpr int kCheckHeight = look::kTouchTarget;

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

core::LaunchModel::Environment shellEnvironment() {
  core::LaunchModel::Environment env;
  env.desktopPdfViewer = true;
  return env;
}

// Carriage returns kept by the description reader are not drawn.
QString displayText(const std::string& s) {
  // For example "A\r\nB\rC" becomes "A\nBC": a pair turns into one newline, a lone carriage return
  // vanishes.
  QString t = QString::fromStdString(s);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.remove(QLatin1Char('\r'));
  return t;
}

}  // namespace

CVersionView::CVersionView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CVersionView(frame, channel, shellEnvironment(), parent) {}

// `frame` must not be null here, since its message box and session values go to the model. The
// model receives this view before createWidgets has run, so its constructor must not call the
// ILaunchView methods: the widget pointers are still null.
CVersionView::CVersionView(IFrameContext* frame, core::IScreenChannel& channel, core::LaunchModel::Environment env,
                           QWidget* parent)
    : CFormViewEx(kScreenId, frame, parent), channel_(channel) {
  setObjectName(QStringLiteral("CVersionView"));
  model_ = std::make_unique<core::LaunchModel>(*this, frame->messageBox(), frame->session().Values(), std::move(env));
  createWidgets();
  connectWidgets();
}

CVersionView::~CVersionView() { stopWatching(); }

void CVersionView::createWidgets() {
  tabs_ = new CPageTabBar(this);

  logo_ = new QPushButton(this);
  logo_->setObjectName(QStringLiteral("makeLogoButton"));
  logo_->setFlat(true);
  logo_->setCursor(Qt::PointingHandCursor);
  logo_->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid #D5DCE3; border-radius: 8px; background: white; }"
                     "QPushButton:focus { border: 2px solid #F28C28; }"));

  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("vehicleName"));
  name_->setFont(UiFonts::sized(22, true));
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("descriptionTitle"));
  title_->setFont(UiFonts::sized(15));
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  heading_ = new QLabel(text(core::kTextSoftwareInformation, "Software information"), this);
  heading_->setFont(UiFonts::sized(18, true));
  for (QLabel* l : {name_, title_, heading_}) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, theme::kText);
    l->setPalette(pal);
  }

  body_ = new QPlainTextEdit(this);
  body_->setObjectName(QStringLiteral("descriptionBody"));
  body_->setReadOnly(true);
  body_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  body_->setFont(UiFonts::defaultText());

  manual_ = new SkinButton(kManualButtonId, this);
  manual_->setObjectName(QStringLiteral("manualButton"));
  manual_->setBitmaps(409, 410, 471);
  manual_->setText(text(core::kTextManualButton, "Detail"));
  versionInfo_ = new SkinButton(0, this);
  versionInfo_->setObjectName(QStringLiteral("versionInfoButton"));
  versionInfo_->setBitmaps(409, 410, 0);
  versionInfo_->setText(text(0x30000008, "VCI info"));
  versionInfo_->setToolTip(versionInfo_->text());  // the button cuts a long translation

  healthReport_ =
      new QPushButton(QString::fromStdString(core::session_text::SessionText(core::session_text::kHealthReport)), this);
  healthReport_->setObjectName(QStringLiteral("healthReportButton"));
  healthReport_->setToolTip(
      QString::fromStdString(core::session_text::SessionText(core::session_text::kHealthReportTip)));
  healthReport_->hide();

  demo_ = new QCheckBox(text(core::kTextDemo, "Demo"), this);
  demo_->setObjectName(QStringLiteral("demoCheck"));
  demo_->setFont(UiFonts::sized(16, true));
  record_ = new QCheckBox(QStringLiteral("Record"), this);
  record_->setObjectName(QStringLiteral("recordCheck"));
  record_->hide();

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setFont(UiFonts::sized(16, true));
  status_->hide();
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progressBar"));
  progress_->setRange(0, 100);
  progress_->hide();

  // The three timers are single-shot: their handlers decide whether to arm them again, so a step
  // that takes long never has further timeouts piling up behind it.
  versionTimer_ = new QTimer(this);
  versionTimer_->setSingleShot(true);
  stepTimer_ = new QTimer(this);
  stepTimer_->setSingleShot(true);
  endTimer_ = new QTimer(this);
  endTimer_->setSingleShot(true);
  setWindowTitle(text(core::kTextLaunchTitle, "Select the version of the diagnostic program"));
  layoutWidgets();
}

// The logo, manual button and check boxes send their ids through onCommand, so a click takes the
// same path as a command and ends in onOtherCommand.
void CVersionView::connectWidgets() {
  connect(logo_, &QPushButton::clicked, this, [this] { onCommand(kLogoButtonId); });
  connect(manual_, &SkinButton::clicked, this, [this] { onCommand(kManualButtonId); });
  connect(healthReport_, &QPushButton::clicked, this, [this] { offerHealthReport(frame(), this); });
  connect(versionInfo_, &SkinButton::clicked, this, &CVersionView::OnReadVer);
  // `clicked` is used rather than `toggled` because setChecked does not emit it; OnActivateScreen
  // can therefore set the boxes from the model without writing back to it.
  connect(demo_, &QCheckBox::clicked, this, [this] { onCommand(kDemoCheckId); });
  connect(record_, &QCheckBox::clicked, this, [this] { onCommand(kRecordCheckId); });
  connect(versionTimer_, &QTimer::timeout, this, &CVersionView::onVersionTimer);
  connect(stepTimer_, &QTimer::timeout, this, [this] { schedule(model_->Advance()); });
  connect(endTimer_, &QTimer::timeout, this, &CVersionView::checkProgramEnded);
  connect(tabs_, &CPageTabBar::tabClicked, this, [this](int page) {
    // A page of the calling selection screen: back there, on that page.
    if (model_->Starting() || frame() == nullptr) return;
    if (CVehicleSelectionView* selection = CVehicleSelectionView::forScreen(model_->ReturnScreenId())) {
      selection->requestPage(page);
    }
    frame()->SwitchScreen(model_->ReturnScreenId(), true);
  });
}

// The area right of the page column and below the header; a window smaller than those gives a zero
// size, not a negative one.
QRect CVersionView::contentRect() const {
  return QRect(CPageTabBar::kWidth, kHeaderHeight, std::max(0, width() - CPageTabBar::kWidth),
               std::max(0, height() - kHeaderHeight));
}

void CVersionView::layoutWidgets() {
  tabs_->setGeometry(0, kHeaderHeight, CPageTabBar::kWidth, std::max(0, height() - kHeaderHeight));
  const QRect c = contentRect();
  // QRect's right() and bottom() are the last pixels inside, so one is added to get outer edges:
  // left 100 and width 900 give right() 999 and r 1000.
  const int l = c.left(), t = c.top(), r = c.right() + 1, b = c.bottom() + 1;
  logo_->setGeometry(l + 10, t + 12, kLogoWidth, kLogoHeight);
  logo_->setIconSize(QSize(kLogoWidth - 8, kLogoHeight - 8));
  const QSize button = ArtRegistry::nominalSize(409).isValid() ? ArtRegistry::nominalSize(409) : QSize(132, 48);
  // The buttons are placed from the right edge inwards. With r 1000 and a button width of 132, the
  // manual button starts at 838 and the version button at 838 - 12 - 132 = 694. With l 100 the
  // labels start at 225 and get 694 - 10 - 225 = 459 pixels.
  const int buttonX = r - 30 - button.width();
  manual_->setGeometry(buttonX, t + 145 - button.height(), button.width(), button.height());
  versionInfo_->setGeometry(buttonX - 12 - button.width(), t + 145 - button.height(), button.width(), button.height());
  demo_->setGeometry(buttonX, t + 95 - button.height(), kCheckWidth, kCheckHeight);
  // The labels stop short of the buttons on their right.
  const int labelWidth = versionInfo_->x() - 10 - (l + 125);
  name_->setGeometry(l + 125, t + 25, std::max(0, labelWidth), 40);
  // A long title wraps onto a second line.
  title_->setGeometry(l + 125, t + 66, std::max(0, labelWidth), 44);
  // The title is cut to the label's size, so this must follow its setGeometry.
  fitTitle();
  heading_->setGeometry(l + 10, t + 145, 450, 34);
  healthReport_->setGeometry(r - 30 - 160, t + 148, 160, 36);
  // The text starts 190 below the top and its height leaves 75 pixels free at the bottom, where
  // the status line and progress bar sit.
  body_->setGeometry(l + 10, t + 190, std::max(0, r - l - 20), std::max(0, b - t - 265));
  progress_->setGeometry(r - 380, b - 45, 355, 30);
  // On a narrow window the status line ends where the progress bar begins.
  status_->setGeometry(l + 10, b - 45, std::max(0, std::min(600, progress_->x() - 10 - (l + 10))), 30);
  record_->setGeometry(l + 10, b - 80, kCheckWidth, kCheckHeight);
}

void CVersionView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  layoutWidgets();
}

// Lists the ids that onOtherCommand acts on; a new command id belongs in both places.
bool CVersionView::handlesCommand(int id) const {
  return id == kLogoButtonId || id == kManualButtonId || id == kDemoCheckId || id == kRecordCheckId ||
         CFormViewEx::handlesCommand(id);
}

// Fills the screen anew on each activation. Without a launch choice it falls back to the current
// make folder and vehicle name, and to the maker screen as the way back. The health report button
// appears only if the last make diagnosed here is the one now shown; the empty check keeps a view
// that has diagnosed nothing from matching an empty folder.
void CVersionView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  const std::optional<core::MakeChoice> choice =
      frame() != nullptr ? frame()->session().LaunchChoice() : std::optional<core::MakeChoice>();
  const int returnId = choice ? choice->returnScreenId : core::kMakerScreenId;

  // The page column of the calling selection screen, its page marked.
  tabs_->setLabels({});
  if (CVehicleSelectionView* selection = CVehicleSelectionView::forScreen(returnId)) {
    QStringList labels;
    for (const auto& label : selection->model().TabLabels()) labels << QString::fromStdString(label);
    tabs_->setLabels(labels);
    // Only the maker screen has its last page marked, wrapped to the column: page 11 marks tab 11
    // % 9 = 2. Other callers get tab 0.
    tabs_->setCurrent(returnId == core::kMakerScreenId ? selection->model().LastPage() % 9 : 0);
  }

  // The model must be activated before the lines below read its vehicle name, run mode, record
  // switch and own-link state.
  model_->Activate(choice ? choice->makeFolder : core::CurrentMakeFolder(),
                   choice ? choice->vehicleName : core::CurrentVehicleName(), returnId);
  // Without a choice the pixmap is null, which clears the icon left by an earlier make.
  const QPixmap logo(choice ? QString::fromStdString(choice->logoPath) : QString());
  logo_->setIcon(QIcon(logo));
  name_->setText(QString::fromStdString(model_->VehicleName()));
  titleText_.clear();
  fitTitle();
  body_->clear();
  demo_->setChecked(model_->DemoMode());
  record_->setChecked(model_->RecordSwitch());
  // Stays off until the version timer has loaded the data and updateStartControls asks
  // ManualAvailable.
  manual_->setEnabled(false);
  // A make whose program brings its own link uses no VCI: nothing to read from one.
  versionInfo_->setVisible(!model_->OwnLink());

  if (frame() != nullptr) {
    channel_.ResetBuffer(frame()->mainWindow()->windowTitle().toStdString());
    frame()->SetGuideText(QString());
    frame()->setBottomSet(cmd::kStandardDiagnosticSet);
  }
  EnableCommand(cmd::kOk, true);
  EnableCommand(cmd::kBack, true);
  for (int id : {cmd::kPrint, cmd::kPageUp, cmd::kPageDown}) EnableCommand(id, false);

  status_->hide();
  progress_->hide();
  manual_->show();
  // The end of a diagnosis of this make offers its health report.
  healthReport_->setVisible(!diagnosedMake_.empty() && diagnosedMake_ == model_->MakeFolder() &&
                            !model_->ProgramRunning());
  setWindowTitle(text(core::kTextLaunchTitle, "Select the version of the diagnostic program"));
  layoutWidgets();
  // Starting a running one-shot timer restarts it, so a second activation within the delay still
  // leads to a single load.
  versionTimer_->start(kTimerStepMs);
}

void CVersionView::keyPressEvent(QKeyEvent* event) {
  // Handled here and not passed on, so that one key press gives one start request; Enter with a
  // modifier goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    event->accept();
    OnEnter();
    return;
  }
  CFormViewEx::keyPressEvent(event);
}

// Timer 3: the version list, then the description.
void CVersionView::onVersionTimer() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Returns the paths whose format was bad. The widgets are updated in either case, before those
  // paths are reported.
  const std::vector<std::string> bad = model_->LoadVersionList();
  updateWidgets();
  // The wait cursor is an application-wide override, so it is removed before a message box waits
  // for the user.
  QApplication::restoreOverrideCursor();
  core::Trace("ready " + std::to_string(kScreenId));
  if (frame() == nullptr) return;
  core::MessageBoxOptions options;
  options.buttonCount = 1;
  for (const auto& path : bad) frame()->messageBox().PopMessage(path + ": bad format", options);
}

// Two lines of the title at most (a translated title is often longer than the English one): the
// rest is cut with an ellipsis, and the whole title is the label's tooltip.
void CVersionView::fitTitle() {
  // Always cuts from titleText_, not from the label, so a wider window brings the missing words
  // back. It has to run again whenever the text or the label's size changes.
  const QString fitted = elideToBox(titleText_, title_->font(), title_->width(), title_->height(), 2);
  title_->setText(fitted);
  title_->setToolTip(fitted == titleText_ ? QString() : titleText_);
}

void CVersionView::updateWidgets() {
  titleText_ = displayText(model_->DescriptionTitle());
  fitTitle();
  body_->setPlainText(displayText(model_->DescriptionBody()));
  updateStartControls();
  update();
}

// While a start is in progress the run mode must not change under it (a link step turned into
// a no-op halfway, or a diagnose start on a VCI that was never prepared), nor may the logo start
// it twice or the manual open over it.
void CVersionView::updateStartControls() {
  const bool idle = !model_->Starting();
  demo_->setEnabled(idle);
  logo_->setEnabled(idle);
  manual_->setEnabled(idle && model_->ManualAvailable());
}

void CVersionView::OnEnter() {
  // The active timer covers the pause between two steps, Starting() the model's own view of a
  // start in progress; either one makes a second request a no-op.
  if (stepTimer_->isActive() || model_->Starting()) return;
  schedule(model_->RequestStart());
}

// Start loop: RequestStart gives the first delay, stepTimer_ fires, Advance gives the next delay,
// and so on. The controls are refreshed before the end test, so they also follow the model's state
// after the last step. kLaunchDone is tested before the clamp to zero and so is never taken for a
// delay.
void CVersionView::schedule(int delayMs) {
  updateStartControls();
  if (delayMs == core::kLaunchDone) return;
  stepTimer_->start(std::max(0, delayMs));
}

// Leaving is refused during a start. A return screen id of 0 means none was given, and the maker
// screen is used.
void CVersionView::onBack() {
  CFormViewEx::onBack();
  if (model_->Starting() || frame() == nullptr) return;
  frame()->SwitchScreen(model_->ReturnScreenId() != 0 ? model_->ReturnScreenId() : core::kMakerScreenId, true);
}

void CVersionView::onOtherCommand(int id) {
  switch (id) {
    case kLogoButtonId: OnEnter(); break;
    case kManualButtonId: OpenManual(); break;
    // The check box has already changed when `clicked` arrives, so isChecked() is the new state.
    case kDemoCheckId: model_->SetDemoMode(demo_->isChecked()); break;
    case kRecordCheckId: model_->SetRecordSwitch(record_->isChecked()); break;
    default: break;
  }
}

// The model decides how the manual is opened, and showManual finishes that result or reports the
// failure; without a frame the result is dropped.
void CVersionView::OpenManual() {
  const core::ManualOpenResult result = model_->OpenManual();
  if (frame() != nullptr) showManual(result, frame()->messageBox());
}

// The conditions are tested here as well as through the button's visibility, because this slot is
// public. The dialog reads by itself when shown, and exec() returns only after it is closed.
void CVersionView::OnReadVer() {
  if (model_->Starting() || model_->OwnLink()) return;
  CDiagnoseVerInfoDlg::Options options;
  if (frame() != nullptr) options.session = &frame()->session();
  CDiagnoseVerInfoDlg dlg(options, frame() != nullptr ? frame()->mainWindow() : this);
  dlg.exec();
}

void CVersionView::SetNavigationEnabled(bool enabled) {
  if (frame() != nullptr) frame()->setNavigationEnabled(enabled);
  // The page column belongs to this view, not to the frame, so it is switched separately.
  tabs_->setEnabled(enabled);
}

void CVersionView::SetStatusLine(const std::string& line, bool visible) {
  status_->setText(QString::fromStdString(line));
  status_->setVisible(visible);
  // Paints at once instead of waiting for the event loop, so the line is visible even if the
  // caller goes on to hold the thread.
  status_->repaint();
}

void CVersionView::SetProgressVisible(bool visible) { progress_->setVisible(visible); }

void CVersionView::SetProgressRange(int low, int high) { progress_->setRange(low, high); }

// User input stays queued while the bar is painted, but timers and socket notifiers can still fire
// inside this call, so their handlers must cope with running in the middle of a download.
void CVersionView::SetProgress(int value) {
  progress_->setValue(value);
  // Called from inside the download: the bar is painted before the next chunk goes out.
  if (progress_->isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// `process` must not be null. The make folder is remembered so that a later activation can offer
// the health report.
void CVersionView::DiagnosticProgramStarted(const std::shared_ptr<platform::Process>& process) {
  // The diagnosis starts: the menus' guide names the vehicle.
  core::SetVehicleTitle(model_->VehicleName());
  diagnosedMake_ = model_->MakeFolder();
  healthReport_->hide();
  // Ends an earlier watch first; after the assignment below it would release the new process
  // instead.
  stopWatching();
  watched_ = process;
  exitSeen_ = false;
  // An exit descriptor becomes readable when the process ends, so no polling is needed; a negative
  // value means there is none.
  if (process->ExitFd() >= 0) {
    exitNotifier_ = new QSocketNotifier(process->ExitFd(), QSocketNotifier::Read, this);
    connect(exitNotifier_, &QSocketNotifier::activated, this, &CVersionView::onProgramExit);
  } else {
    endTimer_->start(kPollWithoutPidFdMs);
  }
}

// May be called with nothing watched. The notifier is disabled at once because deleteLater only
// takes effect in the event loop, and it must not fire for a process that is no longer held.
void CVersionView::stopWatching() {
  if (exitNotifier_ != nullptr) {
    exitNotifier_->setEnabled(false);
    exitNotifier_->deleteLater();
    exitNotifier_ = nullptr;
  }
  endTimer_->stop();
  watched_.reset();
}

void CVersionView::onProgramExit() {
  // The descriptor stays readable after the exit, so an enabled notifier would fire again on every
  // turn of the event loop.
  if (exitNotifier_ != nullptr) exitNotifier_->setEnabled(false);
  exitSeen_ = true;
  // A program may post request 254 and exit at once: its message is handled first.
  endTimer_->start(kEndGraceMs);
}

// Runs from endTimer_ in two roles: polling while no exit has been seen, and finishing after it.
// With a notifier the first check comes 250 ms after the exit is seen, and an open modal box puts
// it off by another 250 ms each time.
void CVersionView::checkProgramEnded() {
  if (!watched_) return;
  if (!exitSeen_) {
    // No pidfd on this system: poll.
    if (!watched_->Poll()) {
      endTimer_->start(kPollWithoutPidFdMs);
      return;
    }
    exitSeen_ = true;
  }
  // A box that is open (a request 101 of the program, the end-of-diagnosis notice) finishes first.
  if (QApplication::activeModalWidget() != nullptr) {
    endTimer_->start(kEndGraceMs);
    return;
  }
  // The local reference keeps the process alive for DiagnosticProgramEnded, since stopWatching
  // releases watched_. Watching ends before the calls below because a message box runs its own
  // event loop; a check arriving there finds nothing watched and returns.
  const std::shared_ptr<platform::Process> process = watched_;
  stopWatching();
  if (frame() == nullptr) return;
  const auto message = core::DiagnosticProgramEnded(frame()->session(), process);
  // No message means there is nothing to report, and the current screen is left as it is.
  if (!message) return;
  // If the switch returns 0 and this screen is the current one, the activation is run by hand so
  // that its contents are refreshed all the same.
  if (frame()->SwitchScreen(kScreenId, true) == 0 && frame()->GetCurrentScreenId() == kScreenId) OnActivateScreen();
  // Must come after the activation, which hides the status line. The text stays on the screen once
  // the box is closed.
  SetStatusLine(*message, true);
  core::MessageBoxOptions options;
  options.buttonCount = 1;
  frame()->messageBox().PopMessage(*message, options);
}

void CVersionView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background covers the whole widget, so the title header has to be painted after it.
  p.fillRect(rect(), theme::kPage);
  paintTitleHeader(p, kHeaderHeight);
}

}  // namespace torqwin::ui
