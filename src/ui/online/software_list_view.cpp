/*
 * Builds the frame shared by the software list screens: tab column on the left, switch and button
 * in a row, the cell grid below. Derived screens connect the widgets and fill the grid;
 * activateCommon must run when they are activated, since it sets up the bottom bar and the tab
 * captions. Page commands go on to the grid, and Back goes to the main page.
 */
#include "ui/online/software_list_view.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <array>

#include "core/online/store_model.h"
#include "core/screens/screen_table.h"
#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/online/software_btn.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {

CSoftwareListView::CSoftwareListView(int screenId, IFrameContext* frame, const QString& actionText,
                                     const QString& switchText, const QString& buttonText, QWidget* parent)
    : CFormViewEx(screenId, frame, parent) {
  tabs_ = new CPageTabBar(this);
  grid_ = new CSoftwareBtn(actionText, this);
  switch_ = new QCheckBox(switchText, this);
  switch_->setObjectName(QStringLiteral("switchBox"));
  switch_->setFont(UiFonts::sized(16, true));
  button_ = new QPushButton(buttonText, this);
  look::styleTouchButton(button_);
  button_->setObjectName(QStringLiteral("actionButton"));
}

void CSoftwareListView::activateCommon(const QStringList& categoryLabels) {
  if (frame() != nullptr) frame()->setBottomSet(std::array{cmd::kBack, cmd::kPageUp, cmd::kPageDown});
  for (int id : {cmd::kBack, cmd::kPageUp, cmd::kPageDown}) EnableCommand(id, true);
  tabs_->setLabels(categoryLabels);
}

QString CSoftwareListView::categoryLabel(int category, const std::string& caption) {
  // Slot 0 takes its caption from the text table and falls back to the catalogue's; the other
  // slots use the catalogue's as it is.
  if (category == 0) return QString::fromStdString(core::TextOr(core::kTextFirstCategory, caption));
  return QString::fromStdString(caption);
}

void CSoftwareListView::layoutWidgets() {
  const int top = kHeaderHeight;
  // The std::max calls here and below keep a window smaller than the header or the column from
  // giving negative sizes.
  tabs_->setGeometry(0, top, CPageTabBar::kWidth, std::max(0, height() - top));
  const int left = CPageTabBar::kWidth + 10;
  const int right = width() - 10;
  // Finger-sized: the switch and its button are as tall as any touch target.
  switch_->setGeometry(left, top + 6, 220, look::kTouchTarget);
  button_->setGeometry(left + 230, top + 6, 140, look::kTouchTarget);
  const int gridTop = top + 6 + look::kTouchTarget + 8;
  // The grid ends 10 pixels before the right edge and 6 above the bottom: at a width of 800 its
  // right side is at 790.
  grid_->setGeometry(left, gridTop, std::max(0, right - left), std::max(0, height() - gridTop - 6));
}

void CSoftwareListView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  // Virtual, so a derived screen places its own widgets on each resize too.
  layoutWidgets();
}

void CSoftwareListView::paintEvent(QPaintEvent* event) {
  CFormViewEx::paintEvent(event);
  QPainter p(this);
  paintTitleHeader(p, kHeaderHeight);
}

void CSoftwareListView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

void CSoftwareListView::onPageUp() { grid_->pageUp(); }
void CSoftwareListView::onPageDown() { grid_->pageDown(); }

}  // namespace torqwin::ui
