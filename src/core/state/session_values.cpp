/*
 * Owns the one SessionValues object, created on the first call.
 */
#include "core/state/session_values.h"

namespace torqwin::core {

SessionValues& CurrentSession() {
  static SessionValues values;
  return values;
}

}  // namespace torqwin::core
