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

std::string ManualListModel::text(uint32_t id, std::string_view fallback) const {
  if (env_.text) return env_.text(id, fallback);
  return TextOr(id, fallback);
}

void ManualListModel::refresh() {
  if (catalogue_.rescanNeeded()) catalogue_.RescanCatalogue();
  pages_.clear();
  manuals_.clear();
  const bool viewer = AvailableManualViewer(env_.desktopPdfViewer) != ManualViewer::Invalid;
  for (int slot = 0; viewer && slot < kCategorySlotCount; ++slot) {
    for (size_t g = 0; g < catalogue_.regionGroupCount(slot); ++g) {
      const _VehicleGroup_Info_* group = catalogue_.regionGroup(slot, g);
      const std::string label = group->regionName.empty() ? group->regionKey : group->regionName;
      for (const auto& entry : group->entries) {
        const std::string manual = FindManual(entry->languageFolder, entry->make, entry->language);
        if (manual.empty()) continue;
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
        button.logoPath = platform::ResolvePath("LOGO\\" + entry->make + ".BMP", catalogue_.programFolder());
        button.slot = slot;
        pages_[p].buttons.push_back(std::move(button));
        manuals_[p].push_back(manual);
      }
    }
  }
  for (auto& p : pages_) {
    p.grid.setItemCount(static_cast<int>(p.buttons.size()));
    p.grid.setViewport(viewportWidth_, viewportHeight_);
  }
  if (currentPage_ >= static_cast<int>(pages_.size())) currentPage_ = 0;
}

SelectionPage* ManualListModel::page(int page) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return nullptr;
  return &pages_[static_cast<size_t>(page)];
}

bool ManualListModel::selectPage(int page) {
  if (this->page(page) == nullptr) return false;
  currentPage_ = page;
  return true;
}

void ManualListModel::setViewport(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  for (auto& p : pages_) p.grid.setViewport(width, height);
}

size_t ManualListModel::manualCount() const {
  size_t n = 0;
  for (const auto& p : manuals_) n += p.size();
  return n;
}

std::string ManualListModel::manualPath(int page, int index) const {
  if (page < 0 || page >= static_cast<int>(manuals_.size())) return {};
  const auto& list = manuals_[static_cast<size_t>(page)];
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  return list[static_cast<size_t>(index)];
}

std::string ManualListModel::title() const {
  std::string t = text(kTextManualTitle, "Manual");
  if (!pages_.empty()) t += "---" + pages_[static_cast<size_t>(currentPage_)].label;
  return t;
}

std::string ManualListModel::emptyText() const {
  if (AvailableManualViewer(env_.desktopPdfViewer) == ManualViewer::Invalid) {
    return text(kTextViewerMissing, "Please confirm if there is this file:") + "\n" + kViewerStartName;
  }
  return text(kTextNoManuals, "No manual is installed.");
}

ManualOpenResult ManualListModel::openFocused() {
  const SelectionPage* p = page(currentPage_);
  if (p == nullptr || p->grid.focusedItem() < 0) return {};
  return open(currentPage_, p->grid.focusedItem());
}

ManualOpenResult ManualListModel::open(int page, int index) {
  const std::string path = manualPath(page, index);
  if (path.empty()) return {};
  ManualOpenResult result = OpenManualFile(
      path, env_.desktopPdfViewer, [this](uint32_t id, std::string_view fallback) { return text(id, fallback); });
  if (result.kind == ManualOpenResult::Kind::Started) viewer_ = result.viewer;
  return result;
}

bool ManualListModel::viewerOpen() { return viewer_ && viewer_->Running(); }

void ManualListModel::closeViewer() {
  if (viewer_ && viewer_->Running()) {
    viewer_->Terminate();
    viewer_->WaitFor(1000);
  }
  viewer_.reset();
  CloseManualViewers();
}

}  // namespace torqwin::core
