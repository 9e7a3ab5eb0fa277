/*
 * Shows a centred message above a progress bar fixed to the bottom edge. LoadRequest lets the
 * model read the request, and updateWidgets moves the bar, renews the title and repaints the
 * message area if the text changed. The message is drawn straight onto the view in paintEvent, and
 * Cancel is passed on to the model.
 */
#include "ui/screens/bar_view.h"

#include <QPainter>
#include <QProgressBar>

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {
namespace {
constexpr int kStripHeight = 60;
}

CBarView::CBarView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextProgressTitle, "Progress bar")));
  createWidgets();
}

void CBarView::createWidgets() {
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setTextVisible(true);
  // The bar is in no layout, so its place is set by hand here and again in resizeEvent.
  bar_->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
}

void CBarView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  // The inherited list is hidden because paintEvent draws the message on the view itself, where a
  // visible child would cover it.
  list()->hide();
  for (int id : {cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  frame()->buttonBar()->AddButton(cmd::kCancel2, true);
  bar_->setValue(0);
}

void CBarView::LoadRequest() {
  model_.LoadRequest();
  updateWidgets();
}

void CBarView::updateWidgets() {
  // QProgressBar ignores a value outside its range instead of clamping it.
  bar_->setValue(model_.ClampedPosition());
  const QString title = model_.Title().empty()
                            ? QString::fromStdString(core::TextOr(core::kTextProgressTitle, "Progress bar"))
                            : QString::fromStdString(model_.Title());
  if (title != windowTitle()) {
    setWindowTitle(title);
    frame()->setTitleText(title);
  }
  // Only the part above the strip is repainted; the bar repaints itself when its value changes.
  if (model_.MessageChanged()) update(QRect(0, 0, width(), height() - kStripHeight));
}

void CBarView::onOtherCommand(int id) {
  if (id == cmd::kCancel2) model_.Cancel();
}

void CBarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
  p.setPen(theme::kText);
  p.setFont(UiFonts::sized(22));
  // The text keeps 24 pixels clear on each side and above the strip. In an 800 by 600 view it gets
  // 752 by 492 pixels, since 84 are taken off at the bottom.
  const QRect area = rect().adjusted(24, 24, -24, -kStripHeight - 24);
  p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(model_.Message()));
}

void CBarView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  bar_->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
}

}  // namespace torqwin::ui
