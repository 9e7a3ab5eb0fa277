// The five answer slots of the message types on the button bar (commands 3012-3016), shared by
// the message and picture screens: labels, bitmaps 409/410, enabled states, and the screens' own
// placement (equal gaps, vertically centred).
#pragma once

#include "core/screens/message_model.h"

namespace torqwin::ui {

class CButtonBar;

// Labels, bitmaps, enabled and shown states of the slot buttons; then places the shown ones.
void updateSlotButtons(CButtonBar* bar, const core::MsgSlots& answerSlots);
// The screens' placement of the shown slot buttons: n buttons of width w in a bar of width W
// stand (W - n * w) / (n + 1) apart.
void placeSlotButtons(CButtonBar* bar, const core::MsgSlots& answerSlots);

}  // namespace torqwin::ui
