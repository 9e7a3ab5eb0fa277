// The vehicle software catalogue: which categories of diagnosis exist, which regions each offers
// and which makes are installed in each region for the current user language, built from the
// "SCAN\" folder tree under the program folder and the names and ids in the settings store.
//
// Threads: the start-up scan runs on the catalogue scan thread (CatalogueScanner) while the
// user-interface thread shows the splash; nobody else reads the catalogue until scanFinished() is
// true, so the lists carry no lock. Every later rescan runs on the user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

class SettingsStore;

inline constexpr int kCategorySlotCount = 10;
inline constexpr int kProductType = 1;
inline constexpr int kMaxRegionId = 9;
inline constexpr float kDefaultAppVersion = static_cast<float>(settings::kAppVersion.defaultValue);

// Category slots in use.
inline constexpr int kSlotVehicle = 0;
inline constexpr int kSlotExpertDss = 1;
inline constexpr int kSlotMaintenance = 2;

// Category key ("VEHICLE", ...) and short code ("DSS", ...) of a slot; empty for slots 3 to 9.
std::string_view CategoryKey(int slot);
std::string_view CategoryShortCode(int slot);
// What the screens show for a short code: "DSS" -> "Diagnosis", "ESS" -> "PRO",
// "MSS" -> "Service Reset"; any other label is returned unchanged.
std::string ShownCategoryLabel(std::string_view label);

// A name in one language.
struct DISPLAY_NAME_ITEM {
  std::string language;
  std::string name;
  std::string shortName;
  std::string description;
  int32_t flags = 0;
  std::string folder;
};

// A region entry: one listed make of one region.
struct _VehicleGroup_Info_Region_ {
  int32_t index = 0;
  std::string make;  // folder name, upper case
  std::string displayName;
  std::string language;
  std::string menuName;
  std::string description;
  int32_t reserved = 0;
  std::string title;
  std::string languageFolder;  // make folder + language folder + separator
  std::string softwareFolder;
  int32_t hasManual = 0;
  std::string manualTitle;
  std::string manualFile;
  std::string manualPath;
  std::string caption;
};

// A region group: one region of one category.
struct _VehicleGroup_Info_ {
  int32_t regionId = -1;
  std::string shortCode;
  std::string categoryKey;
  std::string categoryName;
  std::string diagnoseKey;
  std::string regionName;
  std::string regionListKey;
  std::string regionIdKey;
  std::string regionKey;
  std::string regionTitle;
  std::string regionFolder;  // program folder + "SCAN/" + region folder + separator
  std::string vehicleNameKey;
  std::string scanRoot;  // program folder + "SCAN/"
  int32_t reserved = 0;
  int32_t entryCount = 0;
  std::vector<std::unique_ptr<_VehicleGroup_Info_Region_>> entries;
};

// One entry of the group list: a region group with at least one listed make.
struct GROUP_ITEM {
  std::string groupIndex;  // position in the slot's region-group list, decimal
  std::string regionKey;
  int32_t page = -1;
  int32_t placed = 0;
  std::vector<DISPLAY_NAME_ITEM> names;
};

// One entry of the vehicle list: one selectable make.
struct VEHICLE_LIST_ITEM {
  std::string regionKey;
  std::vector<DISPLAY_NAME_ITEM> names;
  std::string makeFolder;  // region folder + make folder + separator
  std::string make;        // folder name, upper case
  int32_t page = -1;
  int32_t position = -1;
  int32_t reserved = 0;
  std::string languageFolder;
};

// Lists the sub-folders of a folder. Find takes a folder path followed by a file pattern
// ("/x/SCAN/EUROPE/*.*"); "*.*" and "*" match every name, other patterns are matched with '*'
// and '?' without regard to case. Names are kept ascending by name without regard to case (ties
// by byte order, so the order is the same on every run).
class CFileFindPro {
 public:
  int Find(std::string_view pattern);
  std::string GetAt(int i) const;
  int GetCount() const { return static_cast<int>(names_.size()); }

 private:
  std::vector<std::string> names_;
};

// Description line of a make (first line of "<LANG>.txt"): the text before the first line
// feed, with a carriage return just before it dropped and blanks trimmed; empty when the file is
// missing, empty or has no line feed. FF FE at the start means UTF-16LE, anything else is 8-bit
// text: UTF-8 when it is valid UTF-8, else `eightBitCharset` (an iconv name; empty: the code
// page of the current language, Windows-1252 while none is set).
std::string ReadFirstTextLine(const std::string& path, const std::string& eightBitCharset = {});
// The same rules over bytes already read.
std::string FirstTextLineOf(std::string_view bytes, const std::string& eightBitCharset = {});

// True when the file starts with a Windows bitmap header that a loader can take.
bool IsLoadableBitmap(const std::string& path);

struct CatalogueOptions {
  // Installed-language discovery (program folder, product type). Empty: the text service's
  // DiscoverLanguages ("SysString\STRRES.xx" files, "AA".."ZZ", no CN/TW for product 1).
  using LanguageDiscovery = std::function<std::vector<std::string>(const std::string&, int)>;

  std::string programFolder;    // empty: platform::GetProgramFolder() at each scan
  std::string language;         // empty: "COMMON\LANGUAGE" / "CURMODE" at each scan, default "EN"
  std::string eightBitCharset;  // empty: the current language's code page (see ReadFirstTextLine)
  LanguageDiscovery discoverLanguages;
};

class VehicleCatalogue {
 public:
  using Options = CatalogueOptions;
  using LanguageDiscovery = CatalogueOptions::LanguageDiscovery;

  struct Slot {
    std::vector<std::unique_ptr<_VehicleGroup_Info_>> regionGroups;
    std::vector<std::unique_ptr<GROUP_ITEM>> groups;
    std::vector<std::unique_ptr<VEHICLE_LIST_ITEM>> vehicles;
  };

  // Reads names and ids from `settings` (the process-wide store when null).
  explicit VehicleCatalogue(const SettingsStore* settings = nullptr);
  VehicleCatalogue(const SettingsStore* settings, Options options);
  ~VehicleCatalogue();
  VehicleCatalogue(const VehicleCatalogue&) = delete;
  VehicleCatalogue& operator=(const VehicleCatalogue&) = delete;

  void SetOptions(Options options);
  const Options& CurrentOptions() const { return options_; }
  void SetSettings(const SettingsStore* settings) { settings_ = settings; }

  // The three steps of a scan, and all of them in order.
  void ClearCatalogue();
  void BuildRegionGroups();
  void ScanVehicles();
  // Clears the rescan-needed flag, rebuilds everything and tells every screen that shows the
  // catalogue (generation() changes; screens compare it with the one they built from).
  void RescanCatalogue();

  // Read-only access by slot; a slot outside 0..9 reads as empty.
  const Slot& SlotAt(int slot) const;
  size_t RegionGroupCount(int slot) const { return this->SlotAt(slot).regionGroups.size(); }
  size_t GroupCount(int slot) const { return this->SlotAt(slot).groups.size(); }
  size_t VehicleCount(int slot) const { return this->SlotAt(slot).vehicles.size(); }
  const _VehicleGroup_Info_* RegionGroup(int slot, size_t i) const;
  GROUP_ITEM* Group(int slot, size_t i);
  const GROUP_ITEM* Group(int slot, size_t i) const;
  VEHICLE_LIST_ITEM* Vehicle(int slot, size_t i);
  const VEHICLE_LIST_ITEM* Vehicle(int slot, size_t i) const;

  // Values in effect for the last build (language code upper case, program folder).
  const std::string& Language() const { return language_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  const std::vector<std::string>& InstalledLanguages() const { return installedLanguages_; }
  void RefreshInstalledLanguages();

  // Set once by the scan thread after the start-up scan; polled by the splash timer.
  bool ScanFinished() const { return scanFinished_.load(std::memory_order_acquire); }
  void SetScanFinished(bool finished) { scanFinished_.store(finished, std::memory_order_release); }

  // Set by the software download, update and deletion screens; cleared by RescanCatalogue.
  bool RescanNeeded() const { return rescanNeeded_.load(std::memory_order_acquire); }
  void SetRescanNeeded(bool needed = true) { rescanNeeded_.store(needed, std::memory_order_release); }

  // Changes with every rebuild of the lists (ClearCatalogue).
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  // Application version ("COMMON\VERSION" / "VERSION"; empty or not a number: 8.9).
  float AppVersion() const { return appVersion_.load(std::memory_order_acquire); }
  void SetAppVersion(float version) { appVersion_.store(version, std::memory_order_release); }
  void ReadAppVersion();

 private:
  const SettingsStore& Store() const;
  std::string ReadSetting(std::string_view key, std::string_view name, std::string_view def) const;
  std::string ReadNamed(std::string_view key) const;  // current language, then the default language
  bool ReadChildren(std::string_view key, std::vector<std::string>& names) const;
  void ResolveScanValues();
  // Actual spelling of "LOGO/<MAKE>.BMP" (any case), empty when there is none.
  std::string LogoPathOf(const std::string& make) const;
  void ScanSlot(int slot);

  const SettingsStore* settings_;
  Options options_;
  std::array<Slot, kCategorySlotCount> slots_;
  std::string language_ = "EN";
  std::string programFolder_;
  std::vector<std::string> installedLanguages_;
  // Upper-case file name -> actual name, of the logo folder, taken once per scan.
  std::unordered_map<std::string, std::string> logoIndex_;
  std::string logoFolder_;
  std::atomic<bool> scanFinished_{false};
  std::atomic<bool> rescanNeeded_{false};
  std::atomic<uint64_t> generation_{0};
  std::atomic<float> appVersion_{kDefaultAppVersion};
};

// The process-wide catalogue.
VehicleCatalogue& Catalogue();

// Process values handed from the vehicle selection to the launch screen and read by other
// screens (user-interface thread; guarded anyway, they are cheap).
std::string CurrentMakeFolder();
void SetCurrentMakeFolder(std::string folder);
std::string CurrentVehicleName();
void SetCurrentVehicleName(std::string name);
// Category number the software store and the launch screen work on (0..2).
int CurrentCategory();
void SetCurrentCategory(int category);

}  // namespace torqwin::core
