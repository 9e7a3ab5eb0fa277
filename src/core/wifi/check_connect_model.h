// The "VCI Connect" page without its widgets (CCheckConnectDlg, hosted by the settings screen):
// joins the PC to the VCI's Wi-Fi network (named by its serial number), brings a module still in
// its factory state ("HF-LPT120") into service with 06 07, proves the link with a short command
// exchange and restarts the shell when the link must be built afresh.
//
// Connect and configure run as a chain of steps on the user-interface thread: Connect(),
// Configure() and Advance() return the delay after which the view calls Advance() again (a
// single-shot timer), or kCheckDone. The waits of the sequence (2000 ms after joining and
// between polls, 1300 ms and 300 ms after restarting the VCI into its loader) are timer steps;
// each step is at most one query of the wireless service or one VCI request, so the window keeps
// painting. The navigation stays disabled from the command until the refresh enables it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/state/session_values.h"
#include "core/vci/vci_commands.h"
#include "core/wifi/wireless.h"

namespace torqwin::core {

class IMessageBox;

inline constexpr int kCheckDone = -1;

// Text ids of the page.
inline constexpr uint32_t kTextSerialLabel = 0x10000108;  // "Serial No:"
inline constexpr uint32_t kTextStatusLabel = 0x10000213;  // "Status"
inline constexpr uint32_t kTextConnecting = 0x10080028;
inline constexpr uint32_t kTextConnectButton = 0x10080029;
inline constexpr uint32_t kTextNotFound = 0x20000253;
inline constexpr uint32_t kTextInRange = 0x20000254;
inline constexpr uint32_t kTextVciConnected = 0x20000255;
inline constexpr uint32_t kTextHelp = 0x20000257;
inline constexpr uint32_t kTextLegendNotFound = 0x20000258;  // formatted with the serial number
inline constexpr uint32_t kTextLegendInRange = 0x20000259;
inline constexpr uint32_t kTextLegendConnected = 0x20000260;
inline constexpr uint32_t kTextConfigureButton = 0x20000262;
inline constexpr uint32_t kTextFactoryConnected = 0x20000263;
inline constexpr uint32_t kTextBluetoothVci = 0x20000264;

// The text of one of the ids above in the current language, or its built-in English text.
std::string CheckConnectText(uint32_t id);

// The restart flag (settings::kRestartFlag): "1" makes the next start open the "VCI Connect"
// page. Reads the restart flag (default "0") and writes "0" back; true when it was "1".
bool TakeRestartFlag();

struct CheckConnectTimings {
  int connectTimerMs = 20;     // connect: first step
  int configureTimerMs = 100;  // configure: first step
  int joinWaitMs = 2000;       // after joining the VCI's network
  int pollWaitMs = 2000;       // before each of the polls
  int polls = 5;
  int checkWaitMs = 1300;  // CheckCommunication: after 00 FE 00, before the reads
  int configWaitMs = 300;  // WifiConfigCommand: after 00 FE 00, before 06 07
};

// What the model shows; the view implements it (user-interface thread).
class ICheckConnectView {
 public:
  virtual ~ICheckConnectView() = default;
  virtual void SetNavigationEnabled(bool enabled) = 0;
  virtual void SetConnectEnabled(bool enabled) = 0;
  virtual void SetConfigureEnabled(bool enabled) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
};

class CheckConnectModel {
 public:
  // `values`: the running diagnosis's (the connection leaves demonstration mode for its exchanges).
  CheckConnectModel(ICheckConnectView& view, IMessageBox& messageBox, SessionValues& values,
                    CheckConnectTimings timings = {});

  // Page creation: reads the serial number ("COMMON\LOGIN" / "SERIALNO", trimmed, upper case);
  // with one, the page is ready and the VCI counts as a Wi-Fi VCI when "COMMON\BTCONFIG" /
  // "ISBLUETOOTHDEV" (default "N") is exactly "N". Returns PageReady().
  bool Create();
  // Preparing the page each time its entry is chosen: a Bluetooth VCI ("ISBLUETOOTHDEV" exactly
  // "Y") is told that the Wi-Fi set-up is not needed.
  void Prepare();

  // Command 3014: returns the delay of the first step.
  int Connect();
  // Command 3015: returns the delay of the first step.
  int Configure();
  // Runs the next step; returns the delay of the one after it, or kCheckDone.
  int Advance();

  bool PageReady() const { return pageReady_; }
  bool WifiVci() const { return wifiVci_; }
  bool Busy() const { return phase_ != Phase::Idle; }
  bool FactoryConnected() const { return factoryConnected_; }
  const std::string& SerialNumber() const { return serialNumber_; }
  const WifiKeys& Keys() const { return keys_; }
  // The commands used for the VCI requests (tests shorten their waits).
  VciCommands& Commands() { return commands_; }

 private:
  enum class Phase {
    Idle,
    ConnectQuery,
    JoinRequery,
    Poll,
    ConfigureQuery,
    ConfigureSend,
    CheckSystemName,
    CheckDeviceInfo,
    CheckLinkVersion,
  };
  // What follows a refresh.
  enum class After { Nothing, ConfigureExchanged, ConfigureEnd };

  // The end of connect and configure: Connect enabled, then the refresh.
  int FinishCommand();
  int Refresh(After after);
  int CompleteRefresh(bool checked);
  int AfterRefresh();
  int ConfigureExchangeEnd();
  bool TryConnect();
  // The opening steps of an exchange: start text, demo mode left, link reset and opened,
  // 00 FE 00. True when the restart was sent.
  bool BeginExchange(std::string_view name);
  void EndExchange(std::string_view name);
  int Query(std::string_view name);

  ICheckConnectView& view_;
  IMessageBox& messageBox_;
  SessionValues& values_;
  CheckConnectTimings timings_;
  VciCommands commands_;
  WifiKeys keys_;
  std::string serialNumber_;
  bool pageReady_ = false;
  bool wifiVci_ = false;
  bool factoryConnected_ = false;

  Phase phase_ = Phase::Idle;
  After after_ = After::Nothing;
  int polls_ = 0;
  int lastQuery_ = 0;
  int refreshState_ = 0;
  bool linkOpened_ = false;
  bool leftDemo_ = false;
  bool checkOk_ = false;
};

}  // namespace torqwin::core
