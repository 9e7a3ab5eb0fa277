/*
 * Plays a recorded live-data set in the live-data table. setUp loads a record with the timer
 * stopped, and start sets the timer running. Each tick lets the model advance and, when it did,
 * refreshes the title, badge and list. The model is built on rows_, the same list the base view
 * gets from modelList, so a repaint is enough to show a new frame. Pausing is a state of the model
 * alone: the timer goes on ticking meanwhile, and only stop or a new setUp halts it.
 */
#include "ui/screens/replay_view.h"

#include <QPainter>
#include <algorithm>

#include "core/screens/live_data_model.h"
#include "core/screens/navigation_trail.h"
#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/screens/find_view.h"
#include "ui/screens/graph_painter.h"
#include "ui/screens/rds_view.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

// rows_ is declared before model_, so it already exists when the model is built on it. Without a
// frame printer_ stays null, which keeps Print and "Save as PDF" off until setPrinter supplies
// one.
CReplayView::CReplayView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(rows_) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextLiveTitle, "Data stream")));
  timer_.setInterval(core::kReplayTickMs);
  connect(&timer_, &QTimer::timeout, this, &CReplayView::step);
  if (frame != nullptr) printer_ = frame->reportPrinter();
}

CReplayView::~CReplayView() = default;

void CReplayView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  // Activation can happen repeatedly, but the row painter needs installing only once.
  if (!connected_) {
    connected_ = true;
    connectWidgets();
  }
  applyLiveTableLayout(list());
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  CButtonBar* bar = frame()->buttonBar();
  bar->AddButton(kPause, true);
  bar->SetButtonLabel(kPause, QString::fromStdString(core::TextOr(core::kTextReplayPause, "Pause")));
  frame()->refreshCommandStates();
}

void CReplayView::connectWidgets() {
  list()->setRowExtraPainter(
      [this](QPainter& p, int row, const QRect& area) {
        if (const core::InlineGraph* graph = model_.Graph(row)) paintInlineGraph(p, *graph, area, look::scaled(12));
      },
      kGraphMinHeight);
}

// The timer is stopped first and stays so until start, so no tick advances the new record early.
// ensureList must come before the first use of list(), because the screen may not have been
// activated yet.
void CReplayView::setUp(const core::CDSRecord& record) {
  timer_.stop();
  ensureList();
  list()->syncPageCapacity();
  model_.SetGraphGeometry(list()->width(), list()->height());
  model_.SetUp(record,
               {core::TextOr(0x10000245, "Name"), core::TextOr(0x10000246, "Value"), core::TextOr(0x10000247, "Unit")});
  list()->update();
}

// When the model refuses to start, the timer stays off and only the button label, badge and
// commands are refreshed.
void CReplayView::start() {
  if (!model_.Start()) {
    updateWidgets();
    return;
  }
  UpdatePagingButtons();
  EnableCommand(cmd::kOk, false);
  enablePrint();
  updateBadge();
  timer_.start();
  list()->update();
  frame()->refreshCommandStates();
}

// A tick on which the model reports no change leaves the screen untouched. The window title
// follows every change, but the shared title bar is written only while this view is the active
// one.
void CReplayView::step() {
  if (!model_.Tick()) return;
  const QString title = QString::fromStdString(model_.Title());
  setWindowTitle(title);
  if (frame()->activeView() == this) frame()->setTitleText(title);
  if (model_.Paused()) updateWidgets();  // the end: 3009 reads "Play" again
  updateBadge();
  list()->update();
}

void CReplayView::updateBadge() {
  // A replay never looks live: the badge names it and where it stands.
  if (frame()->activeView() != this) return;
  // The frame index counts from 0: index 0 of 50 reads "REPLAY 1 / 50", and index -1 reads 0.
  const int shown = std::max(0, model_.ShownFrame() + 1);
  frame()->setTitleBadge(QStringLiteral("REPLAY %1 / %2").arg(shown).arg(model_.FrameCount()),
                         model_.Paused() ? look::Status::Stored : look::Status::Running);
}

void CReplayView::updateWidgets() {
  if (frame()->activeView() == this) {
    // The label names what the next press does, so a paused replay shows "Play".
    frame()->buttonBar()->SetButtonLabel(
        kPause, QString::fromStdString(model_.Paused() ? core::TextOr(core::kTextReplayPlay, "Play")
                                                       : core::TextOr(core::kTextReplayPause, "Pause")));
  }
  updateBadge();
  frame()->refreshCommandStates();
}

bool CReplayView::handlesCommand(int id) const {
  if (id == kPause) return model_.FrameCount() > 0;
  if (id == cmd::kSavePdf) return printer_ != nullptr;
  return CDiagView::handlesCommand(id);
}

void CReplayView::onOtherCommand(int id) {
  if (id != kPause) return;
  model_.TogglePause();
  updateWidgets();
}

void CReplayView::stop() {
  timer_.stop();
  model_.Stop();
}

// The replay is halted and the live-data view, if there is one, is told of the return before the
// screen switches to it.
void CReplayView::onBack() {
  CDiagView::onBack();
  stop();
  if (CRdsView* live = findView<CRdsView>(frame())) live->returnFromRecordings();
  frame()->SwitchScreen(core::screen::kLiveData, true);
}

void CReplayView::enablePrint() { EnableCommand(cmd::kPrint, printer_ != nullptr && model_.FrameCount() > 0); }

void CReplayView::onPageUp() {
  list()->PageUp();
  UpdatePagingButtons();
  enablePrint();
  frame()->refreshCommandStates();
}

void CReplayView::onPageDown() {
  list()->PageDown();
  UpdatePagingButtons();
  enablePrint();
  frame()->refreshCommandStates();
}

void CReplayView::onPrint() { report(false); }

void CReplayView::onSavePdf() { report(true); }

void CReplayView::report(bool pdf) {
  if (printer_ == nullptr) return;
  core::ReportContent content;
  content.title = "Live Data";
  content.headings = model_.Headers();
  content.rows = model_.Rows();
  // The pictures are made from content.rows, so the rows must be filled before this call.
  content.pictures = graphReportPictures(
      content.rows, [this](int row) { return model_.Graph(row); }, list()->width());
  // Remembers whether the replay was running, so that one the user had already paused stays paused
  // after the report.
  const bool running = model_.Running();
  if (running) model_.TogglePause();
  if (pdf)
    printer_->SaveReportPdf(content, nullptr);
  else
    printer_->PrintReport(content);
  if (running) model_.TogglePause();
}

void CReplayView::onHome() {
  stop();
  CDiagView::onHome();
}

void CReplayView::leaveScreen() { stop(); }

}  // namespace torqwin::ui
