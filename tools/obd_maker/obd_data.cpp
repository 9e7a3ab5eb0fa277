/*
 * Turns the raw bytes of OBD answers into values, trouble codes, monitor states and vehicle texts.
 * Live values go through kPids: DecodePid finds the entry, checks the data length and calls the
 * entry's formula. The mode-09 readers share InfoPayload, which hides the difference between CAN
 * and the older protocols, and then cut or filter the joined bytes. DtcDescriptions is the one
 * part with state, a list kept sorted so that it can be searched by halving.
 */
#include "obd_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

namespace torqwin::obd {
namespace {

// The formulas do not check lengths; DecodePid does so against the entry's byte count. That count
// must therefore cover every byte its formula reads.
double U8(const uint8_t* d) { return d[0]; }
// The high byte comes first: 1A F8 is 6904, which Rpm turns into 1726.
double U16(const uint8_t* d) { return d[0] * 256.0 + d[1]; }
double Percent(const uint8_t* d) { return d[0] * 100.0 / 255.0; }
double Temperature(const uint8_t* d) { return d[0] - 40.0; }
// 128 means no correction; 0 gives -100 and 255 about 99.2.
double Trim(const uint8_t* d) { return (d[0] - 128.0) * 100.0 / 128.0; }
double Rpm(const uint8_t* d) { return U16(d) / 4.0; }
double Timing(const uint8_t* d) { return d[0] / 2.0 - 64.0; }
double AirFlow(const uint8_t* d) { return U16(d) / 100.0; }
double FuelPressure(const uint8_t* d) { return d[0] * 3.0; }
double RailRelative(const uint8_t* d) { return U16(d) * 0.079; }
double RailGauge(const uint8_t* d) { return U16(d) * 10.0; }
// Only the first of the two bytes required by entries 0x14 and 0x15 is the voltage.
double OxygenVoltage(const uint8_t* d) { return d[0] / 200.0; }
double ModuleVoltage(const uint8_t* d) { return U16(d) / 1000.0; }
// Two bytes over a scale of 255 can exceed 100 percent: 01 40 is 320 and gives about 125.5.
double AbsoluteLoad(const uint8_t* d) { return U16(d) * 100.0 / 255.0; }
// 80 00 gives exactly 1.
double Lambda(const uint8_t* d) { return U16(d) * 2.0 / 65536.0; }
double CatalystTemperature(const uint8_t* d) { return U16(d) / 10.0 - 40.0; }
double FuelRate(const uint8_t* d) { return U16(d) / 20.0; }
// The bytes are joined unsigned and then read as a signed number, so FF FC is -4 and gives -1 Pa.
double EvapPressure(const uint8_t* d) { return static_cast<int16_t>(static_cast<uint16_t>(d[0] << 8 | d[1])) / 4.0; }

// The literal is split because a hexadecimal escape takes in every hexadecimal digit that follows;
// "\xB0C" would be read as one escape.
constexpr const char* kDegC =
    "\xC2\xB0"
    "C";

// FindPid walks the table from the front, so lookup does not depend on the order, but a repeated
// number would hide the later entry.
constexpr PidInfo kPids[] = {
    {0x04, 1, "Calculated engine load", "%", 1, Percent},
    {0x05, 1, "Engine coolant temperature", kDegC, 0, Temperature},
    {0x06, 1, "Short term fuel trim bank 1", "%", 1, Trim},
    {0x07, 1, "Long term fuel trim bank 1", "%", 1, Trim},
    {0x08, 1, "Short term fuel trim bank 2", "%", 1, Trim},
    {0x09, 1, "Long term fuel trim bank 2", "%", 1, Trim},
    {0x0A, 1, "Fuel pressure", "kPa", 0, FuelPressure},
    {0x0B, 1, "Intake manifold absolute pressure", "kPa", 0, U8},
    {0x0C, 2, "Engine speed", "rpm", 0, Rpm},
    {0x0D, 1, "Vehicle speed", "km/h", 0, U8},
    {0x0E, 1, "Timing advance", "\xC2\xB0", 1, Timing},
    {0x0F, 1, "Intake air temperature", kDegC, 0, Temperature},
    {0x10, 2, "Mass air flow rate", "g/s", 2, AirFlow},
    {0x11, 1, "Throttle position", "%", 1, Percent},
    {0x14, 2, "Oxygen sensor 1 voltage", "V", 3, OxygenVoltage},
    {0x15, 2, "Oxygen sensor 2 voltage", "V", 3, OxygenVoltage},
    {0x1F, 2, "Run time since engine start", "s", 0, U16},
    {0x21, 2, "Distance travelled with MIL on", "km", 0, U16},
    {0x22, 2, "Fuel rail pressure (to manifold)", "kPa", 1, RailRelative},
    {0x23, 2, "Fuel rail gauge pressure", "kPa", 0, RailGauge},
    {0x2C, 1, "Commanded EGR", "%", 1, Percent},
    {0x2E, 1, "Commanded evaporative purge", "%", 1, Percent},
    {0x2F, 1, "Fuel tank level", "%", 1, Percent},
    {0x30, 1, "Warm-ups since codes cleared", "", 0, U8},
    {0x31, 2, "Distance since codes cleared", "km", 0, U16},
    {0x32, 2, "Evaporative system vapour pressure", "Pa", 2, EvapPressure},
    {0x33, 1, "Barometric pressure", "kPa", 0, U8},
    {0x3C, 2, "Catalyst temperature bank 1 sensor 1", kDegC, 1, CatalystTemperature},
    {0x42, 2, "Control module voltage", "V", 3, ModuleVoltage},
    {0x43, 2, "Absolute load value", "%", 1, AbsoluteLoad},
    {0x44, 2, "Commanded air-fuel equivalence ratio", "", 3, Lambda},
    {0x45, 1, "Relative throttle position", "%", 1, Percent},
    {0x46, 1, "Ambient air temperature", kDegC, 0, Temperature},
    {0x47, 1, "Absolute throttle position B", "%", 1, Percent},
    {0x49, 1, "Accelerator pedal position D", "%", 1, Percent},
    {0x4A, 1, "Accelerator pedal position E", "%", 1, Percent},
    {0x4C, 1, "Commanded throttle actuator", "%", 1, Percent},
    {0x4D, 2, "Time run with MIL on", "min", 0, U16},
    {0x4E, 2, "Time since codes cleared", "min", 0, U16},
    {0x5C, 1, "Engine oil temperature", kDegC, 0, Temperature},
    {0x5E, 2, "Engine fuel rate", "L/h", 2, FuelRate},
};

std::string Hex2(uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 4], kDigits[v & 0x0F]};
}

// Dropping unprintable bytes also removes zero padding: 00 00 00 31 44 becomes "1D". Blanks inside
// the text stay.
std::string Printable(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes)
    if (b >= 0x20 && b < 0x7F) out.push_back(static_cast<char>(b));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

// The data of a mode-09 answer after its head (service, parameter, count or sequence).
std::vector<uint8_t> InfoPayload(const std::vector<std::vector<uint8_t>>& frames, bool can) {
  std::vector<uint8_t> out;
  // On CAN the answer is already one reassembled frame, so the first one long enough is taken and
  // its three head bytes are cut off. For 49 02 01 the text starts at the fourth byte.
  if (can) {
    for (const auto& f : frames)
      if (f.size() >= 3) return std::vector<uint8_t>(f.begin() + 3, f.end());
    return out;
  }
  std::vector<const std::vector<uint8_t>*> lines;
  for (const auto& f : frames)
    if (f.size() >= 3) lines.push_back(&f);
  // On the older protocols the third byte numbers the lines, so sorting by it restores the text
  // when lines arrive out of order. Equal numbers keep their order of arrival.
  std::stable_sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return (*a)[2] < (*b)[2]; });
  for (const auto* f : lines) out.insert(out.end(), f->begin() + 3, f->end());
  return out;
}

}  // namespace

std::span<const PidInfo> PidTable() { return kPids; }

// The pointer leads into the constant table and stays valid for the whole run; it is null for an
// unlisted number.
const PidInfo* FindPid(uint8_t pid) {
  for (const auto& p : kPids)
    if (p.pid == pid) return &p;
  return nullptr;
}

std::optional<double> DecodePid(uint8_t pid, std::span<const uint8_t> data) {
  const PidInfo* info = FindPid(pid);
  // Too few bytes give nothing; surplus bytes are ignored.
  if (!info || data.size() < info->bytes) return std::nullopt;
  return info->formula(data.data());
}

std::string FormatValue(double value, int decimals) {
  char buffer[64];
  // Round half away from zero at the decimals shown, and never show "-0".
  const double scale = std::pow(10.0, decimals);
  // Rounding first settles ties: 2.25 at one decimal becomes 2.3, where to_chars alone would give
  // 2.2.
  double rounded = std::round(value * scale) / scale;
  // Negative zero compares equal to 0, so -0.04 at one decimal is replaced by plain zero here.
  if (rounded == 0) rounded = 0;
  // to_chars ignores the locale, so the decimal sign is a point on every system.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::vector<uint8_t> SupportedPids(uint8_t base, std::span<const uint8_t> bits) {
  std::vector<uint8_t> out;
  // The highest bit of the first byte stands for base + 1. With base 0, BE is 1011 1110 and gives
  // 01, 03, 04, 05, 06 and 07. Short data simply ends the list early.
  for (size_t i = 0; i < 32 && i / 8 < bits.size(); ++i)
    if (bits[i / 8] & (0x80 >> (i % 8))) out.push_back(static_cast<uint8_t>(base + i + 1));
  return out;
}

std::string DtcText(uint8_t high, uint8_t low) {
  static constexpr char kLetters[] = {'P', 'C', 'B', 'U'};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Two bits choose the letter, two the first digit, and the rest are hexadecimal digits: 01 33 is
  // P0133 and C1 23 is U0123.
  std::string code{kLetters[high >> 6], kDigits[(high >> 4) & 0x03], kDigits[high & 0x0F]};
  return code + Hex2(low);
}

bool IsManufacturerSpecific(std::string_view code) {
  if (code.size() != 5) return false;
  const char letter = code[0], first = code[1], second = code[2];
  // P codes follow their own rule: P1 and P30 to P33 belong to the manufacturer, so P3100 does and
  // P3400 does not.
  if (letter == 'P') return first == '1' || (first == '3' && second >= '0' && second <= '3');
  return first == '1' || first == '2';
}

std::vector<std::string> DtcsOfFrame(std::span<const uint8_t> frame, bool can) {
  std::vector<std::string> out;
  if (frame.size() < 2) return out;
  // Codes follow the service byte directly on the older protocols; CAN puts a count in between. 43
  // 02 01 33 C1 23 gives start 2 and end 6, hence P0133 and U0123.
  size_t start = 1;
  size_t end = frame.size();
  if (can) {
    const size_t count = frame[1];
    start = 2;
    // The smaller bound keeps a count larger than the frame from reading past its end.
    end = std::min(frame.size(), start + 2 * count);
  }
  // Testing i + 1 leaves out a single byte at the end.
  for (size_t i = start; i + 1 < end; i += 2) {
    if (frame[i] == 0 && frame[i + 1] == 0) continue;  // padding
    out.push_back(DtcText(frame[i], frame[i + 1]));
  }
  return out;
}

// Entries are merged into those already present, and unusable lines are skipped; false means only
// that the file could not be opened.
bool DtcDescriptions::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    // The file is read in binary mode, so the CR of a Windows line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first equals sign splits the line, so the description may contain more of them.
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    Add(line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

void DtcDescriptions::Add(std::string code, std::string text) {
  for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Inserting at the lower bound keeps the codes sorted and unique, which Find relies on. A code
  // added again gets the new text.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                                   [](const auto& e, const std::string& k) { return e.first < k; });
  if (it != entries_.end() && it->first == code)
    it->second = std::move(text);
  else
    entries_.insert(it, {std::move(code), std::move(text)});
}

std::string DtcDescriptions::Find(std::string_view code) const {
  // Add stores codes in upper case and this search compares exactly, so the code must be given in
  // upper case, as DtcText writes it.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                                   [](const auto& e, std::string_view k) { return e.first < k; });
  return it != entries_.end() && it->first == code ? it->second : std::string();
}

std::optional<Readiness> DecodeReadiness(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  Readiness r;
  // The top bit is the lamp and the other seven are the number of codes: 81 means lamp on, one
  // code.
  r.milOn = data[0] & 0x80;
  r.storedCodes = data[0] & 0x7F;
  r.compressionIgnition = data[1] & 0x08;
  const auto state = [](bool available, bool incomplete) {
    if (!available) return MonitorState::NotSupported;
    return incomplete ? MonitorState::Incomplete : MonitorState::Complete;
  };
  static constexpr const char* kContinuous[] = {"Misfire", "Fuel system", "Comprehensive components"};
  // Bits 0 to 2 say that a monitor exists, and bits 4 to 6 that its test is not yet complete.
  for (int i = 0; i < 3; ++i) r.monitors.push_back({kContinuous[i], state(data[1] & (1 << i), data[1] & (0x10 << i))});
  static constexpr const char* kSpark[] = {
      "Catalyst",        "Heated catalyst", "Evaporative system",   "Secondary air system",
      "A/C refrigerant", "Oxygen sensor",   "Oxygen sensor heater", "EGR system"};
  static constexpr const char* kCompression[] = {"NMHC catalyst",      "NOx/SCR monitor", nullptr,
                                                 "Boost pressure",     nullptr,           "Exhaust gas sensor",
                                                 "Particulate filter", "EGR/VVT system"};
  for (int i = 0; i < 8; ++i) {
    // The same bits mean different monitors for the two ignition types; a null name marks a bit
    // without a monitor.
    const char* name = r.compressionIgnition ? kCompression[i] : kSpark[i];
    if (!name) continue;
    // A set bit in the fourth byte means incomplete. With 65 and 04 on a spark engine, catalyst,
    // evaporative system, oxygen sensor and its heater exist, and only the evaporative system is
    // unfinished.
    r.monitors.push_back({name, state(data[2] & (1 << i), data[3] & (1 << i))});
  }
  return r;
}

std::string VehicleText(const std::vector<std::vector<uint8_t>>& frames, bool can) {
  return Printable(InfoPayload(frames, can));
}

std::vector<std::string> CalibrationIds(const std::vector<std::vector<uint8_t>>& frames, bool can) {
  const std::vector<uint8_t> payload = InfoPayload(frames, can);
  std::vector<std::string> out;
  // Each identifier fills 16 bytes. An incomplete last block is left out, and so is one with no
  // printable text.
  for (size_t i = 0; i + 16 <= payload.size(); i += 16) {
    std::string id = Printable(std::span(payload).subspan(i, 16));
    if (!id.empty()) out.push_back(std::move(id));
  }
  return out;
}

std::vector<std::string> VerificationNumbers(const std::vector<std::vector<uint8_t>>& frames, bool can) {
  const std::vector<uint8_t> payload = InfoPayload(frames, can);
  std::vector<std::string> out;
  // Each number is four bytes written as eight digits, so 17 91 BC 82 becomes "1791BC82"; leftover
  // bytes are ignored.
  for (size_t i = 0; i + 4 <= payload.size(); i += 4)
    out.push_back(Hex2(payload[i]) + Hex2(payload[i + 1]) + Hex2(payload[i + 2]) + Hex2(payload[i + 3]));
  return out;
}

}  // namespace torqwin::obd
