#include "core/catalogue/selection_model.h"

#include <algorithm>
#include <mutex>

#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

std::mutex g_selectionMutex;
std::optional<MakeChoice> g_handover;
std::vector<std::string> g_makerPageLabels;

// The name of a group in the current language, else its region key.
std::string groupLabel(const GROUP_ITEM& group, const std::string& language) {
  for (const auto& n : group.names)
    if (n.language == language && !n.name.empty()) return n.name;
  return group.regionKey;
}

std::string vehicleName(const VEHICLE_LIST_ITEM& vehicle, const std::string& language) {
  for (const auto& n : vehicle.names)
    if (n.language == language) return n.name;
  return vehicle.names.empty() ? vehicle.make : vehicle.names.front().name;
}

}  // namespace

std::optional<MakeChoice> LaunchHandover() {
  std::lock_guard lock(g_selectionMutex);
  return g_handover;
}

void SetLaunchHandover(std::optional<MakeChoice> choice) {
  std::lock_guard lock(g_selectionMutex);
  g_handover = std::move(choice);
}

std::vector<std::string> MakerPageLabels() {
  std::lock_guard lock(g_selectionMutex);
  return g_makerPageLabels;
}

SelectionScreenModel::SelectionScreenModel(SelectionScreen screen, VehicleCatalogue& catalogue, Environment env)
    : screen_(screen), catalogue_(catalogue), env_(std::move(env)) {
  // Before the first showing CExpertDSSView's one tab reads "Pro".
  if (screen_ == SelectionScreen::ExpertDss) {
    SelectionPage p;
    p.label = "Pro";
    pages_.push_back(std::move(p));
  }
}

int SelectionScreenModel::screenId() const {
  switch (screen_) {
    case SelectionScreen::Maker: return kMakerScreenId;
    case SelectionScreen::ExpertDss: return kExpertDssScreenId;
    case SelectionScreen::EcuReset: return kEcuResetScreenId;
  }
  return 0;
}

int SelectionScreenModel::categorySlot() const {
  switch (screen_) {
    case SelectionScreen::Maker: return kSlotVehicle;
    case SelectionScreen::ExpertDss: return kSlotExpertDss;
    case SelectionScreen::EcuReset: return kSlotMaintenance;
  }
  return kSlotVehicle;
}

std::string SelectionScreenModel::text(uint32_t id, const char* fallback) const {
  std::string t = env_.text ? env_.text(id) : CResAPI::GetString(id);
  return t.empty() ? std::string(fallback) : t;
}

bool SelectionScreenModel::needsRebuild() const {
  return needsRebuild_ || (built_ && builtGeneration_ != catalogue_.generation());
}

void SelectionScreenModel::destroyPages() {
  pages_.clear();
  regionPageCount_ = 0;
  currentPage_ = 0;
  built_ = false;
}

ShowResult SelectionScreenModel::show() {
  if (catalogue_.rescanNeeded()) catalogue_.RescanCatalogue();
  if (built_ && needsRebuild()) {
    needsRebuild_ = false;
    destroyPages();
  }
  if (catalogue_.vehicleCount(categorySlot()) == 0) return ShowResult::NoVehicles;

  if (built_) {
    // Back from the launch screen: the page the make was chosen on.
    currentPage_ = lastPage_ % 9;
    if (currentPage_ >= static_cast<int>(pages_.size())) currentPage_ = 0;
    return ShowResult::Shown;
  }

  built_ = true;
  builtGeneration_ = catalogue_.generation();
  if (screen_ == SelectionScreen::Maker) {
    buildMakerPages();
  } else {
    buildSinglePage();
  }
  setViewport(viewportWidth_, viewportHeight_);
  currentPage_ = 0;
  if (screen_ == SelectionScreen::Maker && !firstShowDone_) {
    firstShowDone_ = true;
    if (env_.onFirstShow) env_.onFirstShow();
  }
  return ShowResult::Shown;
}

std::string SelectionScreenModel::noVehiclesText() const { return text(kTextNoVehicles, kNoVehiclesFallback); }

int SelectionScreenModel::acknowledgeNoVehicles() {
  SetCurrentCategory(categorySlot());
  return kSoftwareStoreScreenId;
}

void SelectionScreenModel::placeMake(VEHICLE_LIST_ITEM& vehicle, int slot, int pageIndex) {
  vehicle.page = -1;
  vehicle.position = -1;
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return;
  SelectionPage& p = pages_[static_cast<size_t>(pageIndex)];
  // More than 100 makes on one page: the rest get no button.
  if (static_cast<int>(p.buttons.size()) >= kMaxButtonsPerPage) return;
  MakeButton b;
  b.make = vehicle.make;
  b.displayName = vehicleName(vehicle, catalogue_.language());
  b.softwareFolder = vehicle.makeFolder;
  b.logoPath = platform::ResolvePath("LOGO\\" + vehicle.make + ".BMP", catalogue_.programFolder());
  b.slot = slot;
  vehicle.page = pageIndex;
  vehicle.position = static_cast<int32_t>(p.buttons.size());
  p.buttons.push_back(std::move(b));
}

void SelectionScreenModel::buildMakerPages() {
  pages_.clear();
  regionPageCount_ = 0;
  const std::string& language = catalogue_.language();
  const int slot0 = kSlotVehicle;
  for (size_t i = 0; i < catalogue_.groupCount(slot0); ++i) {
    GROUP_ITEM* g = catalogue_.group(slot0, i);
    g->placed = 0;
    g->page = -1;
  }
  auto groupOf = [&](const VEHICLE_LIST_ITEM& v) -> GROUP_ITEM* {
    for (size_t i = 0; i < catalogue_.groupCount(slot0); ++i) {
      GROUP_ITEM* g = catalogue_.group(slot0, i);
      if (g->regionKey == v.regionKey) return g;
    }
    return nullptr;
  };

  // Pages by region, in the order of the makes; regions with equal names share a page. Nine
  // region pages leave the tenth grid to the "PRO" page; a further region gets no page.
  for (size_t i = 0; i < catalogue_.vehicleCount(slot0); ++i) {
    GROUP_ITEM* g = groupOf(*catalogue_.vehicle(slot0, i));
    if (!g || g->placed) continue;
    g->placed = 1;
    const std::string label = groupLabel(*g, language);
    const auto same = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.label == label; });
    if (same != pages_.end()) {
      g->page = static_cast<int32_t>(same - pages_.begin());
    } else if (regionPageCount_ < kMaxSelectionPages - 1) {
      SelectionPage p;
      p.label = label;
      pages_.push_back(std::move(p));
      g->page = regionPageCount_++;
    }
  }
  SelectionPage pro;
  pro.label = "PRO";
  pro.proPage = true;
  pages_.push_back(std::move(pro));

  for (size_t i = 0; i < catalogue_.vehicleCount(slot0); ++i) {
    VEHICLE_LIST_ITEM& v = *catalogue_.vehicle(slot0, i);
    const GROUP_ITEM* g = groupOf(v);
    placeMake(v, slot0, g ? g->page : -1);
  }
  // The "PRO" page is the one after the region pages, whichever page the last region make
  // landed on (regions sharing a page can put it before the last region page).
  for (size_t i = 0; i < catalogue_.vehicleCount(kSlotExpertDss); ++i)
    placeMake(*catalogue_.vehicle(kSlotExpertDss, i), kSlotExpertDss, regionPageCount_);

  for (auto& p : pages_) p.grid.setItemCount(static_cast<int>(p.buttons.size()));

  std::vector<std::string> published;
  for (int i = 0; i < regionPageCount_; ++i)
    published.push_back(ShownCategoryLabel(pages_[static_cast<size_t>(i)].label));
  published.emplace_back("PRO");
  std::lock_guard lock(g_selectionMutex);
  g_makerPageLabels = std::move(published);
}

std::string SelectionScreenModel::singlePageLabel() const {
  if (screen_ == SelectionScreen::ExpertDss) return text(kTextExpertPage, "ESS");
  const std::string language = env_.language.empty() ? catalogue_.language() : env_.language;
  if (language == "CN") return "保养服务";
  if (language == "TW") return "保養服務";
  return "Service Reset";
}

void SelectionScreenModel::buildSinglePage() {
  pages_.clear();
  SelectionPage p;
  p.label = singlePageLabel();
  pages_.push_back(std::move(p));
  regionPageCount_ = 1;
  const int slot = categorySlot();
  for (size_t i = 0; i < catalogue_.vehicleCount(slot); ++i) placeMake(*catalogue_.vehicle(slot, i), slot, 0);
  pages_[0].grid.setItemCount(static_cast<int>(pages_[0].buttons.size()));
}

std::vector<std::string> SelectionScreenModel::tabLabels() const {
  std::vector<std::string> labels;
  for (const auto& p : pages_) labels.push_back(p.proPage ? std::string("PRO") : ShownCategoryLabel(p.label));
  return labels;
}

bool SelectionScreenModel::selectPage(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return false;
  currentPage_ = pageIndex;
  return true;
}

SelectionPage* SelectionScreenModel::page(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return nullptr;
  return &pages_[static_cast<size_t>(pageIndex)];
}

IconGridModel* SelectionScreenModel::currentGrid() {
  SelectionPage* p = page(currentPage_);
  return p ? &p->grid : nullptr;
}

void SelectionScreenModel::setViewport(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  for (auto& p : pages_) p.grid.setViewport(width, height);
}

std::string SelectionScreenModel::title() const {
  std::string label;
  if (currentPage_ >= 0 && currentPage_ < static_cast<int>(pages_.size()) &&
      !pages_[static_cast<size_t>(currentPage_)].proPage)
    label = pages_[static_cast<size_t>(currentPage_)].label;
  return text(kTextVehicleSelection, "Vehicle selection") + "---" + label;
}

bool SelectionScreenModel::canPreviousScreenful() const {
  if (currentPage_ < 0 || currentPage_ >= static_cast<int>(pages_.size())) return false;
  return pages_[static_cast<size_t>(currentPage_)].grid.canPreviousScreenful();
}

bool SelectionScreenModel::canNextScreenful() const {
  if (currentPage_ < 0 || currentPage_ >= static_cast<int>(pages_.size())) return false;
  return pages_[static_cast<size_t>(currentPage_)].grid.canNextScreenful();
}

bool SelectionScreenModel::previousScreenful() {
  IconGridModel* grid = currentGrid();
  return grid && grid->previousScreenful();
}

bool SelectionScreenModel::nextScreenful() {
  IconGridModel* grid = currentGrid();
  return grid && grid->nextScreenful();
}

std::optional<MakeChoice> SelectionScreenModel::chooseMake() {
  const IconGridModel* grid = currentGrid();
  // Nothing focused means no button was pressed; first visible - 1 would name a button of the
  // previous screenful.
  if (!grid || grid->focusedIndex() < 0) return std::nullopt;
  return chooseButton(currentPage_, grid->firstVisible() + grid->focusedIndex());
}

std::optional<MakeChoice> SelectionScreenModel::chooseButton(int pageIndex, int index) {
  const SelectionPage* p = page(pageIndex);
  if (!p || index < 0 || index >= static_cast<int>(p->buttons.size())) return std::nullopt;
  const MakeButton& b = p->buttons[static_cast<size_t>(index)];
  MakeChoice choice;
  choice.makeFolder = b.softwareFolder;
  choice.logoPath = b.logoPath;
  choice.vehicleName = b.displayName;
  choice.make = b.make;
  choice.slot = b.slot;
  choice.page = pageIndex;
  choice.index = index;
  choice.returnScreenId = screenId();
  SetCurrentMakeFolder(choice.makeFolder);
  SetCurrentVehicleName(choice.vehicleName);
  SetLaunchHandover(choice);
  lastPage_ = pageIndex;
  return choice;
}

std::string SelectionScreenModel::exitQuestion() const { return text(kTextExitQuestion, kExitQuestionFallback); }

}  // namespace torqwin::core
