// Fuzz target: request bytes of any shape go through the menu and message models, followed by
// every user action; nothing may read or write outside the buffer. The first byte picks the
// model, the rest is the display buffer from offset 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/screens/menu_model.h"
#include "core/screens/message_model.h"
#include "core/screens/switch_flag.h"
#include "fake_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torqwin::core;
  if (size == 0) return 0;
  test::FakeChannel channel(size - 1);
  std::copy(data + 1, data + size, channel.bytes.begin());
  NavigationTrail trail;
  if (data[0] % 2 == 0) {
    MultiList list;
    list.SetPageCapacity(1 + data[0] % 13);
    MenuModel menu(channel, trail, list, nullptr);
    menu.LoadRequest();
    menu.ChooseItem(static_cast<int>(data[0]) % 7);
    menu.LoadRequest();
    SetSwitchInProgress(false);
    menu.Back();
    menu.LoadRequest();
  } else {
    MessageModel message(channel, trail, nullptr);
    message.LoadRequest();
    for (int k = 0; k < kMessageSlots; ++k) message.PressSlot((k + data[0]) % kMessageSlots);
    message.LoadRequest();
  }
  return 0;
}
