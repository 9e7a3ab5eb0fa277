/*
 * Diagnoses the configured VCI link step by step and collects one entry per finding, with a
 * suggested remedy where there is one. RunLinkDoctor builds a Doctor, whose Run reads the
 * configured link and picks the serial or the TCP path; the check methods share report_ and append
 * to it in the order they run. The link itself is the process-wide one from GetLink, which
 * CheckLink resets before and after use. Cancelling is polled between steps and inside the waits,
 * and leaves a report marked as stopped.
 */
#include "core/support/link_doctor.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "core/common/number_text.h"
#include "core/log/comm_log.h"
#include "core/settings/settings_store.h"
#include "core/support/support_texts.h"
#include "core/vci/vci_commands.h"

namespace torqwin::core {
namespace {

namespace txt = support_text;
using Clock = std::chrono::steady_clock;

constexpr int kServiceCapacity = 200;
// The limit itself still passes: 29 gives a warning, 30 does not.
constexpr int kWeakSignalPercent = 30;

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Tests the nine permission bits from owner read (0400) down to others' execute, so 0660 becomes
// "crw-rw----". The leading "c" is fixed because CheckDevice calls this only for a character
// device.
std::string ModeText(unsigned mode) {
  std::string s = "c---------";
  const char* marks = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (0400u >> i)) s[static_cast<size_t>(1 + i)] = marks[i];
  return s;
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buffer;
}

// Keeps subfolders, unlike BaseName: "/dev/serial/by-id/x" gives "serial/by-id/x" here and "x"
// there.
std::string DeviceName(const std::string& node) { return node.starts_with("/dev/") ? node.substr(5) : node; }

std::string BaseName(const std::string& node) {
  const auto slash = node.rfind('/');
  return slash == std::string::npos ? node : node.substr(slash + 1);
}

// The udev rule that keeps ModemManager away from a device.
std::string IgnoreRule(const std::optional<SerialDevice>& udevRecord, const std::string& node) {
  // With both ids the rule follows the device whatever port name it gets. Otherwise it can only
  // match the kernel name, such as "ttyUSB0", which may change when the device is plugged in
  // again.
  if (udevRecord && !udevRecord->vendorId.empty() && !udevRecord->productId.empty())
    return "ATTRS{idVendor}==\"" + udevRecord->vendorId + "\", ATTRS{idProduct}==\"" + udevRecord->productId +
           "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\" in /etc/udev/rules.d/99-torqwin-vci.rules";
  return "KERNEL==\"" + BaseName(node) + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\" in /etc/udev/rules.d/99-torqwin-vci.rules";
}

// Replaces each unprintable byte with "?", so the length stays the same. The cast is needed
// because std::isprint is undefined for negative char values.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return out;
}

// Used to judge whether a serial number was cut from the right place of a reply: four or more
// characters, all letters or digits.
bool Readable(const std::string& s) {
  return s.size() >= 4 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string MsText(double ms) { return FormatFixed(ms, 1); }

class Doctor {
 public:
  // Keeps a reference to the options, so they must outlive the Doctor. Without settings of their
  // own the process settings are used.
  explicit Doctor(const LinkDoctorOptions& options)
      : options_(options), settings_(options.settings ? *options.settings : Settings()) {}

  // Good for one call, since the report is moved out at the end. On the serial path the holders
  // and ModemManager are examined even when the device cannot be opened, because they may explain
  // why.
  LinkReport Run() {
    report_.time = NowText();
    report_.link = ReadConfiguredLink(settings_);
    Progress(txt::Get(txt::kDevices));
    report_.devices = ListSerialDevices();
    if (report_.link.transport == "tcp") {
      CheckLink();
      if (!Cancelled()) CheckWifi();
    } else {
      const bool openable = CheckDevice();
      if (!Cancelled()) CheckHolders();
      if (!Cancelled()) CheckModemManager();
      if (Cancelled()) return Stop();
      if (openable) {
        CheckLink();
      } else {
        // The skipped entry keeps the open step visible in the report when the device check has
        // already failed.
        Add(txt::Get(txt::kOpen), CheckStatus::Skipped, txt::Get(txt::kNotTried), "");
      }
    }
    if (Cancelled()) return Stop();
    return std::move(report_);
  }

 private:
  bool Cancelled() const { return options_.cancel && options_.cancel->load(); }
  // Keeps the entries made so far but clears linkWorks, which CheckLink may already have set when
  // the cancel comes during the Wi-Fi check.
  LinkReport Stop() {
    report_.stopped = true;
    report_.linkWorks = false;
    return std::move(report_);
  }
  void Progress(const std::string& step) {
    if (options_.progress) options_.progress(step);
  }
  void Add(std::string name, CheckStatus status, std::string detail, std::string fix) {
    report_.checks.push_back({std::move(name), status, std::move(detail), std::move(fix)});
  }

  std::string FoundDevices() const {
    std::string found;
    for (const auto& d : report_.devices) found += (found.empty() ? "" : ", ") + d.node;
    return found.empty() ? txt::Get(txt::kNoDevices) : found;
  }

  // Returns whether the device can be opened.
  bool CheckDevice() {
    const std::string name = txt::Get(txt::kDevice);
    const std::string& node = report_.link.device;
    Progress(name);
    const DeviceAccess a = CheckDeviceAccess(node);
    if (!a.exists) {
      // A Bluetooth serial port exists only while it is bound to the VCI's address.
      const bool rfcomm = BaseName(node).starts_with("rfcomm");
      // The number after "rfcomm" goes into the remedy: "/dev/rfcomm0" gives "0". Other missing
      // devices get the list of ports that were found.
      Add(name, CheckStatus::Failure, txt::Get(txt::kDeviceMissing, {node}),
          rfcomm ? txt::Get(txt::kDeviceRfcommFix, {BaseName(node).substr(6)})
                 : txt::Get(txt::kDeviceMissingFix, {FoundDevices()}));
      return false;
    }
    if (!a.characterDevice) {
      Add(name, CheckStatus::Failure, txt::Get(txt::kDeviceNotChar, {node}),
          txt::Get(txt::kDeviceMissingFix, {FoundDevices()}));
      return false;
    }
    const std::string mode = ModeText(a.mode);
    if (a.canOpen) {
      Add(name, CheckStatus::Pass, txt::Get(txt::kDeviceOk, {node, mode, a.owner, a.group}), "");
      return true;
    }
    if (a.openError == EACCES || a.openError == EPERM) {
      std::string fix;
      // 060 is read and write for the group. Mode 0600 therefore asks for a mode change; 0660 asks
      // for a new login if the user is in the group but the session is not, and otherwise for
      // joining the group.
      if ((a.mode & 060) != 060)
        fix = txt::Get(txt::kDeviceModeFix, {a.group, a.user});
      else if (a.userInGroup && !a.groupInSession)
        fix = txt::Get(txt::kDeviceRelogFix, {a.group, a.user});
      else
        fix = txt::Get(txt::kDeviceJoinFix, {a.group, a.user});
      Add(name, CheckStatus::Failure, txt::Get(txt::kDeviceDenied, {node, a.user, mode, a.owner, a.group}), fix);
      return false;
    }
    if (a.openError == EBUSY) {
      Add(name, CheckStatus::Failure, txt::Get(txt::kDeviceBusy, {node}), txt::Get(txt::kDeviceBusyFix));
      return false;
    }
    // What is left is any other open error, shown with the system's own text for it.
    Add(name, CheckStatus::Failure, txt::Get(txt::kDeviceError, {node, std::strerror(a.openError)}),
        txt::Get(txt::kDeviceMissingFix, {FoundDevices()}));
    return false;
  }

  void CheckHolders() {
    const std::string name = txt::Get(txt::kHolders);
    const std::string& node = report_.link.device;
    Progress(name);
    // Affects only the wording of a pass; holders that were found are reported as a failure either
    // way.
    bool incomplete = false;
    const auto holders = ProcessesHolding(node, &incomplete);
    if (holders.empty()) {
      Add(name, CheckStatus::Pass,
          incomplete ? txt::Get(txt::kHoldersNoneIncomplete, {report_.link.device})
                     : txt::Get(txt::kHoldersNone, {node}),
          "");
      return;
    }
    // Three lists are built for two texts: holders a (12) and b (34) give "a (PID 12), b (PID 34)"
    // for the finding, and "a, b" with "12 34" for the remedy.
    std::string who;
    std::string names;
    std::string pids;
    for (const auto& h : holders) {
      const std::string label = (h.name.empty() ? std::string("?") : h.name) + " (PID " + std::to_string(h.pid) + ")";
      who += (who.empty() ? "" : ", ") + label;
      names += (names.empty() ? "" : ", ") + (h.name.empty() ? std::string("?") : h.name);
      pids += (pids.empty() ? "" : " ") + std::to_string(h.pid);
    }
    Add(name, CheckStatus::Failure, txt::Get(txt::kHoldersFound, {node, who}),
        txt::Get(txt::kHoldersFix, {names, pids}));
  }

  void CheckModemManager() {
    const std::string name = txt::Get(txt::kModemManager);
    const std::string& node = report_.link.device;
    Progress(name);
    const std::optional<ModemManagerState> mm = options_.bus ? options_.bus->ModemManager() : std::nullopt;
    // No bus object and no answer from the bus end up here alike. It is a warning because nothing
    // was learnt about the port.
    if (!mm) {
      Add(name, CheckStatus::Warning, txt::Get(txt::kMmNoBus), "");
      return;
    }
    if (!mm->running) {
      Add(name, CheckStatus::Pass, txt::Get(txt::kMmNotRunning), "");
      return;
    }
    const auto udevRecord = SerialDeviceOf(node);
    const std::string fix = txt::Get(txt::kMmFix, {IgnoreRule(udevRecord, node)});
    const std::string full = DeviceName(node);
    const std::string base = BaseName(node);
    // The port is compared with the node's full path, its path below /dev and its last part, so it
    // matches whichever form the bus reports.
    const bool claimed = std::any_of(mm->claimedPorts.begin(), mm->claimedPorts.end(), [&](const std::string& port) {
      return port == full || port == base || port == node;
    });
    // Tested before the ignore mark: a port ModemManager already holds is a failure even if udev
    // says it should be ignored.
    if (claimed) {
      Add(name, CheckStatus::Failure, txt::Get(txt::kMmClaimed, {node}), fix);
    } else if (udevRecord && udevRecord->modemManagerIgnores) {
      Add(name, CheckStatus::Pass, txt::Get(txt::kMmIgnores, {node}), "");
    } else {
      Add(name, CheckStatus::Warning, txt::Get(txt::kMmMayProbe, {node}), fix);
    }
  }

  // One request with one retry on a time-out.
  std::optional<std::vector<uint8_t>> Ask(VciCommands& commands, std::initializer_list<uint8_t> payload) {
    const std::vector<uint8_t> bytes(payload);
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Counted as the second attempt starts, so a request adds one retry at most, whether or not
      // that attempt is answered.
      if (attempt > 0) ++report_.retries;
      auto reply = commands.Exchange(bytes, kServiceCapacity);
      if (reply) return reply;
      // Spares a cancelled run the second time-out.
      if (Cancelled()) break;
    }
    return std::nullopt;
  }

  // Opens the link, asks the VCI who it is, then measures round trips. A failure to open or
  // complete silence ends it early; a partial identity does not.
  void CheckLink() {
    const bool tcp = report_.link.transport == "tcp";
    const std::string openName = txt::Get(txt::kOpen);
    Progress(openName);
    // Reset first, so the reference taken next is to the link after the reset. Finish resets it
    // again, so the reference is not used after that.
    ResetLink();
    VciLink& link = GetLink();
    link.SetTimeoutMs(options_.replyTimeoutMs);
    // Makes the counters shown by AddCounters those of this check alone.
    link.ResetCounters();
    WriteCommLog("LinkCheck() start");
    if (!link.HasConnection()) {
      Add(openName, CheckStatus::Failure, txt::Get(txt::kNoLibrary, {link.LoadError()}), txt::Get(txt::kNoLibraryFix));
      Finish();
      return;
    }
    if (!link.OpenLink()) {
      Add(openName, CheckStatus::Failure, txt::Get(txt::kOpenFailed), txt::Get(txt::kOpenFailedFix));
      WriteCommLog("LinkCheck() OpenPort error");
      Finish();
      return;
    }
    Add(openName, CheckStatus::Pass,
        tcp ? txt::Get(txt::kOpenOkTcp, {report_.link.host, report_.link.port})
            : txt::Get(txt::kOpenOk, {std::to_string(report_.link.baud)}),
        "");

    VciCommands commands;
    const std::string identityName = txt::Get(txt::kIdentity);
    Progress(identityName);
    static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
    link.SendFrame(kRestart, sizeof kRestart);
    // Gives the VCI time after the restart frame before the first question. The wait ends early on
    // a cancel, hence the test that follows.
    SleepFor(options_.loaderWaitMs);
    if (Cancelled()) return Abort(link);

    // All three are asked even if the first gets no reply, so a partly answering VCI can be told
    // from a silent one. Silence costs six exchanges, two for each request.
    const auto systemReply = Ask(commands, {0x00, 0x06});
    const auto infoReply = Ask(commands, {0x00, 0x01});
    const auto versionReply = Ask(commands, {0x00, 0xF0});
    if (systemReply) report_.systemName = Printable(ParseSystemName(*systemReply));
    std::optional<LoaderInfo> loader;
    // A reply that is too short leaves the loader empty and is not parsed, yet it still counts as
    // an answer in the test for silence below.
    if (infoReply && infoReply->size() >= kDeviceInfoMinLength) loader = ParseLoaderInfo(*infoReply);
    if (loader) {
      report_.loaderVersion = loader->loaderVersion;
      // A VCI still in its communication program answers with the launch layout (the serial
      // number from byte 13); the loader's layout carries ten characters from byte 5.
      const auto launch = ParseDeviceInfo(*infoReply);
      // The launch layout is used only when the loader's number is not readable and the launch
      // layout could be parsed; otherwise the loader's number stays, readable or not.
      report_.serialNumber = Readable(loader->serialNumber) || !launch ? loader->serialNumber : launch->serialNumber;
      report_.serialNumber = Printable(report_.serialNumber);
    }
    if (versionReply) report_.firmwareVersion = ParseLinkVersion(*versionReply).value_or("");
    const bool identity = systemReply && loader && versionReply;
    const std::string unknown = txt::Get(txt::kUnknown);
    auto orUnknown = [&](const std::string& s) { return s.empty() ? unknown : s; };
    const std::string facts =
        txt::Get(txt::kIdentityOk, {orUnknown(report_.serialNumber), orUnknown(report_.firmwareVersion),
                                    orUnknown(report_.loaderVersion), orUnknown(report_.systemName)});
    // Aborting skips the round trips, which would only time out as well. The counters are added
    // first, while the link they come from has not been reset.
    if (!systemReply && !infoReply && !versionReply) {
      Add(identityName, CheckStatus::Failure, txt::Get(txt::kSilent), txt::Get(txt::kSilentFix));
      WriteCommLog("LinkCheck() no answer");
      AddCounters();
      return Abort(link);
    }
    Add(identityName, identity ? CheckStatus::Pass : CheckStatus::Warning,
        identity ? facts : txt::Get(txt::kPartial, {facts}), identity ? "" : txt::Get(txt::kSilentFix));

    const std::string tripName = txt::Get(txt::kRoundTrip);
    Progress(tripName);
    std::vector<double> times;
    // Counts pings, not attempts: one that is answered on its retry counts as answered, and its
    // time includes the time-out before it.
    for (int i = 0; i < options_.pings && !Cancelled(); ++i) {
      ++report_.pings.sent;
      const auto start = Clock::now();
      const auto reply = Ask(commands, {0x00, 0x06});
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (reply) times.push_back(ms);
    }
    // A cancelled series is dropped whole, so no figures from part of the pings appear as a
    // result.
    if (Cancelled()) return Abort(link);
    report_.pings.answered = static_cast<int>(times.size());
    if (!times.empty()) {
      std::sort(times.begin(), times.end());
      report_.pings.minimumMs = times.front();
      report_.pings.maximumMs = times.back();
      const size_t n = times.size();
      // Needs the sorted times. For 2, 3, 9 the median is 3; for 2, 3, 5, 9 it is (3 + 5) / 2 = 4.
      report_.pings.medianMs = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
      const CheckStatus status =
          report_.pings.answered == report_.pings.sent ? CheckStatus::Pass : CheckStatus::Warning;
      Add(tripName, status,
          txt::Get(txt::kPings,
                   {std::to_string(report_.pings.answered), std::to_string(report_.pings.sent),
                    MsText(report_.pings.minimumMs), MsText(report_.pings.medianMs), MsText(report_.pings.maximumMs)}),
          status == CheckStatus::Pass ? "" : txt::Get(txt::kPingsFix));
    } else {
      // Also reached when options_.pings is 0, since nothing was sent and nothing answered.
      Add(tripName, CheckStatus::Failure, txt::Get(txt::kPingsNone, {std::to_string(report_.pings.sent)}),
          txt::Get(txt::kPingsFix));
    }
    AddCounters();
    // One answered ping is enough, but the identity must be complete. Lost pings and error
    // counters give warnings without clearing this flag.
    report_.linkWorks = identity && report_.pings.answered > 0;
    link.CloseLink();
    WriteCommLog(report_.linkWorks ? "LinkCheck() ok" : "LinkCheck() error");
    Finish();
  }

  // Must run before Finish, which resets the link the counters are read from.
  void AddCounters() {
    report_.counters = GetLink().Counters();
    const auto& c = report_.counters;
    // Retries count too. If only time-outs or retries occurred, the remedy is the one for lost
    // replies; a single bad sum or length selects the other one.
    const bool clean = c.badSums == 0 && c.badLengths == 0 && c.timeouts == 0 && report_.retries == 0;
    Add(txt::Get(txt::kErrors), clean ? CheckStatus::Pass : CheckStatus::Warning,
        txt::Get(txt::kCounters, {std::to_string(c.badSums), std::to_string(c.badLengths), std::to_string(c.timeouts),
                                  std::to_string(report_.retries)}),
        clean                                 ? ""
        : c.badSums == 0 && c.badLengths == 0 ? txt::Get(txt::kCountersLostFix)
                                              : txt::Get(txt::kCountersFix));
  }

  void Abort(VciLink& link) {
    link.AbortLink();
    Finish();
  }

  // Each way out of CheckLink passes here, directly or through Abort, so every "start" in the log
  // gets its "stop" and the link is left reset.
  void Finish() {
    ResetLink();
    WriteCommLog("LinkCheck() stop");
  }

  // Sleeps in slices of 10 ms so that a cancel is noticed soon. The steady clock keeps the wait
  // right when the system time is changed.
  void SleepFor(uint32_t ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && !Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Adds findings only and leaves linkWorks as CheckLink set it. With wireless switched off it
  // still goes on to look for the VCI's network.
  void CheckWifi() {
    const std::string nmName = txt::Get(txt::kNetworkManager);
    Progress(nmName);
    const std::optional<NetworkManagerState> nm = options_.bus ? options_.bus->NetworkManager() : std::nullopt;
    if (!nm) {
      Add(nmName, CheckStatus::Warning, txt::Get(txt::kMmNoBus), "");
      return;
    }
    if (!nm->running) {
      Add(nmName, CheckStatus::Failure, txt::Get(txt::kNmNotRunning), txt::Get(txt::kNmNotRunningFix));
      return;
    }
    Add(nmName, nm->wirelessEnabled ? CheckStatus::Pass : CheckStatus::Failure,
        txt::Get(txt::kNmState, {std::to_string(nm->state), txt::Get(nm->wirelessEnabled ? txt::kOn : txt::kOff)}),
        nm->wirelessEnabled ? "" : txt::Get(txt::kNmWifiOff));

    // The serial number doubles as the network name; the stored Wi-Fi network is used only when
    // there is no serial number.
    std::string network = settings::Get(settings::kSerialNumber, settings_);
    if (network.empty()) network = settings::Get(settings::kWifiNetwork, settings_);
    const std::string wanted = Upper(network);
    const WifiAccessPoint* best = nullptr;
    for (const auto& ap : nm->accessPoints) {
      if (Upper(ap.ssid) != wanted) continue;
      // A joined access point beats a stronger one that is not joined: active at 40 percent wins
      // over inactive at 80. Between two alike in that, the stronger wins.
      if (!best || (ap.active && !best->active) || (ap.active == best->active && ap.strength > best->strength))
        best = &ap;
    }
    const std::string netName = txt::Get(txt::kVciNetwork);
    const std::string signalName = txt::Get(txt::kSignal);
    if (!best) {
      Add(netName, CheckStatus::Failure, txt::Get(txt::kNetAbsent, {network}), txt::Get(txt::kNetAbsentFix));
      Add(signalName, CheckStatus::Skipped, txt::Get(txt::kSignalUnknown), "");
      return;
    }
    if (best->active)
      Add(netName, CheckStatus::Pass, txt::Get(txt::kNetJoined, {network}), "");
    else
      Add(netName, CheckStatus::Failure, txt::Get(txt::kNetInRange, {network}), txt::Get(txt::kNetJoinFix));
    const bool weak = best->strength < kWeakSignalPercent;
    Add(signalName, weak ? CheckStatus::Warning : CheckStatus::Pass,
        txt::Get(txt::kSignalValue, {std::to_string(best->strength)}), weak ? txt::Get(txt::kSignalWeakFix) : "");
  }

  const LinkDoctorOptions& options_;
  const SettingsStore& settings_;
  LinkReport report_;
};

}  // namespace

// Starts from the stored settings and lets the environment override them. TORQWIN_VCI_DEVICE comes
// first; TORQWIN_VCI_TCP is looked at only when the former is unset or empty.
ConfiguredLink ReadConfiguredLink(const SettingsStore& store) {
  ConfiguredLink link;
  link.transport = Lower(settings::Get(settings::kVciTransport, store));
  link.device = settings::Get(settings::kVciDevice, store);
  link.baud = settings::Get(settings::kVciBaud, store);
  link.host = settings::Get(settings::kVciHost, store);
  link.port = settings::Get(settings::kVciPort, store);
  if (const char* device = std::getenv("TORQWIN_VCI_DEVICE"); device && *device) {
    link.transport = "serial";
    link.device = device;
  } else if (const char* tcp = std::getenv("TORQWIN_VCI_TCP"); tcp && *tcp) {
    const std::string value = tcp;
    // Split at the last colon, so "[::1]:8000" gives host "[::1]" and port "8000". A value without
    // a host or a port, such as "host:" or ":80", is ignored and the stored settings stay.
    const auto colon = value.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
      link.transport = "tcp";
      link.host = value.substr(0, colon);
      link.port = value.substr(colon + 1);
    }
  }
  // Any other stored word becomes "serial", so the tests for "tcp" elsewhere have just two cases
  // to tell apart.
  if (link.transport != "tcp") link.transport = "serial";
  return link;
}

LinkReport RunLinkDoctor(const LinkDoctorOptions& options) { return Doctor(options).Run(); }

}  // namespace torqwin::core
