// The wireless side of the VCI connection: which state the VCI's network is in, joining it and
// leaving it. The decisions live here; the operating system's wireless service is reached
// through IWirelessService, which the user-interface layer implements once (NetworkManager over
// D-Bus on Linux). Every call of the service is bounded by a time-out of its own.
//
// Wi-Fi states (process-wide, see WifiState()):
//   0 no wireless service or adapter, or a query failed
//   1 the named network is not in range
//   2 in range but not connected; also the result of a successful disconnect
//   3 connected, or a connection request was accepted; also the result of a failed disconnect
//   4 a connection request was refused
//   9 the connection profile was refused
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

inline constexpr int kWifiNoService = 0;
inline constexpr int kWifiNotInRange = 1;
inline constexpr int kWifiInRange = 2;
inline constexpr int kWifiConnected = 3;
inline constexpr int kWifiConnectRefused = 4;
inline constexpr int kWifiProfileRefused = 9;

// One network an adapter sees.
struct WifiNetwork {
  std::string ssid;        // the network name as the adapter reports it
  std::string handle;      // the service's own reference (an access point path)
  bool connected = false;  // the adapter's active network is this one
  bool secured = false;    // privacy or WPA/RSN flags are set
};

// The connection profile handed to the service for a network without a saved connection:
// infrastructure mode, WPA-PSK with `passphrase` when `secured`, open otherwise.
struct WifiProfile {
  std::string name;  // connection id, equal to the network name
  std::string ssid;
  bool secured = false;
  std::string passphrase;  // empty for an open network; never logged or shown
  // Whether the system may join the network on its own. Off for the factory network: anyone can
  // open a network of that name, and the shell joins it itself when it needs the VCI.
  bool autoConnect = true;
};

enum class WifiCallResult { Invalid = 0, Ok, Refused };

// The operating system's wireless service. Every method is one bounded exchange with it.
class IWirelessService {
 public:
  virtual ~IWirelessService() = default;
  // The wireless adapters, in the service's order; nothing when the service is not there or the
  // list cannot be read.
  virtual std::optional<std::vector<std::string>> Adapters() = 0;
  // The networks `adapter` sees; nothing when the list cannot be read.
  virtual std::optional<std::vector<WifiNetwork>> Networks(const std::string& adapter) = 0;
  // Whether a saved connection exists for the network named `ssid` (upper-case comparison).
  virtual bool HasSavedConnection(const std::string& ssid) = 0;
  // Activates the saved connection of `network.ssid` on `adapter`.
  virtual WifiCallResult ActivateSaved(const std::string& adapter, const WifiNetwork& network) = 0;
  // Saves `profile`, replacing a saved connection of the same name.
  virtual WifiCallResult AddProfile(const WifiProfile& profile) = 0;
  // Activates the profile saved by AddProfile on `adapter` for `network`.
  virtual WifiCallResult ActivateProfile(const std::string& adapter, const WifiNetwork& network,
                                         const std::string& profileName) = 0;
  virtual WifiCallResult Disconnect(const std::string& adapter) = 0;
};

// The built-in key and factory network name, kept as settings with the built-in values.
struct WifiKeys {
  std::string defaultKey{settings::kWifiDefaultKey.defaultValue};
  std::string factorySsid{settings::kWifiFactoryNetwork.defaultValue};
};
// settings::kWifiDefaultKey and kWifiFactoryNetwork, each with its default when missing or empty.
WifiKeys ReadWifiKeys();

// The passphrase of a VCI network: its last eight characters; a name shorter than eight
// characters uses `defaultKey`.
std::string WifiPassphrase(std::string_view networkName, std::string_view defaultKey);

// Upper-case copy (ASCII), as network names are compared.
std::string UpperAscii(std::string_view text);
// A network name as read from the settings: without surrounding white space, in upper case.
std::string NetworkName(std::string_view text);

// State of the network `name` over every adapter. The best result over all adapters is kept
// (connected over in range over not in range), so that a second adapter that does not see the
// network cannot hide it. 0 without a service or adapter, when a list cannot be read, or when no
// adapter sees any network.
int QueryWifiState(IWirelessService& service, std::string_view name);
// Joins the network `name`: 3 when already connected or when the service accepted the
// connection request, 4 when it refused it, 9 when it refused the profile, 1 when no adapter
// sees the network, 0 without a service.
int JoinWifiNetwork(IWirelessService& service, std::string_view name, const WifiKeys& keys);
// Disconnects the first adapter: 2 on success, 3 on failure, 0 without a service or adapter.
int DisconnectWifi(IWirelessService& service);

// The process-wide Wi-Fi state (user-interface thread).
int WifiState();
void SetWifiState(int state);

// The service the shell uses; installed by the user interface at start-up. Without one every
// query answers 0 (no wireless service).
IWirelessService* WirelessService();
void SetWirelessService(IWirelessService* service);
// QueryWifiState of NetworkName(`name`) through WirelessService(); 0 without one.
int QueryWifiStateOf(std::string_view name);
// The same, stored as the process-wide state.
int QueryAndStoreWifiState(std::string_view name);

}  // namespace torqwin::core
