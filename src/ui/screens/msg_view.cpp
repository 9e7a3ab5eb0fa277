#include "ui/screens/msg_view.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/screens/slot_buttons.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

// The message text: word-wrapped to the width it is given, left-aligned within its block, the
// block centred while it is smaller than the visible area.
class MessageText : public QWidget {
 public:
  explicit MessageText(QWidget* parent) : QWidget(parent) {
    setFont(UiFonts::sized(22));
    // Qt then skips erasing the background, so paintEvent must fill the whole rectangle before it
    // draws the text.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void setText(const QString& text) {
    text_ = text;
    updateGeometry();
    adjustHeight();
    update();
  }
  const QString& text() const { return text_; }
  // The viewport gives the wrap width and the least height. Until it has a width, adjustHeight
  // leaves the widget's size alone.
  void setViewport(QSize viewport) {
    viewport_ = viewport;
    adjustHeight();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), theme::kMessageBackground);
    const QRect block = blockRect();
    p.setPen(theme::kText);
    p.setFont(font());
    p.drawText(block, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
  }

 private:
  static constexpr int kMargin = 24;
  QSize measured(int width) const {
    const QFontMetrics fm(font());
    // The height of 100000 leaves room for long texts, so just the width forces line breaks. A
    // widget 800 wide wraps at 752; the lower limit of 1 keeps the width positive when the two
    // margins take up everything.
    return fm
        .boundingRect(QRect(0, 0, std::max(1, width - 2 * kMargin), 100000), Qt::TextWordWrap | Qt::AlignLeft, text_)
        .size();
  }
  QRect blockRect() const {
    const QSize s = measured(width());
    // With a width of 800, a block 300 wide is less than 752 and starts at 250; a block that fills
    // the 752 starts at the margin, 24. The vertical position follows the same rule.
    const int x = s.width() < width() - 2 * kMargin ? (width() - s.width()) / 2 : kMargin;
    const int y = s.height() < height() - 2 * kMargin ? (height() - s.height()) / 2 : kMargin;
    return QRect(x, y, s.width(), s.height());
  }
  void adjustHeight() {
    const int w = viewport_.width();
    if (w <= 0) return;
    // A short text gets the full viewport height, which lets blockRect centre it. A text 500 high
    // in a viewport of 400 makes the widget 548 high, and the scroll area then has something to
    // scroll.
    const int h = std::max(viewport_.height(), measured(w).height() + 2 * kMargin);
    resize(w, h);
  }

  QString text_;
  QSize viewport_;
};

CMsgView::CMsgView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, frame->navigationTrail(), databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextPromptMessage, "Prompt message")));
  createWidgets();
  connectWidgets();
}

void CMsgView::createWidgets() {
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  QPalette pal = scroll_->palette();
  pal.setColor(QPalette::Window, theme::kMessageBackground);
  scroll_->setPalette(pal);
  scroll_->viewport()->setAutoFillBackground(true);
  scroll_->viewport()->setPalette(pal);
  // A focus stop of its own (after the answer buttons): arrow and page keys scroll a long text.
  scroll_->setFocusPolicy(Qt::StrongFocus);
  scroll_->setAccessibleName(QStringLiteral("Message text"));
  // The one focus mark (solid, accent, 3 px), drawn by the area itself: the ring would stand
  // outside the view.
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { border: %2px solid transparent; }"
                                        "QScrollArea:focus { border: %2px solid %1; }")
                             .arg(theme::kAccent.name())
                             .arg(look::kFocusWidth));
  markDrawsOwnFocus(scroll_);
  text_ = new MessageText(scroll_->viewport());
  scroll_->setWidget(text_);
  scroll_->setGeometry(rect());
}

void CMsgView::connectWidgets() {
  // The bar lays its shown buttons out; the message screen then places them by its own rule.
  if (CButtonBar* bar = frame()->buttonBar()) {
    connect(bar, &CButtonBar::laidOut, this, [this] {
      if (frame()->activeView() == this) placeButtons();
    });
  }
}

QString CMsgView::messageText() const { return text_->text(); }

void CMsgView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  list()->hide();
  for (int id : {cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  CButtonBar* bar = frame()->buttonBar();
  for (int k = 0; k < core::kMessageSlots; ++k) bar->AddButton(cmd::kMsgSlot0 + k, true);
  for (int id : {3021, 3022, 3023}) bar->AddButton(id, false);
  updateWidgets();
}

void CMsgView::updateWidgets() { updateSlotButtons(frame()->buttonBar(), model_.Slots()); }

void CMsgView::placeButtons() { placeSlotButtons(frame()->buttonBar(), model_.Slots()); }

void CMsgView::LoadRequest() {
  model_.LoadRequest();
  QString text = QString::fromStdString(model_.Text());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_->setText(text);
  text_->setViewport(scroll_->viewport()->size());
  scroll_->verticalScrollBar()->setValue(0);
  const QString title = model_.TitleIsDefault()
                            ? QString::fromStdString(core::TextOr(core::kTextPromptMessage, "Prompt message"))
                            : QString::fromStdString(model_.Title());
  setWindowTitle(title);
  frame()->setTitleText(title);
  updateWidgets();
  frame()->refreshCommandStates();
  focusFirstSlot();
  // The switch may show the screen only after the request is loaded, and a hidden button takes
  // no focus: once more when the events of the switch are done, so the screen opens on a
  // visibly focused answer.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && frame()->activeView() == this) focusFirstSlot();
  });
  update();
}

void CMsgView::focusFirstSlot() {
  SkinButton* first = frame()->buttonBar()->GetButton(cmd::kMsgSlot0);
  if (first != nullptr && model_.Slots()[0].shown && !first->hasFocus()) first->setFocus(Qt::OtherFocusReason);
}

// Help and Print are run by the view after the model has taken the press; other results need no
// extra step here. The slots are read again at the end, so the bar shows the model's state after
// the press.
void CMsgView::onMsgSlot(int slot) {
  const auto result = model_.PressSlot(slot);
  if (result == core::MessageModel::PressResult::Help) onHelp();
  if (result == core::MessageModel::PressResult::Print) onPrint();
  CDiagView::onBack();  // the list selection of the current page is cleared
  updateWidgets();
}

void CMsgView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  // The scroll area gets its new geometry first, because the viewport size read next depends on
  // it.
  scroll_->setGeometry(rect());
  text_->setViewport(scroll_->viewport()->size());
}

void CMsgView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kMessageBackground);
}

}  // namespace torqwin::ui
