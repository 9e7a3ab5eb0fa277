// What the link doctor reads from the system bus: ModemManager's modems with their ports and
// NetworkManager's state with the networks its adapters see. The user-interface layer implements
// it once over D-Bus (ui::DBusLinkBus); every call is one bounded exchange. Called from the
// doctor's worker thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torqwin::core {

struct ModemManagerState {
  bool running = false;  // the name org.freedesktop.ModemManager1 is owned on the bus
  // Ports of every modem ModemManager has taken ("ttyUSB0", "ttyACM0", as it names them).
  std::vector<std::string> claimedPorts;
};

struct WifiAccessPoint {
  std::string ssid;
  int strength = 0;  // percent
  bool active = false;
};

struct NetworkManagerState {
  bool running = false;
  uint32_t state = 0;  // NetworkManager's global state (70 = connected, 20 = disconnected, ...)
  bool wirelessEnabled = false;
  std::vector<WifiAccessPoint> accessPoints;  // over every wireless adapter
};

class ILinkBus {
 public:
  virtual ~ILinkBus() = default;
  // Nothing when the system bus cannot be reached at all.
  virtual std::optional<ModemManagerState> ModemManager() = 0;
  virtual std::optional<NetworkManagerState> NetworkManager() = 0;
};

}  // namespace torqwin::core
