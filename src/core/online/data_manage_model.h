// The app page of the data management screen (screen 510) without its widgets: one cell per
// installed vehicle of the ten category slots of the catalogue, the selection in the order it
// was made, the select-all toggle and the deletion of vehicles.
//
// A deletion first records the vehicles to delete by identity (their make folders), then deletes
// them one after the other, so the refill after each deletion never makes a later index point at
// another vehicle. Only make folders strictly below "SCAN/" are deleted (DeleteInstalledMakeFolder).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/online/store_model.h"

namespace torqwin::core {

struct AppCell {
  InstalledVehicle vehicle;
  int tag = 0;  // category slot + 1
};

class AppPageModel {
 public:
  AppPageModel(VehicleCatalogue& catalogue, std::string programFolder);

  // Refills the cells from the catalogue (rescanned first when it is marked for a rescan); the
  // selection and the toggle are cleared.
  void Rebuild();
  const std::vector<AppCell>& Cells() const { return cells_; }
  // Selected cell indexes in the order they were selected.
  const std::vector<int>& Selection() const { return selection_; }
  bool SelectAll() const { return selectAll_; }

  // Message 3135 of a cell: selected (true) or unselected.
  void SetSelected(int index, bool selected);
  // The select-all toggle: on selects every cell, off empties the selection.
  void ToggleSelectAll();

  struct DeleteResult {
    int deleted = 0;
    int failed = 0;
    uint32_t message = 0;  // kTextSelectToDelete when nothing was selected
  };
  // The delete mark of one cell.
  DeleteResult DeleteOne(int index);
  // Every selected cell; with an empty selection nothing happens and `message` is set.
  DeleteResult DeleteSelected();
  // Display names of the selected cells (for the confirmation).
  std::vector<std::string> SelectedNames() const;

 private:
  DeleteResult DeleteFolders(const std::vector<std::string>& folders);

  VehicleCatalogue& catalogue_;
  std::string programFolder_;
  std::vector<AppCell> cells_;
  std::vector<int> selection_;
  bool selectAll_ = false;
};

}  // namespace torqwin::core
