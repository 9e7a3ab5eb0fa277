/*
 * Runs the store screen around one StoreModel. Activation shows an empty list and queries the
 * server; the answer refills the model through showRecords, and updateWidgets redraws the cells
 * from it. Download commands turn the model's choice into items for the pipeline, whose notifier
 * queues drainEvents on this thread. There the events go into the model, whose busy state decides
 * what can be pressed. Leaving the screen cancels the calls, stops the pipeline and ends the run
 * in the model, in that order.
 */
#include "ui/online/software_store_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/command_ids.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/online/package_installer.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/online/online_calls.h"
#include "ui/online/software_btn.h"
#include "ui/online/software_version_view.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

// Any other id gives an empty text, so the cell shows no status.
QString statusText(uint32_t id) {
  switch (id) {
    case core::kTextUpdated: return text(id, "Updated");
    case core::kTextWaiting: return text(id, "Waiting for download");
    case core::kTextFailed: return text(id, "Failed");
    case core::kTextUpdateFailed: return text(id, "Update failed");
    case core::kTextUpdateSuccessful: return text(id, "Update successful");
    default: return {};
  }
}

// The line a finished download run leaves: what was installed, what failed and why, and what to
// press next.
constexpr uint32_t kTextInstalled = 0x100B0001;          // "%1 installed."
constexpr uint32_t kTextItemFailed = 0x100B0002;         // "%1 failed."
constexpr uint32_t kTextItemFailedBecause = 0x100B0003;  // "%1 failed: %2"
constexpr uint32_t kTextNextAfterInstall = 0x100B0004;
constexpr uint32_t kTextNextAfterFailure = 0x100B0005;

// With the fallback texts, A and B installed and C failed for "disk full" gives "A, B installed. C
// failed: disk full. Press Back to return, or press its Download mark to try again." A single
// failure is enough to choose the second closing hint.
QString outcomeText(const core::StoreRunOutcome& run) {
  QStringList parts;
  if (!run.installed.empty()) {
    QStringList names;
    for (const std::string& name : run.installed) names << QString::fromStdString(name);
    parts << text(kTextInstalled, "%1 installed.").arg(names.join(QStringLiteral(", ")));
  }
  for (const auto& [name, why] : run.failed) {
    if (why.empty()) {
      parts << text(kTextItemFailed, "%1 failed.").arg(QString::fromStdString(name));
      continue;
    }
    // The reason ends its sentence before the next one starts.
    QString reason = QString::fromStdString(why).trimmed();
    // U+3002 is the full stop of Chinese and Japanese text, so a reason that ends with it gets no
    // second one. The empty test must come first, because back() needs at least one character.
    if (!reason.isEmpty() && !QStringLiteral(".!?\u3002").contains(reason.back())) reason += QLatin1Char('.');
    // Both values go into one arg() call, which replaces them in a single pass; with two chained
    // calls a "%2" inside the name would be taken for the place of the reason.
    parts << text(kTextItemFailedBecause, "%1 failed: %2").arg(QString::fromStdString(name), reason);
  }
  parts << (run.failed.empty()
                ? text(kTextNextAfterInstall, "Press Back to return, or choose another make.")
                : text(kTextNextAfterFailure, "Press Back to return, or press its Download mark to try again."));
  return parts.join(QLatin1Char(' '));
}

}  // namespace

CSoftwareStoreView::CSoftwareStoreView(IFrameContext* frame, QWidget* parent)
    : CSoftwareListView(kScreenId, frame, QStringLiteral("Download"), text(core::kTextDownloadAll, "Download All"),
                        QStringLiteral("Download"), parent) {
  setObjectName(QStringLiteral("CSoftwareStoreView"));
  // Gives model_ a value before the first activation, which then replaces it.
  model_ =
      std::make_unique<core::StoreModel>(core::Catalogue(), platform::GetProgramFolder(), core::CResAPI::GetLanguage());
  createWidgets();
  connectWidgets();
  // The queued call makes drainEvents run from the event loop and not inside the pipeline's own
  // call. With this view as its context, Qt drops a call still waiting when the view is destroyed.
  pipeline_.SetNotifier([this] {
    QMetaObject::invokeMethod(
        this, [this] { drainEvents(); }, Qt::QueuedConnection);
  });
}

CSoftwareStoreView::~CSoftwareStoreView() {
  onlineCalls().Cancel(group_);
  pipeline_.Stop();
}

void CSoftwareStoreView::createWidgets() {
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setFont(UiFonts::sized(16, true));
  status_->setWordWrap(true);
  setWindowTitle(text(0x10090004, "Online store"));
  layoutWidgets();
}

void CSoftwareStoreView::connectWidgets() {
  connect(tabs_, &CPageTabBar::tabClicked, this, &CSoftwareStoreView::showCategory);
  connect(grid_, &CSoftwareBtn::selectionClicked, this, [this](int row, bool selected) {
    model_->SetSelected(row, selected);
    updateWidgets();
  });
  connect(grid_, &CSoftwareBtn::actionClicked, this, [this](int row) {
    if (!serverReachable()) return;
    start(model_->DownloadOne(row));
  });
  connect(grid_, &CSoftwareBtn::detailsClicked, this, &CSoftwareStoreView::showDetails);
  // Both buttons send command ids, the ones handlesCommand accepts and onOtherCommand carries out,
  // so a click takes the same path as the command.
  connect(switch_, &QCheckBox::clicked, this, [this] { onCommand(kDownloadAllId); });
  connect(button_, &QPushButton::clicked, this, [this] { onCommand(kDownloadSelectionId); });
}

void CSoftwareStoreView::layoutWidgets() {
  // The base class first puts the grid back at its full size; the shift further down therefore
  // starts afresh on each pass and does not add up.
  CSoftwareListView::layoutWidgets();
  // The free space right of the button, up to the grid's right edge. With the button's right() at
  // 480 and a width of 1000, it starts at 492 and is 498 wide, ending at 990.
  const QRect beside(button_->geometry().right() + 12, button_->y(),
                     std::max(0, width() - button_->geometry().right() - 22), button_->height());
  if (status_->text().isEmpty() || status_->heightForWidth(beside.width()) <= beside.height()) {
    status_->setGeometry(beside);
    return;
  }
  // A longer line (a reason, several makes) is shown whole across the grid's width, under the
  // buttons; the grid starts under it.
  const QRect grid = grid_->geometry();
  const int lines = std::max(status_->heightForWidth(grid.width()), 0);
  // The strip takes at most a third of the grid. For a grid 600 high, a text needing 250 gets 200,
  // and the grid moves down by 206 and keeps 394.
  const int strip = std::min(lines, std::max(0, grid.height() / 3));
  status_->setGeometry(grid.x(), grid.y(), grid.width(), strip);
  grid_->setGeometry(grid.x(), grid.y() + strip + 6, grid.width(), std::max(0, grid.height() - strip - 6));
}

bool CSoftwareStoreView::handlesCommand(int id) const {
  return id == kDownloadAllId || id == kDownloadSelectionId || CFormViewEx::handlesCommand(id);
}

// Does not contact the server: it only looks whether one is configured, and shows the login
// message when none is. A true result can still be followed by a failed call.
bool CSoftwareStoreView::serverReachable() {
  if (core::ServerApi(core::ReadServerConfig()).Configured()) return true;
  if (frame() != nullptr)
    frame()->messageBox().PopMessage(core::TextOr(core::kTextLoginFailed, "Login server failed!"), {1});
  return false;
}

void CSoftwareStoreView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  // A running download reports its rows by index, so the model it was started from must stay. Only
  // the bottom bar, the commands and the cells are set up again, with the captions the tabs
  // already have.
  if (pipeline_.Running()) {
    activateCommon(tabs_->labels());
    updateWidgets();
    return;
  }
  // Opening the store: the lists of both store types, combined, asked for on a worker thread so
  // that the window keeps working while the server answers (up to its time-out).
  model_ =
      std::make_unique<core::StoreModel>(core::Catalogue(), platform::GetProgramFolder(), core::CResAPI::GetLanguage());
  const core::ServerConfig config = core::ReadServerConfig();
  const bool configured = core::ServerApi(config).Configured();
  showStatus(configured ? text(core::kTextLoggingIn, "Logging in, please wait...")
                        : text(core::kTextLoginFailed, "Login server failed!"));
  // Loading no records still sets the captions, the bottom bar and an empty grid, so the screen is
  // complete while the server answers and also when no server is set.
  showRecords({});
  if (configured) startQuery(config);
}

void CSoftwareStoreView::startQuery(const core::ServerConfig& config) {
  // Drops an earlier query of this view, whose late answer would otherwise load the list a second
  // time.
  onlineCalls().Cancel(group_);
  const std::string serial = core::CurrentSerialNumber();
  const std::string language = core::CResAPI::GetLanguage();
  // A value that cannot be sent as it is: nothing is sent, and the store says why.
  for (const auto& [what, value] : {std::pair{"serial number", serial}, std::pair{"language code", language}}) {
    if (const std::string problem = core::QueryValueProblem(what, value); !problem.empty()) {
      showStatus(QString::fromStdString(problem));
      if (frame() != nullptr) frame()->messageBox().PopMessage(problem, {1});
      return;
    }
  }
  querying_ = true;
  // Both store types, asked on the online service's worker; the answer comes back here.
  onlineCalls().SoftLists(group_, config, serial, language, {1, 2}, [this](core::SoftListsAnswer answer) {
    querying_ = false;
    queryAnswered(std::move(answer.records));
  });
}

void CSoftwareStoreView::queryAnswered(std::vector<core::SoftwareRecord> records) {
  // Loading would replace the rows that a run's events refer to, so an answer that arrives during
  // a download is dropped.
  if (pipeline_.Running() || model_->Busy()) return;
  showStatus(QString());
  showRecords(std::move(records));
}

void CSoftwareStoreView::showRecords(std::vector<core::SoftwareRecord> records) {
  model_->Load(std::move(records));
  QStringList labels;
  for (int c = 0; c < core::kStoreCategoryCount; ++c) labels << categoryLabel(c, model_->CategoryCaption(c));
  activateCommon(labels);
  // The remembered category may lie outside the store's slots. If there were 4 slots, a remembered
  // 9 would open slot 3 and -1 slot 0.
  showCategory(std::clamp(core::CurrentCategory(), 0, core::kStoreCategoryCount - 1));
}

void CSoftwareStoreView::showCategory(int category) {
  model_->SetCurrentCategory(category);
  // Read back from the model, so that the marked tab and the rows drawn next belong to the same
  // category.
  tabs_->setCurrent(model_->CurrentCategory());
  updateWidgets();
  // Comes after updateWidgets, as the new cells must exist first; setCells alone would keep the
  // focused index of the category just left.
  grid_->focusCell(0);
}

void CSoftwareStoreView::updateWidgets() {
  std::vector<SoftwareCell> cells;
  const bool busy = model_->Busy();
  for (size_t i = 0; i < model_->Rows().size(); ++i) {
    const core::StoreRow& r = model_->Rows()[i];
    SoftwareCell c;
    c.logo = QPixmap(QString::fromStdString(r.logoPath));
    c.name = QString::fromStdString(r.displayName);
    c.version = QStringLiteral("V") + QString::fromStdString(r.record.Version);
    c.status = statusText(r.status);
    c.progress = r.progress;
    c.selected = r.selected;
    c.selectable = model_->Selectable(static_cast<int>(i));
    // During a run no cell offers its mark or its details, and an installed row has no mark at
    // other times either.
    c.hasAction = !busy && !r.installed;
    c.details = !busy;
    cells.push_back(std::move(c));
  }
  grid_->setCells(cells);
  // setChecked does not emit clicked, so following the model here does not send the Download All
  // command again.
  switch_->setChecked(model_->DownloadAll());
  switch_->setEnabled(!busy);
  button_->setEnabled(!busy);
  if (frame() != nullptr) {
    // Busy mode: the software management screen could delete what is being installed.
    frame()->setNavigationEntryEnabled(core::cmd::kSoftwareManagement, !busy);
    frame()->refreshCommandStates();
  }
}

// The server, folder and limits are read anew for each run, so changed settings apply from the
// next start. An empty list starts nothing but still redraws, which shows a selection the model
// has just changed.
void CSoftwareStoreView::start(std::vector<core::DownloadItem> items) {
  if (!items.empty()) {
    core::PipelineOptions options;
    options.server = core::ReadServerConfig();
    options.programFolder = platform::GetProgramFolder();
    options.installLimits = core::ReadInstallLimits();
    pipeline_.Start(std::move(options), std::move(items));
  }
  updateWidgets();
}

void CSoftwareStoreView::drainEvents() {
  // Taken before the events are applied: the closing line is written only by the call in which the
  // model goes from busy to idle. A call that finds no events changes nothing.
  const bool wasBusy = model_->Busy();
  bool changed = false;
  for (const core::PipelineEvent& e : pipeline_.TakeEvents()) {
    // With |= each event reaches the model; a short-circuiting || would skip OnEvent after the
    // first change.
    changed |= model_->OnEvent(e);
    // Why an item failed (which file, a refused signature, the limits) stays in the status line.
    if ((e.code == core::kInstallFailed || e.code == core::kTransferFailed) && !e.error.empty()) {
      const auto& rows = model_->Rows();
      // The sign is tested before the cast, since -1 would turn into a huge index. An event
      // without a valid row shows its error alone, otherwise it reads "name: error".
      const QString name = e.row >= 0 && static_cast<size_t>(e.row) < rows.size()
                               ? QString::fromStdString(rows[static_cast<size_t>(e.row)].displayName)
                               : QString();
      showStatus(name.isEmpty() ? QString::fromStdString(e.error)
                                : name + QStringLiteral(": ") + QString::fromStdString(e.error),
                 look::Status::Fault);
    }
  }
  // The run has ended: the line says how, and what to press next (green when everything was
  // installed, red when something failed; the words say it as well).
  if (wasBusy && !model_->Busy() && model_->FinishedRun()) {
    const core::StoreRunOutcome& run = *model_->FinishedRun();
    showStatus(outcomeText(run), run.failed.empty() ? look::Status::Ok : look::Status::Fault);
  }
  if (changed) updateWidgets();
}

void CSoftwareStoreView::showStatus(const QString& line, look::Status status) {
  QPalette palette = status_->palette();
  // Without a status the view's own text colour is put back, or the red or green of an earlier run
  // would stay.
  palette.setColor(QPalette::WindowText, status == look::Status::None ? this->palette().color(QPalette::WindowText)
                                                                      : look::statusColour(status));
  status_->setPalette(palette);
  // The same words with another status have already been recoloured above; only a new text can
  // need another height and so a new layout.
  if (status_->text() == line) return;
  status_->setText(line);
  layoutWidgets();
}

void CSoftwareStoreView::onOtherCommand(int id) {
  if (id != kDownloadAllId && id != kDownloadSelectionId) return;
  if (!serverReachable()) {
    // The click has already flipped the check box, so it is set back to what the model holds.
    switch_->setChecked(model_->DownloadAll());
    return;
  }
  uint32_t message = 0;
  std::vector<core::DownloadItem> items =
      id == kDownloadAllId ? model_->ToggleDownloadAll(&message) : model_->DownloadSelection(&message);
  if (message != 0 && frame() != nullptr) {
    // Redrawn before the message opens, so the switch and the cells behind it already show the
    // model's decision.
    updateWidgets();
    frame()->messageBox().PopMessage(core::TextOr(message, "Please select the software to download."), {1});
  }
  start(std::move(items));
}

void CSoftwareStoreView::showDetails(int row) {
  if (model_->Busy() || row < 0 || static_cast<size_t>(row) >= model_->Rows().size()) return;
  if (!serverReachable()) return;
  const core::StoreRow& r = model_->Rows()[static_cast<size_t>(row)];
  // Copied out of the row and captured by value: the rows may have been reloaded by the time the
  // answer arrives.
  core::StoreItemDetails details;
  details.logoPath = r.logoPath;
  details.name = r.displayName;
  details.version = "V" + r.record.Version;
  // The two texts are asked on the online service's worker; the detail page opens with them.
  showStatus(text(core::kTextLoggingIn, "Logging in, please wait..."));
  // A second click replaces the first request, so only the item clicked last opens its page.
  onlineCalls().Cancel(detailsGroup_);
  onlineCalls().SoftDetails(detailsGroup_, core::ReadServerConfig(), r.record.SoftwareUploadid,
                            [this, details](core::SoftDetailsAnswer answer) mutable {
                              showStatus(QString());
                              details.first = std::move(answer.first);
                              details.second = std::move(answer.second);
                              if (frame() == nullptr) return;
                              // Must come before the switch, because the detail page reads the
                              // item from the session when it is activated.
                              frame()->session().HandOverStoreItem(std::move(details));
                              frame()->SwitchScreen(CSoftwareStoreMakerVersionView::kScreenId, true);
                            });
}

void CSoftwareStoreView::leaveScreen() {
  // Leaving the store ends its calls (their answers are dropped) and stops its download; nothing
  // half-done is installed.
  onlineCalls().Cancel(group_);
  onlineCalls().Cancel(detailsGroup_);
  // A cancelled query's answer is dropped and with it the line that clears this flag, so it is
  // cleared here.
  querying_ = false;
  if (pipeline_.Running() || model_->Busy()) {
    pipeline_.Stop();
    // The model gets the end of the run directly, without waiting for a queued drainEvents, and so
    // does not depend on the stopped pipeline still reporting.
    core::PipelineEvent ended;
    ended.code = core::kWorkerEnded;
    model_->OnEvent(ended);
    // updateWidgets disabled this entry for the run and is not called on the way out, so it is
    // enabled here.
    if (frame() != nullptr) frame()->setNavigationEntryEnabled(core::cmd::kSoftwareManagement, true);
  }
}

}  // namespace torqwin::ui
