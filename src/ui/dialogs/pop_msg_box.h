// The core's message box (core::IMessageBox) shown as a PopMsgDlg over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/common/message_box.h"

namespace torqwin::ui {

class PopMsgBox : public core::IMessageBox {
 public:
  explicit PopMsgBox(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  int PopMessage(const std::string& text, const core::MessageBoxOptions& options = {}) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace torqwin::ui
