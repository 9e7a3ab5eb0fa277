// The process-wide switch-in-progress flag: set by a screen that must not act twice before the
// next screen switch (Back on the menu screen), cleared by every switch. User-interface thread.
#pragma once

namespace torqwin::core {

bool IsSwitchInProgress();
void SetSwitchInProgress(bool on);

}  // namespace torqwin::core
