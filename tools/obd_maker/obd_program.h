// The OBD-II diagnostic program's conversation with the shell: the menu of the standard
// services, the screens it fills from the adapter's answers (trouble codes, live data, freeze
// frame, readiness monitors, vehicle and adapter information) and the adapter settings. The
// display channel and the serial line are given from outside, so tests can run it whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "elm327.h"

namespace torqwin::obd {

// Sends one request (byte 3 = `flag`) and returns the shell's answer buffer; nothing when the
// shell has gone.
using Transport = std::function<std::optional<std::span<const uint8_t>>(uint8_t code, uint8_t flag,
                                                                        const std::vector<uint8_t>& payload)>;
using Log = std::function<void(const std::string&)>;

// The adapter settings of the make: "ADAPTER.txt" in the make folder, lines "DEVICE=..." and
// "BAUD=...". TORQWIN_OBD_DEVICE and TORQWIN_OBD_BAUD, when set, stand in for them.
struct AdapterSettings {
  std::string device = "/dev/ttyUSB0";
  int baud = 38400;
};
inline constexpr const char* kAdapterSettingsFile = "ADAPTER.txt";
AdapterSettings ReadAdapterSettings(const std::string& makeFolder);
bool WriteAdapterSettings(const std::string& makeFolder, const AdapterSettings& settings);
// Serial devices an adapter may be on: USB serial, ACM and Bluetooth serial ports that exist,
// then the usual names.
std::vector<std::string> CandidateDevices();

struct ProgramEnvironment {
  Transport send;
  Log log;
  // Opens the line to the adapter; nothing (and `error`) when the device cannot be opened.
  std::function<std::unique_ptr<IElmLine>(const AdapterSettings&, std::string* error)> openLine;
  ElmTimings timings;
};

// The whole diagnosis: 255, the menu until the user ends it, then 254. 0 when it ended
// normally, 1 when the shell went away.
int RunObdDiagnosis(const ProgramEnvironment& env);

// The texts of a failed request, for the message the user sees.
std::string StatusMessage(ElmStatus status);

}  // namespace torqwin::obd
