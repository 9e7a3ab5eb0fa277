#include "ui/screens/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/channel/channel_values.h"
#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/screens/request_title.h"
#include "ui/screens/slot_buttons.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

PictureArea::PictureArea(const core::PictureModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QPoint PictureArea::pointAt(int index) const {
  const core::PicturePoint& p = model_.Points().at(static_cast<size_t>(index));
  return {core::PictureModel::ToPixels(p.x, width()), core::PictureModel::ToPixels(p.y, height())};
}

void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
  if (!blinkOn_) return;
  const int half = core::kPictureMarkerHalf;
  for (int i = 0; i < static_cast<int>(model_.Points().size()); ++i) {
    const QPoint c = pointAt(i);
    painter.fillRect(QRect(c.x() - half, c.y() - half, 2 * half, 2 * half), Qt::white);
  }
}

void PictureArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;  // the area keeps the mouse until release
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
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
  connect(area_, &PictureArea::released, this,
          [this](QPoint at) { model_.ClickAt(at.x(), at.y(), area_->width(), area_->height()); });
  // The bar lays its shown buttons out; the picture screen then places them by its own rule.
  if (CButtonBar* bar = frame()->buttonBar()) {
    connect(bar, &CButtonBar::laidOut, this, [this] {
      if (frame()->activeView() == this) placeSlotButtons(frame()->buttonBar(), model_.Slots());
    });
  }
}

bool CPictureView::handlesCommand(int id) const {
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
  area_->setGeometry(10, 10, std::max(0, w - (model_.WideArea() ? 20 : 110)), std::max(0, h - 20));
}

void CPictureView::resizeEvent(QResizeEvent* event) {
  CDiagView::resizeEvent(event);
  placeArea();
}

void CPictureView::hideEvent(QHideEvent* event) {
  blink_.stop();  // the picture blinks while its screen is shown
  CDiagView::hideEvent(event);
}

void CPictureView::LoadRequest() {
  model_.LoadRequest();
  const QString path = QString::fromStdString(model_.PicturePath(core::Channel().vehicleDataDirectory));
  if (path != loadedPath_) {
    loadedPath_ = path;
    QImage picture;
    if (!path.isEmpty()) picture.load(path);  // a file that cannot be loaded leaves the area black
    area_->setPicture(picture);
  }
  showRequestTitle(this, model_.Title(), core::kTextPictureTitle, "Display picture");
  placeArea();
  area_->setBlinkOn(true);
  blink_.start();
  updateWidgets();
  SkinButton* first = frame()->buttonBar()->GetButton(cmd::kMsgSlot0);
  if (first != nullptr && model_.Slots()[0].shown) first->setFocus(Qt::OtherFocusReason);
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
