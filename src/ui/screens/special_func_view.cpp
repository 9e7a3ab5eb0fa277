/*
 * Shows a special function as message text, status line, progress bar, table and function buttons,
 * all filled from one model. LoadRequest lets the model read the request, and updateWidgets then
 * copies its state to the widgets, mostly writing only what differs. Button presses go straight to
 * the model by index. Geometry is worked out from the view's size, with listRect placing the table
 * under the fixed fields.
 */
#include "ui/screens/special_func_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

CSpecialFuncView::CSpecialFuncView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, rows_, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextSpecialTitle, "Function test")));
  createWidgets();
}

void CSpecialFuncView::createWidgets() {
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setFont(UiFonts::sized(18));
  text_->setFocusPolicy(Qt::NoFocus);
  status_ = new QLabel(this);
  status_->setFont(UiFonts::sized(16));
  progress_ = new QProgressBar(this);
  layoutWidgets();
}

// Text box at (20, 40), (w - 40) x (h / 2); status line at (20, h / 2 + 80), (w - 40) x 30;
// progress bar at (20, h / 2 + 120), (w - 40) x 30; the table below them.
void CSpecialFuncView::layoutWidgets() {
  const int w = width();
  const int h = height();
  text_->setGeometry(20, 40, std::max(0, w - 40), h / 2);
  status_->setGeometry(20, h / 2 + 80, std::max(0, w - 40), 30);
  progress_->setGeometry(20, h / 2 + 120, std::max(0, w - 40), 30);
  // The table may not exist yet when the constructor or an early resize gets here;
  // OnActivateScreen lays out again once it does.
  if (list() != nullptr) list()->setGeometry(listRect());
}

QRect CSpecialFuncView::listRect() const {
  // In a view 800 x 600 the text box ends at 340, the progress bar at 450, and the table starts at
  // 460 with 760 x 140 left. Below a height of 320 nothing remains, and the clamp makes the
  // table's height 0 instead of negative.
  const int top = height() / 2 + 160;
  return QRect(20, top, std::max(0, width() - 40), std::max(0, height() - top));
}

void CSpecialFuncView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  layoutWidgets();
}

void CSpecialFuncView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  for (int id : {cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  CButtonBar* bar = frame()->buttonBar();
  // The full set of function buttons is added once here; updateWidgets later shows as many as the
  // request has.
  for (int i = 0; i < core::kMaxFunctionButtons; ++i) bar->AddButton(core::kFirstFunctionCommand + i, false);
  list()->SetColumns(3, false);
  layoutWidgets();
}

void CSpecialFuncView::LoadRequest() {
  model_.LoadRequest();
  // Asked after the model has read the new request, because it is that request which can overtake
  // a key press still waiting to be read.
  if (model_.TakeDroppedPress())
    frame()->warnInGuide(tr("Key not sent: the diagnostic program asked another question before it read the key."));
  updateWidgets();
}

void CSpecialFuncView::updateWidgets() {
  const QString title = model_.Title().empty()
                            ? QString::fromStdString(core::TextOr(core::kTextSpecialTitle, "Function test"))
                            : QString::fromStdString(model_.Title());
  if (title != windowTitle()) {
    setWindowTitle(title);
    frame()->setTitleText(title);
  }
  const QString message = QString::fromStdString(model_.Message());
  // Setting the text resets the cursor and scroll position, so an unchanged message is left alone
  // and the user keeps their place in it.
  if (text_->toPlainText() != message) text_->setPlainText(message);
  status_->setText(QString::fromStdString(model_.StatusLine()));
  // The range must come before the value: QProgressBar ignores a value outside its current range,
  // so a position valid only in the new range would be lost.
  progress_->setRange(model_.ProgressLow(), model_.ProgressHigh());
  progress_->setValue(model_.ProgressPosition());
  CButtonBar* bar = frame()->buttonBar();
  const auto& buttons = model_.Buttons();
  for (int i = 0; i < core::kMaxFunctionButtons; ++i) {
    const int id = core::kFirstFunctionCommand + i;
    // Buttons fill from the first command upwards: with three entries, indexes 0 to 2 are shown
    // and the rest hidden.
    const bool shown = i < static_cast<int>(buttons.size());
    if (shown) {
      const QString caption = QString::fromStdString(buttons[static_cast<size_t>(i)].caption);
      if (SkinButton* b = bar->GetButton(id); b != nullptr && b->text() != caption) b->setText(caption);
    }
    // isVisibleTo(bar) gives the button's own state even while the bar itself is hidden, so
    // ShowButton runs only on a real change.
    if (SkinButton* b = bar->GetButton(id); b != nullptr && b->isVisibleTo(bar) != shown) bar->ShowButton(id, shown);
  }
  list()->syncPageCapacity();
  frame()->refreshCommandStates();
  list()->update();
}

bool CSpecialFuncView::handlesCommand(int id) const {
  const int index = id - core::kFirstFunctionCommand;
  // Function commands are decided by the model alone and never reach the base class; command 3019,
  // for example, is index 2.
  if (index >= 0 && index < core::kMaxFunctionButtons) return model_.ButtonEnabled(index);
  return CDiagView::handlesCommand(id);
}

void CSpecialFuncView::onOtherCommand(int id) {
  const int index = id - core::kFirstFunctionCommand;
  if (index >= 0 && index < core::kMaxFunctionButtons) model_.PressButton(index);
}

}  // namespace torqwin::ui
