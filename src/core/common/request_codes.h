// Request codes of the display channel: byte 2 of a request in the display buffer says what the
// diagnostic program asks for. The screen table maps the screen codes to their screens; the
// request dispatcher answers the others itself. Every request code lives here, by name.
#pragma once

namespace torqwin::core::request {

// Codes that open a screen; the screen answers.
inline constexpr int kMenu = 0;
inline constexpr int kTroubleCodes = 10;
inline constexpr int kLiveData = 20;  // answered at once; also kept by the playback and recordings screens
inline constexpr int kActuatorTest = 30;
inline constexpr int kMultipleSelection = 40;
inline constexpr int kInformationTable = 50;
inline constexpr int kMessageScreen = 60;
inline constexpr int kInput = 70;
inline constexpr int kProgress = 80;
inline constexpr int kPicture = 90;
inline constexpr int kQuickTest = 100;
inline constexpr int kSpecialFunction = 110;  // special function with progress
inline constexpr int kStateScreen = 120;
inline constexpr int kFileSelection = 160;

// Codes the dispatcher answers itself.
inline constexpr int kModalMessage = 101;          // a message box over the current screen
inline constexpr int kDiagnosticInfoText = 130;    // released at once
inline constexpr int kVehicleDataDirectory = 150;  // released at once
inline constexpr int kTextById = 253;              // released at once
inline constexpr int kEndOfDiagnosis = 254;
inline constexpr int kStartOfDiagnosis = 255;  // released at once

}  // namespace torqwin::core::request
