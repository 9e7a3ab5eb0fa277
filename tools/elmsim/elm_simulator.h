// A simulated ELM327-compatible adapter on a car with one or two OBD-II control units: it takes
// one command line at a time (what the diagnostic program wrote up to its carriage return) and
// gives the text the adapter would send back, prompt included, in the adapter's current format
// (echo, linefeeds, spaces, headers). The engine control unit (7E8) and, when asked for, the
// transmission control unit (7E9) answer on CAN 11/500 with ISO 15765 segments for answers
// longer than one frame, or on ISO 9141-2 (addresses 10 and 18) in lines of their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torqwin::elmsim {

enum class Fault {
  None = 0,
  Slow,     // every answer after a pause (SimOptions::slowMs)
  NoData,   // every OBD request: "NO DATA"
  Unknown,  // every OBD request: "?"
  Stopped,  // every OBD request: "STOPPED"
  Unable,   // every OBD request: "UNABLE TO CONNECT"
  BusInit,  // every OBD request: "BUS INIT: ...ERROR"
  Garbled,  // every OBD request: bytes that are no answer
  Silent,   // nothing at all, not even a prompt
};
// "slow", "nodata", "unknown", "stopped", "unable", "businit", "garbled", "silent", "none".
std::optional<Fault> FaultByName(const std::string& name);

struct SimOptions {
  int ecus = 2;      // 1: the engine only
  int slowMs = 800;  // the pause of Fault::Slow
  // The bus of the car: CAN 11/500 (protocol 6), or ISO 9141-2 (protocol 3: three header bytes,
  // a checksum, at most seven data bytes per line, several lines for longer answers).
  bool iso9141 = false;
  // Raw data bytes that a mode-01 parameter always answers with (e.g. 0C -> FF FF).
  std::map<uint8_t, std::vector<uint8_t>> pinned;
};

class ElmSimulator {
 public:
  explicit ElmSimulator(SimOptions options);

  // The answer to one command line, prompt included; nothing when the adapter stays silent.
  std::optional<std::string> Handle(const std::string& line);
  void SetFault(Fault fault) { fault_ = fault; }
  Fault CurrentFault() const { return fault_; }
  int SlowMs() const { return options_.slowMs; }

  // What the car holds (tests look at it).
  struct Ecu {
    std::string header;  // "7E8"
    std::vector<uint16_t> stored, pending, permanent;
    std::vector<uint8_t> pids;  // supported mode-01 parameters
    bool freezeFrame = true;
    bool monitorsComplete = true;
  };
  const std::vector<Ecu>& Ecus() const { return ecus_; }
  int RequestCount() const { return requests_; }

 private:
  std::string AtCommand(const std::string& command);
  std::string ObdRequest(const std::string& hex);
  std::optional<std::vector<uint8_t>> Answer(size_t ecu, const std::vector<uint8_t>& request);
  std::vector<uint8_t> Mode01(size_t ecu, uint8_t pid, bool freeze);
  std::string Format(const std::string& header, const std::vector<uint8_t>& message) const;
  std::string FormatIso9141(size_t ecu, const std::vector<uint8_t>& message) const;
  std::string Hex(const std::vector<uint8_t>& bytes) const;
  std::string End() const;
  std::string FormatVoltage() const;
  void Reset();

  SimOptions options_;
  Fault fault_ = Fault::None;
  bool echo_ = true, linefeeds_ = true, spaces_ = true, headers_ = false;
  bool autoProtocol_ = true, connected_ = false;
  std::vector<Ecu> ecus_;
  int tick_ = 0;
  int requests_ = 0;
};

}  // namespace torqwin::elmsim
