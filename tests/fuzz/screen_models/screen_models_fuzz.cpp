// Fuzz target: request bytes of any shape go to the screen model that the request code opens,
// followed by every user action of that screen; nothing may read or write outside the buffer.
// The first input byte varies the page size, the rows chosen and the buttons pressed; the rest is
// the display buffer from offset 0, exactly as long as the input (so a read past it is caught),
// with the request code at its byte 2. A code that opens no modelled screen goes to the screen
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
#include "core/screens/switch_flag.h"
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

void run(Model model, test::FakeChannel& channel, int pick) {
  NavigationTrail trail;
  MultiList list;
  list.SetPageCapacity(1 + pick % 13);
  switch (model) {
    case Model::Menu: {
      MenuModel menu(channel, trail, list, nullptr);
      menu.LoadRequest();
      menu.ChooseItem(pick % 7);
      menu.LoadRequest();
      SetSwitchInProgress(false);
      menu.Back();
      menu.LoadRequest();
      break;
    }
    case Model::Message: {
      MessageModel message(channel, trail, nullptr);
      message.LoadRequest();
      for (int k = 0; k < kMessageSlots; ++k) message.PressSlot((k + pick) % kMessageSlots);
      message.LoadRequest();
      break;
    }
    case Model::Dtc: {
      DtcModel dtc(channel, list, nullptr, "Undefined");
      dtc.LoadRequest();
      dtc.ChooseRow(pick % 3);
      dtc.Back();
      dtc.LoadRequest();
      break;
    }
    case Model::Live: {
      LiveDataModel live(channel, list, nullptr);
      live.LoadRequest();
      live.SelectRow(pick % 3);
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
    case Model::Progress: {
      ProgressModel progress(channel, nullptr);
      progress.LoadRequest();
      progress.Cancel();
      progress.LoadRequest();
      break;
    }
    case Model::Actuator: {
      ActuatorModel actuator(channel, list, trail, nullptr);
      actuator.Enter();
      actuator.LoadRequest();
      for (int k = 0; k < 3; ++k) actuator.PressButton((k + pick) % 5);
      actuator.ChooseRow(pick % 2, "Quick Test");
      actuator.LoadRequest();
      break;
    }
    case Model::Special: {
      SpecialFuncModel special(channel, list, nullptr);
      special.LoadRequest();
      special.PressButton(pick % 9);
      special.LoadRequest();
      break;
    }
    case Model::Input: {
      InputModel input(channel, nullptr, nullptr);
      input.LoadRequest();
      // The longest text is past any field's limit and past the buffer.
      input.SetText(std::string(pick == 255 ? 70000 : static_cast<size_t>(pick), '7'));
      input.Ok();
      input.Back();
      break;
    }
    case Model::Select: {
      MultiSelectModel select(channel, list, nullptr);
      select.Activate();
      select.LoadRequest();
      select.Click(pick % 11);
      select.PageDown();
      select.Click(pick % 7 + 5);
      select.PageUp();
      if (pick % 2 == 0) select.Ok();
      select.Back();
      break;
    }
    case Model::Files: {
      FileSelectModel files(channel, list, nullptr, nullptr);
      files.Activate();
      files.LoadRequest();
      files.PageDown();
      files.Click(pick % 5 - 1);
      files.Ok();
      files.Back();
      break;
    }
    case Model::Info: {
      InfoTableModel info(channel, list, nullptr);
      info.Activate();
      info.LoadRequest();
      info.Back();
      break;
    }
    case Model::Quick: {
      QuickTestModel quick(channel, list, nullptr);
      quick.Activate();
      quick.LoadRequest();
      quick.ClickRow(pick % 4);
      quick.LoadRequest();
      quick.Toggle();
      quick.LoadRequest();
      break;
    }
    case Model::Picture: {
      PictureModel picture(channel, nullptr);
      picture.LoadRequest();
      picture.PressSlot(pick % kMessageSlots);
      picture.ClickAt(pick, pick / 2, 640, 480);
      break;
    }
    case Model::State: {
      StateModel state(channel, list, nullptr);
      state.Activate();
      state.LoadRequest();
      state.PageDown();
      state.LoadRequest();
      state.PageUp();
      state.PressButton(pick % 5);
      state.LoadRequest();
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
