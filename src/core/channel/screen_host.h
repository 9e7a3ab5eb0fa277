// What the request dispatcher needs of the main window. The Qt main frame implements it; tests
// and the headless shell implement it with plain objects.
#pragma once

#include <string>

namespace torqwin::core {

// Screen ids: the number by which the frame switches to a pre-created view.
namespace screen {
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
inline constexpr int kActuatorTest = 166;
inline constexpr int kInput = 167;
inline constexpr int kPicture = 168;
inline constexpr int kRecorderInfo = 249;
inline constexpr int kSelectFile = 506;
inline constexpr int kSpecialFunc = 10046;
inline constexpr int kState = 10056;
}  // namespace screen

class IScreenHost {
 public:
  virtual ~IScreenHost() = default;
  virtual int GetCurrentScreenId() const = 0;
  // Activates the pre-created view of `screenId`; initialises it when asked. Unknown ids: nothing.
  virtual int SwitchScreen(int screenId, bool initialise) = 0;
  // Calls LoadRequest of the view with that id (it reads the request from the display buffer).
  virtual void LoadRequest(int screenId) = 0;
  // Busy mark of the four navigation bars (set between the start and the end of a diagnosis).
  virtual void SetNavigationBusy(bool busy) = 0;
  // The main window's current title, written at offset 0 by a buffer reset.
  virtual std::string MainWindowTitle() const = 0;
  // Clears the menu navigation trail (after an abort).
  virtual void ClearNavigationTrail() = 0;
};

}  // namespace torqwin::core
