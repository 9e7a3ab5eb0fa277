// Command ids: the control id of a bar button is the command it sends to the active screen.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace torqwin::ui::cmd {

inline constexpr int kOk1 = 1;
inline constexpr int kCancel2 = 2;
inline constexpr int kGroupUpLabel = 1088;
inline constexpr int kGroupDownLabel = 1089;
inline constexpr int kBack = 3001;
inline constexpr int kPageUp = 3002;
inline constexpr int kPageDown = 3003;
inline constexpr int kOk = 3004;
inline constexpr int kPrint = 3005;
inline constexpr int kHelp = 3006;
inline constexpr int kHome = 3007;
inline constexpr int kExit = 3011;
inline constexpr int kMsgSlot0 = 3012;  // 3012-3016: message slots
inline constexpr int kMainPage = 3028;
inline constexpr int kSnapshot = 3128;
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
bool IsEnableable(int id);

// Label of a command (text in the current language, else the English fallback); empty when the
// command has no label.
QString Label(int id);

// Bottom-bar pictures (normal, pressed, disabled) of the commands that have a bottom button.
std::optional<std::array<int, 3>> BottomBitmaps(int id);

}  // namespace torqwin::ui::cmd
