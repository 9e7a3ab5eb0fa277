// The VCI command set: one payload per request frame, one reply frame per answer (see
// vci_link.h). Restarting the VCI into a program page, listing its programs, writing the
// communication program "LINK.bin" into page 8, reading device information, system name and link
// version, selecting the vehicle family and configuring the Wi-Fi module.
//
// Every step of every exchange writes one entry to the communication log ("Commlog.dat"). All
// calls run on the user-interface thread and block it for the waits and replies they involve;
// the waits are settable (VciTimings) so that tests and tools can shorten them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

inline constexpr const char* kLinkImageName = "LINK.bin";
inline constexpr uint8_t kLoaderPage = 0;
inline constexpr uint8_t kLinkPage = 8;
inline constexpr uint16_t kCapabilityLongOffsets = 0x8000;  // chunk command 00 08 (32-bit offsets)
inline constexpr size_t kMaxProgramEntries = 8;
inline constexpr size_t kChunkBytes = 256;
inline constexpr size_t kLinkImageVersionOffset = 1024;
inline constexpr size_t kLinkImageMinSizeForVersion = 3328;
inline constexpr size_t kDeviceInfoMinLength = 15;

// Progress of the firmware download; implemented by the launch screen (on the user-interface
// thread, called from inside Download).
class IDownloadProgress {
 public:
  virtual ~IDownloadProgress() = default;
  virtual void ShowProgress() {}
  virtual void SetProgressRange(int low, int high) { (void)low, (void)high; }
  virtual void SetProgress(int value) = 0;
  virtual void SetStatusText(std::string_view text) { (void)text; }
};

// The pauses of the command sequences, in milliseconds.
struct VciTimings {
  uint32_t runProgramWaitMs = 500;        // after 00 FE pp before reading its reply
  uint32_t chunkPauseMs = 10;             // after each accepted chunk
  uint32_t serviceReadWaitMs = 1300;      // after 00 FE 00 before 00 06, 00 01, 00 F0
  uint32_t wifiConfigWaitMs = 300;        // after 00 FE 00 before 06 07
  uint32_t launchRestartWaitMs = 2000;    // launch screen: after 00 FE 00, before closing
  uint32_t launchDeviceInfoWaitMs = 300;  // launch screen: after opening, before 00 01
};

// Version of a communication program image: unsigned 32-bit little-endian at offset 1024; 0 for
// an image shorter than 3328 bytes.
uint32_t LinkImageVersion(std::span<const uint8_t> image);
// The same for a file; 0 when it cannot be read.
uint32_t LinkImageFileVersion(const std::string& path);
// "LINK.bin" of the program folder.
std::string LinkImagePath();

// Family byte of 05 01 00 vv for a make (the make folder's name).
uint8_t VehicleFamilyByte(std::string_view makeName);

// The BCD digits of a byte: high nibble then low nibble, each as a decimal number.
std::string BcdDigits(uint8_t byte);

// Device information as the launch screen reads it.
struct DeviceInfo {
  uint16_t capabilityWord = 0;  // bytes 1-2, high byte first
  std::string hardwareVersion;  // "BCD(1)BCD(2).BCD(3)BCD(4)"
  std::string softwareVersion;  // bytes 5-8, shown the same way
  std::string productionDate;   // "BCD(9)BCD(10)/BCD(11)/BCD(12)"
  std::string serialNumber;     // zero-terminated from byte 13
};
std::optional<DeviceInfo> ParseDeviceInfo(std::span<const uint8_t> reply);

// Device information as the version dialog and the connection check read it (loader layout).
struct LoaderInfo {
  std::string loaderVersion;  // BCD digits of bytes 3 and 4
  std::string serialNumber;   // bytes 5-14 (cut at a zero byte)
};
std::optional<LoaderInfo> ParseLoaderInfo(std::span<const uint8_t> reply);

// System name: the reply from byte 1 on (cut at a zero byte).
std::string ParseSystemName(std::span<const uint8_t> reply);
// Link version as shown: "6" + the second to fourth of the BCD digits of bytes 7 and 8.
std::optional<std::string> ParseLinkVersion(std::span<const uint8_t> reply);

class VciCommands {
 public:
  explicit VciCommands(VciTimings timings = {});

  void SetTimings(const VciTimings& timings) { timings_ = timings; }
  const VciTimings& Timings() const { return timings_; }
  void SetProgress(IDownloadProgress* progress) { progress_ = progress; }
  // Capability word of the device information (bit 15: 32-bit chunk offsets).
  void SetCapabilityWord(uint16_t word) { capabilityWord_ = word; }
  uint16_t CapabilityWord() const { return capabilityWord_; }
  // Vehicle data directory of the make being launched; only chooses Download's log texts.
  void SetVehicleDataDirectory(std::string folder) { vehicleDataDirectory_ = std::move(folder); }

  // Each of these opens the link, exchanges and closes (or aborts) it.
  int QueryMcuVersionList(std::array<uint8_t, kMaxProgramEntries>& pages,
                          std::array<uint32_t, kMaxProgramEntries>& versions);
  bool DownloadPage(uint8_t page);
  bool RunMcuProgram(uint8_t page);
  // Brings the communication program in page 8 to `required` (the version of "LINK.bin").
  bool Download(uint32_t required);
  bool SelectVehicleFamily(std::string_view makeName);

  // One request and its reply on a link the caller has opened. Nothing on a failed send, a
  // time-out or a reply too long for `capacity`.
  std::optional<std::vector<uint8_t>> Exchange(std::span<const uint8_t> payload, int capacity);
  // 00 01; nothing when the reply is shorter than 15 bytes.
  std::optional<std::vector<uint8_t>> ReadDeviceInfo();
  // 00 06; any reply.
  std::optional<std::vector<uint8_t>> ReadSystemName();
  // 00 F0; any reply.
  std::optional<std::vector<uint8_t>> ReadLinkVersion();
  // 06 07 on an opened link; any reply is success. Logs its first three bytes.
  bool WifiConfigCommand();

  // The launch screen's loader restart: open, 00 FE 00, wait, close. A failure is only logged.
  bool GetSerialNumber();
  // The launch screen's device-information read (open, wait, 00 01, close). Sets the capability
  // word on success.
  std::optional<DeviceInfo> ReadLaunchDeviceInfo();
  // The Wi-Fi module configuration exchange: reset and open the link, 00 FE 00, wait, 06 07,
  // abort. `opened` tells whether the link could be opened.
  bool WifiConfigExchange(bool* opened = nullptr);

 private:
  bool SendPayload(std::span<const uint8_t> payload);
  void Pause(uint32_t ms) const;
  void PostProgress(int value);

  VciTimings timings_;
  IDownloadProgress* progress_ = nullptr;
  uint16_t capabilityWord_ = 0;
  std::string vehicleDataDirectory_;
};

// What the version-information dialog shows. An empty optional is shown as "Unknown".
struct VersionInfo {
  bool readAttempted = false;  // false: the Wi-Fi VCI's network is neither connected nor absent
  int wifiState = 0;
  std::optional<std::string> systemName;
  std::optional<std::string> loaderVersion;
  std::optional<std::string> serialNumber;
  std::optional<std::string> linkVersion;
  // The serial number read differs from the stored one (or none is stored): the caller stores
  // it as "COMMON\LOGIN" / "SERIALNO" and as "COMMON\WIFI" / "SSID".
  bool storeSerialNumber = false;
};

struct VersionInfoRequest {
  bool wifiVci = true;                    // "COMMON\BTCONFIG" / "ISBLUETOOTHDEV" is "N"
  std::function<int()> queryWifiState;    // state of the "COMMON\WIFI" / "SSID" network
  std::string storedSerialNumber;         // "COMMON\LOGIN" / "SERIALNO"
  std::function<bool()> isDemoMode;       // run mode "1"
  std::function<void(bool)> setDemoMode;  // sets the run mode (and "COMMON\DEMOMODE" / "MODE")
};

// The reads of the version-information dialog: reset the link, open it, restart the VCI into
// its loader, wait, then system name, device information and link version; abort and reset the
// link. A failed step leaves it and every later field empty.
VersionInfo ReadVersionInfo(VciCommands& commands, const VersionInfoRequest& request);

}  // namespace torqwin::core
