#include "core/wifi/wireless.h"

#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

namespace {

int g_wifiState = kWifiNoService;
// Not owned: the pointer is only stored, so the installer must keep the service alive while it is
// set.
IWirelessService* g_service = nullptr;

// Rank of a query result: connected over in range over not in range over nothing seen.
int Rank(int state) {
  switch (state) {
    case kWifiConnected: return 3;
    case kWifiInRange: return 2;
    case kWifiNotInRange: return 1;
    default: return 0;
  }
}

}  // namespace

WifiKeys ReadWifiKeys() {
  WifiKeys keys;
  const std::string key = settings::Get(settings::kWifiDefaultKey);
  const std::string ssid = settings::Get(settings::kWifiFactoryNetwork);
  if (!key.empty()) keys.defaultKey = key;
  if (!ssid.empty()) keys.factorySsid = ssid;
  return keys;
}

std::string WifiPassphrase(std::string_view networkName, std::string_view defaultKey) {
  constexpr size_t kLength = 8;
  if (networkName.size() < kLength) return std::string(defaultKey);
  // "ABC12345678" gives "12345678", and a name of exactly eight characters is used whole. Letters
  // keep the case they are passed in.
  return std::string(networkName.substr(networkName.size() - kLength));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string NetworkName(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // For "  ab12\r\n" first is 2 and the last kept position is 5, so 5 - 2 + 1 = 4 characters
  // remain and the result is "AB12".
  return UpperAscii(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

int QueryWifiState(IWirelessService& service, std::string_view name) {
  const auto adapters = service.Adapters();
  if (!adapters) return kWifiNoService;
  const std::string wanted = UpperAscii(name);
  int best = kWifiNoService;
  for (const std::string& adapter : *adapters) {
    const auto networks = service.Networks(adapter);
    // One unreadable list discards what earlier adapters reported, even a connection.
    if (!networks) return kWifiNoService;
    int result = kWifiNoService;
    for (const WifiNetwork& network : *networks) {
      if (UpperAscii(network.ssid) != wanted) {
        // Seeing only other networks proves that the adapter works; an empty list leaves the
        // result at 0.
        result = kWifiNotInRange;
        continue;
      }
      result = network.connected ? kWifiConnected : kWifiInRange;
      break;
    }
    if (Rank(result) > Rank(best)) best = result;
  }
  return best;
}

int JoinWifiNetwork(IWirelessService& service, std::string_view name, const WifiKeys& keys) {
  const auto adapters = service.Adapters();
  if (!adapters) return kWifiNoService;
  const std::string wanted = UpperAscii(name);
  for (const std::string& adapter : *adapters) {
    const auto networks = service.Networks(adapter);
    if (!networks) return kWifiNoService;
    for (const WifiNetwork& network : *networks) {
      if (UpperAscii(network.ssid) != wanted) continue;
      if (network.connected) return kWifiConnected;
      WifiCallResult result = WifiCallResult::Invalid;
      if (service.HasSavedConnection(network.ssid)) {
        result = service.ActivateSaved(adapter, network);
      } else {
        WifiProfile profile;
        profile.name = network.ssid;
        profile.ssid = network.ssid;
        profile.secured = network.secured;
        if (network.secured) profile.passphrase = WifiPassphrase(network.ssid, keys.defaultKey);
        profile.autoConnect = NetworkName(network.ssid) != NetworkName(keys.factorySsid);
        if (service.AddProfile(profile) != WifiCallResult::Ok) return kWifiProfileRefused;
        result = service.ActivateProfile(adapter, network, profile.name);
      }
      return result == WifiCallResult::Ok ? kWifiConnected : kWifiConnectRefused;
    }
  }
  return kWifiNotInRange;
}

int DisconnectWifi(IWirelessService& service) {
  const auto adapters = service.Adapters();
  if (!adapters || adapters->empty()) return kWifiNoService;
  // The state is derived from the call's result alone, without a new query.
  return service.Disconnect(adapters->front()) == WifiCallResult::Ok ? kWifiInRange : kWifiConnected;
}

int WifiState() { return g_wifiState; }
void SetWifiState(int state) { g_wifiState = state; }

IWirelessService* WirelessService() { return g_service; }
void SetWirelessService(IWirelessService* service) { g_service = service; }

int QueryWifiStateOf(std::string_view name) {
  return g_service != nullptr ? QueryWifiState(*g_service, NetworkName(name)) : kWifiNoService;
}

int QueryAndStoreWifiState(std::string_view name) {
  const int state = QueryWifiStateOf(name);
  // A failed query is stored too, so 0 replaces an earlier connected state.
  SetWifiState(state);
  return state;
}

}  // namespace torqwin::core
