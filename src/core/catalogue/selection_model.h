// The vehicle selection screens without their widgets: CMakerView (screen 131: one page per
// region of the "VEHICLE" category plus a "PRO" page for "EXPERTDSS"), CExpertDSSView (492) and
// CECUResetView (520), each a left bar of pages and one icon grid of make buttons per page.
// The Qt views render a SelectionScreenModel and forward tab changes, paging, clicks and keys.
// User-interface thread only. On a make chosen the view sets the run mode to "0" and switches to
// the launch screen (136), to which the model hands the choice (Environment::handOver: the
// diagnosis session's hand-off).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/icon_grid_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/command_ids.h"
#include "core/screens/screen_table.h"

namespace torqwin::core {

inline constexpr int kMakerScreenId = screen::kVehicleSelection;
inline constexpr int kExpertDssScreenId = screen::kExpertDss;
inline constexpr int kEcuResetScreenId = screen::kEcuReset;
inline constexpr int kLaunchScreenId = screen::kLaunch;
inline constexpr int kMainPageScreenId = screen::kMainPage;
inline constexpr int kSettingsScreenId = screen::kSettings;
inline constexpr int kSoftwareStoreScreenId = screen::kSoftwareStore;
inline constexpr int kMakeButtonId = cmd::kMakeButton;
inline constexpr int kSettingsCommandId = cmd::kRecord;  // the selection screens' settings button

inline constexpr int kMaxSelectionPages = 10;  // nine region pages and the "PRO" page
inline constexpr int kMaxButtonsPerPage = 100;

inline constexpr uint32_t kTextVehicleSelection = 0x10000101;
inline constexpr uint32_t kTextNoVehicles = 0x10000401;
inline constexpr uint32_t kTextExpertPage = 0x20000170;
inline constexpr uint32_t kTextExitQuestion = 0x10000d07;
inline constexpr const char* kNoVehiclesFallback =
    "No vehicle model directory was found.\nPlease contact the dealer or manufacturer.";
inline constexpr const char* kExitQuestionFallback = "Do you want to exit this program?";

enum class SelectionScreen { Maker, ExpertDss, EcuReset };

struct MakeButton {
  std::string make;
  std::string displayName;
  std::string softwareFolder;  // the make folder, with its trailing separator
  std::string logoPath;        // program folder + "LOGO/<MAKE>.BMP" (resolved)
  int slot = 0;
};

struct SelectionPage {
  std::string label;  // as the catalogue names it ("PRO" for the extra page)
  bool proPage = false;
  std::vector<MakeButton> buttons;
  IconGridModel grid;
};

// What a make button hands to the launch screen (screen 136).
struct MakeChoice {
  std::string makeFolder;
  std::string logoPath;
  std::string vehicleName;
  std::string make;
  int slot = 0;
  int page = 0;
  int index = 0;
  int returnScreenId = 0;  // the selection screen the launch screen goes back to
};

// Labels of CMakerView's pages as other screens list them: region pages ("DSS"/"ESS"/"MSS"
// shown as "Diagnosis"/"PRO"/"Service Reset"), then "PRO".
std::vector<std::string> MakerPageLabels();

enum class ShowResult { Invalid = 0, Shown, NoVehicles };

class SelectionScreenModel {
 public:
  struct Environment {
    // Text by id in the current language (no function: CResAPI::GetString); an empty text uses the
    // English fallback.
    std::function<std::string(uint32_t)> text;
    // CMakerView: called once, when its pages are first built; creates the display buffer.
    std::function<void()> onFirstShow;
    // A make chosen: the choice for the launch screen.
    std::function<void(const MakeChoice&)> handOver;
    // User language for CECUResetView's label; empty: the catalogue's language.
    std::string language;
  };

  SelectionScreenModel(SelectionScreen screen, VehicleCatalogue& catalogue, Environment env = {});

  SelectionScreen Screen() const { return screen_; }
  int ScreenId() const;
  int CategorySlot() const;

  // Initial update: rescans when the catalogue asks for it, rebuilds after a rescan, then builds
  // or re-attaches the pages. NoVehicles: the view shows noVehiclesText() and, on OK, calls
  // acknowledgeNoVehicles().
  ShowResult Show();
  std::string NoVehiclesText() const;
  // Sets the current category to this screen's slot; returns the screen to switch to (446).
  int AcknowledgeNoVehicles();

  bool Built() const { return built_; }
  void MarkNeedsRebuild() { needsRebuild_ = true; }
  bool NeedsRebuild() const;

  // Pages: CMakerView's region pages, then its "PRO" page; the other screens have one page.
  const std::vector<SelectionPage>& Pages() const { return pages_; }
  int PageCount() const { return regionPageCount_; }
  std::vector<std::string> TabLabels() const;
  int CurrentPage() const { return currentPage_; }
  bool SelectPage(int page);
  SelectionPage* Page(int page);
  IconGridModel* CurrentGrid();

  // Grid viewport of every page (client area of the right side).
  void SetViewport(int width, int height);

  std::string Title() const;
  bool CanPreviousScreenful() const;
  bool CanNextScreenful() const;
  bool PreviousScreenful();
  bool NextScreenful();
  // The bottom-bar buttons 3004 and 3005 stay disabled on these screens.
  static bool CommandEnabled(int commandId) { return commandId != cmd::kOk && commandId != cmd::kPrint; }

  // Make button pressed: button (current page, first visible + focused index) of the grid.
  std::optional<MakeChoice> ChooseMake();
  // Button `index` of `page`. Stores the current make folder and vehicle name and the launch
  // hand-over, and remembers the page; nothing when there is no such button.
  std::optional<MakeChoice> ChooseButton(int page, int index);
  int LastPage() const { return lastPage_; }

  std::string ExitQuestion() const;

 private:
  std::string Text(uint32_t id, const char* fallback) const;
  void DestroyPages();
  void BuildMakerPages();
  void BuildSinglePage();
  void PlaceMake(VEHICLE_LIST_ITEM& vehicle, int slot, int page);
  std::string SinglePageLabel() const;

  SelectionScreen screen_;
  VehicleCatalogue& catalogue_;
  Environment env_;
  std::vector<SelectionPage> pages_;
  int regionPageCount_ = 0;
  int currentPage_ = 0;
  int lastPage_ = 0;
  bool built_ = false;
  bool needsRebuild_ = false;
  bool firstShowDone_ = false;
  uint64_t builtGeneration_ = 0;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
};

}  // namespace torqwin::core
