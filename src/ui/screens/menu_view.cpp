#include "ui/screens/menu_view.h"

#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CMenuView::CMenuView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      model_(channel, frame->navigationTrail(), items_, databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextMenuTitle, "Menu")));
  createWidgets();
  connectWidgets();
}

void CMenuView::createWidgets() {
  CMultiCtrl* items = ensureList();
  items->SetColumns(1);
  items->SetAlignment(0);
}

void CMenuView::connectWidgets() {
  connect(list(), &CMultiCtrl::rowClicked, this, &CMenuView::choose);
  connect(list(), &CMultiCtrl::rowActivated, this, &CMenuView::choose);
}

void CMenuView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  list()->Clear();
}

void CMenuView::LoadRequest() {
  list()->syncPageCapacity();
  model_.LoadRequest();
  if (model_.TitleEmpty()) setWindowTitle(QString::fromStdString(core::TextOr(core::kTextMenuTitle, "Menu")));
  updateWidgets();
  // The focus row is always on the page shown: the chosen item when it is there, else the
  // page's first row (Enter never answers a row the user cannot see).
  const int selected = items_.SelectedRow();
  const int first = items_.FirstRowOfPage();
  const bool onPage = selected < items_.RowCount() && selected >= first && selected < first + items_.RowsOnPage();
  list()->setCurrentRow(onPage ? selected : first);
  list()->setFocus(Qt::OtherFocusReason);
}

void CMenuView::updateWidgets() {
  QString guide = QString::fromStdString(model_.GuideText(core::VehicleTitle()));
  // Without a vehicle title the path starts at the first choice.
  if (core::VehicleTitle().empty() && guide.startsWith(QStringLiteral(">>"))) guide.remove(0, 2);
  frame()->SetGuideText(guide);
  UpdatePagingButtons();
  list()->update();
}

void CMenuView::choose(int row) {
  if (row < 0) return;
  model_.ChooseItem(row);
  updateWidgets();
}

void CMenuView::onBack() {
  model_.Back();
  updateWidgets();
}

}  // namespace torqwin::ui
