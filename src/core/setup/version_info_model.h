// The VCI's versions, read for the "System Information" page of the settings screen and the
// launch screen's version dialog: what the reads need from the settings (the kind of VCI, the
// network it is reached by, the stored serial number), the run mode left during the reads, and
// what is stored afterwards (a serial number that differs from the stored one, also as the Wi-Fi
// network name). User-interface thread only.
#pragma once

#include <functional>

#include "core/vci/vci_commands.h"

namespace torqwin::core {

struct SessionValues;

class VersionInfoModel {
 public:
  // `session`: the running diagnosis's values, whose run mode the reads leave and restore (null:
  // no diagnosis, the demo mode is off). `queryWifiState`: the state of the VCI's Wi-Fi network
  // (3 connected, 0 no wireless service); null asks the shell's wireless service for
  // settings::kWifiNetwork.
  explicit VersionInfoModel(SessionValues* session, std::function<int()> queryWifiState = {})
      : session_(session), queryWifiState_(std::move(queryWifiState)) {}

  // Reads the versions over `commands`; the Wi-Fi state asked is kept as the process-wide state.
  VersionInfo Read(VciCommands& commands);

 private:
  SessionValues* session_;
  std::function<int()> queryWifiState_;
};

}  // namespace torqwin::core
