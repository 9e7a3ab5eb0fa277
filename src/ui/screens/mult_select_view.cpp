/*
 * Connects a list and the command buttons to a selection model that works on the same items_.
 * Clicks, OK, Back and paging are handed to the model, and updateWidgets then brings buttons and
 * list in line with it. Loading a request also sets the columns, title, help text and focus row.
 */
#include "ui/screens/mult_select_view.h"

#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/screens/request_title.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CMultSelectView::CMultSelectView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, items_, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextMultiSelectTitle, "Multiple selection")));
  createWidgets();
  connectWidgets();
}

void CMultSelectView::createWidgets() { ensureList(); }

void CMultSelectView::connectWidgets() {
  connect(list(), &CMultiCtrl::rowClicked, this, &CMultSelectView::click);
  connect(list(), &CMultiCtrl::rowActivated, this, &CMultSelectView::click);
  // Paging keys on the list move the page too: the answer's position follows, OK stays as it was.
  connect(list(), &CMultiCtrl::pageChanged, this, [this] {
    model_.Paged();
    updateWidgets();
  });
}

void CMultSelectView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  model_.Activate();
}

void CMultSelectView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  list()->SetColumns(model_.SingleMode() ? 2 : 1, false);
  // Single mode has two columns, the first a fixed 200 wide; otherwise one column is used.
  if (model_.SingleMode()) list()->SetColumnWidth(0, kMarkerColumnWidth, false);
  showRequestTitle(this, model_.Title(), core::kTextMultiSelectTitle, "Multiple selection");
  frame()->setHelpText(QString::fromStdString(model_.HelpText()));
  // The focus row starts on the page shown, so Enter cannot act on a row outside it.
  list()->setCurrentRow(list()->FirstRowOfPage());
  updateWidgets();
  list()->setFocus(Qt::OtherFocusReason);
}

// Runs after a load and after each handled action, since these can change what OK and Back may do.
// The command flags are set before the frame is told to refresh its states.
void CMultSelectView::updateWidgets() {
  UpdatePagingButtons();
  EnableCommand(cmd::kOk, model_.OkEnabled());
  EnableCommand(cmd::kBack, model_.Open());
  frame()->refreshCommandStates();
  list()->update();
}

void CMultSelectView::click(int row) {
  model_.Click(row);
  updateWidgets();
}

void CMultSelectView::onOk() {
  model_.Ok();
  updateWidgets();
}

void CMultSelectView::onBack() {
  model_.Back();
  updateWidgets();
}

void CMultSelectView::onPageUp() {
  model_.PageUp();
  updateWidgets();
}

void CMultSelectView::onPageDown() {
  model_.PageDown();
  updateWidgets();
}

}  // namespace torqwin::ui
