#include "core/catalogue/selection_model.h"

#include <algorithm>
#include <mutex>

#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

std::mutex g_selectionMutex;
std::vector<std::string> g_makerPageLabels;

// The name of a group in the current language, else its region key.
std::string GroupLabel(const GROUP_ITEM& group, const std::string& language) {
  // An empty name is skipped here, so a group always falls back to its key rather than to a blank
  // tab.
  for (const auto& n : group.names)
    if (n.language == language && !n.name.empty()) return n.name;
  return group.regionKey;
}

std::string VehicleName(const VEHICLE_LIST_ITEM& vehicle, const std::string& language) {
  // Unlike a group name, an exact language match is taken even when empty; otherwise the first
  // listed name serves, then the make itself.
  for (const auto& n : vehicle.names)
    if (n.language == language) return n.name;
  return vehicle.names.empty() ? vehicle.make : vehicle.names.front().name;
}

}  // namespace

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

int SelectionScreenModel::ScreenId() const {
  switch (screen_) {
    case SelectionScreen::Maker: return kMakerScreenId;
    case SelectionScreen::ExpertDss: return kExpertDssScreenId;
    case SelectionScreen::EcuReset: return kEcuResetScreenId;
  }
  return 0;
}

int SelectionScreenModel::CategorySlot() const {
  switch (screen_) {
    case SelectionScreen::Maker: return kSlotVehicle;
    case SelectionScreen::ExpertDss: return kSlotExpertDss;
    case SelectionScreen::EcuReset: return kSlotMaintenance;
  }
  return kSlotVehicle;
}

std::string SelectionScreenModel::Text(uint32_t id, const char* fallback) const {
  // A text source given in the environment replaces the resource lookup entirely; the fallback
  // covers an empty result from either.
  std::string t = env_.text ? env_.text(id) : CResAPI::GetString(id);
  return t.empty() ? std::string(fallback) : t;
}

bool SelectionScreenModel::NeedsRebuild() const {
  // A generation other than the one recorded at build time means the pages were built from an
  // older catalogue.
  return needsRebuild_ || (built_ && builtGeneration_ != catalogue_.Generation());
}

void SelectionScreenModel::DestroyPages() {
  pages_.clear();
  regionPageCount_ = 0;
  currentPage_ = 0;
  built_ = false;
}

ShowResult SelectionScreenModel::Show() {
  // The rescan comes first, so that the checks below judge the pages and the vehicle count against
  // the refreshed catalogue.
  if (catalogue_.RescanNeeded()) catalogue_.RescanCatalogue();
  if (built_ && NeedsRebuild()) {
    needsRebuild_ = false;
    DestroyPages();
  }
  // Returning before built_ is set leaves a screen without pages unbuilt, so a later Show() tries
  // again.
  if (catalogue_.VehicleCount(CategorySlot()) == 0) return ShowResult::NoVehicles;

  if (built_) {
    // Back from the launch screen: the page the make was chosen on.
    currentPage_ = lastPage_ % 9;
    // lastPage_ outlives DestroyPages(), so after a rebuild it can point past a now shorter list
    // of tabs.
    if (currentPage_ >= static_cast<int>(pages_.size())) currentPage_ = 0;
    return ShowResult::Shown;
  }

  built_ = true;
  builtGeneration_ = catalogue_.Generation();
  if (screen_ == SelectionScreen::Maker) {
    BuildMakerPages();
  } else {
    BuildSinglePage();
  }
  // New grids start at one column by one row; they need the last known size before anything is
  // drawn or paged.
  SetViewport(viewportWidth_, viewportHeight_);
  currentPage_ = 0;
  // Guarded by its own flag rather than built_, so a rebuild does not call the hook again.
  if (screen_ == SelectionScreen::Maker && !firstShowDone_) {
    firstShowDone_ = true;
    if (env_.onFirstShow) env_.onFirstShow();
  }
  return ShowResult::Shown;
}

std::string SelectionScreenModel::NoVehiclesText() const { return Text(kTextNoVehicles, kNoVehiclesFallback); }

int SelectionScreenModel::AcknowledgeNoVehicles() {
  SetCurrentCategory(CategorySlot());
  return kSoftwareStoreScreenId;
}

void SelectionScreenModel::PlaceMake(VEHICLE_LIST_ITEM& vehicle, int slot, int pageIndex) {
  // Cleared first, so a make that gets no button keeps -1 in both fields instead of a place from
  // an earlier build.
  vehicle.page = -1;
  vehicle.position = -1;
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return;
  SelectionPage& p = pages_[static_cast<size_t>(pageIndex)];
  // More than 100 makes on one page: the rest get no button.
  if (static_cast<int>(p.buttons.size()) >= kMaxButtonsPerPage) return;
  MakeButton b;
  b.make = vehicle.make;
  b.displayName = VehicleName(vehicle, catalogue_.Language());
  b.softwareFolder = vehicle.makeFolder;
  // Make "FORD" gives "LOGO\FORD.BMP", resolved against the program folder.
  b.logoPath = platform::ResolvePath("LOGO\\" + vehicle.make + ".BMP", catalogue_.ProgramFolder());
  b.slot = slot;
  vehicle.page = pageIndex;
  // Taken before the push, so it equals the index the new button gets.
  vehicle.position = static_cast<int32_t>(p.buttons.size());
  p.buttons.push_back(std::move(b));
}

void SelectionScreenModel::BuildMakerPages() {
  pages_.clear();
  regionPageCount_ = 0;
  const std::string& language = catalogue_.Language();
  const int slot0 = kSlotVehicle;
  for (size_t i = 0; i < catalogue_.GroupCount(slot0); ++i) {
    GROUP_ITEM* g = catalogue_.Group(slot0, i);
    // Marks left by an earlier build would make the loop below skip these groups, and their makes
    // would get no page.
    g->placed = 0;
    g->page = -1;
  }
  auto groupOf = [&](const VEHICLE_LIST_ITEM& v) -> GROUP_ITEM* {
    for (size_t i = 0; i < catalogue_.GroupCount(slot0); ++i) {
      GROUP_ITEM* g = catalogue_.Group(slot0, i);
      if (g->regionKey == v.regionKey) return g;
    }
    return nullptr;
  };

  // Pages by region, in the order of the makes; regions with equal names share a page. Nine
  // region pages leave the tenth grid to the "PRO" page; a further region gets no page.
  for (size_t i = 0; i < catalogue_.VehicleCount(slot0); ++i) {
    GROUP_ITEM* g = groupOf(*catalogue_.Vehicle(slot0, i));
    if (!g || g->placed) continue;
    // Marked even if no page is free, so later makes of the region do not try again; its page then
    // stays -1 and PlaceMake() gives those makes no button.
    g->placed = 1;
    const std::string label = GroupLabel(*g, language);
    const auto same = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.label == label; });
    if (same != pages_.end()) {
      // Regions named Asia, Europe, Asia get pages 0, 1 and 0; two region pages exist, and "PRO"
      // becomes page 2.
      g->page = static_cast<int32_t>(same - pages_.begin());
    } else if (regionPageCount_ < kMaxSelectionPages - 1) {
      SelectionPage p;
      p.label = label;
      pages_.push_back(std::move(p));
      // One page is pushed for each step of the counter, so the counter is also the index of the
      // page just added.
      g->page = regionPageCount_++;
    }
  }
  SelectionPage pro;
  pro.label = "PRO";
  pro.proPage = true;
  pages_.push_back(std::move(pro));

  for (size_t i = 0; i < catalogue_.VehicleCount(slot0); ++i) {
    VEHICLE_LIST_ITEM& v = *catalogue_.Vehicle(slot0, i);
    const GROUP_ITEM* g = groupOf(v);
    PlaceMake(v, slot0, g ? g->page : -1);
  }
  // The "PRO" page is the one after the region pages, whichever page the last region make
  // landed on (regions sharing a page can put it before the last region page).
  for (size_t i = 0; i < catalogue_.VehicleCount(kSlotExpertDss); ++i)
    PlaceMake(*catalogue_.Vehicle(kSlotExpertDss, i), kSlotExpertDss, regionPageCount_);

  // Set after both placing loops, because the grids page and focus by the final number of buttons.
  for (auto& p : pages_) p.grid.SetItemCount(static_cast<int>(p.buttons.size()));

  std::vector<std::string> published;
  for (int i = 0; i < regionPageCount_; ++i)
    published.push_back(ShownCategoryLabel(pages_[static_cast<size_t>(i)].label));
  published.emplace_back("PRO");
  // Locked only for the hand-over; the labels are put together beforehand without holding up
  // readers.
  std::lock_guard lock(g_selectionMutex);
  g_makerPageLabels = std::move(published);
}

std::string SelectionScreenModel::SinglePageLabel() const {
  if (screen_ == SelectionScreen::ExpertDss) return Text(kTextExpertPage, "ESS");
  // A language set in the environment wins over the catalogue's.
  const std::string language = env_.language.empty() ? catalogue_.Language() : env_.language;
  if (language == "CN") return "保养服务";
  if (language == "TW") return "保養服務";
  return "Service Reset";
}

void SelectionScreenModel::BuildSinglePage() {
  pages_.clear();
  SelectionPage p;
  p.label = SinglePageLabel();
  pages_.push_back(std::move(p));
  // The single page counts as a region page; there is no "PRO" page after it.
  regionPageCount_ = 1;
  const int slot = CategorySlot();
  for (size_t i = 0; i < catalogue_.VehicleCount(slot); ++i) PlaceMake(*catalogue_.Vehicle(slot, i), slot, 0);
  pages_[0].grid.SetItemCount(static_cast<int>(pages_[0].buttons.size()));
}

std::vector<std::string> SelectionScreenModel::TabLabels() const {
  std::vector<std::string> labels;
  // The "PRO" label bypasses the label conversion, matching the list published for the maker
  // screen.
  for (const auto& p : pages_) labels.push_back(p.proPage ? std::string("PRO") : ShownCategoryLabel(p.label));
  return labels;
}

bool SelectionScreenModel::SelectPage(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return false;
  // lastPage_ is left alone: browsing tabs does not change where the user returns to, only
  // choosing a make does.
  currentPage_ = pageIndex;
  return true;
}

SelectionPage* SelectionScreenModel::Page(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size())) return nullptr;
  // Points into pages_, so it must not be kept across a rebuild.
  return &pages_[static_cast<size_t>(pageIndex)];
}

IconGridModel* SelectionScreenModel::CurrentGrid() {
  SelectionPage* p = Page(currentPage_);
  return p ? &p->grid : nullptr;
}

void SelectionScreenModel::SetViewport(int width, int height) {
  // Stored as well as applied, because pages built later take their size from here.
  viewportWidth_ = width;
  viewportHeight_ = height;
  for (auto& p : pages_) p.grid.SetViewport(width, height);
}

std::string SelectionScreenModel::Title() const {
  std::string label;
  // On the "PRO" page the label stays empty and the title ends in "---".
  if (currentPage_ >= 0 && currentPage_ < static_cast<int>(pages_.size()) &&
      !pages_[static_cast<size_t>(currentPage_)].proPage)
    label = pages_[static_cast<size_t>(currentPage_)].label;
  return Text(kTextVehicleSelection, "Vehicle selection") + "---" + label;
}

bool SelectionScreenModel::CanPreviousScreenful() const {
  if (currentPage_ < 0 || currentPage_ >= static_cast<int>(pages_.size())) return false;
  return pages_[static_cast<size_t>(currentPage_)].grid.CanPreviousScreenful();
}

bool SelectionScreenModel::CanNextScreenful() const {
  if (currentPage_ < 0 || currentPage_ >= static_cast<int>(pages_.size())) return false;
  return pages_[static_cast<size_t>(currentPage_)].grid.CanNextScreenful();
}

bool SelectionScreenModel::PreviousScreenful() {
  IconGridModel* grid = CurrentGrid();
  return grid && grid->PreviousScreenful();
}

bool SelectionScreenModel::NextScreenful() {
  IconGridModel* grid = CurrentGrid();
  return grid && grid->NextScreenful();
}

std::optional<MakeChoice> SelectionScreenModel::ChooseMake() {
  const IconGridModel* grid = CurrentGrid();
  // Nothing focused means no button was pressed; first visible - 1 would name a button of the
  // previous screenful.
  if (!grid || grid->FocusedIndex() < 0) return std::nullopt;
  // First visible item 18 plus focus place 4 gives button 22 of the page.
  return ChooseButton(currentPage_, grid->FirstVisible() + grid->FocusedIndex());
}

std::optional<MakeChoice> SelectionScreenModel::ChooseButton(int pageIndex, int index) {
  const SelectionPage* p = Page(pageIndex);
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
  choice.returnScreenId = ScreenId();
  SetCurrentMakeFolder(choice.makeFolder);
  SetCurrentVehicleName(choice.vehicleName);
  if (env_.handOver) env_.handOver(choice);
  lastPage_ = pageIndex;
  return choice;
}

std::string SelectionScreenModel::ExitQuestion() const { return Text(kTextExitQuestion, kExitQuestionFallback); }

}  // namespace torqwin::core
