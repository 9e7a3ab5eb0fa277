// One answer per request, shared by every screen that holds a request open.
//
// A screen arms its answer when it loads a request and writes the answer at most once. A second
// click, a second button press or Back after the answer writes nothing: the buffer then belongs
// to the diagnostic program and may already hold its next request. Only the next LoadRequest
// re-arms the answer. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/channel/screen_channel.h"
#include "core/common/byte_cursor.h"

namespace torqwin::core {

// Offsets and lengths of answers written into the display buffer.
inline constexpr size_t kAnswerPayloadOffset = 4;
// A one-byte answer: bytes 0-1 hold the big-endian length 5, byte 4 holds the value.
inline constexpr uint16_t kOneByteAnswerLength = 5;

class ScreenAnswer {
 public:
  explicit ScreenAnswer(IScreenChannel& channel) : channel_(channel) {}

  // A request was loaded: the next Send writes its answer.
  void Arm() { open_ = true; }
  // The screen was left or the request was taken away without an answer.
  void Disarm() { open_ = false; }
  // True while a loaded request has not been answered yet.
  bool Open() const { return open_; }

  // Writes the answer through `write` (the writer covers the payload part of the buffer, at
  // offset 0) and releases the channel. False, and nothing written, when the request is already
  // answered or none is loaded. Bytes 2-3 are left as the request wrote them unless `write`
  // writes them itself.
  bool Send(const std::function<void(ByteWriter&)>& write) {
    if (!open_) return false;
    open_ = false;
    ByteWriter writer(PayloadSpan(channel_.Buffer()));
    write(writer);
    channel_.ReleaseChannel();
    return true;
  }

  // The one-byte answer form: length 5 at bytes 0-1, `value` at byte 4.
  bool SendByte(uint8_t value) {
    return Send([value](ByteWriter& w) { WriteByteAnswer(w, value); });
  }

  static void WriteByteAnswer(ByteWriter& w, uint8_t value) {
    w.Seek(0);
    w.WriteU16be(kOneByteAnswerLength);
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(value);
  }

  // The record of the running diagnosis, through the channel.
  void NotifySession(SessionEvent event) { channel_.NotifySession(std::move(event)); }

  // The display buffer the request was read from.
  std::span<uint8_t> Buffer() { return channel_.Buffer(); }

 private:
  IScreenChannel& channel_;
  bool open_ = false;
};

}  // namespace torqwin::core
