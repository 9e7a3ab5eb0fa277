/*
 * Packs the settings and the run-mode hooks into a request, lets ReadVersionInfo do the exchange
 * with the VCI, and stores the serial number when the result asks for it.
 */
#include "core/setup/version_info_model.h"

#include <cctype>

#include "core/settings/settings_catalogue.h"
#include "core/state/session_values.h"
#include "core/wifi/wireless.h"

namespace torqwin::core {

VersionInfo VersionInfoModel::Read(VciCommands& commands) {
  VersionInfoRequest request;
  std::string bluetooth = settings::Get(settings::kBluetoothVci);
  // Upper-cased first, so a stored "n" selects the Wi-Fi VCI just as "N" does.
  for (auto& c : bluetooth) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  request.wifiVci = bluetooth == "N";
  request.queryWifiState = [this] {
    // A query given to the constructor wins; the stored network name is read only without one, and
    // anew at each call.
    const int state = queryWifiState_ ? queryWifiState_() : QueryWifiStateOf(settings::Get(settings::kWifiNetwork));
    SetWifiState(state);
    return state;
  };
  request.storedSerialNumber = settings::Get(settings::kSerialNumber);
  SessionValues* session = session_;
  request.isDemoMode = [session] { return session != nullptr && session->runMode == "1"; };
  request.setDemoMode = [session](bool on) {
    if (session != nullptr) session->runMode = on ? "1" : "0";
    settings::Set(settings::kDemoMode, on);
  };
  VersionInfo info = ReadVersionInfo(commands, request);
  if (info.storeSerialNumber && info.serialNumber) {
    settings::Set(settings::kSerialNumber, *info.serialNumber);
    settings::Set(settings::kWifiNetwork, *info.serialNumber);
  }
  return info;
}

}  // namespace torqwin::core
