/*
 * Passes clicks, OK, Back and the list's paging keys to model_ first and runs updateWidgets after
 * it, so the screen shows the state the model has already reached.
 */
#include "ui/screens/mult_select_view.h"

#include "ui/base/commands.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CMultSelectView::CMultSelectView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CListScreenView(kScreenId, core::kTextMultiSelectTitle, "Multiple selection", frame, channel, parent),
      model_(channel, items_, databaseTextDecoder()) {}

void CMultSelectView::OnActivateScreen() {
  CListScreenView::OnActivateScreen();
  model_.Activate();
}

CListScreenView::Shown CMultSelectView::readRequest() {
  model_.LoadRequest();
  // The columns are set again for each request because the mode can differ from the last one:
  // single mode has two columns, with the 200 wide marker column at index 0, otherwise there is
  // one.
  list()->SetColumns(model_.SingleMode() ? 2 : 1, false);
  if (model_.SingleMode()) list()->SetColumnWidth(0, kMarkerColumnWidth, false);
  return {model_.Title(), model_.HelpText(), list()->FirstRowOfPage()};
}

void CMultSelectView::click(int row) {
  model_.Click(row);
  updateWidgets();
}

bool CMultSelectView::pageModel(bool down) {
  if (down)
    model_.PageDown();
  else
    model_.PageUp();
  return true;
}

// Paging keys on the list move the page too: the answer's position follows, OK stays as it was.
void CMultSelectView::listPaged() {
  model_.Paged();
  updateWidgets();
}

void CMultSelectView::updateCommands() {
  EnableCommand(cmd::kOk, model_.OkEnabled());
  EnableCommand(cmd::kBack, model_.Open());
}

void CMultSelectView::onOk() {
  model_.Ok();
  updateWidgets();
}

void CMultSelectView::onBack() {
  model_.Back();
  updateWidgets();
}

}  // namespace torqwin::ui
