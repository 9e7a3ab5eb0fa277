// Fuzz target: request bytes of any shape go through the screen models, followed by every user
// action; nothing may read or write outside the buffer. A first byte of 0xA0 or more picks one of
// the trouble-code, live-data, progress, actuator-test and special-function models; below that it
// picks the menu or the message model and varies the actions of the input, selection and
// information screens that follow. The rest is the display buffer from offset 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/screens/actuator_model.h"
#include "core/screens/dtc_model.h"
#include "core/screens/file_select_model.h"
#include "core/screens/info_table_model.h"
#include "core/screens/input_model.h"
#include "core/screens/live_data_model.h"
#include "core/screens/menu_model.h"
#include "core/screens/message_model.h"
#include "core/screens/multi_select_model.h"
#include "core/screens/picture_model.h"
#include "core/screens/progress_model.h"
#include "core/screens/quick_test_model.h"
#include "core/screens/special_func_model.h"
#include "core/screens/state_model.h"
#include "core/screens/switch_flag.h"
#include "fake_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torqwin::core;
  if (size == 0) return 0;
  test::FakeChannel channel(size - 1);
  std::copy(data + 1, data + size, channel.bytes.begin());
  NavigationTrail trail;
  if (data[0] >= 0xA0) {
    // Trouble codes, live data, progress, actuator test, special function.
    MultiList list;
    list.SetPageCapacity(1 + data[0] % 5);
    switch ((data[0] - 0xA0) % 5) {
      case 0: {
        DtcModel dtc(channel, list, nullptr, "Undefined");
        dtc.LoadRequest();
        dtc.ChooseRow(data[0] % 3);
        dtc.Back();
        dtc.LoadRequest();
        break;
      }
      case 1: {
        LiveDataModel live(channel, list, nullptr);
        live.LoadRequest();
        live.SelectRow(0);
        live.ToggleGraph();
        live.PageDown();
        live.LoadRequest();
        live.PageUp();
        live.Channel();
        live.LoadRequest();
        live.Back();
        live.LoadRequest();
        break;
      }
      case 2: {
        ProgressModel progress(channel, nullptr);
        progress.LoadRequest();
        progress.Cancel();
        progress.LoadRequest();
        break;
      }
      case 3: {
        ActuatorModel actuator(channel, list, trail, nullptr);
        actuator.Enter();
        actuator.LoadRequest();
        for (int k = 0; k < 3; ++k) actuator.PressButton(k);
        actuator.ChooseRow(0, "Quick Test");
        actuator.LoadRequest();
        break;
      }
      default: {
        SpecialFuncModel special(channel, list, nullptr);
        special.LoadRequest();
        special.PressButton(data[0] % 9);
        special.LoadRequest();
        break;
      }
    }
    return 0;
  }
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

  // The input, selection and information screens each read the same bytes afresh, then take
  // every user action; the first byte varies the rows, clicks and page size.
  const auto fresh = [&]() -> test::FakeChannel& {
    std::copy(data + 1, data + size, channel.bytes.begin());
    return channel;
  };
  const int pick = data[0];
  MultiList list;
  list.SetPageCapacity(1 + pick % 13);
  {
    InputModel input(fresh(), nullptr, nullptr);
    input.LoadRequest();
    input.SetText(std::string(pick == 255 ? 70000 : static_cast<size_t>(pick), '7'));
    input.Ok();
    input.Back();
  }
  {
    MultiSelectModel select(fresh(), list, nullptr);
    select.Activate();
    select.LoadRequest();
    select.Click(pick % 11);
    select.PageDown();
    select.Click(pick % 7 + 5);
    select.PageUp();
    if (pick % 2 == 0) select.Ok();
    select.Back();
  }
  {
    FileSelectModel files(fresh(), list, nullptr, nullptr);
    files.Activate();
    files.LoadRequest();
    files.PageDown();
    files.Click(pick % 5 - 1);
    files.Ok();
    files.Back();
  }
  {
    InfoTableModel info(fresh(), list, nullptr);
    info.Activate();
    info.LoadRequest();
    info.Back();
  }
  {
    QuickTestModel quick(fresh(), list, nullptr);
    quick.Activate();
    quick.LoadRequest();
    quick.ClickRow(pick % 4);
    quick.LoadRequest();
    quick.Toggle();
    quick.LoadRequest();
  }
  {
    PictureModel picture(fresh(), nullptr);
    picture.LoadRequest();
    picture.PressSlot(pick % kMessageSlots);
    picture.ClickAt(pick, pick / 2, 640, 480);
  }
  {
    StateModel state(fresh(), list, nullptr);
    state.Activate();
    state.LoadRequest();
    state.PageDown();
    state.LoadRequest();
    state.PageUp();
    state.PressButton(pick % 5);
    state.LoadRequest();
  }
  return 0;
}
