/*
 * Shows a table of names and values that the model fills from a request, and passes Back on to the
 * model as the answer.
 */
#include "ui/screens/ver_view.h"

#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/screens/request_title.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CVerView::CVerView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, items_, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextInfoTableTitle, "Vehicle information")));
}

void CVerView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  model_.Activate();
  list()->SetColumns(2, false);
  list()->SetHeaderText(0, QString::fromStdString(core::TextOr(core::kTextNameHeader, "Name")));
  list()->SetHeaderText(1, QString::fromStdString(core::TextOr(core::kTextValueHeader, "Value")));
  // Rows are never lower than kMinRowHeight: a base height of 28 gives 35, while 44 stays 44.
  list()->setRowHeight(std::max(kMinRowHeight, list()->baseRowHeight()));
}

// The page capacity is synchronised before the model reads the request. The first row then becomes
// current and the list takes the focus, so the keyboard works at once.
void CVerView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  showRequestTitle(this, model_.Title(), core::kTextInfoTableTitle, "Vehicle information");
  list()->setCurrentRow(0);
  updateWidgets();
  list()->setFocus(Qt::OtherFocusReason);
}

void CVerView::updateWidgets() {
  UpdatePagingButtons();
  // Back is available only while the model is open, so this runs again after each answer.
  EnableCommand(cmd::kBack, model_.Open());
  frame()->refreshCommandStates();
  list()->update();
}

void CVerView::onBack() {
  model_.Back();
  updateWidgets();
}

}  // namespace torqwin::ui
