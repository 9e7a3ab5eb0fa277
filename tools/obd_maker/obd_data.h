// What the standard OBD-II answers mean: the mode-01 parameters with their formulas and units,
// the support bitmaps, trouble codes (SAE J2012 letters and digits), the readiness monitors and
// the vehicle information of mode 09. Pure functions over the bytes of one control unit's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::obd {

// One mode-01 parameter: its number, the data bytes it takes, its English name, its unit
// (metric: the shell converts to imperial), the decimals shown, and its formula over the bytes
// A, B, C, D.
struct PidInfo {
  uint8_t pid;
  uint8_t bytes;
  const char* name;
  const char* unit;
  int decimals;
  double (*formula)(const uint8_t* d);
};

// The parameters this program decodes, by number.
std::span<const PidInfo> PidTable();
const PidInfo* FindPid(uint8_t pid);

// The value of `pid` from the data bytes after the service and parameter bytes; nothing when
// the parameter is unknown or the answer too short.
std::optional<double> DecodePid(uint8_t pid, std::span<const uint8_t> data);
// A value as shown: fixed decimals with a "." whatever the desktop's locale.
std::string FormatValue(double value, int decimals);

// The parameters a support bitmap answer names: `base` is the bitmap's own number (0x00, 0x20,
// ...), `bits` its four data bytes; bit 7 of the first byte is base + 1.
std::vector<uint8_t> SupportedPids(uint8_t base, std::span<const uint8_t> bits);

// A trouble code from its two bytes ("P0301"); "P0000" is no code.
std::string DtcText(uint8_t high, uint8_t low);
// Codes whose meaning the manufacturer sets (P1xxx, P30xx-P33xx, B1/B2, C1/C2, U1/U2).
bool IsManufacturerSpecific(std::string_view code);
// The codes of a mode 03/07/0A frame (service byte first). On CAN the byte after the service
// is the number of codes; on the older protocols the frame holds three codes padded with zeros.
std::vector<std::string> DtcsOfFrame(std::span<const uint8_t> frame, bool can);

// The text table of generic code descriptions: one "P0300=Text" per line, "#" comments.
class DtcDescriptions {
 public:
  bool Load(const std::string& path);
  void Add(std::string code, std::string text);
  // The description of a generic code; empty when the table has none.
  std::string Find(std::string_view code) const;
  size_t Size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // sorted by code
};

// Readiness monitors from the four data bytes of mode 01 PID 01.
enum class MonitorState { Invalid = 0, NotSupported, Complete, Incomplete };
struct Monitor {
  std::string name;  // English
  MonitorState state = MonitorState::Invalid;
};
struct Readiness {
  bool milOn = false;
  int storedCodes = 0;
  bool compressionIgnition = false;
  std::vector<Monitor> monitors;
};
std::optional<Readiness> DecodeReadiness(std::span<const uint8_t> data);

// Mode 09: the printable text of a VIN (PID 02) or an ECU name (PID 0A) answer, and the
// calibration ids (PID 04, 16 bytes each) and verification numbers (PID 06, 4 bytes each).
// `frames` are one control unit's frames, service byte first; the older protocols send one line
// per 4 bytes with a sequence number, CAN one frame with the item count.
std::string VehicleText(const std::vector<std::vector<uint8_t>>& frames, bool can);
std::vector<std::string> CalibrationIds(const std::vector<std::vector<uint8_t>>& frames, bool can);
std::vector<std::string> VerificationNumbers(const std::vector<std::vector<uint8_t>>& frames, bool can);

}  // namespace torqwin::obd
