#include "ui/screens/menu_view.h"

#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CMenuView::CMenuView(IFrameContext* frame, QWidget* parent)
    : CDiagView(kScreenId, frame, parent), model_(channel_, frame->navigationTrail(), items_, DatabaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextMenuTitle, "Menu")));
}

void CMenuView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  list()->Clear();
  if (!listConfigured_) {
    listConfigured_ = true;
    list()->SetColumns(1);
    list()->SetAlignment(0);
    connect(list(), &CMultiCtrl::rowClicked, this, &CMenuView::choose);
    connect(list(), &CMultiCtrl::rowActivated, this, &CMenuView::choose);
  }
}

void CMenuView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  if (model_.TitleEmpty()) setWindowTitle(QString::fromStdString(core::TextOr(core::kTextMenuTitle, "Menu")));
  updateGuide();
  const int selected = items_.SelectedRow();
  list()->setCurrentRow(selected < items_.RowCount() ? selected : items_.FirstRowOfPage());
  UpdatePagingButtons();
  list()->update();
  list()->setFocus(Qt::OtherFocusReason);
}

void CMenuView::updateGuide() {
  QString guide = QString::fromStdString(model_.GuideText(core::VehicleTitle()));
  // Without a vehicle title the path starts at the first choice.
  if (core::VehicleTitle().empty() && guide.startsWith(QStringLiteral(">>"))) guide.remove(0, 2);
  frame()->SetGuideText(guide);
}

void CMenuView::choose(int row) {
  if (row < 0) return;
  if (model_.ChooseItem(row)) updateGuide();
  list()->update();
}

void CMenuView::OnBack() {
  if (model_.Back()) updateGuide();
  list()->update();
}

}  // namespace torqwin::ui
