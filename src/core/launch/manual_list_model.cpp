/*
 * Refresh() walks the catalogue's region groups and fills two parallel tables, pages_ with the
 * buttons and manuals_ with the path behind each button, so one page and index pair addresses
 * both. Opening runs from OpenFocused() through Open() and ManualPath() to OpenManualFile(), and a
 * viewer process started that way is kept in viewer_ for ViewerOpen() and CloseViewer(). Both
 * tables start empty, so nothing can be opened before the first Refresh().
 */
#include "core/launch/manual_list_model.h"

#include "core/launch/launch_files.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core {

ManualListModel::ManualListModel(VehicleCatalogue& catalogue) : ManualListModel(catalogue, Environment()) {}

ManualListModel::ManualListModel(VehicleCatalogue& catalogue, Environment env)
    : catalogue_(catalogue), env_(std::move(env)) {}

ManualListModel::~ManualListModel() = default;

std::string ManualListModel::Text(uint32_t id, std::string_view fallback) const {
  if (env_.text) return env_.text(id, fallback);
  return TextOr(id, fallback);
}

void ManualListModel::Refresh() {
  if (catalogue_.RescanNeeded()) catalogue_.RescanCatalogue();
  pages_.clear();
  manuals_.clear();
  const bool viewer = AvailableManualViewer(env_.desktopPdfViewer) != ManualViewer::Invalid;
  // Without a viewer the condition fails at once and both tables stay empty; EmptyText() repeats
  // the same viewer test to tell this case from a lack of manuals.
  for (int slot = 0; viewer && slot < kCategorySlotCount; ++slot) {
    for (size_t g = 0; g < catalogue_.RegionGroupCount(slot); ++g) {
      const _VehicleGroup_Info_* group = catalogue_.RegionGroup(slot, g);
      const std::string label = group->regionName.empty() ? group->regionKey : group->regionName;
      for (const auto& entry : group->entries) {
        const std::string manual = FindManual(entry->languageFolder, entry->make, entry->language);
        if (manual.empty()) continue;
        // The page is found by its label, across slots too: groups labelled A, B, A fill pages 0,
        // 1 and 0. A page is created only after a manual was found, so none is ever without
        // buttons.
        size_t p = 0;
        while (p < pages_.size() && pages_[p].label != label) ++p;
        if (p == pages_.size()) {
          pages_.emplace_back().label = label;
          manuals_.emplace_back();
        }
        MakeButton button;
        button.make = entry->make;
        button.displayName = entry->displayName;
        button.softwareFolder = entry->languageFolder;
        button.logoPath = platform::ResolvePath("LOGO\\" + entry->make + ".BMP", catalogue_.ProgramFolder());
        button.slot = slot;
        pages_[p].buttons.push_back(std::move(button));
        manuals_[p].push_back(manual);
      }
    }
  }
  // The grids are sized after the loops because a later group may still add buttons to an earlier
  // page. The pages are new objects, so the remembered viewport has to be applied again.
  for (auto& p : pages_) {
    p.grid.SetItemCount(static_cast<int>(p.buttons.size()));
    p.grid.SetViewport(viewportWidth_, viewportHeight_);
  }
  // The selection survives by index, not by label: index 3 with three pages left goes back to 0.
  if (currentPage_ >= static_cast<int>(pages_.size())) currentPage_ = 0;
}

// The pointer leads into pages_ and must not be kept across Refresh(), which rebuilds that vector.
SelectionPage* ManualListModel::Page(int page) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return nullptr;
  return &pages_[static_cast<size_t>(page)];
}

bool ManualListModel::SelectPage(int page) {
  if (this->Page(page) == nullptr) return false;
  currentPage_ = page;
  return true;
}

void ManualListModel::SetViewport(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  for (auto& p : pages_) p.grid.SetViewport(width, height);
}

size_t ManualListModel::ManualCount() const {
  size_t n = 0;
  for (const auto& p : manuals_) n += p.size();
  return n;
}

std::string ManualListModel::ManualPath(int page, int index) const {
  if (page < 0 || page >= static_cast<int>(manuals_.size())) return {};
  const auto& list = manuals_[static_cast<size_t>(page)];
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  return list[static_cast<size_t>(index)];
}

std::string ManualListModel::Title() const {
  std::string t = Text(kTextManualTitle, "Manual");
  // Safe to index without a check, as Refresh() and SelectPage() keep currentPage_ inside a
  // non-empty pages_.
  if (!pages_.empty()) t += "---" + pages_[static_cast<size_t>(currentPage_)].label;
  return t;
}

std::string ManualListModel::EmptyText() const {
  if (AvailableManualViewer(env_.desktopPdfViewer) == ManualViewer::Invalid) {
    return Text(kTextViewerMissing, "Please confirm if there is this file:") + "\n" + kViewerStartName;
  }
  return Text(kTextNoManuals, "No manual is installed.");
}

ManualOpenResult ManualListModel::OpenFocused() {
  const SelectionPage* p = Page(currentPage_);
  if (p == nullptr || p->grid.FocusedItem() < 0) return {};
  return Open(currentPage_, p->grid.FocusedItem());
}

ManualOpenResult ManualListModel::Open(int page, int index) {
  const std::string path = ManualPath(page, index);
  if (path.empty()) return {};
  ManualOpenResult result = OpenManualFile(
      path, env_.desktopPdfViewer, [this](uint32_t id, std::string_view fallback) { return Text(id, fallback); });
  // Other outcomes leave viewer_ as it was; ViewerOpen() asks the process itself, so one that has
  // ended counts as closed.
  if (result.kind == ManualOpenResult::Kind::Started) viewer_ = result.viewer;
  return result;
}

bool ManualListModel::ViewerOpen() { return viewer_ && viewer_->Running(); }

// Ends the own viewer through its handle first, then any others by process name.
void ManualListModel::CloseViewer() {
  if (viewer_ && viewer_->Running()) {
    viewer_->Terminate();
    viewer_->WaitFor(1000);
  }
  viewer_.reset();
  CloseManualViewers();
}

}  // namespace torqwin::core
