// Command ids: the control id of a bar button is the command it sends to the active screen, and
// the navigation entries of the main page, the top bar and the middle-left bar send theirs to
// the frame. Labels and pictures belong to the user interface (ui/base/commands.h).
#pragma once

#include <array>

namespace torqwin::core::cmd {

inline constexpr int kOk1 = 1;
inline constexpr int kCancel2 = 2;
inline constexpr int kGroupUpLabel = 1088;
inline constexpr int kGroupDownLabel = 1089;
inline constexpr int kFirstRangeCommand = 1090;  // 1090-1099: one operation for the range
inline constexpr int kLastRangeCommand = 1099;
inline constexpr int kBack = 3001;
inline constexpr int kPageUp = 3002;
inline constexpr int kPageDown = 3003;
inline constexpr int kOk = 3004;
inline constexpr int kPrint = 3005;
inline constexpr int kHelp = 3006;
inline constexpr int kHome = 3007;
inline constexpr int kExit = 3011;
inline constexpr int kMsgSlot0 = 3012;  // 3012-3016: message slots
inline constexpr int kMsgSlotCount = 5;
inline constexpr int kFirstFunction = 3017;  // 3017-3048: function buttons
inline constexpr int kLastFunction = 3048;
inline constexpr int kRecord = 3021;
inline constexpr int kImport = 3022;
inline constexpr int kMainPage = 3028;
inline constexpr int kMakeButton = 3032;
inline constexpr int kSnapshot = 3128;
// "Save as PDF" beside Print: the screen's report (3005) as a PDF file in "Report/". Offered
// exactly where and while the screen's report print is (see CFormViewEx::IsCommandEnabled).
inline constexpr int kSavePdf = 3140;
inline constexpr int kNextGroup = 9001;
inline constexpr int kPreviousGroup = 9002;

// Main page and top bar.
inline constexpr int kDiagnose = 1097;
inline constexpr int kSmartTest = 1177;
inline constexpr int kOnlineStore = 1104;
inline constexpr int kDataManagement = 1130;
inline constexpr int kManual = 1103;
inline constexpr int kDtcQuery = 1105;
inline constexpr int kFeedback = 1106;
inline constexpr int kSettings = 1132;
inline constexpr int kExpert = 1096;
inline constexpr int kWorkshop = 1178;
inline constexpr int kRecorder = 1108;
inline constexpr int kStore = 1101;
inline constexpr int kSoftwareManagement = 1102;
inline constexpr int kDictionary = 1131;
inline constexpr int kStoreCategory = 1184;

// The fifteen commands whose enabled state a screen keeps itself.
inline constexpr std::array<int, 15> kEnableable{3001, 3002, 3003, 3004, 3005, 3028, 3128, 3131,
                                                 3133, 3134, 3135, 1116, 1117, 1125, 1126};

// The standard diagnostic set of the bottom bar, in the order it is asked for (3011 creates no
// button); "Save as PDF" stands beside Print.
inline constexpr std::array<int, 8> kStandardDiagnosticSet{kOk,       kBack,   kPrint,    kSavePdf,
                                                           kSnapshot, kPageUp, kPageDown, kExit};

}  // namespace torqwin::core::cmd
