// The application object's start-up and exit steps that need no window: folders, settings,
// language, the display-channel semaphore. The Qt application runs these first, then creates
// fonts, the splash and the main frame.
#pragma once

#include <string>

#include "core/common/message_box.h"

namespace torqwin::core {

struct StartupValues {
  std::string programFolder;    // with trailing separator
  std::string tempFolder;       // with trailing separator
  std::string buildText;        // "Build Aug 24 2017 10:25:56"
  int printWay = 2;             // settings::kPrintWay
  bool windowedScreen = false;  // settings::kWindowedScreen
  int textSize = 1;             // settings::kTextSize
  int displayMode = 1;
  int diagDebugFlag = 0;     // settings::kDiagDebug
  std::string fontFaceName;  // read back from settings::kFontFace
  int fontCharset = 1;
  bool settingsLoaded = false;
  bool textsLoaded = false;
};

class CDisplayApp {
 public:
  // Start-up steps that need no window, in order. `argv` may carry "--home DIR".
  // Messages (unreadable settings, missing texts) go to `messageBox`. Never fails: the shell
  // runs on defaults.
  static bool InitCore(int argc, const char* const* argv, IMessageBox& messageBox);
  // Exit steps that need no window: temporary folder removed, manual viewer stopped, screen
  // recorder closed and stopped.
  static int ExitCore();
  static const StartupValues& Values();
};

}  // namespace torqwin::core
