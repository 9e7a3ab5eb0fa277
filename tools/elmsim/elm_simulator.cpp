/*
 * Plays an ELM327 adapter and the control units behind it, turning one command line into the text
 * that comes back. Handle passes adapter commands to AtCommand and the rest to ObdRequest, which
 * decodes the hex, applies the current fault and asks Answer for each control unit's message.
 * Format or FormatIso9141 then lays the message out as lines. The format flags set by one command
 * shape all later answers, and tick_ moves the simulated readings on with each request that gets
 * past the fault check. Clearing codes changes the control units for the requests that follow.
 */
#include "elm_simulator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace torqwin::elmsim {
namespace {

constexpr const char* kVersion = "ELM327 v1.5";
constexpr const char* kVin = "1T0RQW1N5PA000042";

// Drops blanks as well, so "01 0c" and "010C" are the same command. The cast to unsigned char is
// needed because toupper is undefined for negative values.
std::string Upper(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// High byte first, as OBD sends it: 0x0301 becomes 03 01. Bits above the low sixteen are lost.
void Append16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Appends exactly `width` bytes: shorter text is filled up with zeros and longer text is cut, so
// fixed-size items keep their length.
void AppendText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// The support bitmap of `base` (0x00, 0x20, ...) over `pids`; the last bit says the next
// bitmap is there.
std::vector<uint8_t> Bitmap(uint8_t base, const std::vector<uint8_t>& pids) {
  std::vector<uint8_t> bits(4, 0);
  for (uint8_t p : pids) {
    // The first parameter after `base` is the top bit of the first byte. With base 0, 0x0D has
    // index 12, which is byte 1 and mask 0x08, so a unit with only 01 and 0D gives 80 08 00 00.
    if (p > base && p <= base + 32) bits[(p - base - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((p - base - 1) % 8));
    if (p > base + 32) bits[3] |= 0x01;
  }
  return bits;
}

}  // namespace

// Names must match exactly, in lower case. An unknown name gives nothing rather than Fault::None,
// so the caller can tell a typing error from "none".
std::optional<Fault> FaultByName(const std::string& name) {
  static const std::map<std::string, Fault> kNames = {
      {"none", Fault::None},       {"slow", Fault::Slow},       {"nodata", Fault::NoData},
      {"unknown", Fault::Unknown}, {"stopped", Fault::Stopped}, {"unable", Fault::Unable},
      {"businit", Fault::BusInit}, {"garbled", Fault::Garbled}, {"silent", Fault::Silent}};
  const auto it = kNames.find(name);
  if (it == kNames.end()) return std::nullopt;
  return it->second;
}

ElmSimulator::ElmSimulator(SimOptions options) : options_(std::move(options)) {
  Ecu engine;
  // The engine must stay at index 0: Answer and FormatIso9141 tell the units apart by index, not
  // by header.
  engine.header = "7E8";
  // Codes are kept in their two-byte OBD form, so 0x0301 reads as P0301.
  engine.stored = {0x0301, 0x0420, 0x0133};
  engine.pending = {0x0171};
  engine.permanent = {0x0420};
  engine.pids = {0x01, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0D, 0x0F, 0x10, 0x11,
                 0x1F, 0x21, 0x2F, 0x31, 0x33, 0x42, 0x46, 0x4D, 0x4E, 0x5C};
  ecus_.push_back(engine);
  if (options_.ecus > 1) {
    Ecu gearbox;
    gearbox.header = "7E9";
    gearbox.stored = {0x0700, 0x1745};  // P0700 and a manufacturer's P1745
    gearbox.pids = {0x01, 0x0D};
    ecus_.push_back(gearbox);
  }
  Reset();
}

// Restores the text format and the protocol search only. The fault, the counters and the state of
// the control units, such as cleared codes, outlast an adapter reset.
void ElmSimulator::Reset() {
  echo_ = true, linefeeds_ = true, spaces_ = true, headers_ = false;
  autoProtocol_ = true, connected_ = false;
}

// The first line break ends the last text line and the second makes the empty line before the
// prompt, so callers pass text without a line break of its own.
std::string ElmSimulator::End() const { return std::string(linefeeds_ ? "\r\n\r\n" : "\r\r") + ">"; }

std::string ElmSimulator::Hex(const std::vector<uint8_t>& bytes) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (spaces_ && i) out.push_back(' ');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

// One control unit's message as lines: a single frame, or a first frame and consecutive frames.
std::string ElmSimulator::Format(const std::string& header, const std::vector<uint8_t>& message) const {
  const std::string newline = linefeeds_ ? "\r\n" : "\r";
  const std::string head = headers_ ? header + (spaces_ ? " " : "") : "";
  std::string out;
  // A CAN frame has eight bytes and the length takes one, leaving seven for the message. The
  // length byte is shown only with headers on: 41 0D 28 becomes "7E8 03 41 0D 28", or "41 0D 28"
  // without them.
  if (message.size() <= 7) {
    std::vector<uint8_t> frame{static_cast<uint8_t>(message.size())};
    frame.insert(frame.end(), message.begin(), message.end());
    if (!headers_) frame.erase(frame.begin());
    return head + Hex(frame) + newline;
  }
  // The length has twelve bits, the upper four in the low half of the first byte. A VIN answer of
  // 20 bytes starts with 10 14 and six message bytes; the other 14 fill two frames, 21 and 22.
  std::vector<uint8_t> first{static_cast<uint8_t>(0x10 | (message.size() >> 8)), static_cast<uint8_t>(message.size())};
  first.insert(first.end(), message.begin(), message.begin() + 6);
  out += head + Hex(first) + newline;
  uint8_t sequence = 1;
  // The first frame counts as number 0, so these begin at 1, and after 15 the number wraps to 0.
  for (size_t i = 6; i < message.size(); i += 7, sequence = static_cast<uint8_t>((sequence + 1) & 0x0F)) {
    std::vector<uint8_t> frame{static_cast<uint8_t>(0x20 | sequence)};
    const size_t end = std::min(message.size(), i + 7);
    frame.insert(frame.end(), message.begin() + static_cast<long>(i), message.begin() + static_cast<long>(end));
    while (frame.size() < 8) frame.push_back(0x00);  // the padding of the last frame
    out += head + Hex(frame) + newline;
  }
  return out;
}

// The older protocols: header 48 6B <address>, at most seven data bytes and the checksum per
// line. Trouble codes go three to a line without a count; mode-09 items in lines of four bytes
// with a sequence number (a VIN begins with three zero bytes).
std::string ElmSimulator::FormatIso9141(size_t ecu, const std::vector<uint8_t>& message) const {
  const std::string newline = linefeeds_ ? "\r\n" : "\r";
  const uint8_t address = ecu == 0 ? 0x10 : 0x18;
  std::vector<std::vector<uint8_t>> lines;
  const uint8_t service = message[0];
  if ((service == 0x43 || service == 0x47 || service == 0x4A) && message.size() >= 2) {
    // Skips the service byte and the count, which this protocol does not send.
    std::vector<uint8_t> codes(message.begin() + 2, message.end());
    // The body runs once even without codes, so an empty list still answers with the service byte
    // and six zeros. Four codes make two lines, the second filled up with zeros.
    do {
      std::vector<uint8_t> line{service};
      for (size_t i = 0; i < 6; ++i) line.push_back(i < codes.size() ? codes[i] : 0);
      lines.push_back(line);
      codes.erase(codes.begin(), codes.begin() + static_cast<long>(std::min<size_t>(6, codes.size())));
    } while (!codes.empty());
  } else if (service == 0x49 && message.size() > 3 && message[1] != 0x00) {
    // Skips service, item and count. With the three zeros added below, the 17 characters of a VIN
    // make 20 bytes, which is five full lines.
    std::vector<uint8_t> payload(message.begin() + 3, message.end());
    if (message[1] == 0x02) payload.insert(payload.begin(), 3, 0);
    uint8_t sequence = 1;
    for (size_t i = 0; i < payload.size(); i += 4, ++sequence) {
      std::vector<uint8_t> line{service, message[1], sequence};
      for (size_t k = i; k < i + 4; ++k) line.push_back(k < payload.size() ? payload[k] : 0);
      lines.push_back(line);
    }
  } else {
    lines.push_back(std::vector<uint8_t>(message.begin(),
                                         message.begin() + static_cast<long>(std::min<size_t>(7, message.size()))));
  }
  std::string out;
  for (auto& data : lines) {
    std::vector<uint8_t> line{0x48, 0x6B, address};
    line.insert(line.end(), data.begin(), data.end());
    // The checksum is the sum of header and data modulo 256, so it is taken before the header is
    // cut off: 48 6B 10 41 0D 28 gives 39.
    uint8_t sum = 0;
    for (uint8_t b : line) sum = static_cast<uint8_t>(sum + b);
    line.push_back(sum);
    if (!headers_) line = std::vector<uint8_t>(line.begin() + 3, line.end() - 1);
    out += Hex(line) + newline;
  }
  return out;
}

std::optional<std::string> ElmSimulator::Handle(const std::string& line) {
  // Comes before all else, so a silent adapter neither echoes, obeys commands nor counts requests.
  if (fault_ == Fault::Silent) return std::nullopt;
  const std::string command = Upper(line);
  // The echo is settled before the command runs, so the command that turns echo off is still
  // echoed itself. It repeats the line as received, with its blanks and case.
  std::string out = echo_ ? line + "\r" : "";
  if (command.empty()) return out + End();
  if (command.rfind("AT", 0) == 0) return out + AtCommand(command.substr(2));
  // Counts each non-empty line that is no AT command, including malformed ones and those that a
  // fault answers.
  ++requests_;
  return out + ObdRequest(command);
}

std::string ElmSimulator::AtCommand(const std::string& c) {
  // Builds its text when called, after the flag has been assigned on the left of the comma, so the
  // OK to L0 already comes without linefeeds.
  auto ok = [&] { return "OK" + End(); };
  if (c == "Z" || c == "WS") {
    Reset();
    return std::string("\r\r") + kVersion + "\r\r>";
  }
  if (c == "I") return kVersion + End();
  if (c == "E0" || c == "E1") return echo_ = c == "E1", ok();
  if (c == "L0" || c == "L1") return linefeeds_ = c == "L1", ok();
  if (c == "S0" || c == "S1") return spaces_ = c == "S1", ok();
  if (c == "H0" || c == "H1") return headers_ = c == "H1", ok();
  if (c == "D") return Reset(), ok();
  if (c.rfind("SP", 0) == 0 || c.rfind("TP", 0) == 0) {
    // "SP0" and "SPA6" search for the protocol, "SP6" does not. Dropping the connection makes the
    // next request go through the search or bus start again.
    autoProtocol_ = c.size() > 2 && (c[2] == '0' || c[2] == 'A');
    connected_ = false;
    return ok();
  }
  // The protocol reported is that of the simulated car, whatever number was set with SP or TP.
  const char* number = options_.iso9141 ? "3" : "6";
  if (c == "DPN") return std::string(autoProtocol_ ? "A" : "") + number + End();
  if (c == "DP")
    return std::string(autoProtocol_ ? "AUTO, " : "") +
           (options_.iso9141 ? "ISO 9141-2 (5 baud init)" : "ISO 15765-4 (CAN 11/500)") + End();
  if (c == "RV") return FormatVoltage() + End();
  // The "AT" prefix is already cut off, so "ATAT1" arrives here as "AT1". These settings are
  // accepted without effect.
  if (c.rfind("AT", 0) == 0 || c.rfind("ST", 0) == 0 || c == "CAF1" || c == "CAF0") return ok();
  return "?" + End();
}

std::string ElmSimulator::FormatVoltage() const {
  // Runs through 12.4, 12.5 and 12.6 V, changing every three ticks. Only OBD requests move tick_,
  // so asking for the voltage alone repeats the same value.
  const int tenths = 124 + (tick_ / 3) % 3;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "V";
}

std::string ElmSimulator::ObdRequest(const std::string& hex) {
  const std::string nl = linefeeds_ ? "\r\n" : "\r";
  std::vector<uint8_t> request;
  // At most eight bytes in whole digit pairs. Handle has already dealt with empty lines, so Answer
  // can count on a first byte.
  if (hex.size() % 2 != 0 || hex.size() > 16) return "?" + End();
  for (size_t i = 0; i < hex.size(); i += 2) {
    // Both digits are checked first because stoi would read "1G" as 1 and throw on "GG".
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return "?" + End();
    request.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  std::string searching = autoProtocol_ && !connected_ ? "SEARCHING..." + nl : "";
  if (options_.iso9141 && !connected_ && fault_ != Fault::BusInit) searching += "BUS INIT: ...OK" + nl;
  // A fault that returns here leaves connected_ and tick_ alone, so readings stand still
  // meanwhile. Slow takes the default branch: the pause is left to the caller.
  switch (fault_) {
    case Fault::NoData: return searching + "NO DATA" + End();
    case Fault::Unknown: return "?" + End();
    case Fault::Stopped: return "STOPPED" + End();
    case Fault::Unable: return searching + "UNABLE TO CONNECT" + End();
    case Fault::BusInit: return "BUS INIT: ...ERROR" + End();
    case Fault::Garbled: return searching + "7E8#1@K" + nl + "Z!\x7F%%0" + nl + "4?1" + End();
    default: break;
  }
  connected_ = true;
  // Advanced once per request, before the loop, so both control units answer for the same moment.
  ++tick_;
  std::string out = searching;
  for (size_t e = 0; e < ecus_.size(); ++e) {
    if (const auto message = Answer(e, request))
      out += options_.iso9141 ? FormatIso9141(e, *message) : Format(ecus_[e].header, *message);
  }
  // Nothing was added, so no control unit answered. One line break is enough here because the
  // return below adds the empty line.
  if (out == searching) out += "NO DATA" + nl;
  // The adapter ends its answer with an empty line and the prompt.
  return out + (linefeeds_ ? "\r\n>" : "\r>");
}

std::vector<uint8_t> ElmSimulator::Mode01(size_t e, uint8_t pid, bool freeze) {
  const Ecu& ecu = ecus_[e];
  // A freeze frame is a fixed moment, so it is computed at tick 0 and passes over pinned values;
  // live data follows tick_.
  const double t = freeze ? 0 : tick_;
  std::vector<uint8_t> d;
  if (auto it = options_.pinned.find(pid); it != options_.pinned.end() && !freeze) return it->second;
  switch (pid) {
    case 0x01: {
      // The top bit is the warning lamp and the lower bits are the number of stored codes: three
      // codes give 0x83, none gives 0.
      const uint8_t a = static_cast<uint8_t>((ecu.stored.empty() ? 0 : 0x80) | ecu.stored.size());
      const uint8_t incomplete = ecu.monitorsComplete ? 0x00 : 0xFF;
      return {a, static_cast<uint8_t>(0x07 | (ecu.monitorsComplete ? 0 : 0x50)), 0xE5,
              static_cast<uint8_t>(0xE5 & incomplete & 0xE1)};
    }
    case 0x04: return {static_cast<uint8_t>(60 + 30 * std::sin(t / 7))};
    // The raw value is degrees plus 40: it starts at 60 (20 °C), gains half a step per tick and
    // stops at 130 (90 °C) after 140 ticks. The cap also keeps it within a byte.
    case 0x05: return {static_cast<uint8_t>(std::min(130.0, 60 + t * 0.5))};
    case 0x06: return {static_cast<uint8_t>(128 + 6 * std::sin(t / 3))};
    case 0x07: return {130};
    case 0x0B: return {static_cast<uint8_t>(35 + 20 * std::sin(t / 7))};
    // Sent in quarter turns per minute. At tick 0 the sine is 0, so 850 + 700 = 1550 rpm becomes
    // 6200, sent as 18 38.
    case 0x0C: Append16(d, static_cast<unsigned>(4 * (850 + 1400 * (0.5 + 0.5 * std::sin(t / 9))))); return d;
    case 0x0D: return {static_cast<uint8_t>(e == 0 ? 40 + 30 * std::sin(t / 23) : 40 + 30 * std::sin(t / 23))};
    case 0x0F: return {static_cast<uint8_t>(65 + 3 * std::sin(t / 31))};
    case 0x10: Append16(d, static_cast<unsigned>(100 * (8 + 6 * (0.5 + 0.5 * std::sin(t / 9))))); return d;
    case 0x11: return {static_cast<uint8_t>(40 + 30 * (0.5 + 0.5 * std::sin(t / 9)))};
    case 0x1F: Append16(d, static_cast<unsigned>(120 + t)); return d;
    // This and 4D fall to zero when clearing empties the stored codes; 31 and 4E do so when it
    // resets the monitors.
    case 0x21: Append16(d, ecu.stored.empty() ? 0 : 37); return d;
    case 0x2F: return {171};
    case 0x31: Append16(d, ecu.monitorsComplete ? 1520 : 0); return d;
    case 0x33: return {101};
    case 0x42: Append16(d, static_cast<unsigned>(14100 + 150 * std::sin(t / 5))); return d;
    case 0x46: return {62};
    case 0x4D: Append16(d, ecu.stored.empty() ? 0 : 95); return d;
    case 0x4E: Append16(d, ecu.monitorsComplete ? 4210 : 0); return d;
    case 0x5C: return {static_cast<uint8_t>(std::min(140.0, 55 + t * 0.4))};
    default: return {};
  }
}

// Nothing means that this control unit keeps quiet; ObdRequest reports NO DATA only when all of
// them do.
std::optional<std::vector<uint8_t>> ElmSimulator::Answer(size_t e, const std::vector<uint8_t>& request) {
  Ecu& ecu = ecus_[e];
  const uint8_t mode = request[0];
  std::vector<uint8_t> out{static_cast<uint8_t>(mode + 0x40)};
  auto codes = [&](const std::vector<uint16_t>& list) {
    // The count goes out even for an empty list, so a unit without codes answers 43 00 instead of
    // keeping quiet.
    out.push_back(static_cast<uint8_t>(list.size()));
    for (uint16_t c : list) Append16(out, c);
    return out;
  };
  switch (mode) {
    case 0x01:
    case 0x02: {
      if (request.size() < 2) return std::nullopt;
      const uint8_t pid = request[1];
      const bool freeze = mode == 0x02;
      if (freeze && (!ecu.freezeFrame || e != 0)) return std::nullopt;
      out.push_back(pid);
      // The answer repeats the frame number; a request without one counts as frame 0.
      if (freeze) out.push_back(request.size() > 2 ? request[2] : 0);
      if (pid % 0x20 == 0) {
        std::vector<uint8_t> pids = ecu.pids;
        if (freeze) pids = {0x02, 0x04, 0x05, 0x0C, 0x0D, 0x11};
        if (pid != 0 && !std::count(pids.begin(), pids.end(), pid)) {
          // A bitmap is there only when the previous one says so.
          bool any = false;
          for (uint8_t p : pids) any |= p > pid;
          if (!any) return std::nullopt;
        }
        const auto bits = Bitmap(pid, pids);
        out.insert(out.end(), bits.begin(), bits.end());
        return out;
      }
      if (freeze && pid == 0x02) {
        // Names the code that the freeze frame belongs to, taken as the first stored one: 42 02 00
        // 03 01 for P0301.
        Append16(out, ecu.stored.empty() ? 0 : ecu.stored.front());
        return out;
      }
      if (!std::count(ecu.pids.begin(), ecu.pids.end(), pid)) return std::nullopt;
      const auto data = Mode01(e, pid, freeze);
      if (data.empty()) return std::nullopt;
      out.insert(out.end(), data.begin(), data.end());
      return out;
    }
    case 0x03: return codes(ecu.stored);
    case 0x07: return codes(ecu.pending);
    case 0x0A: return codes(ecu.permanent);
    case 0x04:
      // Clearing resets the stored and pending codes, the freeze frame and the monitors;
      // permanent codes stay until the control unit has seen the fault gone.
      ecu.stored.clear();
      ecu.pending.clear();
      ecu.freezeFrame = false;
      ecu.monitorsComplete = false;
      return out;
    case 0x09: {
      if (request.size() < 2) return std::nullopt;
      const uint8_t pid = request[1];
      out.push_back(pid);
      if (e != 0 && pid != 0x00 && pid != 0x0A) return std::nullopt;
      switch (pid) {
        // 0x54 sets the bits of items 02, 04 and 06, and 0x40 in the second byte that of 0A. A new
        // item in this switch needs its bit here too.
        case 0x00: out.insert(out.end(), {0x54, 0x40, 0x00, 0x00}); return out;
        case 0x02: out.push_back(1), AppendText(out, kVin, 17); return out;
        // The leading count must match the number of 16-byte items after it; item 06 likewise
        // holds two check values of four bytes.
        case 0x04: out.push_back(2), AppendText(out, "TQENG-0815-A", 16), AppendText(out, "TQEMS-4711", 16); return out;
        case 0x06:
          out.push_back(2), out.insert(out.end(), {0x1A, 0x2B, 0x3C, 0x4D, 0x00, 0x00, 0xBE, 0xEF});
          return out;
        case 0x0A:
          out.push_back(1), AppendText(out, e == 0 ? "ECM-EngineControl" : "TCM-TransmissionCtrl", 20);
          return out;
        default: return std::nullopt;
      }
    }
    default: return std::nullopt;
  }
}

}  // namespace torqwin::elmsim
