/*
 * Keeps the cells of the installed vehicles and the user's selection, and deletes vehicle folders.
 * Rebuild fills the cells from the catalogue; SetSelected and ToggleSelectAll change the
 * selection; both delete calls end in DeleteFolders, which rebuilds after each folder. Cell
 * indexes are valid only until the next Rebuild. The catalogue is held by reference and must
 * outlive the model.
 */
#include "core/online/data_manage_model.h"

#include <algorithm>

#include "platform/paths.h"

namespace torqwin::core {

AppPageModel::AppPageModel(VehicleCatalogue& catalogue, std::string programFolder)
    : catalogue_(catalogue), programFolder_(std::move(programFolder)) {}

void AppPageModel::Rebuild() {
  if (catalogue_.RescanNeeded()) catalogue_.RescanCatalogue();
  cells_.clear();
  selection_.clear();
  selectAll_ = false;
  for (int slot = 0; slot < kCategorySlotCount; ++slot) {
    for (size_t i = 0; i < catalogue_.VehicleCount(slot); ++i) {
      const VEHICLE_LIST_ITEM* v = catalogue_.Vehicle(slot, i);
      if (v == nullptr) continue;
      AppCell cell;
      cell.vehicle.make = v->make;
      cell.vehicle.displayName = v->names.empty() ? v->make : v->names.front().name;
      cell.vehicle.makeFolder = v->makeFolder;
      cell.vehicle.logoPath = platform::ResolvePath("LOGO\\" + v->make + ".BMP", programFolder_);
      cell.tag = slot + 1;
      cells_.push_back(std::move(cell));
    }
  }
}

// Keeps selection_ and the cell's own flag in step. Repeating a call changes nothing, so an index
// is never listed twice; indexes outside the cells are ignored.
void AppPageModel::SetSelected(int index, bool selected) {
  if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return;
  auto& cell = cells_[static_cast<size_t>(index)];
  const auto at = std::find(selection_.begin(), selection_.end(), index);
  if (selected && at == selection_.end()) selection_.push_back(index);
  if (!selected && at != selection_.end()) selection_.erase(at);
  cell.vehicle.selected = selected;
}

void AppPageModel::ToggleSelectAll() {
  selectAll_ = !selectAll_;
  if (!selectAll_) {
    for (auto& cell : cells_) cell.vehicle.selected = false;
    selection_.clear();
    return;
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Cells already selected keep their place: with five cells and a selection of 3, the result is
    // 3, 0, 1, 2, 4.
    if (!cells_[i].vehicle.selected) SetSelected(static_cast<int>(i), true);
  }
}

std::vector<std::string> AppPageModel::SelectedNames() const {
  std::vector<std::string> names;
  // No range check is needed: SetSelected admits only valid indexes, and Rebuild empties the
  // selection together with the cells.
  for (int index : selection_) names.push_back(cells_[static_cast<size_t>(index)].vehicle.displayName);
  return names;
}

AppPageModel::DeleteResult AppPageModel::DeleteOne(int index) {
  if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return {};
  return DeleteFolders({cells_[static_cast<size_t>(index)].vehicle.makeFolder});
}

AppPageModel::DeleteResult AppPageModel::DeleteSelected() {
  if (selection_.empty()) {
    DeleteResult none;
    none.message = kTextSelectToDelete;
    return none;
  }
  // The identities first: the refill after a deletion renumbers the cells.
  std::vector<std::string> folders;
  for (int index : selection_) folders.push_back(cells_[static_cast<size_t>(index)].vehicle.makeFolder);
  return DeleteFolders(folders);
}

// `folders` must hold its own strings, not refer into cells_, because Rebuild replaces the cells
// inside the loop.
AppPageModel::DeleteResult AppPageModel::DeleteFolders(const std::vector<std::string>& folders) {
  DeleteResult result;
  for (const std::string& folder : folders) {
    for (auto& cell : cells_) cell.vehicle.selected = false;
    selection_.clear();
    if (DeleteInstalledMakeFolder(programFolder_, folder))
      ++result.deleted;
    else
      ++result.failed;
    // Set after a failed deletion too, so the cells show what the rescan finds on disk. A failure
    // does not keep the remaining folders from being tried.
    catalogue_.SetRescanNeeded(true);
    Rebuild();
  }
  return result;
}

}  // namespace torqwin::core
