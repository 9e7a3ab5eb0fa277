/*
 * Ties the live data model to the list, the button bar, three timers and the frame of the
 * live-data screen. A request goes through LoadRequest into the model, and updateWidgets then
 * repaints what the model reports as changed. A user command goes to the model first, and
 * updateButtons then reads the model's button state back into the bar. The keptBehind_ flag
 * decides whether leaving the screen stops recording, graphs and waiting keys or lets them run on
 * behind the recordings screen.
 */
#include "ui/screens/rds_view.h"

#include <QPainter>

#include "core/app/trace.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/screens/navigation_trail.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/screens/graph_painter.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

const char* const kCsvStart = "Log CSV";
const char* const kCsvStop = "Stop CSV";

}  // namespace

// model_ receives the addresses of rows_ and csv_, so both are declared before it in the class.
// The callbacks below hold the channel by reference and the frame by pointer, so both must live as
// long as the recorder and the logger can call them.
CRdsView::CRdsView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      csv_(platform::JoinPath(platform::GetProgramFolder(), "Export")),
      model_(channel, rows_, databaseTextDecoder(), &csv_) {
  if (frame != nullptr) model_.SetPrinter(frame->reportPrinter());
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextLiveTitle, "Data stream")));
  // Vehicle, language and menu path are fetched by a callback, so the recorder gets the values of
  // the moment it asks and not those at construction. Without a frame the path is empty and there
  // is no message box.
  recorder_ = std::make_unique<core::LiveRecorder>(
      std::string(),
      [frame] {
        return core::RecordingContext{core::CurrentVehicleName(), core::CResAPI::GetLanguage(),
                                      frame != nullptr ? frame->navigationTrail().TrailText() : std::string()};
      },
      frame != nullptr ? &frame->messageBox() : nullptr, [this] { openRecordings(); });
  // What the screen saves goes into the record of the diagnosis, through its channel.
  recorder_->SetSessionRecord([&channel](core::SessionEvent event) { channel.NotifySession(std::move(event)); });
  csv_.SetSessionRecord([&channel](core::SessionEvent event) { channel.NotifySession(std::move(event)); });
  model_.SetRecorder(recorder_.get());
  keyPump_.setInterval(50);
  // The pump runs while keys wait and stops itself once PumpKeys returns 0. LoadRequest and
  // keyResult start it again.
  connect(&keyPump_, &QTimer::timeout, this, [this] {
    if (model_.PumpKeys() == 0) keyPump_.stop();
  });
  recClock_.setInterval(1000);
  connect(&recClock_, &QTimer::timeout, this, &CRdsView::updateRecordingBadge);
  autoStop_.setSingleShot(true);
  autoStop_.setInterval(core::kRecordAutoStopMs);
  // Ends a recording that has reached its time limit in the same way as the model would on
  // request. updateButtons then resets the button text and the badge.
  connect(&autoStop_, &QTimer::timeout, this, [this] {
    model_.StopRecording();
    updateButtons();
  });
}

std::vector<std::string> liveTableHeaders() {
  return {core::TextOr(0x10000245, "Name"), core::TextOr(0x10000246, "Value"), core::TextOr(0x10000247, "Unit")};
}

// Sets the column count first, because widths and headers are addressed by column index. The
// widths come from the list's width at the time of the call, so each activation computes them
// anew.
void applyLiveTableLayout(CMultiCtrl* list) {
  list->SetColumns(3, false);
  const auto widths = core::LiveDataModel::ColumnWidths(list->width());
  for (size_t c = 0; c < widths.size(); ++c) list->SetColumnWidth(static_cast<int>(c), widths[c], false);
  const auto headers = liveTableHeaders();
  for (size_t c = 0; c < headers.size(); ++c)
    list->SetHeaderText(static_cast<int>(c), QString::fromStdString(headers[c]));
  list->setMaxRowsPerPage(core::kLivePageRows);
}

void CRdsView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  // Activation happens on every visit, but the signals may be connected once only. A second
  // connection would run selectRow twice for each click.
  if (!listConfigured_) {
    listConfigured_ = true;
    connectWidgets();
  }
  applyLiveTableLayout(list());
  CButtonBar* bar = frame()->buttonBar();
  // The buttons must be on the bar before updateButtons runs, since it finds them by id to set
  // their texts.
  bar->AddButton(kChannel, false);
  for (int id : {kPlay, kWave, kRecord, kCsvLog}) bar->AddButton(id, true);
  updateButtons();
  // The rows take the keys (Up and Down choose the row whose graph F8 shows).
  focusListOnOpen();
}

void CRdsView::connectWidgets() {
  connect(list(), &CMultiCtrl::rowClicked, this, &CRdsView::selectRow);
  connect(list(), &CMultiCtrl::rowActivated, this, &CRdsView::selectRow);
  // From the keyboard the focus row is the selected row: the buttons (the graph of 3010) act on
  // the row the technician moved to.
  connect(list(), &CMultiCtrl::focusRowMoved, this, &CRdsView::selectRow);
  // The painter is asked per row and draws nothing for a row without a graph, see paintGraph.
  list()->setRowExtraPainter([this](QPainter& p, int row, const QRect& area) { paintGraph(p, row, area); },
                             kGraphMinHeight);
}

// Page capacity and graph size are handed over before the model reads the request, so that it
// works with the list as it is laid out now.
void CRdsView::LoadRequest() {
  list()->syncPageCapacity();
  model_.SetGraphGeometry(list()->width(), list()->height());
  model_.LoadRequest();
  // The isActive check matters: starting a running QTimer restarts its interval, so requests
  // arriving faster than every 50 ms would keep pushing the next pump back.
  if (model_.WaitingKeys() > 0 && !keyPump_.isActive()) keyPump_.start();
  updateWidgets();
}

void CRdsView::updateWidgets() {
  const QString title = model_.Title().empty()
                            ? QString::fromStdString(core::TextOr(core::kTextLiveTitle, "Data stream"))
                            : QString::fromStdString(model_.Title());
  if (title != title_) {
    title_ = title;
    setWindowTitle(title);
    // Requests are also handled while this screen is hidden behind the recordings. The visibility
    // check keeps the title of the screen in front from being overwritten.
    if (isVisible()) frame()->setTitleText(title);
  }
  if (model_.Rebuilt()) {
    list()->update();
  } else {
    // Only the value cells that changed, and rows with a graph.
    for (int row : model_.ChangedRows()) list()->update(list()->cellRect(row, 1));
    // A graph is drawn outside the value cell, so its whole row is repainted. With a first row of
    // 20 and 5 rows on the page, the loop checks rows 20 to 24.
    for (int row = list()->FirstRowOfPage(); row < list()->FirstRowOfPage() + rows_.RowsOnPage(); ++row) {
      if (model_.IsGraphed(row)) list()->update(list()->rowRect(row));
    }
  }
  updateButtons();
}

// Copies the model's button state to the commands, then to the bar. Called after each action that
// can change that state.
void CRdsView::updateButtons() {
  const core::LiveButtons& b = model_.Buttons();
  EnableCommand(cmd::kBack, b.back);
  EnableCommand(cmd::kPageUp, b.pageUp);
  EnableCommand(cmd::kPageDown, b.pageDown);
  EnableCommand(cmd::kPrint, b.print);
  EnableCommand(cmd::kOk, false);
  CButtonBar* bar = frame()->buttonBar();
  // The bar belongs to the frame and is shared by the screens, so texts and visibility are touched
  // only while this view is the active one.
  if (frame()->activeView() != this) return;
  bar->ShowButton(kChannel, b.channelShown);
  // The button names what a press leads to: the data stream while the selected row shows its
  // graph, the wave otherwise.
  if (SkinButton* wave = bar->GetButton(kWave)) {
    wave->setText(QString::fromStdString(model_.SelectedRowGraphed() ? core::TextOr(core::kTextLiveTitle, "Data stream")
                                                                     : core::TextOr(core::kTextWave, "Wave")));
  }
  if (SkinButton* record = bar->GetButton(kRecord)) {
    record->setText(QString::fromStdString(model_.Recording() ? core::TextOr(core::kTextRecordStop, "Stop")
                                                              : core::TextOr(core::kTextRecordStart, "Record")));
    record->setEmphasised(model_.Recording());
  }
  updateRecordingBadge();
  if (SkinButton* csv = bar->GetButton(kCsvLog))
    csv->setText(QString::fromLatin1(model_.CsvOn() ? kCsvStop : kCsvStart));
  frame()->refreshCommandStates();
}

bool CRdsView::handlesCommand(int id) const {
  const core::LiveButtons& b = model_.Buttons();
  switch (id) {
    case kChannel: return b.channel;
    case kPlay: return b.play;
    case kWave: return b.wave;
    case kRecord: return b.record;
    case kCsvLog: return b.csv;
    case cmd::kSavePdf: return b.print;
    default: return CDiagView::handlesCommand(id);
  }
}

void CRdsView::selectRow(int row) {
  if (row < 0) return;
  model_.SelectRow(row);
  // The whole list is repainted because both the row that loses the selection and the one that
  // gains it change.
  list()->update();
  updateButtons();
}

// A queued key needs the pump to carry it on. When the queue is full the key is dropped, and the
// user is told so. Other results need no action.
void CRdsView::keyResult(core::KeyMailboxQueue::Result result) {
  if (result == core::KeyMailboxQueue::Result::Queued && !keyPump_.isActive()) keyPump_.start();
  if (result == core::KeyMailboxQueue::Result::Full) {
    frame()->warnInGuide(tr("Key not sent: the diagnostic program has not read the earlier keys yet."));
  }
}

// Also called from kRecord when the user agrees to choose fewer items. Stopping autoStop_ first
// means its timeout cannot call StopRecording after the model has gone back.
void CRdsView::onBack() {
  CDiagView::onBack();
  autoStop_.stop();
  model_.Back();
  list()->update();
  updateButtons();
}

void CRdsView::onPageUp() {
  keyResult(model_.PageUp());
  list()->update();
  updateButtons();
}

void CRdsView::onPageDown() {
  keyResult(model_.PageDown());
  list()->update();
  updateButtons();
}

void CRdsView::onPrint() { model_.Print(graphPictures()); }

void CRdsView::onSavePdf() { model_.SavePdf(graphPictures()); }

std::vector<core::ReportPicture> CRdsView::graphPictures() const {
  return graphReportPictures(
      model_.Rows(), [this](int row) { return model_.Graph(row); }, list()->width());
}

// Timers and model are stopped before the base class handles Home, so no timeout reaches the model
// in between.
void CRdsView::onHome() {
  autoStop_.stop();
  keyPump_.stop();
  model_.Home();
  CDiagView::onHome();
}

void CRdsView::onOtherCommand(int id) {
  switch (id) {
    case kChannel:
      model_.ChooseSignals();
      list()->update();
      break;
    case kPlay: model_.OpenRecordings(); break;
    case kWave:
      model_.ToggleGraph();
      list()->update();
      break;
    case kRecord: {
      // Read before the toggle, since that may end the recording. The count is used for the trace
      // of a stop.
      const size_t frames = recorder_->Record().FrameCount();
      const auto result = model_.ToggleRecording();
      if (result == core::LiveDataModel::RecordResult::Started) {
        autoStop_.start();
        core::Trace("recording started");
      }
      if (result == core::LiveDataModel::RecordResult::Stopped) {
        autoStop_.stop();
        core::Trace("recording stopped " + std::to_string(frames));
      }
      // The box appears only for TooMany, as the left side is tested first. Answer 1 goes back to
      // the list page, any other leaves the screen as it is.
      if (result == core::LiveDataModel::RecordResult::TooMany &&
          frame()->messageBox().PopMessage(core::TextOr(core::kTextTooManyToRecord,
                                                        "Too many items to record, Please go back to list page and "
                                                        "select no more than 4 items you want.")) == 1) {
        onBack();
      }
      break;
    }
    case kCsvLog: {
      const std::string path = model_.ToggleCsv();
      // Logging is off after the toggle either because it was ended or because it could not run.
      // An error takes precedence over the path, and an empty path means there is no file to name.
      if (!model_.CsvOn()) {
        const std::string error = csv_.LastError();
        frame()->messageBox().PopMessage(!error.empty() ? "CSV logging stopped: " + error
                                         : path.empty() ? std::string("CSV logging stopped: nothing was written.")
                                                        : "The live data has been written to:\n" + path);
      }
      break;
    }
    default: break;
  }
  updateButtons();
}

void CRdsView::openRecordings() {
  // Set before the switch, because leaveScreen reads it when this view is left. If the switch
  // returns 0 and the view is still visible, the flag is taken back, so that a later leave stops
  // everything as usual.
  keptBehind_ = true;
  if (frame()->SwitchScreen(core::screen::kRecorderInfo, true) == 0 && isVisible()) keptBehind_ = false;
}

void CRdsView::returnFromRecordings() {
  model_.StopGraphs();
  model_.SetRebuild();
}

// Makes up for the leave that leaveScreen skipped. If the view is visible again there is nothing
// to make up for, since its next leaveScreen will do the work.
void CRdsView::endBehind() {
  if (!keptBehind_) return;
  keptBehind_ = false;
  if (!isVisible()) leave();
}

void CRdsView::leave() {
  autoStop_.stop();
  keyPump_.stop();
  model_.Leave();
  // Comes after the model's Leave because the badge depends on model_.Recording().
  updateRecordingBadge();
}

// Runs from the one-second clock and from updateButtons. A valid recElapsed_ means that a
// recording is being timed; it starts at the first call that sees the recording and is invalidated
// at the first call that sees it ended.
void CRdsView::updateRecordingBadge() {
  if (!model_.Recording()) {
    recClock_.stop();
    if (recElapsed_.isValid()) {
      recElapsed_.invalidate();
      // The title strip is shared, so the badge is cleared only while this view is active.
      if (frame() != nullptr && frame()->activeView() == this) frame()->setTitleBadge({}, look::Status::None);
    }
    return;
  }
  if (!recElapsed_.isValid()) recElapsed_.start();
  if (!recClock_.isActive()) recClock_.start();
  // Behind another screen the time keeps counting, but nothing is drawn.
  if (frame() == nullptr || frame()->activeView() != this) return;
  // 75,400 ms give 75 seconds, shown as "REC 01:15".
  const qint64 seconds = recElapsed_.elapsed() / 1000;
  frame()->setTitleBadge(
      QStringLiteral("REC %1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0')),
      look::Status::Recording);
}

// Being shown again ends the time behind other screens, so the next leaveScreen stops what runs
// here.
void CRdsView::showEvent(QShowEvent* event) {
  keptBehind_ = false;
  CDiagView::showEvent(event);
}

void CRdsView::leaveScreen() {
  // Leaving the screen (another screen, an abort, request 254, exit) ends what runs here: a
  // recording, CSV logging, graphs and waiting keys. Behind the recordings and replay screens
  // the live data keeps running (the frame calls endBehind when yet another screen comes). The
  // frame is not asked which screen comes: at exit it is already being taken down.
  if (!keptBehind_) leave();
}

void CRdsView::paintGraph(QPainter& p, int row, const QRect& area) {
  if (const core::InlineGraph* graph = model_.Graph(row)) paintInlineGraph(p, *graph, area, look::scaled(12));
}

}  // namespace torqwin::ui
