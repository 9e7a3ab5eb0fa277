// Fuzz target: request bytes of any shape go to the screen model that the request code opens,
// followed by one of that screen's user actions; nothing may read or write outside the buffer.
// The first input byte picks the page size, the action and the row or button it takes; the rest
// is the display buffer from offset 0, exactly as long as the input (so a read past it is
// caught), with the request code at its byte 2. A code that opens no modelled screen goes to the screen
// table's placeholder for that code, or else to one of the models picked by the code.
// The vehicle data files are an empty set held in memory, in an empty private folder made once
// per process: the screens' table and text lookups find nothing, without a disk access per
// input (the general text table is looked for once).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "core/screens/actuator_model.h"
#include "core/screens/dtc_model.h"
#include "core/screens/fake_channel.h"
#include "core/screens/file_select_model.h"
#include "core/screens/info_table_model.h"
#include "core/screens/input_model.h"
#include "core/screens/live_data_model.h"
#include "core/screens/menu_model.h"
#include "core/screens/message_model.h"
#include "core/screens/multi_select_model.h"
#include "core/screens/picture_model.h"
#include "core/screens/placeholder_model.h"
#include "core/screens/progress_model.h"
#include "core/screens/quick_test_model.h"
#include "core/screens/screen_table.h"
#include "core/screens/special_func_model.h"
#include "core/screens/state_model.h"
#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/paths.h"

using namespace torqwin;
using namespace torqwin::core;

namespace {

enum class Model {
  Menu,
  Dtc,
  Live,
  Actuator,
  Select,
  Info,
  Message,
  Input,
  Progress,
  Picture,
  Quick,
  Special,
  State,
  Files
};

struct Route {
  uint8_t code;
  Model model;
};
constexpr std::array<Route, 14> kRoutes = {{{0, Model::Menu},
                                            {10, Model::Dtc},
                                            {20, Model::Live},
                                            {30, Model::Actuator},
                                            {40, Model::Select},
                                            {50, Model::Info},
                                            {60, Model::Message},
                                            {70, Model::Input},
                                            {80, Model::Progress},
                                            {90, Model::Picture},
                                            {100, Model::Quick},
                                            {110, Model::Special},
                                            {120, Model::State},
                                            {160, Model::Files}}};

struct EmptyDataFolder {
  EmptyDataFolder() {
    std::string tmpl = platform::DirectoryExists("/dev/shm") ? "/dev/shm/" : platform::GetTempFolder();
    tmpl += "screenfuzz-XXXXXX";
    if (::mkdtemp(tmpl.data())) folder = tmpl + "/";
    SetVehicleDataDirectory(folder);
    vehicledata::SetMemoryFiles(&files);
  }
  ~EmptyDataFolder() {
    if (!folder.empty()) platform::DeleteFolderTree(folder);
  }
  std::string folder;
  vehicledata::MemoryFiles files;
};

const ScreenRow* placeholderRow(uint8_t code) {
  for (const ScreenRow& row : kScreenTable)
    if (row.request == code) return &row;
  return nullptr;
}

// Runs one request through `model`: the request is decoded, then one step of the screen follows,
// picked by the top three bits of `pick` (its low five bits are the row, slot or button the step
// takes). A step that leaves the screen waiting decodes the request again, as the screen does
// when the program sends its next request. One step per input keeps each input short, so the
// fuzzer tries many more requests in the same time; the steps cover every user action.
void run(Model model, test::FakeChannel& channel, uint8_t pick) {
  const int arg = pick & 0x1F;
  const int step = pick >> 5;
  NavigationTrail trail;  // a fresh trail: no choice of an earlier input left its switch flag set
  MultiList list;
  list.SetPageCapacity(1 + arg % 13);
  switch (model) {
    case Model::Menu: {
      MenuModel menu(channel, trail, list, nullptr);
      menu.LoadRequest();
      if (step % 2 == 0) {
        menu.ChooseItem(arg % 7);
      } else {
        menu.Back();
      }
      if (step >= 4) menu.LoadRequest();
      break;
    }
    case Model::Message: {
      MessageModel message(channel, trail, nullptr);
      message.LoadRequest();
      message.PressSlot(arg % kMessageSlots);
      if (step >= 4) message.PressSlot((arg + step) % kMessageSlots);
      if (step % 2) message.LoadRequest();
      break;
    }
    case Model::Dtc: {
      DtcModel dtc(channel, list, nullptr, "Undefined");
      dtc.LoadRequest();
      if (step % 2 == 0) {
        dtc.ChooseRow(arg % 3);
      } else {
        dtc.Back();
      }
      if (step >= 4) dtc.LoadRequest();
      break;
    }
    case Model::Live: {
      LiveDataModel live(channel, list, nullptr);
      live.LoadRequest();
      switch (step) {
        case 0:
          live.SelectRow(arg % 3);
          live.ToggleGraph();
          live.LoadRequest();
          break;
        case 1:
          live.PageDown();
          live.LoadRequest();
          break;
        case 2:
          live.PageDown();
          live.PageUp();
          break;
        case 3:
          live.ChooseSignals();
          live.LoadRequest();
          break;
        case 4:
          live.Back();
          live.LoadRequest();
          break;
        default:
          live.LoadRequest();  // the next refresh of the same screen
          break;
      }
      break;
    }
    case Model::Progress: {
      ProgressModel progress(channel, nullptr);
      progress.LoadRequest();
      if (step % 2) progress.Cancel();
      if (step >= 4) progress.LoadRequest();
      break;
    }
    case Model::Actuator: {
      ActuatorModel actuator(channel, list, trail, nullptr);
      actuator.Enter();
      actuator.LoadRequest();
      if (step % 2 == 0) {
        actuator.PressButton(arg % 5);
      } else {
        actuator.ChooseRow(arg % 2, "Quick Test");
      }
      if (step >= 4) actuator.LoadRequest();
      break;
    }
    case Model::Special: {
      SpecialFuncModel special(channel, list, nullptr);
      special.LoadRequest();
      special.PressButton(arg % 9);
      if (step >= 4) special.LoadRequest();
      break;
    }
    case Model::Input: {
      InputModel input(channel, nullptr, nullptr);
      input.LoadRequest();
      // The longest text is past any field's limit and past the buffer.
      input.SetText(std::string(step == 7 ? 70000 : static_cast<size_t>(arg) * 3, '7'));
      if (step % 2 == 0) {
        input.Ok();
      } else {
        input.Back();
      }
      break;
    }
    case Model::Select: {
      MultiSelectModel select(channel, list, nullptr);
      select.Activate();
      select.LoadRequest();
      switch (step % 4) {
        case 0:
          select.Click(arg % 11);
          select.Ok();
          break;
        case 1:
          select.PageDown();
          select.Click(arg % 7 + 5);
          select.PageUp();
          select.Ok();
          break;
        case 2:
          select.Click(arg % 11);
          select.Back();
          break;
        default: select.LoadRequest(); break;
      }
      break;
    }
    case Model::Files: {
      FileSelectModel files(channel, list, nullptr, nullptr);
      files.Activate();
      files.LoadRequest();
      if (step % 2) files.PageDown();
      files.Click(arg % 5 - 1);
      if (step & 2) {
        files.Ok();
      } else {
        files.Back();
      }
      break;
    }
    case Model::Info: {
      InfoTableModel info(channel, list, nullptr);
      info.Activate();
      info.LoadRequest();
      if (step % 2) info.Back();
      break;
    }
    case Model::Quick: {
      QuickTestModel quick(channel, list, nullptr);
      quick.Activate();
      quick.LoadRequest();
      if (step % 2 == 0) {
        quick.ClickRow(arg % 4);
      } else {
        quick.Toggle();
      }
      if (step >= 4) quick.LoadRequest();
      break;
    }
    case Model::Picture: {
      PictureModel picture(channel, nullptr);
      picture.LoadRequest();
      if (step % 2 == 0) {
        picture.PressSlot(arg % kMessageSlots);
      } else {
        picture.ClickAt(pick, pick / 2, 640, 480);
      }
      break;
    }
    case Model::State: {
      StateModel state(channel, list, nullptr);
      state.Activate();
      state.LoadRequest();
      switch (step % 4) {
        case 0:
          state.PageDown();
          state.LoadRequest();
          break;
        case 1:
          state.PageDown();
          state.PageUp();
          break;
        case 2: state.PressButton(arg % 5); break;
        default: state.LoadRequest(); break;
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EmptyDataFolder dataFolder;
  if (size == 0) return 0;
  test::FakeChannel channel(size - 1);
  std::copy(data + 1, data + size, channel.bytes.begin());
  const uint8_t code = size > 3 ? data[3] : 0;
  for (const Route& route : kRoutes) {
    if (route.code == code) {
      run(route.model, channel, data[0]);
      return 0;
    }
  }
  if (const ScreenRow* row = placeholderRow(code)) {
    PlaceholderModel placeholder(channel, *row);
    placeholder.LoadRequest();
    return 0;
  }
  run(kRoutes[code % kRoutes.size()].model, channel, data[0]);
  return 0;
}
