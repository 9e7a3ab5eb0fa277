#include "core/catalogue/vehicle_catalogue.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "core/common/number_text.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

// Both views point at string literals, so the values CategoryKey and CategoryShortCode return stay
// valid for the whole run.
struct CategoryInfo {
  std::string_view key;
  std::string_view shortCode;
};

constexpr std::array<CategoryInfo, 3> kCategories = {{
    {settings::kCategorySections[0], "DSS"},
    {settings::kCategorySections[1], "ESS"},
    {settings::kCategorySections[2], "MSS"},
}};

// Changes only the ASCII letters a to z, so bytes of multi-byte characters pass through untouched
// and the result does not depend on the locale. Settings keys, language codes and file names are
// all compared in this form.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// An empty folder stays empty; adding a separator to it would turn "no folder" into a path to the
// file system root.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != platform::kSeparator) folder.push_back(platform::kSeparator);
  return folder;
}

// Region id as the settings store gives it: decimal text; a missing or empty key is -1 and text
// that is not a number reads as 0, the way the store converts integers.
int ParseRegionId(const std::string& text) {
  // The empty case is caught before the conversion, because a number read from empty text could
  // pass for region 0, which is a valid id.
  if (text.empty()) return -1;
  const int v = LeadingInt(text);
  if (v < -1 || v > 1000) return -1;
  return static_cast<int>(v);
}

// Guards the three values below. Readers get copies made under the lock, so no reference to the
// shared strings leaves this file.
std::mutex g_processValuesMutex;
std::string g_currentMakeFolder;
std::string g_currentVehicleName;
int g_currentCategory = 0;

// Actual names of two files of `folder` (regular files, or links to them), matched without regard
// to case; an exact spelling wins. Empty when there is none.
void FindFiles(const std::string& folder, const std::string& first, std::string& firstFound, const std::string& second,
               std::string& secondFound) {
  firstFound.clear();
  secondFound.clear();
  const std::string firstUpper = Upper(first), secondUpper = Upper(second);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    // Follows links, so a link to a folder is skipped as well. If the type cannot be read, the
    // result is false and the name is still considered.
    if (it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    const std::string key = Upper(name);
    // The first match is kept until an exact spelling replaces it. Looking for "EN.txt" with
    // "en.TXT" listed first and "EN.txt" later ends with "EN.txt"; in the opposite order the
    // second name is ignored.
    if (key == firstUpper && (firstFound.empty() || name == first)) firstFound = name;
    if (key == secondUpper && (secondFound.empty() || name == second)) secondFound = name;
  }
}

}  // namespace

std::string_view CategoryKey(int slot) {
  return slot >= 0 && slot < static_cast<int>(kCategories.size()) ? kCategories[static_cast<size_t>(slot)].key
                                                                  : std::string_view{};
}

std::string_view CategoryShortCode(int slot) {
  return slot >= 0 && slot < static_cast<int>(kCategories.size()) ? kCategories[static_cast<size_t>(slot)].shortCode
                                                                  : std::string_view{};
}

std::string ShownCategoryLabel(std::string_view label) {
  if (label == "DSS") return "Diagnosis";
  if (label == "ESS") return "PRO";
  if (label == "MSS") return "Service Reset";
  return std::string(label);
}

VehicleCatalogue::VehicleCatalogue(const SettingsStore* settings) : settings_(settings) {}

VehicleCatalogue::VehicleCatalogue(const SettingsStore* settings, Options options)
    : settings_(settings), options_(std::move(options)) {}

VehicleCatalogue::~VehicleCatalogue() = default;

void VehicleCatalogue::SetOptions(Options options) { options_ = std::move(options); }

const SettingsStore& VehicleCatalogue::Store() const { return settings_ ? *settings_ : Settings(); }

std::string VehicleCatalogue::ReadSetting(std::string_view key, std::string_view name, std::string_view def) const {
  return settings::GetNamed(key, name, def, Store());
}

bool VehicleCatalogue::ReadChildren(std::string_view key, std::vector<std::string>& names) const {
  return settings::ChildNames(key, names, Store());
}

std::string VehicleCatalogue::ReadNamed(std::string_view key) const {
  constexpr std::string_view kFallback = settings::kLanguage.defaultValue;
  std::string value = ReadSetting(key, language_, "");
  if (value.empty() && language_ != kFallback) value = ReadSetting(key, kFallback, "");
  return value;
}

void VehicleCatalogue::ResolveScanValues() {
  programFolder_ =
      WithSeparator(options_.programFolder.empty() ? platform::GetProgramFolder() : options_.programFolder);
  std::string language = options_.language.empty() ? settings::Get(settings::kLanguage, Store()) : options_.language;
  language_ = language.empty() ? std::string(settings::kLanguage.defaultValue) : Upper(language);
}

// Destroys the items the slots own, so pointers obtained earlier from RegionGroup, Group or
// Vehicle must not be used afterwards. The generation step lets holders of such pointers notice
// this.
void VehicleCatalogue::ClearCatalogue() {
  for (auto& s : slots_) {
    s.regionGroups.clear();
    s.groups.clear();
    s.vehicles.clear();
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void VehicleCatalogue::BuildRegionGroups() {
  ResolveScanValues();
  const std::string scanRoot = platform::ResolvePath("SCAN\\", programFolder_);
  for (int s = 0; s < kCategorySlotCount; ++s) {
    Slot& slot = slots_[static_cast<size_t>(s)];
    slot.regionGroups.clear();
    const std::string category(CategoryKey(s));
    if (category.empty()) continue;
    const std::string shortCode(CategoryShortCode(s));
    const std::string regionListKey = settings::RegionListSection(category);
    const std::string regionIdKey = settings::RegionIdSection(category);
    const std::string diagnoseKey = settings::CategoryNameSection(category);
    const std::string vehicleNameKey = settings::VehicleNameSection(category);

    std::string categoryName = ReadSetting(diagnoseKey, language_, "");
    if (categoryName.empty()) categoryName = ReadSetting(diagnoseKey, settings::kLanguage.defaultValue, shortCode);

    std::vector<std::string> regionKeys;
    if (!ReadChildren(regionListKey, regionKeys) || regionKeys.empty()) continue;

    std::vector<std::unique_ptr<_VehicleGroup_Info_>> pending;
    for (const auto& regionKey : regionKeys) {
      const int id = ParseRegionId(ReadSetting(regionIdKey, regionKey, ""));
      if (id < 0 || id > kMaxRegionId) continue;
      auto g = std::make_unique<_VehicleGroup_Info_>();
      g->regionId = id;
      g->shortCode = shortCode;
      g->categoryKey = category;
      g->categoryName = categoryName;
      g->diagnoseKey = diagnoseKey;
      g->regionName = ReadNamed(settings::ChildSection(regionListKey, regionKey));
      g->regionListKey = regionListKey;
      g->regionIdKey = regionIdKey;
      g->regionKey = regionKey;
      g->regionTitle = g->regionName;
      g->regionFolder = WithSeparator(platform::ResolvePath(regionKey, scanRoot));
      g->vehicleNameKey = vehicleNameKey;
      g->scanRoot = scanRoot;
      pending.push_back(std::move(g));
    }
    // Ids are taken 0, 1, 2, ... in turn; the first gap ends the list, and a second region with
    // an id already taken is dropped.
    for (int id = 0; id <= kMaxRegionId; ++id) {
      auto it = std::find_if(pending.begin(), pending.end(), [id](const auto& g) { return g->regionId == id; });
      if (it == pending.end()) break;
      slot.regionGroups.push_back(std::move(*it));
      pending.erase(it);
    }
  }
}

// Expects the make in upper case, since the index keys are upper case. The returned path uses the
// spelling found on disk, which matters on a case-sensitive file system.
std::string VehicleCatalogue::LogoPathOf(const std::string& make) const {
  const auto it = logoIndex_.find(make + ".BMP");
  return it == logoIndex_.end() ? std::string{} : logoFolder_ + it->second;
}

void VehicleCatalogue::RefreshInstalledLanguages() {
  // Lets this be called on its own before any scan has set the program folder.
  if (programFolder_.empty()) ResolveScanValues();
  installedLanguages_ = options_.discoverLanguages ? options_.discoverLanguages(programFolder_, kProductType)
                                                   : DiscoverLanguages(programFolder_, kProductType);
  // The text service offers these to the language settings.
  CResAPI::SetLanguageList(installedLanguages_);
}

void VehicleCatalogue::ScanVehicles() {
  ResolveScanValues();
  RefreshInstalledLanguages();

  // The logo folder is listed once per scan: every make's "LOGO\<MAKE>.BMP" is then found
  // without regard to case and without a folder listing per make.
  logoIndex_.clear();
  logoFolder_ = WithSeparator(platform::ResolvePath("LOGO\\", programFolder_));
  std::error_code ec;
  fs::directory_iterator it(logoFolder_, ec);
  if (!ec) {
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().string();
      logoIndex_.try_emplace(Upper(name), name);  // exact upper-case spelling wins below
    }
    for (auto& [key, name] : logoIndex_)
      if (key != name && fs::exists(logoFolder_ + key, ec)) name = key;
  }

  for (int s = 0; s < kCategorySlotCount; ++s) ScanSlot(s);
}

void VehicleCatalogue::ScanSlot(int s) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  slot.vehicles.clear();
  slot.groups.clear();
  for (size_t g = 0; g < slot.regionGroups.size(); ++g) {
    _VehicleGroup_Info_& group = *slot.regionGroups[g];
    bool listed = false;
    CFileFindPro makes;
    const int makeCount = makes.Find(group.regionFolder + "*.*");
    for (int m = 0; m < makeCount; ++m) {
      const std::string folderName = makes.GetAt(m);
      const std::string make = Upper(folderName);
      const std::string displayName = ReadNamed(settings::ChildSection(group.vehicleNameKey, make));
      if (displayName.empty()) continue;

      const std::string makeFolder = group.regionFolder + folderName + platform::kSeparator;
      // The language folder: its usual upper-case spelling answers with one look-up; otherwise
      // the make folder is listed (first match in listing order, as the listing would give).
      std::string languageName;
      if (platform::DirectoryExists(makeFolder + language_)) {
        languageName = language_;
      } else {
        CFileFindPro languages;
        const int languageCount = languages.Find(makeFolder + "*.*");
        if (languageCount == 0) {
          // Left behind by a removed software: an empty make folder goes; one with files stays.
          std::error_code removeError;
          fs::remove(makeFolder.substr(0, makeFolder.size() - 1), removeError);
          continue;
        }
        for (int l = 0; l < languageCount && languageName.empty(); ++l)
          if (Upper(languages.GetAt(l)) == language_) languageName = languages.GetAt(l);
      }
      // On a file system that tells "EN" from "en" a make could hold both; one entry per make.
      if (!languageName.empty()) {
        const std::string logo = LogoPathOf(make);
        if (logo.empty() || !IsLoadableBitmap(logo)) continue;

        if (!listed) {
          auto item = std::make_unique<GROUP_ITEM>();
          item->groupIndex = std::to_string(g);
          item->regionKey = group.regionKey;
          DISPLAY_NAME_ITEM name;
          name.language = language_;
          name.name = group.regionName;
          item->names.push_back(std::move(name));
          slot.groups.push_back(std::move(item));
          listed = true;
        }

        const std::string languageFolder = makeFolder + languageName + platform::kSeparator;
        // One listing of the language folder finds both files without regard to case.
        const std::string manualName = make + "_" + language_ + ".pdf";
        std::string descriptionFile, manualFile;
        FindFiles(languageFolder, language_ + ".txt", descriptionFile, manualName, manualFile);
        const std::string description =
            descriptionFile.empty() ? std::string{}
                                    : ReadFirstTextLine(languageFolder + descriptionFile, options_.eightBitCharset);
        const bool hasManual = !manualFile.empty();
        const std::string manualPath = hasManual ? languageFolder + manualFile : std::string{};

        auto entry = std::make_unique<_VehicleGroup_Info_Region_>();
        entry->index = group.entryCount;
        entry->make = make;
        entry->displayName = displayName;
        entry->language = language_;
        entry->menuName = displayName;
        entry->description = description;
        entry->title = displayName;
        entry->languageFolder = languageFolder;
        entry->softwareFolder = languageFolder;
        entry->hasManual = hasManual ? 1 : 0;
        if (hasManual) {
          entry->manualTitle = displayName;
          entry->manualFile = manualName;
          entry->manualPath = manualPath;
        }
        entry->caption = displayName;
        group.entries.push_back(std::move(entry));
        ++group.entryCount;

        auto vehicle = std::make_unique<VEHICLE_LIST_ITEM>();
        vehicle->regionKey = group.regionKey;
        DISPLAY_NAME_ITEM name;
        name.language = language_;
        name.name = displayName;
        name.shortName = displayName;
        name.description = description;
        name.folder = languageFolder;
        vehicle->names.push_back(std::move(name));
        vehicle->makeFolder = makeFolder;
        vehicle->make = make;
        vehicle->languageFolder = languageFolder;
        slot.vehicles.push_back(std::move(vehicle));
      }
    }
  }
}

void VehicleCatalogue::RescanCatalogue() {
  // Cleared before the work starts, so a request raised while the scan runs stays set and leads to
  // another rescan.
  SetRescanNeeded(false);
  ClearCatalogue();
  BuildRegionGroups();
  ScanVehicles();
}

const VehicleCatalogue::Slot& VehicleCatalogue::SlotAt(int s) const {
  // Static because a reference to it is returned for slots out of range and must outlive the call.
  static const Slot kEmpty;
  return s >= 0 && s < kCategorySlotCount ? slots_[static_cast<size_t>(s)] : kEmpty;
}

const _VehicleGroup_Info_* VehicleCatalogue::RegionGroup(int s, size_t i) const {
  const auto& list = SlotAt(s).regionGroups;
  return i < list.size() ? list[i].get() : nullptr;
}

// The catalogue keeps ownership; the pointer is valid until the slot is next cleared or scanned. A
// bad slot or index gives null.
GROUP_ITEM* VehicleCatalogue::Group(int s, size_t i) {
  if (s < 0 || s >= kCategorySlotCount) return nullptr;
  auto& list = slots_[static_cast<size_t>(s)].groups;
  return i < list.size() ? list[i].get() : nullptr;
}

const GROUP_ITEM* VehicleCatalogue::Group(int s, size_t i) const {
  const auto& list = SlotAt(s).groups;
  return i < list.size() ? list[i].get() : nullptr;
}

VEHICLE_LIST_ITEM* VehicleCatalogue::Vehicle(int s, size_t i) {
  if (s < 0 || s >= kCategorySlotCount) return nullptr;
  auto& list = slots_[static_cast<size_t>(s)].vehicles;
  return i < list.size() ? list[i].get() : nullptr;
}

const VEHICLE_LIST_ITEM* VehicleCatalogue::Vehicle(int s, size_t i) const {
  const auto& list = SlotAt(s).vehicles;
  return i < list.size() ? list[i].get() : nullptr;
}

void VehicleCatalogue::ReadAppVersion() {
  const std::optional<double> v = settings::Stored(settings::kAppVersion, Store());
  SetAppVersion(v ? static_cast<float>(*v) : kDefaultAppVersion);
}

// Built on first use, which C++ makes thread-safe for a local static. It has no store of its own,
// so it reads the process-wide settings.
VehicleCatalogue& Catalogue() {
  static VehicleCatalogue catalogue;
  return catalogue;
}

std::string CurrentMakeFolder() {
  std::lock_guard lock(g_processValuesMutex);
  return g_currentMakeFolder;
}

// The string is taken by value and moved in, so a caller passing a temporary avoids a copy and the
// lock is held only briefly.
void SetCurrentMakeFolder(std::string folder) {
  std::lock_guard lock(g_processValuesMutex);
  g_currentMakeFolder = std::move(folder);
}

std::string CurrentVehicleName() {
  std::lock_guard lock(g_processValuesMutex);
  return g_currentVehicleName;
}

void SetCurrentVehicleName(std::string name) {
  std::lock_guard lock(g_processValuesMutex);
  g_currentVehicleName = std::move(name);
}

int CurrentCategory() {
  std::lock_guard lock(g_processValuesMutex);
  return g_currentCategory;
}

// Stores the number unchecked; keeping it within 0 to 2 is up to the caller.
void SetCurrentCategory(int category) {
  std::lock_guard lock(g_processValuesMutex);
  g_currentCategory = category;
}

}  // namespace torqwin::core
