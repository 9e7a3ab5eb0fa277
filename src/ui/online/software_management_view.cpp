/*
 * Shows the installed vehicle software of one category and deletes single items or the selection
 * after a question. User actions change model_, and updateWidgets then rebuilds the cells and the
 * switch from it, so the widgets hold no state of their own. The switch and the button send their
 * ids through onCommand, and onOtherCommand carries them out.
 */
#include "ui/online/software_management_view.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/online/software_btn.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
CSoftwareManagementView::CSoftwareManagementView(IFrameContext* frame, QWidget* parent)
    : CSoftwareListView(kScreenId, frame, QStringLiteral("Delete"), QStringLiteral("Select all"),
                        QStringLiteral("Delete"), parent) {
  setObjectName(QStringLiteral("CSoftwareManagementView"));
  setWindowTitle(QStringLiteral("Software management"));
  model_ = std::make_unique<core::ManagementModel>(core::Catalogue(), platform::GetProgramFolder());
  connectWidgets();
  layoutWidgets();
}

void CSoftwareManagementView::connectWidgets() {
  connect(tabs_, &CPageTabBar::tabClicked, this, &CSoftwareManagementView::showCategory);
  // Row numbers can be passed straight to the model because updateWidgets adds one cell for each
  // vehicle, in the model's order and without gaps.
  connect(grid_, &CSoftwareBtn::selectionClicked, this, [this](int index, bool selected) {
    model_->SetSelected(index, selected);
    updateWidgets();
  });
  connect(grid_, &CSoftwareBtn::actionClicked, this, [this](int index) {
    if (index < 0 || static_cast<size_t>(index) >= model_->Vehicles().size()) return;
    // The question names the vehicle, so the index is checked against the list before the name is
    // read.
    if (!confirmDelete(QString::fromStdString(model_->Vehicles()[static_cast<size_t>(index)].displayName))) return;
    model_->DeleteOne(index);
    updateWidgets();
  });
  // The box's new state is not passed on. ToggleAll decides, and updateWidgets then sets the box
  // to what the model says.
  connect(switch_, &QCheckBox::clicked, this, [this] { onCommand(kSelectAllId); });
  connect(button_, &QPushButton::clicked, this, [this] { onCommand(kDeleteId); });
}

bool CSoftwareManagementView::handlesCommand(int id) const {
  return id == kSelectAllId || id == kDeleteId || CFormViewEx::handlesCommand(id);
}

void CSoftwareManagementView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  // Rebuilt on every activation, because the store can have installed software since this screen
  // was last shown.
  model_->Rebuild();
  QStringList labels;
  for (int c = 0; c < core::kStoreCategoryCount; ++c) {
    labels << categoryLabel(c, core::ShownCategoryLabel(core::CategoryShortCode(c)));
  }
  activateCommon(labels);
  // The current category may lie outside the store's slots; -1, for example, opens slot 0.
  showCategory(std::clamp(core::CurrentCategory(), 0, core::kStoreCategoryCount - 1));
}

void CSoftwareManagementView::showCategory(int category) {
  model_->SetCurrentCategory(category);
  // The column marks the category the model reports back, not the one asked for, so the two cannot
  // differ.
  tabs_->setCurrent(model_->CurrentCategory());
  updateWidgets();
  // Comes after the rows are filled, since focusCell ignores an index that has no row; an empty
  // category keeps no focus.
  grid_->focusCell(0);
}

void CSoftwareManagementView::updateWidgets() {
  std::vector<SoftwareCell> cells;
  for (const core::InstalledVehicle& v : model_->Vehicles()) {
    SoftwareCell c;
    c.logo = QPixmap(QString::fromStdString(v.logoPath));
    c.name = QString::fromStdString(v.displayName);
    c.selected = v.selected;
    c.selectable = true;
    c.hasAction = true;
    // With details off, a click on the text emits nothing, and Enter on a row has just the delete
    // mark to press.
    c.details = false;
    cells.push_back(std::move(c));
  }
  grid_->setCells(cells);
  switch_->setChecked(model_->DownloadAll());
}

// Without a frame there is nobody to ask, and the deletion goes ahead. Otherwise a reply of 1 is
// needed; any other reply keeps the software.
bool CSoftwareManagementView::confirmDelete(const QString& what) {
  if (frame() == nullptr) return true;
  const std::string question = "Delete " + what.toStdString() + "?";
  return frame()->messageBox().PopMessage(question, {2}) == 1;
}

void CSoftwareManagementView::onOtherCommand(int id) {
  if (id == kSelectAllId) {
    model_->ToggleAll();
    updateWidgets();
    return;
  }
  if (id != kDeleteId) return;
  size_t selected = 0;
  // Counted before asking: with none selected a notice is shown and nothing is deleted, with two
  // the question reads "Delete 2 selected item(s)?".
  for (const auto& v : model_->Vehicles()) selected += v.selected ? 1 : 0;
  if (selected == 0) {
    if (frame() != nullptr) {
      frame()->messageBox().PopMessage(
          core::TextOr(core::kTextSelectToDelete, "Please select one or more item which needed to be deleted!"), {1});
    }
    return;
  }
  if (!confirmDelete(QStringLiteral("%1 selected item(s)").arg(selected))) return;
  model_->DeleteSelected(nullptr);
  updateWidgets();
}

}  // namespace torqwin::ui
