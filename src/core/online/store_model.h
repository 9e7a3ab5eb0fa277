// The software store (screen 446) and the software management (screen 445) without their
// widgets: the offered items by category with their display names, logos and states, the
// selection, "Download All", busy mode, the pipeline events turned into row states, and the
// deletion of installed vehicles.
//
// User-interface thread only. The store's view starts the pipeline with the items the model hands
// out and passes every pipeline event back to onEvent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/online/download_pipeline.h"
#include "core/online/server_api.h"

namespace torqwin::core {

inline constexpr int kStoreCategoryCount = 3;

// Texts of the store and management screens.
inline constexpr uint32_t kTextUpdated = 0x20000146;
inline constexpr uint32_t kTextWaiting = 0x20000078;
inline constexpr uint32_t kTextFailed = 0x20000081;
inline constexpr uint32_t kTextUpdateFailed = 0x20000087;
inline constexpr uint32_t kTextUpdateSuccessful = 0x20000086;
inline constexpr uint32_t kTextLoginFailed = 0x20000101;
inline constexpr uint32_t kTextLoggingIn = 0x20000154;  // "Logging in, please wait..."
inline constexpr uint32_t kTextNothingSelected = 0x20000047;
inline constexpr uint32_t kTextSelectToDelete = 0x20000104;
inline constexpr uint32_t kTextDownloadAll = 0x20000265;
inline constexpr uint32_t kTextFirstCategory = 0x1008003C;

// One row of a store grid.
struct StoreRow {
  SoftwareRecord record;
  std::string displayName;
  std::string logoPath;
  uint32_t status = 0;  // one of the status texts above, 0 for none
  int progress = -1;    // percent, -1 when not shown
  bool selected = false;
  bool installed = false;  // "Updated" or installed by this session
  bool busy = false;       // queued or in the pipeline
};

// What a download run of the store ended with, for the line that says so and what to do next:
// the display names installed and those that failed with their reasons, in the order they ended.
struct StoreRunOutcome {
  std::vector<std::string> installed;
  std::vector<std::pair<std::string, std::string>> failed;  // display name, why
};

// True when a version line names `version`: the line is "V" + version, or its last word is.
bool VersionLineNames(std::string_view line, std::string_view version);

class StoreModel {
 public:
  StoreModel(VehicleCatalogue& catalogue, std::string programFolder, std::string language);

  // Steps 3 to 6 of opening the store over the combined lists of iType 1 and 2.
  void Load(std::vector<SoftwareRecord> records);
  int CurrentCategory() const { return current_; }
  void SetCurrentCategory(int category);
  const std::vector<StoreRow>& Rows(int category) const;
  const std::vector<StoreRow>& Rows() const { return Rows(current_); }
  // The category's caption from the catalogue ("Diagnosis", "PRO", "Service Reset").
  std::string CategoryCaption(int category) const;

  bool Busy() const { return busy_; }
  bool DownloadAll() const { return downloadAll_; }
  bool Selectable(int row) const;
  // The selection box of a row (message 3135 of the grid).
  void SetSelected(int row, bool selected);
  const std::vector<int>& Selection() const { return selection_; }

  // The download mark of a row: that row alone; the selection keeps the others.
  std::vector<DownloadItem> DownloadOne(int row);
  // "Download All" switched: selects every selectable row (on) or empties the selection (off),
  // then downloads the selection.
  std::vector<DownloadItem> ToggleDownloadAll(uint32_t* message);
  // Downloads the selection: nothing and `message` = 0x20000047 when nothing is selected.
  std::vector<DownloadItem> DownloadSelection(uint32_t* message);

  // A pipeline event; returns true when the row states changed.
  bool OnEvent(const PipelineEvent& event);
  // The outcome of the last run once it has ended (nothing while it runs, before the first and
  // when a run ended with no item finished, as when the screen was left).
  const std::optional<StoreRunOutcome>& FinishedRun() const { return finished_; }

 private:
  StoreRow* Row(int category, int index);
  bool IsInstalled(int slot, const std::string& displayName, const std::string& version) const;
  std::vector<DownloadItem> begin(std::vector<int> rows);

  VehicleCatalogue& catalogue_;
  std::string programFolder_;
  std::string language_;
  std::vector<StoreRow> categories_[kStoreCategoryCount];
  std::vector<int> selection_;
  int current_ = 0;
  int busyCategory_ = 0;
  bool busy_ = false;
  bool downloadAll_ = false;
  StoreRunOutcome run_;
  std::optional<StoreRunOutcome> finished_;
};

// The management screen: installed vehicles by category, deletion.
struct InstalledVehicle {
  std::string make;
  std::string displayName;
  std::string makeFolder;
  std::string logoPath;
  bool selected = false;
};

// Deletes the installed make folder `makeFolder` ("<program folder>SCAN/<region>/<make>/") with
// everything in it. Refused (false, nothing deleted) for an empty path and for any folder that
// is not exactly two levels strictly below "SCAN/" of `programFolder`; links are never followed.
bool DeleteInstalledMakeFolder(const std::string& programFolder, const std::string& makeFolder);

class ManagementModel {
 public:
  ManagementModel(VehicleCatalogue& catalogue, std::string programFolder);
  void Rebuild();
  int CurrentCategory() const { return current_; }
  void SetCurrentCategory(int category);
  const std::vector<InstalledVehicle>& Vehicles() const { return vehicles_[current_]; }
  const std::vector<InstalledVehicle>& Vehicles(int category) const;
  bool DownloadAll() const { return switch_; }
  void SetSelected(int index, bool selected);
  void ToggleAll();
  // The delete mark of one vehicle: deleted at once. False when its folder could not be removed.
  bool DeleteOne(int index);
  // The delete button: every selected vehicle; `message` = 0x20000104 when none is selected.
  bool DeleteSelected(uint32_t* message);

 private:
  bool DeleteFolder(const std::string& makeFolder);
  VehicleCatalogue& catalogue_;
  std::string programFolder_;
  std::vector<InstalledVehicle> vehicles_[kStoreCategoryCount];
  int current_ = 0;
  bool switch_ = false;
};

}  // namespace torqwin::core
