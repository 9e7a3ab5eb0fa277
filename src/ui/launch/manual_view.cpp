/*
 * Draws a page column beside an icon grid and keeps both in step with a core::ManualListModel,
 * which holds the pages and the focused item. Activation refreshes the model and rebuilds the
 * tabs. Page changes go to the model first, and updateWidgets then reads it back into the title,
 * tabs, grid and command states. openManual lets the model open the focused entry and hands the
 * result to showManual. When there are no manuals, a text label takes the grid's place.
 */
#include "ui/launch/manual_view.h"

#include <QLabel>
#include <QPainter>
#include <array>

#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/launch/manual_open.h"
#include "ui/resources/theme.h"

namespace torqwin::ui {
namespace {

constexpr std::array<int, 5> kBottomSet{cmd::kOk, cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kExit};

// The shell can pass a manual on to the desktop's PDF viewer, as showManual does for
// OpenWithDesktop, so the flag is set here. The longer constructor takes the environment from its
// caller instead.
core::ManualListModel::Environment shellEnvironment() {
  core::ManualListModel::Environment env;
  env.desktopPdfViewer = true;
  return env;
}

}  // namespace

CManualView::CManualView(IFrameContext* frame, QWidget* parent)
    : CManualView(frame, core::Catalogue(), shellEnvironment(), parent) {}

CManualView::CManualView(IFrameContext* frame, core::VehicleCatalogue& catalogue,
                         core::ManualListModel::Environment env, QWidget* parent)
    : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CManualView"));
  // The model must exist before createWidgets, which ends in layoutWidgets and there calls
  // model_->SetViewport.
  model_ = std::make_unique<core::ManualListModel>(catalogue, std::move(env));
  createWidgets();
  connectWidgets();
}

CManualView::~CManualView() = default;

void CManualView::createWidgets() {
  tabs_ = new CPageTabBar(this);
  grid_ = new CIconGrid(this);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("emptyText"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  setFocusProxy(grid_);
  layoutWidgets();
}

void CManualView::connectWidgets() {
  connect(tabs_, &CPageTabBar::tabClicked, this, &CManualView::showPage);
  connect(grid_, &CIconGrid::activated, this, &CManualView::openManual);
  connect(grid_, &CIconGrid::changed, this, &CManualView::updateWidgets);
}

// The grid and the empty text share one rectangle, since only one of them is visible at a time. At
// a height of 600 the tabs start at 48 and are 552 high; the grid starts at 56 and is 536 high, 8
// pixels clear at both ends. The clamps keep a tiny window from giving negative sizes.
void CManualView::layoutWidgets() {
  const int top = kHeaderHeight;
  tabs_->setGeometry(0, top, CPageTabBar::kWidth, std::max(0, height() - top));
  const QRect right(CPageTabBar::kWidth + 8, top + 8, std::max(0, width() - CPageTabBar::kWidth - 16),
                    std::max(0, height() - top - 16));
  grid_->setGeometry(right);
  empty_->setGeometry(right);
  model_->SetViewport(grid_->width(), grid_->height());
}

void CManualView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  // The model gets the new viewport here, before updateWidgets asks it which screenful commands
  // are possible.
  layoutWidgets();
  updateWidgets();
}

bool CManualView::handlesCommand(int id) const {
  return id == cmd::kOk || id == cmd::kPageUp || id == cmd::kPageDown || CFormViewEx::handlesCommand(id);
}

void CManualView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) {
    frame()->SetGuideText(QString());
    frame()->setBottomSet(kBottomSet);
  }
  // Refresh replaces the pages, so the grid must drop its old pointer before it is used again. The
  // null also makes updateWidgets see a difference and set the new page.
  model_->Refresh();
  grid_->setPage(nullptr);  // the pages were made anew
  QStringList labels;
  for (const auto& p : model_->Pages()) labels << QString::fromStdString(p.label);
  tabs_->setLabels(labels);
  model_->SetViewport(grid_->width(), grid_->height());
  empty_->setText(QString::fromStdString(model_->EmptyText()));
  // OK is enabled only with a focused item, so a filled page without one gets its first item
  // focused. An existing focus is kept.
  if (core::SelectionPage* page = model_->Page(model_->CurrentPage());
      page != nullptr && page->grid.ItemCount() > 0 && page->grid.FocusedItem() < 0) {
    page->grid.SetFocusedIndex(0);
  }
  updateWidgets();
  if (isVisible()) grid_->setFocus();
}

void CManualView::showPage(int page) {
  if (!model_->SelectPage(page)) return;
  if (core::SelectionPage* p = model_->Page(page); p != nullptr && p->grid.FocusedItem() < 0)
    p->grid.SetFocusedIndex(0);
  updateWidgets();
}

// The one place where model state reaches the widgets; call it after each model change. The page
// may be null, which turns the three commands off, and without manuals the tab index is -1. The
// frame is refreshed after the EnableCommand calls so that it picks up the new states.
void CManualView::updateWidgets() {
  setWindowTitle(QString::fromStdString(model_->Title()));
  const bool any = model_->ManualCount() > 0;
  tabs_->setCurrent(any ? model_->CurrentPage() : -1);
  core::SelectionPage* page = model_->Page(model_->CurrentPage());
  if (grid_->page() != page) grid_->setPage(page);
  grid_->setVisible(any);
  empty_->setVisible(!any);
  EnableCommand(cmd::kPageUp, page != nullptr && page->grid.CanPreviousScreenful());
  EnableCommand(cmd::kPageDown, page != nullptr && page->grid.CanNextScreenful());
  EnableCommand(cmd::kOk, page != nullptr && page->grid.FocusedItem() >= 0);
  if (frame() != nullptr) frame()->refreshCommandStates();
  grid_->update();
  update();
}

// PreviousScreenful reports whether it moved; at the first screenful there is nothing to update.
void CManualView::onPageUp() {
  if (core::SelectionPage* p = model_->Page(model_->CurrentPage()); p != nullptr && p->grid.PreviousScreenful())
    updateWidgets();
}

void CManualView::onPageDown() {
  if (core::SelectionPage* p = model_->Page(model_->CurrentPage()); p != nullptr && p->grid.NextScreenful())
    updateWidgets();
}

void CManualView::onOk() { openManual(); }

void CManualView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

// An Invalid result is dropped silently. The other kinds go to showManual, which may still open
// the desktop viewer or report a failure.
void CManualView::openManual() {
  const core::ManualOpenResult result = model_->OpenFocused();
  if (result.kind == core::ManualOpenResult::Kind::Invalid) return;
  if (frame() != nullptr) showManual(result, frame()->messageBox());
}

void CManualView::closeViewer() {
  if (model_->ViewerOpen()) model_->CloseViewer();
}

void CManualView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
  paintTitleHeader(p, kHeaderHeight);
}

}  // namespace torqwin::ui
