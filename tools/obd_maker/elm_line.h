// The serial line to an ELM327-compatible adapter: text commands out, text answers back up to
// the adapter's prompt ">". Every read is bounded by a deadline, so a silent adapter never holds
// the diagnostic program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace torqwin::obd {

// What one read brought: the text up to the prompt (without it), and whether the prompt came.
struct LineRead {
  std::string text;
  bool prompt = false;
};

class IElmLine {
 public:
  virtual ~IElmLine() = default;
  virtual bool Write(std::string_view text) = 0;
  // Reads until the prompt or until `timeoutMs` have passed.
  virtual LineRead ReadToPrompt(int timeoutMs) = 0;
  // Drops whatever the adapter sent before (a late answer to an earlier command).
  virtual void Discard() = 0;
};

// The usual speeds of ELM327 adapters, in the order a technician tries them.
inline constexpr int kUsualSpeeds[] = {38400, 9600, 115200, 57600, 230400, 500000};

// Opens a serial device (USB serial, ACM, Bluetooth serial, or a pseudo-terminal) in raw mode at
// `baud`. Nothing when it cannot be opened; `error` then says why.
std::unique_ptr<IElmLine> OpenSerialLine(const std::string& device, int baud, std::string* error);

}  // namespace torqwin::obd
