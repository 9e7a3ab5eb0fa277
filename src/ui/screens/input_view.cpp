/*
 * Shows the prompt of a request and hands the edited text to the model when the user answers.
 * LoadRequest has the model read the request and updateWidgets copies prompt, title, type and text
 * into the widgets; onOk and onBack first store the field's text in the model, then answer. The
 * validator filters by comparing each edit with the text it last held, so that copy must follow
 * the field and must be set before the program's own text is.
 */
#include "ui/screens/input_view.h"

#include <QLabel>
#include <QLineEdit>

#include "core/common/message_box.h"
#include "core/texts/res_api.h"
#include "platform/text_codec.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

// If the type refuses "a" but allows "5", changing a held "12" to "1a52" gives head 1 and tail 1,
// so just "a5" is tested and "152" remains. A cursor at 3 moves to 2, since one character before
// it was dropped.
QValidator::State InputTypeValidator::validate(QString& input, int& pos) const {
  // What the edit changed lies between the part it kept at the start and at the end.
  const qsizetype shorter = std::min(input.size(), held_.size());
  qsizetype head = 0;
  while (head < shorter && input.at(head) == held_.at(head)) ++head;
  // The tail may not overlap the head. For held "11" and input "111" the head takes 2 and the tail
  // 0, so exactly one character counts as typed.
  qsizetype tail = 0;
  while (tail < shorter - head && input.at(input.size() - 1 - tail) == held_.at(held_.size() - 1 - tail)) ++tail;
  QString kept;
  kept.reserve(input.size());
  int keptBeforeCursor = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const bool typed = i >= head && i < input.size() - tail;
    if (typed && !core::InputModel::Allows(type_, input.at(i).unicode())) continue;
    kept.append(input.at(i));
    if (i < pos) ++keptBeforeCursor;
  }
  input = kept;
  pos = keptBeforeCursor;
  // The field emits returnPressed only for acceptable input, so Enter reaches onOk even with an
  // empty or out-of-range value; the range is checked there.
  return Acceptable;
}

CInputView::CInputView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, databaseTextDecoder(), [](std::string_view utf8) {
        // Text that cannot be converted becomes an empty string.
        return platform::FromUtf8(utf8, platform::kAnsiCharset).value_or(std::string());
      }) {
  createWidgets();
  connectWidgets();
}

void CInputView::createWidgets() {
  prompt_ = new QLabel(this);
  prompt_->setWordWrap(true);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  prompt_->setFont(UiFonts::sized(20));
  edit_ = new QLineEdit(this);
  edit_->setFont(UiFonts::sized(20));
  edit_->setMaxLength(core::kInputMaxChars);
  validator_ = new InputTypeValidator(edit_);
  edit_->setValidator(validator_);
}

void CInputView::connectWidgets() {
  connect(edit_, &QLineEdit::returnPressed, this, &CInputView::onOk);
  // Each change, typed or set by code, becomes the reference for the next comparison.
  connect(edit_, &QLineEdit::textChanged, validator_, &InputTypeValidator::setHeld);
}

void CInputView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  const int w = width();
  const int h = height();
  // In a 1000 by 600 view the prompt takes 800 by 100 at (200, 150) and the field starts right
  // below it at y 250, 600 wide. The field is never lower than its size hint, so its text is not
  // cut in a small window.
  prompt_->setGeometry(w / 5, h / 4, w * 4 / 5, h / 6);
  edit_->setGeometry(w / 5, h / 4 + h / 6, w * 3 / 5, std::max(h / 15, edit_->sizeHint().height()));
}

void CInputView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  list()->hide();
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kPrint}) EnableCommand(id, false);
}

void CInputView::LoadRequest() {
  model_.LoadRequest();
  updateWidgets();
  edit_->setFocus(Qt::OtherFocusReason);
}

void CInputView::updateWidgets() {
  const QString prompt = QString::fromStdString(model_.Prompt());
  if (prompt_->text() != prompt) prompt_->setText(prompt);
  const QString title = QString::fromStdString(model_.Title());
  if (windowTitle() != title) setWindowTitle(title);
  frame()->setTitleText(title);
  validator_->setType(model_.Type());
  // The program's initial value is shown as it was sent: the field passes setText through the
  // validator, which keeps what the field is given to hold. OK without a change answers it
  // unchanged.
  const QString text = QString::fromStdString(model_.Text());
  // Setting a line edit's text moves the cursor to the end and clears its undo history, so equal
  // text is left alone.
  if (edit_->text() != text) {
    validator_->setHeld(text);
    edit_->setText(text);
  }
  // Both commands follow the model's open state, so this must run after every answer as well as
  // after a load.
  EnableCommand(cmd::kOk, model_.Open());
  EnableCommand(cmd::kBack, model_.Open());
  frame()->refreshCommandStates();
}

void CInputView::onOk() {
  model_.SetText(edit_->text().toStdString());
  // An out-of-range number returns before updateWidgets, leaving the typed text in the field for
  // correction.
  if (model_.Ok() == core::InputModel::OkResult::OutOfRange) {
    frame()->messageBox().PopMessage(core::TextOr(core::kTextValuesOverRange, "Values over range!"));
    edit_->setFocus(Qt::OtherFocusReason);
    return;
  }
  updateWidgets();
}

void CInputView::onBack() {
  CDiagView::onBack();
  model_.SetText(edit_->text().toStdString());
  model_.Back();
  updateWidgets();
}

}  // namespace torqwin::ui
