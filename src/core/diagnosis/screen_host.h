// What the request dispatcher needs of the main window. The Qt main frame implements it; tests
// and the headless shell implement it with plain objects.
#pragma once

#include <string>

#include "core/screens/screen_table.h"

namespace torqwin::core {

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
  // For the record of the diagnosis: the title of the current screen and the navigation trail
  // (items joined with "->"). A host without them records empty texts.
  virtual std::string CurrentScreenTitle() const { return {}; }
  virtual std::string NavigationTrailText() const { return {}; }
};

}  // namespace torqwin::core
