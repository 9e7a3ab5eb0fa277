/*
 * Turns the server's software records into the rows the store offers, follows those rows through a
 * download run, and lists and deletes installed vehicles. Load builds the rows; DownloadOne,
 * DownloadSelection and ToggleDownloadAll end in begin, which sets the busy state and hands out
 * items that carry their row index. OnEvent finds the row again by that index and the category
 * noted at the start, until a closing event ends the busy state. ManagementModel reads the same
 * catalogue; both models raise its rescan flag when folders may have changed, and Rebuild rescans
 * before it reads.
 */
#include "core/online/store_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/online/online_names.h"
#include "core/settings/settings_catalogue.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

namespace fs = std::filesystem;

// The store category of a record's file token: the category key or its short code.
int CategoryOfToken(const std::string& token) {
  for (int c = 0; c < kStoreCategoryCount; ++c) {
    // The empty check comes first so that a record without a token cannot match a category whose
    // key or short code is empty.
    if (!token.empty() && (token == CategoryKey(c) || token == CategoryShortCode(c))) return c;
  }
  return -1;
}

std::string LogoOf(const std::string& programFolder, const std::string& code) {
  return platform::ResolvePath("LOGO\\" + code + ".BMP", programFolder);
}

bool ValidCategory(int category) { return category >= 0 && category < kStoreCategoryCount; }

}  // namespace

bool VersionLineNames(std::string_view line, std::string_view version) {
  // Without this an empty version would match a line ending in a lone "V".
  if (version.empty()) return false;
  const std::string wanted = "V" + std::string(version);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  const size_t blank = line.find_last_of(" \t");
  const std::string_view last = blank == std::string_view::npos ? line : line.substr(blank + 1);
  // The whole last word is compared, so for version "1.20" the line "Demo V1.20 \r" matches, while
  // "Demo V1.201" and "Demo 1.20" do not.
  return last == wanted;
}

StoreModel::StoreModel(VehicleCatalogue& catalogue, std::string programFolder, std::string language)
    : catalogue_(catalogue), programFolder_(std::move(programFolder)), language_(std::move(language)) {}

// A vehicle counts as installed when its first name equals the display name and the version text,
// in the store's language, of some entry in its make folder names this very version. Another
// version of the same vehicle gives false, which keeps the row open for download.
bool StoreModel::IsInstalled(int slot, const std::string& displayName, const std::string& version) const {
  for (size_t i = 0; i < catalogue_.VehicleCount(slot); ++i) {
    const VEHICLE_LIST_ITEM* vehicle = catalogue_.Vehicle(slot, i);
    if (!vehicle || vehicle->names.empty() || vehicle->names.front().name != displayName) continue;
    CFileFindPro find;
    find.Find(vehicle->makeFolder + "*.*");
    for (int f = 0; f < find.GetCount(); ++f) {
      const std::string file = platform::ResolvePath(find.GetAt(f) + "\\" + language_ + ".txt", vehicle->makeFolder);
      if (VersionLineNames(ReadFirstTextLine(file), version)) return true;
    }
  }
  return false;
}

void StoreModel::Load(std::vector<SoftwareRecord> records) {
  for (auto& rows : categories_) rows.clear();
  // The selection holds row indexes, which mean nothing once the rows are rebuilt.
  selection_.clear();
  // Stable, so records with the same code keep the order in which they were passed in.
  std::stable_sort(records.begin(), records.end(),
                   [](const SoftwareRecord& a, const SoftwareRecord& b) { return a.SoftwareCode < b.SoftwareCode; });
  for (SoftwareRecord& record : records) {
    const int category = CategoryOfToken(record.fileToken);
    // The code names a settings key and a logo file: only a plain name is taken.
    if (category < 0 || !IsSafeServerName(record.SoftwareCode)) continue;
    const std::string key =
        settings::ChildSection(settings::VehicleNameSection(CategoryKey(category)), record.SoftwareCode);
    std::string name = settings::GetNamed(key, language_);
    // A name missing in the current language falls back to the default language; a record with
    // neither is left out of the store.
    if (name.empty()) name = settings::GetNamed(key, settings::kLanguage.defaultValue);
    if (name.empty()) continue;
    const std::string logo = LogoOf(programFolder_, record.SoftwareCode);
    if (!IsLoadableBitmap(logo)) continue;
    StoreRow row;
    row.displayName = std::move(name);
    row.logoPath = logo;
    row.installed = IsInstalled(category, row.displayName, record.Version);
    row.status = row.installed ? kTextUpdated : 0;
    // Moved last, because the code and version of the record are still read above.
    row.record = std::move(record);
    categories_[category].push_back(std::move(row));
  }
}

void StoreModel::SetCurrentCategory(int category) {
  // Choosing the category already shown returns here too, so its selection survives.
  if (!ValidCategory(category) || category == current_) return;
  // The selection belongs to the category shown.
  for (int index : selection_) categories_[current_][static_cast<size_t>(index)].selected = false;
  selection_.clear();
  downloadAll_ = false;
  current_ = category;
}

const std::vector<StoreRow>& StoreModel::Rows(int category) const {
  // The caller gets a reference, so the empty result has to outlive the call.
  static const std::vector<StoreRow> none;
  return ValidCategory(category) ? categories_[category] : none;
}

std::string StoreModel::CategoryCaption(int category) const {
  if (!ValidCategory(category)) return {};
  // The first group the catalogue returns names the whole category; the short code stands in when
  // there is none.
  for (size_t i = 0; i < catalogue_.RegionGroupCount(category); ++i) {
    if (const _VehicleGroup_Info_* group = catalogue_.RegionGroup(category, i)) {
      return ShownCategoryLabel(group->categoryName.empty() ? group->shortCode : group->categoryName);
    }
  }
  return ShownCategoryLabel(CategoryShortCode(category));
}

// Gives null for a bad category or index. The pointer refers into the category's vector, so it
// must not be kept across a Load.
StoreRow* StoreModel::Row(int category, int index) {
  if (!ValidCategory(category) || index < 0 || static_cast<size_t>(index) >= categories_[category].size())
    return nullptr;
  return &categories_[category][static_cast<size_t>(index)];
}

// Judges rows of the category shown. During a run nothing is selectable, which also keeps
// SetSelected and DownloadOne from changing anything.
bool StoreModel::Selectable(int index) const {
  const auto& list = Rows();
  if (busy_ || index < 0 || static_cast<size_t>(index) >= list.size()) return false;
  return !list[static_cast<size_t>(index)].installed;
}

void StoreModel::SetSelected(int index, bool selected) {
  if (!Selectable(index)) return;
  StoreRow& r = *Row(current_, index);
  // Leaving early on an unchanged state keeps an index from entering the selection twice.
  if (r.selected == selected) return;
  r.selected = selected;
  if (selected) {
    selection_.push_back(index);
  } else {
    selection_.erase(std::remove(selection_.begin(), selection_.end(), index), selection_.end());
  }
}

// Expects indexes already checked against the category shown, since the row pointer is used
// without a test.
std::vector<DownloadItem> StoreModel::begin(std::vector<int> indices) {
  std::vector<DownloadItem> items;
  for (int index : indices) {
    StoreRow& r = *Row(current_, index);
    r.busy = true;
    items.push_back({index, r.record});
  }
  busy_ = !items.empty();
  // The user may show another category during the run; events are still applied to the one it
  // started in.
  busyCategory_ = current_;
  // The comma puts both resets under the condition: a run that starts drops the previous outcome,
  // an empty list leaves it readable.
  if (busy_) run_ = {}, finished_.reset();
  return items;
}

std::vector<DownloadItem> StoreModel::DownloadOne(int index) {
  if (!Selectable(index)) return {};
  // Must come before begin, because SetSelected refuses every change once the model is busy.
  SetSelected(index, false);
  return begin({index});
}

std::vector<DownloadItem> StoreModel::ToggleDownloadAll(uint32_t* message) {
  if (busy_) return {};
  downloadAll_ = !downloadAll_;
  if (downloadAll_) {
    for (int i = 0; i < static_cast<int>(Rows().size()); ++i) SetSelected(i, true);
  } else {
    // Loops over a copy, because each call erases from the selection itself.
    for (int index : std::vector<int>(selection_)) SetSelected(index, false);
  }
  // After switching off, the selection is empty, so this returns no items and reports that nothing
  // is selected. The same happens after switching on when every row is already installed, and the
  // switch falls back to off.
  return DownloadSelection(message);
}

std::vector<DownloadItem> StoreModel::DownloadSelection(uint32_t* message) {
  if (message) *message = 0;
  if (busy_) return {};
  if (selection_.empty()) {
    if (message) *message = kTextNothingSelected;
    downloadAll_ = false;
    return {};
  }
  // The copy keeps the order of selection, which becomes the order of the items, after the
  // selection is cleared.
  const std::vector<int> chosen = selection_;
  for (int index : chosen) {
    StoreRow& r = *Row(current_, index);
    r.status = kTextWaiting;
    r.selected = false;
  }
  selection_.clear();
  return begin(chosen);
}

bool StoreModel::OnEvent(const PipelineEvent& event) {
  // Null when the event's row is outside the category, so each case tests it before use.
  StoreRow* r = Row(busyCategory_, event.row);
  switch (event.code) {
    case kTransferStarted:
      if (r) r->progress = 0;
      break;
    case kTransferProgress:
      if (r) r->progress = event.percent;
      break;
    case kTransferFailed:
      if (r)
        r->status = kTextFailed, r->busy = false, r->progress = -1,
        run_.failed.emplace_back(r->displayName, event.error);
      break;
    case kInstallStarted:
      // Stops at 99 so that 100 appears only once the installation is done.
      if (r) r->progress = 99;
      break;
    case kInstallFailed:
      if (r)
        r->status = kTextUpdateFailed, r->busy = false, r->progress = -1,
        run_.failed.emplace_back(r->displayName, event.error);
      break;
    case kInstallDone:
      if (r) {
        r->status = kTextUpdateSuccessful, r->busy = false, r->progress = 100, r->installed = true;
        run_.installed.push_back(r->displayName);
      }
      // The vehicle selection lists the new software after its rescan.
      catalogue_.SetRescanNeeded(true);
      break;
    case kListDone:
    case kWorkerEnded:
      // Whichever closing event arrives first ends the run; a second one finds the model idle and
      // changes nothing.
      if (!busy_) return false;
      busy_ = false;
      downloadAll_ = false;
      // Also frees rows whose items got no final event of their own.
      for (StoreRow& each : categories_[busyCategory_]) each.busy = false;
      if (!run_.installed.empty() || !run_.failed.empty()) finished_ = std::move(run_);
      run_ = {};
      break;
    default: return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

bool DeleteInstalledMakeFolder(const std::string& programFolder, const std::string& makeFolder) {
  // Only a make folder "SCAN/<region>/<make>" of this program folder: never an empty path, never
  // "SCAN/" itself or a region, never a path that leaves "SCAN/". No link on the way is followed:
  // a linked region is refused, a linked make folder is removed as a link.
  if (makeFolder.empty() || programFolder.empty()) return false;
  std::error_code ec;
  const fs::path scan = fs::path(platform::ResolvePath("SCAN", programFolder)).lexically_normal();
  fs::path folder = fs::path(makeFolder).lexically_normal();
  // A trailing slash leaves an empty last part; it is dropped so that "SCAN/EU/MAKE/" and
  // "SCAN/EU/MAKE" are treated alike.
  if (!folder.has_filename()) folder = folder.parent_path();
  const fs::path relative = folder.lexically_relative(scan);
  // "SCAN/EU/MAKE" gives "EU/MAKE", two parts, and passes; "SCAN/EU" gives one part and is
  // refused. "SCAN/../X/Y" gives "../X/Y", and "../X" would even have two parts, hence the
  // separate test of the first one.
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == "." ||
      std::distance(relative.begin(), relative.end()) != 2) {
    return false;
  }
  for (const fs::path& step : {scan, scan / *relative.begin()}) {
    // symlink_status describes the link itself rather than its target, so a linked "SCAN" or
    // region does not pass as a directory.
    const auto status = fs::symlink_status(step, ec);
    if (ec || status.type() != fs::file_type::directory) return false;
  }
  const auto status = fs::symlink_status(folder, ec);
  if (ec) return false;
  // Removes a link without touching its target; a plain file of that name goes the same way.
  if (status.type() != fs::file_type::directory) return fs::remove(folder, ec);
  return platform::DeleteFolderTree(folder.string());
}

ManagementModel::ManagementModel(VehicleCatalogue& catalogue, std::string programFolder)
    : catalogue_(catalogue), programFolder_(std::move(programFolder)) {}

void ManagementModel::Rebuild() {
  // The rescan has to precede the loop, or deleted vehicles would be listed again.
  if (catalogue_.RescanNeeded()) catalogue_.RescanCatalogue();
  for (int c = 0; c < kStoreCategoryCount; ++c) {
    vehicles_[c].clear();
    for (size_t i = 0; i < catalogue_.VehicleCount(c); ++i) {
      const VEHICLE_LIST_ITEM* v = catalogue_.Vehicle(c, i);
      if (!v) continue;
      InstalledVehicle item;
      item.make = v->make;
      item.displayName = v->names.empty() ? v->make : v->names.front().name;
      item.makeFolder = v->makeFolder;
      item.logoPath = LogoOf(programFolder_, v->make);
      vehicles_[c].push_back(std::move(item));
    }
  }
  switch_ = false;
}

void ManagementModel::SetCurrentCategory(int category) {
  if (!ValidCategory(category)) return;
  // Unlike in the store, choosing the current category again also clears its selection.
  for (auto& v : vehicles_[current_]) v.selected = false;
  current_ = category;
  switch_ = false;
}

const std::vector<InstalledVehicle>& ManagementModel::Vehicles(int category) const {
  static const std::vector<InstalledVehicle> none;
  return ValidCategory(category) ? vehicles_[category] : none;
}

void ManagementModel::SetSelected(int index, bool selected) {
  auto& list = vehicles_[current_];
  if (index >= 0 && static_cast<size_t>(index) < list.size()) list[static_cast<size_t>(index)].selected = selected;
}

void ManagementModel::ToggleAll() {
  switch_ = !switch_;
  // Follows the switch, not the single marks: with two of five vehicles selected and the switch
  // off, all five become selected.
  for (auto& v : vehicles_[current_]) v.selected = switch_;
}

bool ManagementModel::DeleteFolder(const std::string& makeFolder) {
  return DeleteInstalledMakeFolder(programFolder_, makeFolder);
}

bool ManagementModel::DeleteOne(int index) {
  auto& list = vehicles_[current_];
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return false;
  for (auto& v : list) v.selected = false;
  // Has to happen before Rebuild, which empties the vector that `list` refers to.
  const bool deleted = DeleteFolder(list[static_cast<size_t>(index)].makeFolder);
  // Set even after a failure, since part of the folder may already be gone.
  catalogue_.SetRescanNeeded(true);
  Rebuild();
  return deleted;
}

bool ManagementModel::DeleteSelected(uint32_t* message) {
  if (message) *message = 0;
  std::vector<std::string> folders;
  for (const auto& v : vehicles_[current_]) {
    if (v.selected) folders.push_back(v.makeFolder);
  }
  if (folders.empty()) {
    if (message) *message = kTextSelectToDelete;
    return false;
  }
  bool all = true;
  // "&=" does not short-circuit, so a folder that fails does not stop the ones after it; the
  // result is true only if all were deleted.
  for (const std::string& folder : folders) all &= DeleteFolder(folder);
  catalogue_.SetRescanNeeded(true);
  Rebuild();
  return all;
}

}  // namespace torqwin::core
