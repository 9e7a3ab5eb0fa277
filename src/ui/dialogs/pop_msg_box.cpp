#include "ui/dialogs/pop_msg_box.h"

#include "ui/dialogs/pop_msg_dlg.h"

namespace torqwin::ui {

int PopMsgBox::PopMessage(const std::string& text, const core::MessageBoxOptions& options) {
  PopMsgDlg dlg(parent_);
  dlg.SetMessage(QString::fromStdString(text));
  dlg.SetButtonCount(options.buttonCount);
  dlg.SetLongTextMode(options.longText);
  dlg.setSecondFocused(options.noFocused);
  return dlg.DoModal();
}

}  // namespace torqwin::ui
