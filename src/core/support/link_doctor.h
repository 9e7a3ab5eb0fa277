// The link doctor: why the VCI does not answer. It lists the serial devices, then checks the
// configured link one step after the other (the device and the user's right to open it, other
// programs holding it, ModemManager, the link library opening it, the VCI's identity and
// versions, the round trip over 20 pings with the receiver's error counters, and for a Wi-Fi
// link NetworkManager, the VCI's network and its signal). Each check ends in pass, warning or
// failure with one line saying what to do. Runs on a worker thread: it uses the process-wide
// link object (reset before and after), so nothing else may use the link meanwhile, and the
// caller leaves demonstration mode (run mode "1" sends nothing) on its own thread before it starts
// the doctor.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_catalogue.h"
#include "core/support/link_bus.h"
#include "core/support/serial_devices.h"
#include "core/vci/vci_link.h"

namespace torqwin::core {

class SettingsStore;

enum class CheckStatus { Pass, Warning, Failure, Skipped };

struct CheckResult {
  std::string name;
  CheckStatus status = CheckStatus::Skipped;
  std::string detail;
  std::string fix;  // empty when nothing is to be done
};

// The link as configured (settings::kVciTransport and the rest of its section in Config.xml;
// TORQWIN_VCI_DEVICE and TORQWIN_VCI_TCP override it, as they do for the link library).
struct ConfiguredLink {
  std::string transport{settings::kVciTransport.defaultValue};  // "serial" or "tcp"
  std::string device{settings::kVciDevice.defaultValue};
  int baud = settings::kVciBaud.defaultValue;
  std::string host{settings::kVciHost.defaultValue};
  std::string port{settings::kVciPort.defaultValue};
};
ConfiguredLink ReadConfiguredLink(const SettingsStore& settings);

struct PingFigures {
  int sent = 0;
  int answered = 0;
  double minimumMs = 0;
  double medianMs = 0;
  double maximumMs = 0;
};

struct LinkReport {
  std::string time;  // "2027-01-03 16:20:05 UTC"
  ConfiguredLink link;
  std::vector<SerialDevice> devices;
  std::vector<CheckResult> checks;
  // What the VCI said (empty when it did not).
  std::string serialNumber, firmwareVersion, loaderVersion, systemName;
  PingFigures pings;
  LinkCounters counters;
  uint32_t retries = 0;
  bool stopped = false;    // cancelled before the end
  bool linkWorks = false;  // the VCI answered its identity and at least one ping
};

struct LinkDoctorOptions {
  const SettingsStore* settings = nullptr;  // null: the process-wide store
  ILinkBus* bus = nullptr;                  // null: the bus checks say the bus cannot be reached
  int pings = 20;
  uint32_t loaderWaitMs = 1300;  // after 00 FE 00, before the identity commands
  uint32_t replyTimeoutMs = kDefaultReplyTimeoutMs;
  // The step being done, for a progress line (called on the worker thread).
  std::function<void(const std::string&)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

LinkReport RunLinkDoctor(const LinkDoctorOptions& options);

// The report as text, the same on standard output and on the settings page.
std::string FormatLinkReport(const LinkReport& report);
std::string StatusWord(CheckStatus status);

}  // namespace torqwin::core
