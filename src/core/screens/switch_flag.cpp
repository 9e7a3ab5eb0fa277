/*
 * Keeps one plain bool, initially false, behind a getter and a setter.
 */
#include "core/screens/switch_flag.h"

namespace torqwin::core {
namespace {
bool switchInProgress = false;
}

bool IsSwitchInProgress() { return switchInProgress; }
void SetSwitchInProgress(bool on) { switchInProgress = on; }

}  // namespace torqwin::core
