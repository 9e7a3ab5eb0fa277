// CInputView (screen 167): the input of request 70, a prompt and one edit field. The field's
// character filter is a validator, so typed and pasted text (Ctrl+V, middle click) pass the same
// rule. OK (button or Enter) answers 1 unless a number is out of range; Back (Escape) answers 2.
#pragma once

#include <QValidator>

#include "core/screens/input_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

class QLabel;
class QLineEdit;

namespace torqwin::ui {

// Drops the characters an input type does not allow from what is typed or pasted into the
// field. The text the field held before (the program's initial value included) stays as it is.
class InputTypeValidator : public QValidator {
  Q_OBJECT
 public:
  explicit InputTypeValidator(QObject* parent = nullptr) : QValidator(parent) {}
  void setType(char type) { type_ = type; }
  // The field's text now (connected to its textChanged).
  void setHeld(const QString& text) { held_ = text; }
  State validate(QString& input, int& pos) const override;

 private:
  char type_ = 0;
  QString held_;
};

class CInputView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kInput;
  CInputView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  const core::InputModel& model() const { return model_; }
  QLineEdit* edit() const { return edit_; }
  QLabel* prompt() const { return prompt_; }

 protected:
  void onOk() override;
  void onBack() override;
  QRect listRect() const override { return QRect(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();

  core::InputModel model_;
  QLabel* prompt_ = nullptr;
  QLineEdit* edit_ = nullptr;
  InputTypeValidator* validator_ = nullptr;
};

}  // namespace torqwin::ui
