#include "ui/screens/dtc_view.h"

#include "core/app/trace.h"
#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

// rows_ is declared before model_ in the class, so it is already built when it is passed to the
// model here. Keep that member order.
CDtcView::CDtcView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      model_(channel, rows_, databaseTextDecoder(),
             core::TextOr(core::kTextUndefinedCode, core::kUndefinedCodeFallback)) {
  if (frame != nullptr) model_.SetPrinter(frame->reportPrinter());
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextDtcTitle, "DTC information")));
  parseTimer_.setSingleShot(true);
  parseTimer_.setInterval(10);
  connect(&parseTimer_, &QTimer::timeout, this, &CDtcView::parse);
}

// Activation can happen many times, so listConfigured_ guards the connections: connecting twice
// would call choose twice for one click.
void CDtcView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  if (!listConfigured_) {
    listConfigured_ = true;
    connectWidgets();
  }
  EnableCommand(cmd::kOk, false);
  EnableCommand(cmd::kPrint, false);  // until the table is drawn
}

void CDtcView::connectWidgets() {
  // The state column shows chips, and the focus row's whole description stands under the table.
  list()->setChipColumn(2, &look::dtcStatus);
  list()->setDetailStrip(true);
  connect(list(), &CMultiCtrl::rowClicked, this, &CDtcView::choose);
  connect(list(), &CMultiCtrl::rowActivated, this, &CDtcView::choose);
}

// A request that arrives while the timer still runs restarts it, so two requests within 10 ms lead
// to a single parse.
void CDtcView::LoadRequest() {
  // The request is parsed and drawn on a short timer, so the switch paints first.
  parseTimer_.start();
}

void CDtcView::parse() {
  list()->Clear();
  model_.LoadRequest();
  updateWidgets();
  core::Trace("drawn " + std::to_string(kScreenId));
}

void CDtcView::updateWidgets() {
  const QString title = model_.Title().empty()
                            ? QString::fromStdString(core::TextOr(core::kTextDtcTitle, "DTC information"))
                            : QString::fromStdString(model_.Title());
  // The number of codes read stands in the title, so how many there are is seen before any row.
  const QString counted = QStringLiteral("%1 (%2)").arg(title).arg(list()->RowCount());
  setWindowTitle(counted);
  frame()->setTitleText(counted);
  list()->SetColumns(model_.Columns(), false);
  const auto widths = model_.ColumnWidths(list()->width());
  for (size_t c = 0; c < widths.size(); ++c) list()->SetColumnWidth(static_cast<int>(c), widths[c], false);
  list()->SetHeaderText(0, QString::fromStdString(core::TextOr(core::kTextDtcHeaderCode, "DTC")));
  list()->SetHeaderText(1, QString::fromStdString(core::TextOr(core::kTextDtcHeaderText, "Description")));
  list()->SetHeaderText(
      2, model_.Columns() > 2 ? QString::fromStdString(core::TextOr(core::kTextDtcHeaderState, "Status")) : QString());
  list()->syncPageCapacity();
  list()->setCurrentRow(0);
  UpdatePagingButtons();
  EnableCommand(cmd::kPrint, model_.CanPrint());
  frame()->refreshCommandStates();
  list()->update();
  list()->setFocus(Qt::OtherFocusReason);
}

// A negative row never reaches the model; the list is just repainted.
void CDtcView::choose(int row) {
  if (row >= 0) model_.ChooseRow(row);
  list()->update();
}

bool CDtcView::handlesCommand(int id) const {
  if (id == cmd::kSavePdf) return model_.CanPrint();
  return CDiagView::handlesCommand(id);
}

void CDtcView::onPrint() {
  if (!parseTimer_.isActive()) model_.Print();
}

void CDtcView::onSavePdf() {
  if (!parseTimer_.isActive()) model_.SavePdf();
}

void CDtcView::onBack() {
  CDiagView::onBack();
  model_.Back();
}

void CDtcView::leaveScreen() {
  parseTimer_.stop();  // a request left unparsed is not drawn on another screen
}

}  // namespace torqwin::ui
