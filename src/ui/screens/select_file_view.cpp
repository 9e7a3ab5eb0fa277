/*
 * Connects the list, the OK and Back commands and paging to a file selection model that holds the
 * state. LoadRequest lets the model read the request, then shows its title, help text and rows.
 * Each later action goes to the model first and then through updateWidgets, which reads the
 * command states back from it.
 */
#include "ui/screens/select_file_view.h"

#include "core/texts/res_api.h"
#include "platform/text_codec.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/screens/request_title.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

// items_ is declared before model_, so the row list is already built when the model receives it. A
// file name that cannot be converted becomes an empty string.
CSelectFileView::CSelectFileView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      model_(channel, items_, databaseTextDecoder(), [](std::string_view bytes) {
        // File-system names in the shell's code page, not the database text encoding.
        return platform::ToUtf8(bytes, platform::kAnsiCharset).value_or(std::string());
      }) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextFileSelectTitle, "Function test")));
  createWidgets();
  connectWidgets();
}

void CSelectFileView::createWidgets() { ensureList(); }

void CSelectFileView::connectWidgets() {
  connect(list(), &CMultiCtrl::rowClicked, this, &CSelectFileView::click);
  // Enter (or Space) on the focus row chooses that file: selected and answered as OK answers it.
  connect(list(), &CMultiCtrl::rowActivated, this, [this](int row) {
    click(row);
    // The click above has just set the model's choice, so OK is tested afterwards; a row that
    // leaves OK disabled is not answered.
    if (model_.OkEnabled()) onOk();
  });
  // Paging keys on the list: OK keeps the state the clicks gave it.
  connect(list(), &CMultiCtrl::pageChanged, this, &CSelectFileView::updateWidgets);
}

void CSelectFileView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  model_.Activate();
  list()->SetHeaderText(0, QString::fromStdString(core::TextOr(core::kTextNameHeader, "Name")));
}

void CSelectFileView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  showRequestTitle(this, model_.Title(), core::kTextFileSelectTitle, "Function test");
  frame()->setHelpText(QString::fromStdString(model_.HelpText()));
  list()->setCurrentRow(0);
  updateWidgets();
  list()->setFocus(Qt::OtherFocusReason);
}

void CSelectFileView::updateWidgets() {
  UpdatePagingButtons();
  EnableCommand(cmd::kOk, model_.OkEnabled());
  // Back follows Open(), so it is refreshed after each action that may have answered the request.
  EnableCommand(cmd::kBack, model_.Open());
  frame()->refreshCommandStates();
  list()->update();
}

void CSelectFileView::click(int row) {
  model_.Click(row);
  updateWidgets();
}

void CSelectFileView::onOk() {
  model_.Ok();
  updateWidgets();
}

void CSelectFileView::onBack() {
  model_.Back();
  updateWidgets();
}

void CSelectFileView::onPageUp() {
  model_.PageUp();
  updateWidgets();
}

void CSelectFileView::onPageDown() {
  model_.PageDown();
  updateWidgets();
}

}  // namespace torqwin::ui
