#include "core/wifi/check_connect_model.h"

#include <cstdio>
#include <utility>

#include "core/app/restart.h"
#include "core/common/message_box.h"
#include "core/log/comm_log.h"
#include "core/settings/settings_catalogue.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vci/vci_link.h"

namespace torqwin::core {

namespace {

constexpr uint8_t kLoaderRestart[] = {0x00, 0xFE, 0x00};

// "LinkMode ：%d，" (full-width colon and comma).
std::string LinkModeText(int state) {
  // The longest 32-bit number needs 9 + 3 + 11 + 3 bytes of UTF-8 and a terminating zero, 27 in
  // all, so nothing is cut off.
  char text[64];
  std::snprintf(text, sizeof text, "LinkMode \xEF\xBC\x9A%d\xEF\xBC\x8C", state);
  return text;
}

}  // namespace

std::string CheckConnectText(uint32_t id) {
  static constexpr std::pair<uint32_t, const char*> kFallbacks[] = {
      {kTextSerialLabel, "Serial No:"},
      {kTextStatusLabel, "Status"},
      {kTextConnecting, "Connecting, please wait..."},
      {kTextConnectButton, "Connect"},
      {kTextNotFound, "VCI not found"},
      {kTextInRange, "VCI network found"},
      {kTextVciConnected, "VCI connected"},
      {kTextHelp, "To connect over Wi-Fi, switch the VCI on, keep it near this PC and press Connect."},
      {kTextLegendNotFound, "The network of VCI %s is not in range: check that the VCI is switched on."},
      {kTextLegendInRange, "The VCI network is in range: press Connect to join it."},
      {kTextLegendConnected, "This PC is connected to the VCI and the communication works."},
      {kTextConfigureButton, "Configure"},
      {kTextFactoryConnected,
       "This PC is connected to the VCI's factory network. Press Configure to set up the VCI's Wi-Fi."},
      {kTextBluetoothVci, "This VCI is connected by Bluetooth or USB; the Wi-Fi setup is not needed."},
  };
  for (const auto& [textId, fallback] : kFallbacks)
    if (textId == id) return TextOr(id, fallback);
  // An id outside the table falls back to an empty text.
  return TextOr(id, "");
}

bool TakeRestartFlag() {
  const std::string flag = settings::Get(settings::kRestartFlag);
  // Reset once read; a flag that is already "0" (or missing) leaves the file untouched.
  if (flag != settings::kRestartFlag.defaultValue) settings::Set(settings::kRestartFlag, "0");
  return flag == "1";
}

CheckConnectModel::CheckConnectModel(ICheckConnectView& view, IMessageBox& messageBox, SessionValues& values,
                                     CheckConnectTimings timings)
    : view_(view), messageBox_(messageBox), values_(values), timings_(timings) {}

bool CheckConnectModel::Create() {
  serialNumber_ = NetworkName(settings::Get(settings::kSerialNumber));
  keys_ = ReadWifiKeys();
  pageReady_ = !serialNumber_.empty();
  wifiVci_ = pageReady_ && settings::Get(settings::kBluetoothVci) == "N";
  return pageReady_;
}

void CheckConnectModel::Prepare() {
  if (settings::Get(settings::kBluetoothVci) == "Y")
    messageBox_.PopMessage(CheckConnectText(kTextBluetoothVci), {.buttonCount = 1});
}

int CheckConnectModel::Query(std::string_view name) { return QueryAndStoreWifiState(name); }

int CheckConnectModel::Connect() {
  // A call during a running chain also gets kCheckDone and leaves phase_ alone, so here the value
  // does not mean that the chain has ended.
  if (!pageReady_ || Busy()) return kCheckDone;
  WriteCommLog("OnConnect() start");
  view_.SetNavigationEnabled(false);
  view_.SetConnectEnabled(false);
  view_.SetStatusText(CheckConnectText(kTextConnecting));
  phase_ = Phase::ConnectQuery;
  return timings_.connectTimerMs;
}

int CheckConnectModel::Configure() {
  if (!pageReady_ || Busy()) return kCheckDone;
  WriteCommLog("OnConfig() start");
  view_.SetNavigationEnabled(false);
  view_.SetConnectEnabled(false);
  view_.SetConfigureEnabled(false);
  view_.SetStatusText(CheckConnectText(kTextConnecting));
  phase_ = Phase::ConfigureQuery;
  return timings_.configureTimerMs;
}

int CheckConnectModel::Advance() {
  switch (phase_) {
    case Phase::Idle: return kCheckDone;

    case Phase::ConnectQuery: {
      // Without a query the refresh works from whatever state was stored last.
      if (!wifiVci_) return FinishCommand();
      const int state = Query(serialNumber_);
      if (state == kWifiInRange) {
        WriteCommLog("WIFISetProfile(SN)");
        // The join result is dropped: an accepted request does not yet mean a connection, so the
        // polls decide.
        if (IWirelessService* service = WirelessService()) JoinWifiNetwork(*service, serialNumber_, keys_);
        phase_ = Phase::JoinRequery;
        return timings_.joinWaitMs;
      }
      if (state == kWifiNotInRange) {
        WriteCommLog("WIFISetProfile(" + keys_.factorySsid + ")");
        IWirelessService* service = WirelessService();
        const int r = service != nullptr ? JoinWifiNetwork(*service, keys_.factorySsid, keys_) : kWifiNoService;
        factoryConnected_ = r == kWifiConnected || r == kWifiInRange;
        // The state describes the network named by the serial number, so it stays "not in range"
        // even after the factory network was joined. The refresh then skips the link check, and
        // factoryConnected_ alone brings up the Configure prompt.
        SetWifiState(kWifiNotInRange);
      }
      return FinishCommand();
    }

    case Phase::JoinRequery:
      // Queried once more before the polls; the result is not used.
      (void)Query(serialNumber_);
      polls_ = 0;
      phase_ = Phase::Poll;
      return timings_.pollWaitMs;

    case Phase::Poll: {
      // With the default timings the fifth and last poll comes about 2000 + 5 * 2000 = 12000 ms
      // after the join; a connection seen by the third poll ends the wait at about 8000 ms. Any
      // other state, even 0, just leads to the next poll.
      lastQuery_ = Query(serialNumber_);
      ++polls_;
      if (lastQuery_ == kWifiConnected) {
        WriteCommLog("WIFISetProfile(SN) OK");
      } else if (polls_ < timings_.polls) {
        return timings_.pollWaitMs;
      }
      SetWifiState(lastQuery_);
      return FinishCommand();
    }

    case Phase::ConfigureQuery: {
      if (!wifiVci_) return FinishCommand();
      const int state = Query(keys_.factorySsid);
      // A missing wireless service does not stop the configuration, since the link itself can
      // still be tried; a factory network that is merely in range does.
      if (state != kWifiConnected && state != kWifiNoService) return FinishCommand();
      if (!BeginExchange("WifiConfigCommand")) return ConfigureExchangeEnd();
      phase_ = Phase::ConfigureSend;
      return timings_.configWaitMs;
    }

    case Phase::ConfigureSend: commands_.WifiConfigCommand(); return ConfigureExchangeEnd();

    case Phase::CheckSystemName: {
      const bool ok = commands_.ReadSystemName().has_value();
      if (ok) WriteCommLog("02 00 06 05 ok");
      checkOk_ = ok;
      phase_ = Phase::CheckDeviceInfo;
      return 0;
    }
    case Phase::CheckDeviceInfo: {
      const bool ok = commands_.ReadDeviceInfo().has_value();
      if (ok) WriteCommLog("03 00 01 01 ok");
      // A failed read does not end the check: the remaining ones still run and log their own
      // success, while checkOk_ stays true only if all three answered.
      checkOk_ = checkOk_ && ok;
      phase_ = Phase::CheckLinkVersion;
      return 0;
    }
    case Phase::CheckLinkVersion: {
      const bool ok = commands_.ReadLinkVersion().has_value();
      if (ok) WriteCommLog(" 04 00 F0 F1 ok");
      checkOk_ = checkOk_ && ok;
      // Closes the link that Refresh() opened before the first read, whatever the reads gave.
      EndExchange("CheckCommunication");
      return CompleteRefresh(checkOk_);
    }
  }
  return kCheckDone;
}

int CheckConnectModel::FinishCommand() {
  view_.SetConnectEnabled(true);
  return Refresh(After::Nothing);
}

int CheckConnectModel::ConfigureExchangeEnd() {
  const bool opened = linkOpened_;
  EndExchange("WifiConfigCommand");
  IWirelessService* service = WirelessService();
  // The link is closed before its network is dropped. A successful disconnect stores 2, so the
  // refresh goes straight to its result; a failed one stores 3, so the refresh first tries the
  // link check.
  SetWifiState(service != nullptr ? DisconnectWifi(*service) : kWifiNoService);
  // The module has left its factory state and the shell restarts: the refresh that follows must
  // not ask for the configuration again.
  if (opened) factoryConnected_ = false;
  return Refresh(opened ? After::ConfigureExchanged : After::ConfigureEnd);
}

bool CheckConnectModel::BeginExchange(std::string_view name) {
  WriteCommLog(std::string(name) + "() start");
  leftDemo_ = values_.runMode == "1";
  if (leftDemo_) {
    values_.runMode = "0";
    settings::Set(settings::kDemoMode, false);
  }
  ResetLink();
  VciLink& link = GetLink();
  linkOpened_ = link.OpenLink();
  if (!linkOpened_) {
    WriteCommLog(std::string(name) + "() OpenPort error");
    return false;
  }
  return link.SendFrame(kLoaderRestart, sizeof kLoaderRestart) == static_cast<int>(sizeof kLoaderRestart);
}

void CheckConnectModel::EndExchange(std::string_view name) {
  if (linkOpened_) GetLink().AbortLink();
  ResetLink();
  if (leftDemo_) {
    values_.runMode = "1";
    settings::Set(settings::kDemoMode, true);
    leftDemo_ = false;
  }
  WriteCommLog(std::string(name) + "() stop");
}

// Waits for no answer: opening the link and sending the restart frame is the whole test. The
// exchange is closed at once so that Refresh() can begin its own for the reads.
bool CheckConnectModel::TryConnect() {
  const bool sent = BeginExchange("TryConnect");
  EndExchange("TryConnect");
  return sent;
}

int CheckConnectModel::Refresh(After after) {
  after_ = after;
  refreshState_ = WifiState();
  view_.SetConfigureEnabled(false);
  view_.SetConnectEnabled(true);
  if (refreshState_ == kWifiNoService) {
    WriteCommLog(LinkModeText(0));
    if (!TryConnect()) {
      // Neither a wireless service nor a VCI over the link: build everything afresh, and open
      // this page again on the next start.
      settings::Set(settings::kRestartFlag, "1");
      phase_ = Phase::Idle;
      RequestRestart();
      return kCheckDone;
    }
    refreshState_ = kWifiConnected;
    SetWifiState(kWifiConnected);
  }
  if (refreshState_ == kWifiConnected) {
    checkOk_ = false;
    if (BeginExchange("CheckCommunication")) {
      phase_ = Phase::CheckSystemName;
      return timings_.checkWaitMs;
    }
    EndExchange("CheckCommunication");
  }
  return CompleteRefresh(false);
}

// State 3 with a failed check shows the same text as state 2 and leaves Connect enabled for
// another try; only state 3 with a passed check disables it.
int CheckConnectModel::CompleteRefresh(bool checked) {
  uint32_t id = kTextNotFound;
  if (refreshState_ == kWifiInRange || refreshState_ == kWifiConnected) id = kTextInRange;
  if (refreshState_ == kWifiConnected && checked) {
    id = kTextVciConnected;
    view_.SetConnectEnabled(false);
  }
  const std::string text = CheckConnectText(id);
  view_.SetStatusText(text);
  WriteCommLog(LinkModeText(refreshState_) + text);
  if (factoryConnected_) {
    view_.SetConfigureEnabled(true);
    const std::string message = CheckConnectText(kTextFactoryConnected);
    WriteCommLog(message);
    // phase_ is not yet Idle here, so Connect() and Configure() refuse to start while the message
    // is being handled.
    messageBox_.PopMessage(message, {.buttonCount = 1});
  }
  view_.SetNavigationEnabled(true);
  return AfterRefresh();
}

int CheckConnectModel::AfterRefresh() {
  // Both members are reset before the switch because FinishCommand() starts another refresh, which
  // may set phase_ to its first read; resetting afterwards would stop that check.
  const After after = after_;
  after_ = After::Nothing;
  phase_ = Phase::Idle;
  switch (after) {
    case After::Nothing: return kCheckDone;
    case After::ConfigureExchanged:
      // The module now opens its own network: the shell restarts to build the link afresh.
      RequestRestart();
      return kCheckDone;
    // Clearing the flag first keeps the second refresh from prompting again, and its
    // After::Nothing ends the chain after that one round.
    case After::ConfigureEnd: factoryConnected_ = false; return FinishCommand();
  }
  return kCheckDone;
}

}  // namespace torqwin::core
