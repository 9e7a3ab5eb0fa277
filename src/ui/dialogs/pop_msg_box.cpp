#include "ui/dialogs/pop_msg_box.h"

#include "ui/dialogs/pop_msg_dlg.h"

namespace torqwin::ui {

int PopMsgBox::PopMessage(const std::string& text, const core::MessageBoxOptions& options) {
  PopMsgDlg dlg(parent_);
  dlg.SetMessage(QString::fromStdString(text));
  dlg.SetButtonCount(options.buttonCount);
  dlg.SetLongTextMode(options.longText);
  dlg.setSecondFocused(options.noFocused);
  const int answer = dlg.DoModal();
  // The keys go back to the window that asked, also where no window manager hands the
  // activation back (a kiosk session): its focused row or button is marked again.
  if (parent_ != nullptr && parent_->window()->isVisible()) parent_->window()->activateWindow();
  return answer;
}

}  // namespace torqwin::ui
