// The dialogue with an ELM327-compatible adapter: set-up (reset, echo, linefeeds and spaces off,
// headers on, automatic protocol search), OBD requests, and the reading of its answers: every
// error word the adapter knows, several control units answering at once, and multi-frame answers
// (ISO 15765 segments as the adapter formats them) put back together per control unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elm_line.h"

namespace torqwin::obd {

enum class ElmStatus {
  Invalid = 0,
  Ok,
  NoData,           // "NO DATA": no control unit answered
  Unknown,          // "?": the adapter did not understand the command
  Stopped,          // "STOPPED": the request was interrupted
  UnableToConnect,  // "UNABLE TO CONNECT": no protocol found on the vehicle
  BusInit,          // "BUS INIT: ...ERROR": the slow bus could not be woken up
  BusError,         // "BUS ERROR", "CAN ERROR", "BUS BUSY", "DATA ERROR", "FB ERROR", "LV RESET", ...
  Silent,           // no prompt within the time allowed
  Garbled,          // an answer that is not hexadecimal data
};

// One control unit's answer: its header ("7E8", "18DAF110", or the source byte of the older
// protocols as two digits) and the frames it sent. On CAN a multi-frame answer is one frame,
// put back together; on the older protocols each line is a frame of its own (without header
// and checksum).
struct EcuAnswer {
  std::string header;
  std::vector<std::vector<uint8_t>> frames;
};

struct ElmResult {
  ElmStatus status = ElmStatus::Invalid;
  std::vector<EcuAnswer> ecus;  // in the order the control units first answered
  std::string text;             // the adapter's words (cleaned), for the log and messages
};

// How the adapter frames what it shows (from the protocol number of "ATDPN").
enum class Framing {
  Invalid = 0,
  Can11,   // protocols 6 and 8: 3-digit header, then the ISO 15765 PCI byte
  Can29,   // protocols 7 and 9: 8-digit header
  Legacy,  // protocols 1-5: 3 header bytes, data, checksum byte
};
Framing FramingOfProtocol(std::string_view protocolNumber);

// Reads an adapter's answer text to an OBD request. `serviceReply` (0x41 for mode 01, ...) is
// what a data frame must begin with; frames of other services (an adapter's stray line) are
// left out.
ElmResult ParseObdAnswer(std::string_view text, Framing framing, uint8_t serviceReply);
// The status of the adapter's words alone (Ok when they are none of its error words).
ElmStatus StatusOfWords(std::string_view cleanedText);
// Lines of an answer with blanks, the echo of `command` and "SEARCHING..." taken out.
std::vector<std::string> CleanLines(std::string_view text, std::string_view command = {});

struct ElmTimings {
  int resetMs = 3000;    // ATZ: the adapter restarts
  int commandMs = 1500;  // an AT command
  int requestMs = 3000;  // an OBD request on a connected bus
  int searchMs = 12000;  // the first request: the protocol search
};

class ElmSession {
 public:
  explicit ElmSession(IElmLine& line, ElmTimings timings = {}) : line_(line), timings_(timings) {}

  // Reset and set-up, then the protocol search with "0100". Ok, or the status that stopped it
  // (Silent when the adapter does not answer the reset at all).
  ElmResult Open();
  bool IsOpen() const { return open_; }

  // An OBD request in hexadecimal ("0100", "03", "0902"); the answer of every control unit.
  ElmResult Request(std::string_view hex);
  // An AT command; the cleaned answer text, or nothing when the adapter did not answer.
  std::optional<std::string> Command(std::string_view at, int timeoutMs = -1);

  const std::string& AdapterVersion() const { return version_; }
  const std::string& ProtocolName() const { return protocolName_; }
  const std::string& ProtocolNumber() const { return protocolNumber_; }
  Framing CurrentFraming() const { return framing_; }
  // Battery voltage as the adapter measures it at pin 16 ("12.6V"); empty when unknown.
  std::string Voltage();

 private:
  std::optional<std::string> Exchange(std::string_view command, int timeoutMs);
  ElmResult RequestWithin(std::string_view hex, int timeoutMs);

  IElmLine& line_;
  ElmTimings timings_;
  bool open_ = false;
  std::string version_;
  std::string protocolName_;
  std::string protocolNumber_;
  Framing framing_ = Framing::Can11;
};

}  // namespace torqwin::obd
