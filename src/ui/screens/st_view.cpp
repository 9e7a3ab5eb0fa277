/*
 * Shows the state screen, whose request picks one of several layouts of a heading, a value field,
 * two bottom lines and a table. LoadRequest lets the model read the request; updateWidgets then
 * copies texts and buttons and ends with layoutFields, which shows, places and locks the fields
 * for the current layout. Paging, button presses and focus on the value field are passed to the
 * model, and the widgets are redrawn from it.
 */
#include "ui/screens/st_view.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"
#include "ui/screens/request_title.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CStView::CStView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, items_, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextStateTitle, "Function test")));
  createWidgets();
  connectWidgets();
}

void CStView::createWidgets() {
  ensureList();
  heading_ = new QLabel(this);
  heading_->setWordWrap(true);
  heading_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  value_ = new QLineEdit(this);
  value_->setAlignment(Qt::AlignCenter);
  // Iterating by reference to the pointers stores the new labels in bottom_ itself.
  for (QLabel*& line : bottom_) {
    line = new QLabel(this);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{heading_, value_, bottom_[0], bottom_[1]}) {
    // The fields start hidden because no layout is known until a request has been read;
    // layoutFields shows those it needs.
    w->setFont(UiFonts::sized(18));
    w->hide();
  }
  heading_->setMargin(6);
  heading_->setFocusPolicy(Qt::ClickFocus);  // takes the focus the value field hands on
  bottom_[0]->setMargin(6);
  bottom_[1]->setMargin(6);
}

void CStView::connectWidgets() { value_->installEventFilter(this); }

bool CStView::eventFilter(QObject* watched, QEvent* event) {
  // The value field hands the focus on and reports the click.
  if (watched == value_ && event->type() == QEvent::FocusIn) {
    // FocusIn also arrives when the field is reached by keyboard, so that counts as a click too.
    // Returning false below lets the line edit still process the event.
    model_.ValueFieldClicked();
    heading_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return CDiagView::eventFilter(watched, event);
}

bool CStView::handlesCommand(int id) const {
  // The whole button range is accepted here, whatever the labels and enabled states are; the model
  // decides in PressButton what a press does.
  return (id >= kFirstButton && id < kFirstButton + core::kStateButtons) || CDiagView::handlesCommand(id);
}

void CStView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  for (int id : {cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  model_.Activate();
  list()->SetColumns(3, false);
  list()->SetHeaderText(0, QString::fromStdString(core::TextOr(core::kTextNameHeader, "Name")));
  list()->SetHeaderText(1, QString::fromStdString(core::TextOr(core::kTextValueHeader, "Value")));
  list()->SetHeaderText(2, QString::fromStdString(core::TextOr(core::kTextUnitHeader, "Unit")));
  CButtonBar* bar = frame()->buttonBar();
  for (int id : {3021, 3020, 3019, 3018, 3017}) {
    bar->AddButton(id, false);
    bar->SetButtonBitmaps(id, 409, 410, 471);
  }
  layoutFields();
}

// One line is kept free above and below the table: in a view 500 high it starts at 38 and is 424
// high. The clamp covers views lower than two lines.
QRect CStView::listRect() const { return QRect(0, kLineHeight, width(), std::max(0, height() - 2 * kLineHeight)); }

void CStView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  layoutFields();
}

void CStView::layoutFields() {
  const int w = width();
  const int h = height();
  const int layout = model_.CurrentLayout();
  // A layout the model does not know shows neither heading nor value field.
  heading_->setVisible(core::StateModel::KnownLayout(layout));
  value_->setVisible(layout != core::StateModel::kText && core::StateModel::KnownLayout(layout));
  bottom_[0]->setVisible(value_->isVisible());
  bottom_[1]->setVisible(model_.HasTable());
  if (list() != nullptr) list()->setVisible(model_.HasTable());
  if (model_.HasTable()) {
    heading_->setGeometry(0, 0, w * 9 / 14, kLineHeight);
    // The value field takes the remainder instead of 5/14, so integer division leaves no gap: a
    // width of 701 splits into 450 and 251.
    value_->setGeometry(w * 9 / 14, 0, w - w * 9 / 14, kLineHeight);
    bottom_[0]->setGeometry(0, h - kLineHeight, w * 6 / 7, kLineHeight);
    bottom_[1]->setGeometry(w * 6 / 7, h - kLineHeight, w - w * 6 / 7, kLineHeight);
    value_->setReadOnly(true);
  } else if (layout == core::StateModel::kText) {
    // The plain text layout has no other field, so the heading fills the view.
    heading_->setGeometry(rect());
  } else {
    // Without a table the heading takes all but the last two lines: at a height of 500 it ends at
    // 424, the value field stands at 424 and the bottom line at 462.
    heading_->setGeometry(0, 0, w, std::max(0, h - 2 * kLineHeight));
    value_->setGeometry(0, h - 2 * kLineHeight, w, kLineHeight);
    bottom_[0]->setGeometry(0, h - kLineHeight, w, kLineHeight);
    value_->setReadOnly(layout == core::StateModel::kTextReadOnly);
  }
  // Long text reads from the top of its large area; beside a table the heading is a single line
  // and is centred vertically.
  heading_->setAlignment(layout == core::StateModel::kText || layout == core::StateModel::kTextEditable ||
                                 layout == core::StateModel::kTextReadOnly
                             ? Qt::AlignLeft | Qt::AlignTop
                             : Qt::AlignLeft | Qt::AlignVCenter);
}

void CStView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  updateWidgets();
}

void CStView::updateWidgets() {
  showRequestTitle(this, model_.Title(), core::kTextStateTitle, "Function test");
  const auto& texts = model_.Texts();
  const auto setText = [](auto* widget, const std::string& text) {
    const QString t = QString::fromStdString(text);
    // Works for labels and the line edit alike. The comparison matters for the line edit, where
    // setting even the same text would move the cursor and drop the selection.
    if (widget->text() != t) widget->setText(t);
  };
  setText(heading_, texts[0]);
  // An editable field that has the focus is skipped, so a refresh does not overwrite what the user
  // is typing.
  if (value_->isReadOnly() || !value_->hasFocus()) setText(value_, texts[1]);
  setText(bottom_[0], texts[2]);
  setText(bottom_[1], texts[3]);
  CButtonBar* bar = frame()->buttonBar();
  for (int i = 0; i < core::kStateButtons; ++i) {
    const core::StateButton& b = model_.Buttons()[static_cast<size_t>(i)];
    bar->SetButtonLabel(kFirstButton + i, QString::fromStdString(b.label));
    bar->setButtonEnabled(kFirstButton + i, b.enabled);
    // An empty label means the request does not use this button, so it is hidden.
    bar->ShowButton(kFirstButton + i, !b.label.empty());
  }
  EnableCommand(cmd::kPageUp, model_.PageUpEnabled());
  EnableCommand(cmd::kPageDown, model_.PageDownEnabled());
  // Runs on each refresh, not just on resize, because a new request can switch the layout.
  layoutFields();
  frame()->refreshCommandStates();
  list()->update();
}

void CStView::onPageUp() {
  model_.PageUp();
  updateWidgets();
}

void CStView::onPageDown() {
  model_.PageDown();
  updateWidgets();
}

void CStView::onOtherCommand(int id) {
  // The command becomes a button index, 3019 giving 2, and the widgets are refreshed only if the
  // model returns true for the press.
  if (model_.PressButton(id - kFirstButton)) updateWidgets();
}

}  // namespace torqwin::ui
