/*
 * Copies the state of the answer slots to their buttons in two passes: first the contents, then
 * visibility and position. Slot k belongs to command kMsgSlot0 + k in each pass, and the shown
 * buttons keep slot order from left to right.
 */
#include "ui/screens/slot_buttons.h"

#include <algorithm>
#include <vector>

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

void updateSlotButtons(CButtonBar* bar, const core::MsgSlots& answerSlots) {
  for (int k = 0; k < core::kMessageSlots; ++k) {
    const core::MsgSlot& slot = answerSlots[static_cast<size_t>(k)];
    const int id = cmd::kMsgSlot0 + k;
    SkinButton* b = bar->GetButton(id);
    if (b == nullptr) continue;
    // A label id of 0 means a blank button, not the fallback text.
    b->setText(slot.labelId != 0 ? QString::fromStdString(core::TextOr(slot.labelId, slot.fallback)) : QString());
    b->setBitmaps(409, 410, 0);
    bar->setButtonEnabled(id, slot.enabled);
  }
  // The bar lays the shown buttons out; the screen then places them by its own rule.
  for (int k = 0; k < core::kMessageSlots; ++k)
    bar->ShowButton(cmd::kMsgSlot0 + k, answerSlots[static_cast<size_t>(k)].shown);
  placeSlotButtons(bar, answerSlots);
}

void placeSlotButtons(CButtonBar* bar, const core::MsgSlots& answerSlots) {
  std::vector<SkinButton*> shown;
  for (int k = 0; k < core::kMessageSlots; ++k) {
    SkinButton* b = bar->GetButton(cmd::kMsgSlot0 + k);
    if (b == nullptr) continue;
    const bool on = answerSlots[static_cast<size_t>(k)].shown;
    b->setVisible(on);
    if (on) shown.push_back(b);
  }
  const QSize size = bar->buttonSize();
  const int n = static_cast<int>(shown.size());
  if (n == 0) return;
  // Three buttons of width 100 in a bar of 500 give (500 - 300) / 4 = 50, so they start at 50, 200
  // and 350. When the bar is too narrow the gap is 0 and the buttons stand edge to edge.
  const int gap = std::max(0, (bar->width() - n * size.width()) / (n + 1));
  int x = gap;
  for (SkinButton* b : shown) {
    bar->PlaceButton(b->commandId(), QRect(QPoint(x, (bar->height() - size.height()) / 2), size));
    x += size.width() + gap;
  }
}

}  // namespace torqwin::ui
