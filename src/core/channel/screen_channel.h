// What a screen model needs of the display channel: the buffer it reads the request from and
// writes the answer into, and the one release that hands the buffer back to the diagnostic
// program. The shell passes the process-wide channel; tests pass a plain buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/state/session_event.h"

namespace torqwin::core {

// Payload offsets end before the key mailbox: the last four bytes are not request data.
inline constexpr size_t kPayloadEnd = 0xFFFC;

class IScreenChannel {
 public:
  virtual ~IScreenChannel() = default;
  // The whole display buffer; empty when there is no mapping.
  virtual std::span<uint8_t> Buffer() = 0;
  virtual void ReleaseChannel() = 0;
  // The owner's side, used by the screens that lead into a diagnosis: the vehicle selection makes
  // the buffer for the main window's title when there is none; the launch clears the last
  // program's bytes from it. A plain buffer has nothing to make or clear.
  virtual void CreateBuffer(std::string_view windowTitle) { (void)windowTitle; }
  virtual void ResetBuffer(std::string_view windowTitle) { (void)windowTitle; }
  // The record of the running diagnosis (a code list read, a button pressed, a file saved): the
  // session's channel hands the event to the diagnosis's observer; a plain buffer records
  // nothing.
  virtual void NotifySession(SessionEvent event) { (void)event; }
};

// Turns a narrow payload string into UTF-8 for display (the database text encoding); returns an
// empty text when the bytes cannot be decoded.
using TextDecoder = std::function<std::string(std::string_view)>;

// The part of a buffer that carries request and answer bytes (without the key mailbox).
inline std::span<uint8_t> PayloadSpan(std::span<uint8_t> buffer) {
  return buffer.first(buffer.size() < kPayloadEnd ? buffer.size() : kPayloadEnd);
}

}  // namespace torqwin::core
