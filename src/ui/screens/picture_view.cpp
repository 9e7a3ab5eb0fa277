/*
 * Shows a picture with blinking points and turns a click, a key or a slot button into an answer of
 * the picture model. PictureArea only draws and reports input through its signals; CPictureView
 * owns the model and passes the input on. LoadRequest must fill the model first, because the
 * layout, the picture, the buttons and the focus are all taken from it. The blink timer starts
 * there and stops in leaveScreen or onBack.
 */
#include "ui/screens/picture_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/diagnosis/diagnosis_session.h"
#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/theme.h"
#include "ui/screens/request_title.h"
#include "ui/screens/slot_buttons.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

PictureArea::PictureArea(const core::PictureModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
  // rectangle; its black fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  markDrawsOwnFocus(this);
}

// Scales the point to the current size of the area, so markers follow a resize. at() throws on a
// bad index, hence the range checks in the callers.
QPoint PictureArea::pointAt(int index) const {
  const core::PicturePoint& p = model_.Points().at(static_cast<size_t>(index));
  return {core::PictureModel::ToPixels(p.x, width()), core::PictureModel::ToPixels(p.y, height())};
}

void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
  const int half = core::kPictureMarkerHalf;
  if (blinkOn_) {
    for (int i = 0; i < pointCount(); ++i) {
      const QPoint c = pointAt(i);
      painter.fillRect(QRect(c.x() - half, c.y() - half, 2 * half, 2 * half), Qt::white);
    }
  }
  // The focus ring stays through the blink, so a person sees which point Enter chooses.
  if (const int focused = focusedPoint(); focused >= 0 && focused < pointCount()) {
    const QPoint c = pointAt(focused);
    const int ring = half + 6;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kAccent, 3));
    painter.drawEllipse(c, ring, ring);
  }
}

// Stops at both ends without wrapping: with three points, a step of +1 from index 2 gives 3, which
// is refused and leaves the index alone. focusNextPrevChild relies on the false result to let Tab
// leave the area, also when there are no points.
bool PictureArea::moveFocus(int step) {
  const int next = focusedPoint_ + step;
  if (next < 0 || next >= pointCount()) return false;
  focusedPoint_ = next;
  update();
  return true;
}

void PictureArea::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: moveFocus(-1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: moveFocus(+1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Auto-repeat is ignored so that a held key chooses a point once.
      if (!event->isAutoRepeat() && focusedPoint_ >= 0 && focusedPoint_ < pointCount()) emit pointChosen(focusedPoint_);
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

bool PictureArea::focusNextPrevChild(bool next) {
  // Tab goes from point to point; past the last (or before the first) it leaves the area.
  if (moveFocus(next ? +1 : -1)) return true;
  return QWidget::focusNextPrevChild(next);
}

void PictureArea::focusInEvent(QFocusEvent* event) {
  // A new request may have fewer points than the old index needs. Tab enters at the first point
  // and Shift+Tab at the last; other reasons, such as a mouse click, keep the current point.
  if (focusedPoint_ >= pointCount()) focusedPoint_ = 0;
  if (event->reason() == Qt::BacktabFocusReason && pointCount() > 0) focusedPoint_ = pointCount() - 1;
  if (event->reason() == Qt::TabFocusReason) focusedPoint_ = 0;
  QWidget::focusInEvent(event);
  update();
}

void PictureArea::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PictureArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;  // the area keeps the mouse until release
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts only after a left press on this area. Its position can lie outside the area,
  // since the mouse may have been dragged there.
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  emit released(event->position().toPoint());
}

CPictureView::CPictureView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent), model_(channel, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextPictureTitle, "Display picture")));
  createWidgets();
  connectWidgets();
}

void CPictureView::createWidgets() {
  area_ = new PictureArea(model_, this);
  blink_.setInterval(kBlinkMs);
}

void CPictureView::connectWidgets() {
  connect(&blink_, &QTimer::timeout, this, [this] {
    area_->setBlinkOn(!area_->blinkOn());
    area_->update();
  });
  // The area size goes along with the position because the points are scaled to that size when
  // drawn.
  connect(area_, &PictureArea::released, this,
          [this](QPoint at) { model_.ClickAt(at.x(), at.y(), area_->width(), area_->height()); });
  connect(area_, &PictureArea::pointChosen, this, [this](int index) { model_.ChoosePoint(index); });
  // The bar lays its shown buttons out; the picture screen then places them by its own rule.
  if (CButtonBar* bar = frame()->buttonBar()) {
    connect(bar, &CButtonBar::laidOut, this, [this] {
      if (frame()->activeView() == this) placeSlotButtons(frame()->buttonBar(), model_.Slots());
    });
  }
}

bool CPictureView::handlesCommand(int id) const {
  // The alias ids are a second range for the same slots: kSlotAlias0 + 2 ends up in onMsgSlot(2)
  // through onOtherCommand.
  return (id >= kSlotAlias0 && id < kSlotAlias0 + core::kMessageSlots) || CDiagView::handlesCommand(id);
}

void CPictureView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  list()->hide();
  // The slot buttons answer; OK, paging and Print of the bottom bar have nothing to do here.
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  CButtonBar* bar = frame()->buttonBar();
  for (int k = 0; k < core::kMessageSlots; ++k) bar->AddButton(cmd::kMsgSlot0 + k, true);
  for (int id : {3021, 3022}) bar->AddButton(id, false);
  updateSlotButtons(bar, model_.Slots());
  placeArea();
}

void CPictureView::placeArea() {
  const int w = width();
  const int h = height();
  // A view of 800 by 600 gives an area of 690 by 580, leaving 100 pixels free on the right, or 780
  // by 580 when wide. The lower bound of 0 keeps a tiny view from producing a negative size.
  area_->setGeometry(10, 10, std::max(0, w - (model_.WideArea() ? 20 : 110)), std::max(0, h - 20));
}

void CPictureView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  placeArea();
}

void CPictureView::leaveScreen() {
  blink_.stop();  // the picture blinks while its screen is shown
}

void CPictureView::LoadRequest() {
  model_.LoadRequest();
  const std::string folder = frame() != nullptr ? frame()->session().Values().vehicleDataDirectory : std::string();
  const QString path = QString::fromStdString(model_.PicturePath(folder));
  // The file is read only when the path changes; an empty path replaces the old picture with a
  // null image.
  if (path != loadedPath_) {
    loadedPath_ = path;
    QImage picture;
    if (!path.isEmpty()) picture.load(path);  // a file that cannot be loaded leaves the area black
    area_->setPicture(picture);
  }
  showRequestTitle(this, model_.Title(), core::kTextPictureTitle, "Display picture");
  // WideArea may have changed with the request, so the area is laid out again without waiting for
  // a resize.
  placeArea();
  // Starting with the markers on, and restarting the timer, shows them for a full interval first.
  area_->setBlinkOn(true);
  blink_.start();
  updateWidgets();
  // Done before the focus is set, because focusInEvent keeps an index that is in range when the
  // reason is OtherFocusReason.
  area_->resetFocusedPoint();
  SkinButton* first = frame()->buttonBar()->GetButton(cmd::kMsgSlot0);
  if (first != nullptr && model_.Slots()[0].shown)
    first->setFocus(Qt::OtherFocusReason);
  else if (!model_.Points().empty())
    area_->setFocus(Qt::OtherFocusReason);
}

void CPictureView::updateWidgets() {
  updateSlotButtons(frame()->buttonBar(), model_.Slots());
  frame()->refreshCommandStates();
  area_->update();
}

void CPictureView::onMsgSlot(int slot) {
  const auto result = model_.PressSlot(slot);
  if (result == core::MessageModel::PressResult::Help) onHelp();
  if (result == core::MessageModel::PressResult::Print) onPrint();
  // The base version is called by name: this class's onBack would also stop the blink and send
  // model_.Back() after the slot's answer.
  CDiagView::onBack();  // the list selection of the current page is cleared
}

void CPictureView::onOtherCommand(int id) {
  if (id >= kSlotAlias0 && id < kSlotAlias0 + core::kMessageSlots) onMsgSlot(id - kSlotAlias0);
}

void CPictureView::onBack() {
  CDiagView::onBack();
  blink_.stop();
  model_.Back();
}

}  // namespace torqwin::ui
