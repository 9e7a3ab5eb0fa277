/*
 * Runs the client update from the check to the hand-over and draws its page. The model holds the
 * state: each step changes it and then calls updateWidgets, which rebuilds the page from it. The
 * timer started by open leads to check, whose answer arrives on a later callback; onUpdate starts
 * the download, drainEvents feeds the pipeline's events to the model, and a complete package goes
 * back through onUpdate to handOver. The call group and the pipeline outlast single calls, so both
 * must be ended before the page is reopened or destroyed.
 */
#include "ui/online/update_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <unistd.h>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/online/online_names.h"
#include "core/online/package_installer.h"
#include "core/online/server_api.h"
#include "core/online/store_model.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/online/online_calls.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

// What the page says once a download has ended: what happens next, or that it failed and what
// to press (the reason itself is in the message box).
constexpr uint32_t kTextDownloadedNext = 0x100B0006;
constexpr uint32_t kTextUpdaterNotStarted = 0x100B0007;
constexpr uint32_t kTextDownloadFailed = 0x100B0008;
// The state in a word or two, for the chip at the title strip's right.
constexpr uint32_t kTextChipChecking = 0x100B0009;
constexpr uint32_t kTextChipNoServer = 0x100B000A;
constexpr uint32_t kTextChipUpToDate = 0x100B000B;
constexpr uint32_t kTextChipAvailable = 0x100B000C;
constexpr uint32_t kTextChipFailed = 0x100B000D;
constexpr uint32_t kTextChipDownloaded = 0x100B000E;
constexpr uint32_t kTextChipNotStarted = 0x100B000F;
constexpr uint32_t kTextTitle = 0x20000005;  // "Update", as the settings list names the page

}  // namespace

CUpdateDlg::CUpdateDlg(core::IMessageBox& messageBox, Hooks hooks, QWidget* parent)
    : QWidget(parent), messageBox_(messageBox), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("CUpdateDlg"));
  // handOver calls startUpdater without testing it, so an empty hook must be filled here.
  // setBarsEnabled gets no default and is tested at each use instead.
  if (!hooks_.startUpdater) hooks_.startUpdater = &core::StartUpdater;
  // The updater waits for the shell to end before it replaces the shell's files.
  if (!hooks_.handedOver) hooks_.handedOver = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
  createWidgets();
  connectWidgets();
  // The notifier only posts drainEvents to this object's thread, so the model and the widgets are
  // not touched from whichever thread the pipeline notifies on. Qt drops a posted call whose
  // receiver has been destroyed.
  pipeline_.SetNotifier([this] {
    QMetaObject::invokeMethod(
        this, [this] { drainEvents(); }, Qt::QueuedConnection);
  });
}

// Both the check's callback and the notifier hold a bare this, so they are ended while the model
// and the widgets still exist.
CUpdateDlg::~CUpdateDlg() {
  onlineCalls().Cancel(group_);
  pipeline_.Stop();
}

void CUpdateDlg::createWidgets() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, kHeaderHeight + 8, 12, 12);  // under the title strip
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("stateLabel"));
  state_->setFont(UiFonts::sized(16, true));
  state_->setMinimumWidth(300);
  state_->setWordWrap(true);
  details_ = new QLabel(this);
  details_->setObjectName(QStringLiteral("detailsLabel"));
  content_ = new QPlainTextEdit(this);
  content_->setObjectName(QStringLiteral("contentBox"));
  content_->setReadOnly(true);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  update_ = new QPushButton(text(0x20000005, "Update"), this);
  look::styleTouchButton(update_);
  update_->setObjectName(QStringLiteral("updateButton"));
  layout->addWidget(state_);
  layout->addWidget(details_);
  // The stretch of 1 gives all spare height to the update's text; the other rows keep their own
  // height.
  layout->addWidget(content_, 1);
  layout->addWidget(progress_);
  layout->addWidget(update_);
  timer_ = new QTimer(this);
  // One shot gives one check for each opening.
  timer_->setSingleShot(true);
  updateWidgets();
}

void CUpdateDlg::connectWidgets() {
  connect(timer_, &QTimer::timeout, this, &CUpdateDlg::check);
  connect(update_, &QPushButton::clicked, this, &CUpdateDlg::onUpdate);
}

void CUpdateDlg::open() {
  // Choosing "Update" again while the package downloads keeps the download and its display.
  if (busy()) {
    updateWidgets();
    return;
  }
  // An answer still under way from an earlier opening would otherwise be applied to the model that
  // is reset below.
  onlineCalls().Cancel(group_);
  pipeline_.Stop();
  updaterFailed_ = false;
  model_.Open(core::Catalogue().AppVersion());
  updateWidgets();
  // Starting a running timer begins its delay again, so two openings 400 ms apart lead to one
  // check, 1000 ms after the second.
  timer_->start(kCheckDelayMs);
}

void CUpdateDlg::leave() {
  // Leaving the settings screen ends the check; a running download keeps the screen (its bars
  // and Back are disabled), so it is not stopped here.
  timer_->stop();
  onlineCalls().Cancel(group_);
}

// Both conditions are needed: an event can take the model out of Downloading in drainEvents before
// the pipeline has been stopped there.
bool CUpdateDlg::busy() const { return model_.State() == core::ClientUpdateState::Downloading || pipeline_.Running(); }

bool CUpdateDlg::checking() const { return onlineCalls().Pending(group_); }

void CUpdateDlg::check() {
  // Matters when check is called directly during the delay: the pending timeout would ask the
  // server a second time.
  timer_->stop();
  const core::ServerConfig config = core::ReadServerConfig();
  const std::string serial = core::CurrentSerialNumber();
  const std::string language = core::CResAPI::GetLanguage();
  // Stays as constructed and is handed to the model on the paths below that send nothing.
  core::ClientCheckAnswer offline;
  if (!core::ServerApi(config).Configured()) {
    model_.ApplyCheck(offline);
    // The page is brought up to date before the message box opens, so it already shows the result
    // behind the box. The other failure paths keep the same order.
    updateWidgets();
    messageBox_.PopMessage(core::TextOr(core::kTextLoginFailed, "Login server failed!"), {1});
    return;
  }
  // A value that cannot be sent as it is: nothing is sent, and the page says why.
  for (const auto& [what, value] : {std::pair{"serial number", serial}, std::pair{"language code", language}}) {
    // The serial number is tested first and the first problem returns, so two bad values still
    // give a single message box.
    if (const std::string problem = core::QueryValueProblem(what, value); !problem.empty()) {
      model_.ApplyCheck(offline);
      updateWidgets();
      messageBox_.PopMessage(problem, {1});
      return;
    }
  }
  // The server is asked on the online service's worker; the window keeps working meanwhile.
  onlineCalls().ClientCheck(group_, config, serial, language, [this](core::ClientCheckAnswer answer) {
    model_.ApplyCheck(answer);
    updateWidgets();
  });
}

void CUpdateDlg::onUpdate() {
  // Kept because Update below may change the state, while the None branch has to know what it was
  // at the press.
  const core::ClientUpdateState before = model_.State();
  // The bars are locked before the model is asked. They are released by the None branch when no
  // download starts, by drainEvents when the download fails, or by the next line once the package
  // is there.
  if (before == core::ClientUpdateState::Available && hooks_.setBarsEnabled) hooks_.setBarsEnabled(false);
  if (before == core::ClientUpdateState::Downloaded && hooks_.setBarsEnabled) hooks_.setBarsEnabled(true);
  switch (model_.Update(platform::GetProgramFolder())) {
    case core::ClientUpdateModel::Action::StartDownload: {
      core::PipelineOptions options;
      options.server = core::ReadServerConfig();
      options.programFolder = platform::GetProgramFolder();
      // The package is left packed: handOver passes its file name on and the updater does the
      // installing.
      options.extract = false;
      options.installLimits = core::ReadInstallLimits();
      pipeline_.Start(std::move(options), model_.DownloadItems());
      break;
    }
    case core::ClientUpdateModel::Action::StartUpdater: handOver(); break;
    case core::ClientUpdateModel::Action::None:
      // Nothing was started, so the lock set above is taken back; otherwise the user could not
      // leave the page.
      if (before == core::ClientUpdateState::Available && hooks_.setBarsEnabled) hooks_.setBarsEnabled(true);
      break;
  }
  updateWidgets();
}

void CUpdateDlg::handOver() {
  core::UpdaterStart start;
  start.programFolder = platform::GetProgramFolder();
  start.packageFileName = core::PackageFileName(model_.OwnRecord().FullPathFileName).value_or("");
  start.version = model_.OwnRecord().Version;
  start.shellPath = platform::ExecutablePath();
  // Argument 0 is the program itself, which shellPath already carries. For a start with "shell -a
  // -b" the list becomes "-a", "-b", so the restarted shell can get the same options.
  for (const QString& argument : QCoreApplication::arguments().mid(1))
    start.shellArguments.push_back(argument.toStdString());
  start.shellPid = static_cast<int>(::getpid());
  std::string error;
  // Cleared before each try, so a retry that succeeds no longer shows the earlier failure.
  updaterFailed_ = false;
  if (!hooks_.startUpdater(start, &error)) {
    // The package stays in "download"; the page says why and Update can be pressed again.
    if (hooks_.setBarsEnabled) hooks_.setBarsEnabled(true);
    updaterFailed_ = true;
    updateWidgets();
    messageBox_.PopMessage(error.empty() ? std::string("The 'Update.exe' process could not be started!") : error, {1});
    return;
  }
  // The default hook only posts the quit, so control first returns to onUpdate, whose last
  // updateWidgets shows the closing notice.
  if (hooks_.handedOver) hooks_.handedOver();
}

void CUpdateDlg::drainEvents() {
  bool ended = false;
  // The |= on bool does not short-circuit, so events queued after the ending one still reach the
  // model.
  for (const core::PipelineEvent& e : pipeline_.TakeEvents()) ended |= model_.OnEvent(e);
  updateWidgets();
  if (!ended) return;
  // Stopped before the outcome is handled, so that a later press of Update starts from an ended
  // pipeline.
  pipeline_.Stop();
  if (!model_.Failure().empty()) {
    // Back to the page as it was before, with the reason; Update works again.
    if (hooks_.setBarsEnabled) hooks_.setBarsEnabled(true);
    updateWidgets();
    messageBox_.PopMessage(model_.Failure(), {1});
    return;
  }
  onUpdate();  // state 5: the hand-over when the package came complete
}

// Can be called after any change, because it derives everything from the model and updaterFailed_
// and keeps no history except the chip's last word and status.
void CUpdateDlg::updateWidgets() {
  using State = core::ClientUpdateState;
  const State s = model_.State();
  details_->setVisible(s == State::Available);
  content_->setVisible(s == State::Available);
  update_->setVisible(s == State::Available || s == State::Downloading || s == State::Downloaded);
  // During a download the button stays in place but cannot be pressed, so a second download cannot
  // be started from it.
  update_->setEnabled(s != State::Downloading);
  progress_->setVisible(s == State::Downloading);
  progress_->setValue(model_.Progress());
  const QString version = QString::fromStdString(model_.OwnRecord().Version);
  // Colours the state line only; None means the page's normal text colour.
  look::Status status = look::Status::None;
  switch (s) {
    case State::Checking: state_->setText(text(0x20000154, "Logging in, please wait...")); break;
    case State::NoServer: state_->setText(text(core::kTextLoginFailed, "Login server failed!")); break;
    case State::UpToDate: state_->setText(text(0x20000165, "It has been the latest version")); break;
    case State::Available:
      state_->setText(text(0x20000219, "Latest Version") + QStringLiteral(": ") + version);
      // A failed download returns the model to Available with its reason kept, so this state has
      // two faces: a plain offer, or the offer with a second line asking to try again.
      if (!model_.Failure().empty()) {
        state_->setText(state_->text() + QLatin1Char('\n') +
                        text(kTextDownloadFailed, "The download failed. Press Update to try again."));
        status = look::Status::Fault;
      }
      break;
    case State::Downloading: state_->setText(text(0x20000028, "Downloading")); break;
    case State::Downloaded:
      if (updaterFailed_) {
        state_->setText(text(kTextUpdaterNotStarted,
                             "Version %1 is downloaded, but the updater did not start. Press Update to try again.")
                            .arg(version));
        status = look::Status::Fault;
      } else {
        state_->setText(text(kTextDownloadedNext,
                             "Version %1 is downloaded. The program now closes; the updater installs the new version "
                             "and starts the program again.")
                            .arg(version));
        status = look::Status::Ok;
      }
      break;
  }
  // The chip says the state in a word (and its colour); the line under the strip says it whole.
  const std::pair<look::Status, QString> chip = [&]() -> std::pair<look::Status, QString> {
    switch (s) {
      case State::Checking: return {look::Status::Running, text(kTextChipChecking, "Checking")};
      case State::NoServer: return {look::Status::Fault, text(kTextChipNoServer, "No server")};
      case State::UpToDate: return {look::Status::Ok, text(kTextChipUpToDate, "Up to date")};
      case State::Available:
        return model_.Failure().empty() ? std::pair{look::Status::Warning, text(kTextChipAvailable, "Update available")}
                                        : std::pair{look::Status::Fault, text(kTextChipFailed, "Download failed")};
      case State::Downloading: return {look::Status::Running, text(0x20000028, "Downloading")};
      case State::Downloaded:
        return updaterFailed_ ? std::pair{look::Status::Fault, text(kTextChipNotStarted, "Updater not started")}
                              : std::pair{look::Status::Ok, text(kTextChipDownloaded, "Downloaded")};
    }
    // Reached only by a state value outside the cases above; with None, paintEvent draws no chip.
    return {look::Status::None, QString()};
  }();
  // The chip is painted rather than being a widget, so a change needs an explicit repaint.
  // Progress events come through here too, and comparing first spares the strip a repaint for each
  // of them.
  if (chip.first != stateStatus_ || chip.second != stateWord_) {
    stateStatus_ = chip.first;
    stateWord_ = chip.second;
    update(0, 0, width(), kHeaderHeight);
  }
  QPalette palette = state_->palette();
  // None sets the page's own colour explicitly, because the label would otherwise keep the colour
  // of an earlier fault.
  palette.setColor(QPalette::WindowText, status == look::Status::None ? this->palette().color(QPalette::WindowText)
                                                                      : look::statusColour(status));
  state_->setPalette(palette);
  // One arg call with three strings replaces the markers in a single pass, so a "%2" inside the
  // serial number would stay as text.
  details_->setText(QStringLiteral("Serial No: %1\nSoftware version: %2\n%3")
                        .arg(QString::fromStdString(core::CurrentSerialNumber()),
                             QString::fromStdString(core::FormatClientVersion(model_.ClientVersion())),
                             text(0x20000164, "Update content")));
  content_->setPlainText(QString::fromStdString(model_.Content()));
}

void CUpdateDlg::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  look::drawTitleStrip(p, width(), kHeaderHeight, text(kTextTitle, "Update"));
  if (stateStatus_ == look::Status::None) return;
  // The right half of the strip, less the layout's margin of 12: at a width of 800 the cell starts
  // at 400, is 388 wide and ends at 788, in line with the widgets below.
  const QRect cell(width() / 2, 0, width() / 2 - 12, kHeaderHeight - 1);
  look::drawChip(p, cell, stateStatus_, stateWord_, UiFonts::sized(look::scaledUpTo(15, 20), true), Qt::AlignRight);
}

}  // namespace torqwin::ui
