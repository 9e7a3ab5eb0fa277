#include "ui/screens/select_file_view.h"

#include "core/texts/res_api.h"
#include "platform/text_codec.h"
#include "ui/base/commands.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CSelectFileView::CSelectFileView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CListScreenView(kScreenId, core::kTextFileSelectTitle, "Function test", frame, channel, parent),
      model_(channel, items_, databaseTextDecoder(), [](std::string_view bytes) {
        // File-system names in the shell's code page, not the database text encoding.
        return platform::ToUtf8(bytes, platform::kAnsiCharset).value_or(std::string());
      }) {}

void CSelectFileView::OnActivateScreen() {
  CListScreenView::OnActivateScreen();
  model_.Activate();
  list()->SetHeaderText(0, QString::fromStdString(core::TextOr(core::kTextNameHeader, "Name")));
}

CListScreenView::Shown CSelectFileView::readRequest() {
  model_.LoadRequest();
  return {model_.Title(), model_.HelpText(), 0};
}

void CSelectFileView::click(int row) {
  model_.Click(row);
  updateWidgets();
}

// Enter (or Space) on the focus row chooses that file: selected and answered as OK answers it.
void CSelectFileView::activateRow(int row) {
  click(row);
  if (model_.OkEnabled()) onOk();
}

bool CSelectFileView::pageModel(bool down) {
  if (down)
    model_.PageDown();
  else
    model_.PageUp();
  return true;
}

// Paging keys on the list: OK keeps the state the clicks gave it.
void CSelectFileView::listPaged() { updateWidgets(); }

void CSelectFileView::updateCommands() {
  EnableCommand(cmd::kOk, model_.OkEnabled());
  EnableCommand(cmd::kBack, model_.Open());
}

void CSelectFileView::onOk() {
  model_.Ok();
  updateWidgets();
}

void CSelectFileView::onBack() {
  model_.Back();
  updateWidgets();
}

}  // namespace torqwin::ui
