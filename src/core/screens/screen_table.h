// The screen table: one row per screen of the main window, in the order the frame creates them.
// Every fact about a screen that is not its model or its view lives here: its id, the request
// code that opens it, its zone, which bars it shows, its class name, title and icon, what a
// screen that is not built yet answers in its place, and the frame's rules for it (the viewers
// whose events it takes, the live data it keeps running, when it shows itself). The request
// dispatcher, the frame's switch, the bars and the placeholder screens all read this table. No Qt.
//
// Adding a screen: its row here (most rows exist already), one line in the view factory
// (ui/screens/view_factory.cpp), its model in core/screens and its view in ui/screens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/command_ids.h"
#include "core/common/request_codes.h"

namespace torqwin::core {

// Screen ids: the number by which the frame switches to a pre-created view.
namespace screen {
inline constexpr int kUpdate = 305;
inline constexpr int kSoftwareManagement = 445;
inline constexpr int kSoftwareStore = 446;
inline constexpr int kStoreVersions = 476;
inline constexpr int kExpertDss = 492;
inline constexpr int kSettings = 295;
inline constexpr int kScreenRecorder = 493;
inline constexpr int kRecordingPlayback = 494;
inline constexpr int kManual = 505;
inline constexpr int kDataManagement = 510;
inline constexpr int kFeedback = 515;
inline constexpr int kMainPage = 286;
inline constexpr int kVehicleSelection = 131;
inline constexpr int kLaunch = 136;
inline constexpr int kMenu = 137;
inline constexpr int kDtc = 138;
inline constexpr int kInfoTable = 158;
inline constexpr int kQuickTest = 159;
inline constexpr int kMultiSelect = 160;
inline constexpr int kLiveData = 161;
inline constexpr int kReplay = 162;
inline constexpr int kMessage = 164;
inline constexpr int kProgress = 165;
inline constexpr int kSelectFile = 506;
inline constexpr int kActuatorTest = 166;
inline constexpr int kState = 10056;
inline constexpr int kInput = 167;
inline constexpr int kPicture = 168;
inline constexpr int kSpecialFunc = 10046;
inline constexpr int kRecorderInfo = 249;
inline constexpr int kDocument = 491;
inline constexpr int kEcuReset = 520;
inline constexpr int kWorkshop = 525;
}  // namespace screen

// Where a screen's view stands: the whole client area or one of the zones A-D.
enum class Zone : char { Whole = 'W', A = 'A', B = 'B', C = 'C', D = 'D' };

// The help information bar on a screen.
enum class HelpInfo : uint8_t {
  Hidden,         // moved back to its place as created, not shown
  BottomOfZoneB,  // moved to the bottom edge of zone B and shown
  Shown,          // shown at its place as created (with the button bar)
};

inline constexpr int kNoRequest = -1;

// What a screen that is not built yet answers in the place of its view, at once: bytes 0-1 =
// `length` (big-endian), byte 4 = `value`, bytes 5 to length-1 zero. It is the answer the
// screen gives when the user leaves it (Back), or the "nothing pressed" answer (255) of a
// screen that answers every request at once.
struct LeaveAnswer {
  uint16_t length = 0;  // 0: the screen takes no request
  uint8_t value = 0;
};

struct ScreenRow {
  int id;
  std::string_view className;
  Zone zone;
  int request;             // the request code that opens this screen, or kNoRequest
  int requestWhenCurrent;  // a request code this screen keeps while it is current, or kNoRequest
  bool linesHidden;        // line and column bars and the guide hidden (the zone-A screens)
  bool buttonBar;          // the button bar is shown
  HelpInfo helpInfo;
  bool store;              // the store flag (read by the bottom bar)
  bool diagnosis;          // part of a diagnosis (the navigation marks it as the diagnosis)
  bool startsSelection;    // a selection screen: the vehicle data directory starts afresh
  int navigation;          // the middle-left entry that marks this screen, or 0
  std::string_view title;  // English title of a screen that is not built yet
  std::string_view icon;   // emblem of that screen (an art icon name)
  LeaveAnswer leave;       // answered in its place while the screen is not built
  bool manualViewer;       // shows the outside manual viewer and takes its events
  bool documentViewer;     // takes the document viewer's events while that viewer is open
  bool keepsLiveData;      // the live data kept running behind goes on while this screen is current
  int waitsForDataAfter;   // switched to from this screen, the view shows itself only once it has
                           // drawn its request (0: it shows at the switch)
};

namespace detail {
using H = HelpInfo;
using Z = Zone;
constexpr int N = kNoRequest;
}  // namespace detail

// The picture screen (168) answers through slot buttons on the button bar, so it shows the
// button bar and stands in zone C like the message screen; in zone B its slots could not be seen.
// clang-format off
inline constexpr std::array kScreenTable = {
  //        id                           class                             zone              request                      when-current        lines  buttons helpInfo                  store  diag   select navigation            title                        icon          leave      manual document keeps-live waits-after
  ScreenRow{screen::kUpdate,             "CUpdate",                        detail::Z::A,     detail::N,                   detail::N,          false, false,  detail::H::Hidden,        false, false, false, 0,                    "Client update",             "download",   {},        false, false,   false,     0},
  ScreenRow{screen::kSoftwareManagement, "CSoftwareManagementView",        detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        true,  false, false, 0,                    "Software management",       "software",   {},        false, false,   false,     0},
  ScreenRow{screen::kSoftwareStore,      "CSoftwareStoreView",             detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        true,  false, false, cmd::kOnlineStore,    "Online store",              "store",      {},        false, false,   false,     0},
  ScreenRow{screen::kStoreVersions,      "CSoftwareStoreMakerVersionView", detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, 0,                    "Software versions",         "list",       {},        false, false,   false,     0},
  ScreenRow{screen::kExpertDss,          "CExpertDSSView",                 detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, true,  0,                    "Expert functions",          "expert",     {},        false, false,   false,     0},
  ScreenRow{screen::kSettings,           "CSetupView",                     detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, cmd::kSettings,       "Settings",                  "settings",   {},        false, false,   false,     0},
  ScreenRow{screen::kScreenRecorder,     "CDataRecordView",                detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, 0,                    "Screen recorder",           "recorder",   {},        false, false,   false,     0},
  ScreenRow{screen::kRecordingPlayback,  "CReplaygifView",                 detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, 0,                    "Screen recording playback", "play",       {},        false, false,   false,     0},
  ScreenRow{screen::kManual,             "CManualView",                    detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, cmd::kManual,         "Manual",                    "manual",     {},        true,  false,   false,     0},
  ScreenRow{screen::kDataManagement,     "CDataManageView",                detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, cmd::kDataManagement, "Data Management",           "data",       {},        true,  false,   false,     0},
  ScreenRow{screen::kFeedback,           "CFeedbackView",                  detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, cmd::kFeedback,       "Feedback",                  "feedback",   {},        true,  false,   false,     0},
  ScreenRow{screen::kMainPage,           "CMainPageView",                  detail::Z::Whole, detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, cmd::kMainPage,       "",                          "",           {},        false, false,   false,     0},
  ScreenRow{screen::kVehicleSelection,   "CMakerView",                     detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, true,  cmd::kDiagnose,       "Vehicle selection",         "diagnose",   {},        false, false,   false,     0},
  ScreenRow{screen::kLaunch,             "CVersionView",                   detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Diagnosis launch",          "vehicle",    {},        false, false,   false,     0},
  ScreenRow{screen::kMenu,               "CMenuView",                      detail::Z::B,     request::kMenu,              detail::N,          false, false,  detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Menu",                      "list",       {},        false, false,   false,     0},
  ScreenRow{screen::kDtc,                "CDtcView",                       detail::Z::B,     request::kTroubleCodes,      detail::N,          false, false,  detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Trouble codes",             "dtc",        {5, 11},   false, false,   false,     screen::kMessage},
  ScreenRow{screen::kInfoTable,          "CVerView",                       detail::Z::B,     request::kInformationTable,  detail::N,          false, false,  detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Information",               "info",       {5, 1},    false, false,   false,     0},
  ScreenRow{screen::kQuickTest,          "CShortTestView",                 detail::Z::C,     request::kQuickTest,         detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Quick test",                "gauge",      {5, 2},    false, false,   false,     0},
  ScreenRow{screen::kMultiSelect,        "CMultSelectView",                detail::Z::B,     request::kMultipleSelection, detail::N,          false, false,  detail::H::BottomOfZoneB, false, true,  false, cmd::kDiagnose,       "Multiple selection",        "select-all", {7, 2},    false, false,   false,     0},
  ScreenRow{screen::kLiveData,           "CRdsView",                       detail::Z::C,     request::kLiveData,          detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Live data",                 "wave",       {5, 11},   false, false,   true,      0},
  ScreenRow{screen::kReplay,             "CReplayView",                    detail::Z::C,     detail::N,                   request::kLiveData, false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Live data playback",        "play",       {},        false, false,   true,      0},
  ScreenRow{screen::kMessage,            "CMsgView",                       detail::Z::C,     request::kMessageScreen,     detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Prompt message",            "info",       {},        false, false,   false,     0},
  ScreenRow{screen::kProgress,           "CBarView",                       detail::Z::C,     request::kProgress,          detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Progress",                  "refresh",    {5, 0xFF}, false, false,   false,     0},
  ScreenRow{screen::kSelectFile,         "CSelectFileView",                detail::Z::D,     request::kFileSelection,     detail::N,          false, false,  detail::H::BottomOfZoneB, false, true,  false, cmd::kDiagnose,       "File selection",            "list",       {7, 2},    false, false,   false,     0},
  ScreenRow{screen::kActuatorTest,       "CActiveTestView",                detail::Z::D,     request::kActuatorTest,      detail::N,          false, true,   detail::H::Shown,         false, true,  false, cmd::kDiagnose,       "Actuator test",             "smart-test", {5, 0xFF}, false, false,   false,     0},
  ScreenRow{screen::kState,              "CStView",                        detail::Z::C,     request::kStateScreen,       detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "State",                     "gauge",      {9, 0xFF}, false, false,   false,     0},
  ScreenRow{screen::kInput,              "CInputView",                     detail::Z::B,     request::kInput,             detail::N,          false, false,  detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Input",                     "list",       {6, 2},    false, false,   false,     0},
  ScreenRow{screen::kPicture,            "CPictureView",                   detail::Z::C,     request::kPicture,           detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Picture",                   "camera",     {5, 0xFF}, false, false,   false,     0},
  ScreenRow{screen::kSpecialFunc,        "CSpecialFuncView",               detail::Z::C,     request::kSpecialFunction,   detail::N,          false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Special function",          "expert",     {5, 0xFF}, false, false,   false,     0},
  ScreenRow{screen::kRecorderInfo,       "CRecorderInfoView",              detail::Z::C,     detail::N,                   request::kLiveData, false, true,   detail::H::Hidden,        false, true,  false, cmd::kDiagnose,       "Recording information",     "recorder",   {},        false, false,   true,      0},
  ScreenRow{screen::kDocument,           "CMShowView",                     detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, false, 0,                    "Document",                  "manual",     {},        false, true,    false,     0},
  ScreenRow{screen::kEcuReset,           "CECUResetView",                  detail::Z::A,     detail::N,                   detail::N,          true,  false,  detail::H::Hidden,        false, false, true,  cmd::kSmartTest,      "ECU reset functions",       "smart-test", {},        false, false,   false,     0},
  ScreenRow{screen::kWorkshop,           "CShopmanagementView",            detail::Z::D,     detail::N,                   detail::N,          false, false,  detail::H::Hidden,        false, false, false, 0,                    "Workshop management",       "workshop",   {},        false, false,   false,     0},
};
// clang-format on

// The row of a screen id, or none.
constexpr const ScreenRow* FindScreen(int id) {
  for (const ScreenRow& row : kScreenTable) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The screen a request code opens, given the current screen (a screen that keeps the request
// while it is current stays), or 0 for codes the dispatcher answers itself or ignores.
constexpr int ScreenForRequest(int code, int currentScreenId) {
  if (const ScreenRow* current = FindScreen(currentScreenId);
      current != nullptr && current->requestWhenCurrent == code && code != kNoRequest) {
    return current->id;
  }
  for (const ScreenRow& row : kScreenTable) {
    if (row.request == code && code != kNoRequest) return row.id;
  }
  return 0;
}

// The screen whose view reads a request code (the one it opens, whichever screen is current).
constexpr int LoaderOfRequest(int code) { return ScreenForRequest(code, 0); }

// What the navigation commands of the main page, the top bar and the middle-left bar open.
struct NavigationTarget {
  int command;
  int screenId;
};
inline constexpr NavigationTarget kNavigationTargets[] = {
    {cmd::kMainPage, screen::kMainPage},
    {cmd::kDiagnose, screen::kVehicleSelection},
    {cmd::kSmartTest, screen::kEcuReset},
    {cmd::kOnlineStore, screen::kSoftwareStore},
    {cmd::kDataManagement, screen::kDataManagement},
    {cmd::kManual, screen::kManual},
    {cmd::kFeedback, screen::kFeedback},
    {cmd::kSettings, screen::kSettings},
    {cmd::kExpert, screen::kExpertDss},
    {cmd::kWorkshop, screen::kWorkshop},
    {cmd::kRecorder, screen::kScreenRecorder},
    {cmd::kStore, screen::kSoftwareStore},
    {cmd::kSoftwareManagement, screen::kSoftwareManagement},
};

// The screen a navigation command opens, or 0 (commands that open programs or ask first).
constexpr int ScreenForCommand(int command) {
  for (const NavigationTarget& t : kNavigationTargets) {
    if (t.command == command) return t.screenId;
  }
  return 0;
}

// The screens that show the outside manual viewer and take its events.
constexpr bool ShowsManualViewer(int id) {
  const ScreenRow* row = FindScreen(id);
  return row != nullptr && row->manualViewer;
}

// The screen that takes the document viewer's events while that viewer is open, or 0.
constexpr int DocumentViewerScreen() {
  for (const ScreenRow& row : kScreenTable) {
    if (row.documentViewer) return row.id;
  }
  return 0;
}

// Whether the view of `row` shows itself at the switch from the screen `previousId`, or only
// once it has drawn its request (the frame shows it then).
constexpr bool ShowsAtSwitch(const ScreenRow& row, int previousId) {
  return row.waitsForDataAfter == 0 || row.waitsForDataAfter != previousId;
}

}  // namespace torqwin::core
