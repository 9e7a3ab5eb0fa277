/*
 * Runs the vehicle selection screens, which share one view class and differ in the SelectionScreen
 * value given to the model. The model supplies title, pages, scrolling and the chosen make; the
 * view copies that state into the tab column, the icon grid and the command flags. Tab clicks,
 * grid signals and paging commands change the model first, and updateWidgets then brings the
 * widgets in line. Choosing a make ends demo mode, emits makeChosen and opens the launch screen.
 */
#include "ui/catalogue/maker_view.h"

#include <QPainter>
#include <map>

#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/state/session_values.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

// Maps a screen id to its live view without owning it. The function-local static is created on
// first use, so it does not depend on initialisation order between source files.
std::map<int, CVehicleSelectionView*>& registry() {
  static std::map<int, CVehicleSelectionView*> views;
  return views;
}

int screenIdOf(core::SelectionScreen screen) {
  switch (screen) {
    case core::SelectionScreen::Maker: return core::kMakerScreenId;
    case core::SelectionScreen::ExpertDss: return core::kExpertDssScreenId;
    case core::SelectionScreen::EcuReset: return core::kEcuResetScreenId;
  }
  return 0;
}

}  // namespace

CVehicleSelectionView::CVehicleSelectionView(core::SelectionScreen screen, IFrameContext* frame,
                                             core::IScreenChannel& channel, QWidget* parent,
                                             core::VehicleCatalogue* catalogue)
    : CFormViewEx(screenIdOf(screen), frame, parent) {
  core::SelectionScreenModel::Environment env;
  // The environment is filled before the model is constructed with it. The hook keeps a reference
  // to the channel, which must therefore outlive the model.
  if (screen == core::SelectionScreen::Maker) {
    // The display buffer is made the first time the vehicle selection has pages to show.
    env.onFirstShow = [this, &channel] {
      // Inside this constructor the parameter hides the frame() method, hence the explicit this->.
      QWidget* main = this->frame() != nullptr ? this->frame()->mainWindow() : window();
      channel.CreateBuffer(main->windowTitle().toStdString());
    };
  }
  if (frame != nullptr) {
    core::DiagnosisSession* session = &frame->session();
    // Captures the session pointer, so the session must outlive the model. Without a frame no
    // hand-over is set.
    env.handOver = [session](const core::MakeChoice& choice) { session->HandOverToLaunch(choice); };
  }
  // Must come before createWidgets, which reads the title and passes the grid size to the model.
  // Without a catalogue argument, core::Catalogue() is used.
  model_ = std::make_unique<core::SelectionScreenModel>(screen, catalogue ? *catalogue : core::Catalogue(), env);
  createWidgets();
  connectWidgets();
  registry()[screenId()] = this;
}

CVehicleSelectionView::~CVehicleSelectionView() {
  auto it = registry().find(screenId());
  // A later view with the same screen id replaces the entry, so a view removes it only while it
  // still points to itself.
  if (it != registry().end() && it->second == this) registry().erase(it);
}

CVehicleSelectionView* CVehicleSelectionView::forScreen(int screenId) {
  auto it = registry().find(screenId);
  return it == registry().end() ? nullptr : it->second;
}

void CVehicleSelectionView::createWidgets() {
  tabs_ = new CPageTabBar(this);
  grid_ = new CIconGrid(this);
  // Focus given to the screen goes to the grid, so the arrow keys work without a click first.
  setFocusProxy(grid_);
  setWindowTitle(QString::fromStdString(model_->Title()));
  layoutWidgets();
}

void CVehicleSelectionView::connectWidgets() {
  connect(tabs_, &CPageTabBar::tabClicked, this, &CVehicleSelectionView::showPage);
  connect(grid_, &CIconGrid::activated, this, &CVehicleSelectionView::chooseMake);
  connect(grid_, &CIconGrid::changed, this, &CVehicleSelectionView::updateWidgets);
}

// At a height of 600 the tabs take 552 pixels from y 48, and the grid takes 536 from y 56, ending
// 8 above the bottom. The lower limit of 0 avoids negative sizes in a tiny window.
void CVehicleSelectionView::layoutWidgets() {
  const int top = kHeaderHeight;
  tabs_->setGeometry(0, top, CPageTabBar::kWidth, std::max(0, height() - top));
  grid_->setGeometry(CPageTabBar::kWidth + 8, top + 8, std::max(0, width() - CPageTabBar::kWidth - 16),
                     std::max(0, height() - top - 16));
  // The grid passes its size only to the page it shows, so the model is told here as well.
  model_->SetViewport(grid_->width(), grid_->height());
}

void CVehicleSelectionView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  layoutWidgets();
  updateWidgets();
}

bool CVehicleSelectionView::handlesCommand(int id) const {
  // Adds the settings command to the inherited set so that its button is enabled; onOtherCommand
  // carries it out.
  return id == core::kSettingsCommandId || CFormViewEx::handlesCommand(id);
}

void CVehicleSelectionView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) {
    frame()->SetGuideText(QString());
    // The screens that lead into a diagnosis install the standard diagnostic set.
    frame()->setBottomSet(cmd::kStandardDiagnosticSet);
  }
  const core::ShowResult shown = model_->Show();
  if (shown != core::ShowResult::Shown) {
    tabs_->setLabels({});
    // Takes the page away from the grid, so an earlier page is neither painted nor clickable
    // behind the notice.
    grid_->setPage(nullptr);
    updateWidgets();
    if (frame() == nullptr) return;
    core::MessageBoxOptions options;
    options.buttonCount = 1;
    // The notice has one button; the model names the next screen only when the result is 1,
    // otherwise this empty screen stays.
    if (frame()->messageBox().PopMessage(model_->NoVehiclesText(), options) == 1) {
      frame()->SwitchScreen(model_->AcknowledgeNoVehicles(), true);
    }
    return;
  }
  // A requested page is used once, and -1 means none. It is applied only after a successful Show,
  // so a request survives the early return above until the next activation.
  if (requestedPage_ >= 0) {
    model_->SelectPage(requestedPage_);
    requestedPage_ = -1;
  }
  QStringList labels;
  for (const auto& label : model_->TabLabels()) labels << QString::fromStdString(label);
  tabs_->setLabels(labels);
  model_->SetViewport(grid_->width(), grid_->height());
  updateWidgets();
}

void CVehicleSelectionView::showPage(int page) {
  if (!model_->SelectPage(page)) return;
  updateWidgets();
}

void CVehicleSelectionView::updateWidgets() {
  setWindowTitle(QString::fromStdString(model_->Title()));
  // Before the pages are built, -1 leaves no tab current and the grid gets a null page.
  tabs_->setCurrent(model_->Built() ? model_->CurrentPage() : -1);
  core::SelectionPage* page = model_->Built() ? model_->Page(model_->CurrentPage()) : nullptr;
  // Called only for a different page, because setPage forgets the pressed button. A mouse press
  // emits changed() and lands here, so resetting the same page would cancel the click before
  // release.
  if (grid_->page() != page) grid_->setPage(page);
  EnableCommand(cmd::kPageUp, model_->CanPreviousScreenful());
  EnableCommand(cmd::kPageDown, model_->CanNextScreenful());
  EnableCommand(cmd::kOk, core::SelectionScreenModel::CommandEnabled(cmd::kOk));
  EnableCommand(cmd::kPrint, core::SelectionScreenModel::CommandEnabled(cmd::kPrint));
  grid_->update();
  update();
}

void CVehicleSelectionView::onPageUp() {
  if (model_->PreviousScreenful()) updateWidgets();
}

void CVehicleSelectionView::onPageDown() {
  if (model_->NextScreenful()) updateWidgets();
}

void CVehicleSelectionView::onBack() {
  // The base releases the print lock before the screen is left.
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::kMainPageScreenId, true);
}

void CVehicleSelectionView::onOtherCommand(int id) {
  if (id == core::kSettingsCommandId && frame() != nullptr) frame()->SwitchScreen(core::kSettingsScreenId, true);
}

void CVehicleSelectionView::chooseMake() {
  const auto choice = model_->ChooseMake();
  // An empty choice changes nothing: demo mode stays as it is and no screen is opened.
  if (!choice) return;
  if (frame() != nullptr) frame()->session().SetDemoMode(false);
  emit makeChosen(*choice);
  // Comes last, so demo mode is off and makeChosen has been emitted before the launch screen is
  // opened.
  if (frame() != nullptr) frame()->SwitchScreen(core::kLaunchScreenId, true);
}

void CVehicleSelectionView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // This override replaces the base painting, so it fills the page itself before drawing the title
  // strip.
  p.fillRect(rect(), theme::kPage);
  paintTitleHeader(p, kHeaderHeight);
}

CMakerView::CMakerView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent,
                       core::VehicleCatalogue* catalogue)
    : CVehicleSelectionView(core::SelectionScreen::Maker, frame, channel, parent, catalogue) {
  setObjectName(QStringLiteral("CMakerView"));
}

CExpertDSSView::CExpertDSSView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent,
                               core::VehicleCatalogue* catalogue)
    : CVehicleSelectionView(core::SelectionScreen::ExpertDss, frame, channel, parent, catalogue) {
  setObjectName(QStringLiteral("CExpertDSSView"));
}

// As with the expert screen, the channel goes unused here, since the base constructor captures it
// for the Maker value alone.
CECUResetView::CECUResetView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent,
                             core::VehicleCatalogue* catalogue)
    : CVehicleSelectionView(core::SelectionScreen::EcuReset, frame, channel, parent, catalogue) {
  setObjectName(QStringLiteral("CECUResetView"));
}

}  // namespace torqwin::ui
