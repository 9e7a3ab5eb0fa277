/*
 * Runs the text dialogue with the adapter and turns its answers into byte frames grouped by
 * control unit. ElmSession sends through Exchange, which waits for the prompt and returns cleaned
 * lines; ParseObdAnswer then reads those lines according to the framing. Open has to succeed
 * before Request sends anything, because it switches on the headers the parser relies on and finds
 * out the framing. Failures travel as an ElmStatus or an empty optional, not as exceptions.
 */
#include "elm327.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace torqwin::obd {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hexadecimal text to bytes; nothing when a character is not a digit or the count is odd.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return out;
}

bool AllHex(std::string_view s) {
  // all_of is true for an empty range, so the empty case needs its own test.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return HexDigit(c) >= 0; });
}

// The multi-frame answer a control unit is in the middle of.
struct Assembly {
  size_t length = 0;
  // The first frame counts as number 0, so the first consecutive frame carries 1.
  uint8_t nextSequence = 1;
  std::vector<uint8_t> data;
  bool active = false;
};

// Gathers frames per control unit in order of first appearance. Note reserves the place, Add fills
// it, and Take removes units that never delivered a matching frame.
class Collector {
 public:
  explicit Collector(uint8_t service) : service_(service) {}
  // The control unit of `header` has begun to answer: it keeps its place in the order.
  EcuAnswer& Note(const std::string& header) {
    auto it = std::find_if(ecus_.begin(), ecus_.end(), [&](const EcuAnswer& e) { return e.header == header; });
    if (it != ecus_.end()) return *it;
    // The returned reference lasts only until the next unit is appended, since the vector may move
    // its elements; Add uses it at once.
    ecus_.push_back({header, {}});
    return ecus_.back();
  }
  void Add(const std::string& header, std::vector<uint8_t> frame) {
    if (frame.empty() || frame[0] != service_) return;  // another service's line, or a negative answer
    Note(header).frames.push_back(std::move(frame));
  }
  std::vector<EcuAnswer> Take() {
    std::erase_if(ecus_, [](const EcuAnswer& e) { return e.frames.empty(); });
    // This moves the list out, so Take is the last call on a collector.
    return std::move(ecus_);
  }
  bool Empty() const {
    return std::all_of(ecus_.begin(), ecus_.end(), [](const EcuAnswer& e) { return e.frames.empty(); });
  }

 private:
  uint8_t service_;
  std::vector<EcuAnswer> ecus_;
};

}  // namespace

Framing FramingOfProtocol(std::string_view protocolNumber) {
  std::string p = Upper(WithoutBlanks(protocolNumber));
  // The size test keeps a lone "A" whole; it matches no group below and ends as Invalid.
  if (!p.empty() && p[0] == 'A' && p.size() > 1) p.erase(0, 1);  // "A6": found by the automatic search
  if (p == "6" || p == "8" || p == "B") return Framing::Can11;
  if (p == "7" || p == "9" || p == "C") return Framing::Can29;
  if (p == "1" || p == "2" || p == "3" || p == "4" || p == "5") return Framing::Legacy;
  return Framing::Invalid;
}

std::vector<std::string> CleanLines(std::string_view text, std::string_view command) {
  std::vector<std::string> lines;
  // Echo and line are compared in upper case without blanks, so "01 00" matches "0100". With an
  // empty command no line is treated as an echo.
  const std::string echo = Upper(WithoutBlanks(command));
  size_t start = 0;
  // At the end of the text `end` equals the size, so `start` becomes size + 1 and the loop stops.
  // The empty piece between CR and LF is dropped below.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    const std::string upper = Upper(line);
    // "BUS INIT: OK" is only progress and is removed; a line with ERROR stays so that
    // StatusOfWords can report it.
    const bool busInitOk = upper.rfind("BUS INIT", 0) == 0 && upper.find("OK") != std::string::npos;
    if (!line.empty() && upper != "SEARCHING..." && !busInitOk && (echo.empty() || WithoutBlanks(upper) != echo))
      lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

ElmStatus StatusOfWords(std::string_view cleanedText) {
  const std::string t = Upper(cleanedText);
  // These three must be the whole text, while the bus words below need only begin it: "ERR94" is a
  // BusError. A data line that merely ends in "<DATA ERROR" passes as Ok here and fails the
  // hexadecimal test in ParseObdAnswer.
  if (t == "NO DATA") return ElmStatus::NoData;
  if (t == "?") return ElmStatus::Unknown;
  if (t == "STOPPED") return ElmStatus::Stopped;
  if (t.find("UNABLE TO CONNECT") != std::string::npos) return ElmStatus::UnableToConnect;
  if (t.rfind("BUS INIT", 0) == 0 && t.find("ERROR") != std::string::npos) return ElmStatus::BusInit;
  static constexpr std::string_view kBusWords[] = {"BUS ERROR",   "CAN ERROR", "BUS BUSY",  "DATA ERROR",
                                                   "<DATA ERROR", "FB ERROR",  "LV RESET",  "BUFFER FULL",
                                                   "<RX ERROR",   "RX ERROR",  "ACT ALERT", "ERR"};
  for (std::string_view word : kBusWords)
    if (t.rfind(word, 0) == 0) return ElmStatus::BusError;
  return ElmStatus::Ok;
}

ElmResult ParseObdAnswer(std::string_view text, Framing framing, uint8_t serviceReply) {
  ElmResult result;
  const std::vector<std::string> lines = CleanLines(text);
  for (size_t i = 0; i < lines.size(); ++i) result.text += (i ? "\n" : "") + lines[i];
  Collector collector(serviceReply);
  std::map<std::string, Assembly> assemblies;
  ElmStatus error = ElmStatus::Ok;
  bool garbled = false;
  for (const std::string& line : lines) {
    const ElmStatus words = StatusOfWords(line);
    if (words != ElmStatus::Ok) {
      // The first error word is kept; later ones do not replace it.
      if (error == ElmStatus::Ok) error = words;
      continue;
    }
    const std::string hex = Upper(WithoutBlanks(line));
    if (!AllHex(hex)) {
      garbled = true;
      continue;
    }
    if (framing == Framing::Legacy) {
      auto bytes = HexBytes(hex);
      // Three header bytes, at least one data byte and the checksum make five.
      if (!bytes || bytes->size() < 5) {
        garbled = true;
        continue;
      }
      uint8_t sum = 0;
      for (size_t k = 0; k + 1 < bytes->size(); ++k) sum = static_cast<uint8_t>(sum + (*bytes)[k]);
      if (sum != bytes->back()) {
        garbled = true;
        continue;
      }
      char header[3];
      std::snprintf(header, sizeof header, "%02X", (*bytes)[2]);
      // Header and checksum are cut off, so the frame begins with the service byte that Add
      // compares. The third header byte names the sender.
      collector.Add(header, std::vector<uint8_t>(bytes->begin() + 3, bytes->end() - 1));
      continue;
    }
    // The header is cut off as text first: three digits are an odd count, which HexBytes would
    // refuse.
    const size_t headerLength = framing == Framing::Can29 ? 8 : 3;
    if (hex.size() < headerLength + 2) {
      garbled = true;
      continue;
    }
    const std::string header = hex.substr(0, headerLength);
    auto bytes = HexBytes(std::string_view(hex).substr(headerLength));
    if (!bytes || bytes->empty()) {
      garbled = true;
      continue;
    }
    // The high half of this byte gives the frame type, the low half a length or a sequence number.
    const uint8_t pci = (*bytes)[0];
    // The place is reserved before the answer is complete. If 7E8 starts a long answer and 7E9
    // replies in between, 7E8 still comes first.
    collector.Note(header);
    // One assembly per header lets the segments of several units arrive interleaved.
    Assembly& a = assemblies[header];
    switch (pci >> 4) {
      case 0: {  // single frame
        const size_t length = pci & 0x0F;
        // The extra 1 is the PCI byte itself. "7E8064100BE3FB811" has length 6 and yields 41 00 BE
        // 3F B8 11; bytes beyond the length are padding and are left out.
        if (length == 0 || length + 1 > bytes->size()) {
          garbled = true;
          break;
        }
        collector.Add(header, std::vector<uint8_t>(bytes->begin() + 1, bytes->begin() + 1 + static_cast<long>(length)));
        break;
      }
      case 1: {  // first frame of a multi-frame answer
        if (bytes->size() < 3) {
          garbled = true;
          break;
        }
        if (a.active) garbled = true;  // the previous one never ended
        a = Assembly{};
        a.active = true;
        // The length has 12 bits: 10 14 gives 0x014, 20 bytes. Six come with this frame and seven
        // with each of two consecutive frames.
        a.length = static_cast<size_t>((pci & 0x0F) << 8 | (*bytes)[1]);
        a.data.assign(bytes->begin() + 2, bytes->end());
        break;
      }
      case 2: {  // consecutive frame
        // A gap or repeat abandons the whole answer, because later bytes would land in the wrong
        // place. Further segments of this unit count as garbled until a new first frame.
        if (!a.active || (pci & 0x0F) != a.nextSequence) {
          garbled = true;
          a.active = false;
          break;
        }
        // The number wraps within four bits, so 15 is followed by 0.
        a.nextSequence = static_cast<uint8_t>((a.nextSequence + 1) & 0x0F);
        a.data.insert(a.data.end(), bytes->begin() + 1, bytes->end());
        break;
      }
      case 3: break;  // flow control: not an answer
      default: garbled = true; break;
    }
    if (a.active && a.data.size() >= a.length) {
      // The last segment may carry padding, so the data is cut to the announced length before it
      // is handed over.
      a.data.resize(a.length);
      a.active = false;
      collector.Add(header, std::move(a.data));
      a.data.clear();
    }
  }
  for (const auto& [header, a] : assemblies)
    if (a.active) garbled = true;  // frames missing at the end
  // Usable frames outrank everything: one good answer gives Ok even beside error words or garbled
  // lines. Without any, an error word outranks garbled data, and NoData is what remains.
  if (!collector.Empty()) {
    result.status = ElmStatus::Ok;
    result.ecus = collector.Take();
  } else if (error != ElmStatus::Ok) {
    result.status = error;
  } else if (garbled) {
    result.status = ElmStatus::Garbled;
  } else {
    result.status = ElmStatus::NoData;
  }
  return result;
}

std::optional<std::string> ElmSession::Exchange(std::string_view command, int timeoutMs) {
  // The carriage return makes the adapter execute the command.
  if (!line_.Write(std::string(command) + "\r")) return std::nullopt;
  LineRead read = line_.ReadToPrompt(timeoutMs);
  if (!read.prompt) {
    // Any character stops a request still running; what the adapter says late is dropped.
    line_.Write("\r");
    line_.ReadToPrompt(200);
    line_.Discard();
    return std::nullopt;
  }
  std::string joined;
  // The echo is removed here, where the command is known. A prompt with no other text gives an
  // empty string, which differs from the nullopt of a silent adapter.
  for (const std::string& l : CleanLines(read.text, command)) joined += (joined.empty() ? "" : "\n") + l;
  return joined;
}

std::optional<std::string> ElmSession::Command(std::string_view at, int timeoutMs) {
  return Exchange(at, timeoutMs < 0 ? timings_.commandMs : timeoutMs);
}

ElmResult ElmSession::RequestWithin(std::string_view hex, int timeoutMs) {
  ElmResult result;
  // The first two digits are the service: "0902" gives 09. Empty text or a single digit ends as
  // Invalid before anything is sent.
  const auto service = HexBytes(std::string_view(hex).substr(0, 2));
  if (!service || service->empty()) {
    result.status = ElmStatus::Invalid;
    return result;
  }
  const auto text = Exchange(hex, timeoutMs);
  if (!text) {
    result.status = ElmStatus::Silent;
    return result;
  }
  // A positive reply carries the service plus 0x40, so 09 is answered with 49.
  return ParseObdAnswer(*text, framing_, static_cast<uint8_t>((*service)[0] + 0x40));
}

ElmResult ElmSession::Request(std::string_view hex) {
  // A closed session answers Silent without touching the line.
  if (!open_) {
    ElmResult closed;
    closed.status = ElmStatus::Silent;
    return closed;
  }
  return RequestWithin(hex, timings_.requestMs);
}

ElmResult ElmSession::Open() {
  // Cleared first, so that a failed reopening leaves the session closed.
  open_ = false;
  ElmResult result;
  line_.Discard();
  const auto reset = Exchange("ATZ", timings_.resetMs);
  if (!reset) {
    result.status = ElmStatus::Silent;
    return result;
  }
  version_.clear();
  for (const std::string& l : CleanLines(*reset))
    if (Upper(l).find("ELM") != std::string::npos) version_ = l;
  if (version_.empty()) version_ = *reset;
  // These follow the reset because it restores the adapter's defaults. ATH1 matters most to the
  // parser, which takes the sender from the header.
  for (const char* setup : {"ATE0", "ATL0", "ATS0", "ATH1", "ATSP0"}) {
    const auto answer = Command(setup);
    if (!answer) {
      result.status = ElmStatus::Silent;
      return result;
    }
    if (Upper(*answer).find("OK") == std::string::npos) {
      // An adapter that does not know "ATS0" still works (blanks are read anyway); one that
      // answers "?" to the protocol search cannot reach the vehicle.
      if (std::string_view(setup) == "ATSP0") {
        // An answer without an error word becomes Garbled, since passing on Ok would look like a
        // successful opening.
        result.status = StatusOfWords(*answer) == ElmStatus::Ok ? ElmStatus::Garbled : StatusOfWords(*answer);
        result.text = *answer;
        return result;
      }
    }
  }
  // This request makes the adapter search, so the protocol can be asked for only afterwards. The
  // answer is held back until the framing needed to read it is known.
  const auto search = Exchange("0100", timings_.searchMs);
  if (!search) {
    result.status = ElmStatus::Silent;
    return result;
  }
  protocolNumber_ = Command("ATDPN").value_or("");
  framing_ = FramingOfProtocol(protocolNumber_);
  // An unreadable protocol number falls back to 11-bit CAN so that the search answer can still be
  // tried.
  if (framing_ == Framing::Invalid) framing_ = Framing::Can11;
  protocolName_ = Command("ATDP").value_or("");
  result = ParseObdAnswer(*search, framing_, 0x41);
  open_ = result.status == ElmStatus::Ok;
  return result;
}

std::string ElmSession::Voltage() {
  const auto answer = Command("ATRV");
  // An error word such as "?" must not be shown as a voltage.
  if (!answer || answer->empty() || StatusOfWords(*answer) != ElmStatus::Ok) return {};
  return *answer;
}

}  // namespace torqwin::obd
