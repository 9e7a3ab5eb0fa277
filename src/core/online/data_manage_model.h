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
  void rebuild();
  const std::vector<AppCell>& cells() const { return cells_; }
  // Selected cell indexes in the order they were selected.
  const std::vector<int>& selection() const { return selection_; }
  bool selectAll() const { return selectAll_; }

  // Message 3135 of a cell: selected (true) or unselected.
  void setSelected(int index, bool selected);
  // The select-all toggle: on selects every cell, off empties the selection.
  void toggleSelectAll();

  struct DeleteResult {
    int deleted = 0;
    int failed = 0;
    uint32_t message = 0;  // kTextSelectToDelete when nothing was selected
  };
  // The delete mark of one cell.
  DeleteResult deleteOne(int index);
  // Every selected cell; with an empty selection nothing happens and `message` is set.
  DeleteResult deleteSelected();
  // Display names of the selected cells (for the confirmation).
  std::vector<std::string> selectedNames() const;

 private:
  DeleteResult deleteFolders(const std::vector<std::string>& folders);

  VehicleCatalogue& catalogue_;
  std::string programFolder_;
  std::vector<AppCell> cells_;
  std::vector<int> selection_;
  bool selectAll_ = false;
};

}  // namespace torqwin::core
