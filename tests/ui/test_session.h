// The running diagnosis a test's main frame is made with: over the process-wide values and
// display channel, as the shell's. Each frame attaches itself (a fresh navigation trail).
#pragma once

#include "core/channel/display_channel.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/state/session_values.h"

namespace torqwin::test {

inline core::DiagnosisSession& TestSession() {
  static core::DiagnosisSession session(core::CurrentSession(), core::Display());
  return session;
}

}  // namespace torqwin::test
