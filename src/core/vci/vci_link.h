// The link object: the one path of bytes between the shell and the VCI. It loads the link library
// ("Link.so" in the program folder, see link_abi.h) and frames every payload:
//
//   AA 55 | len hi | len lo | ~len hi | ~len lo | seq | payload (1..292) | sum of all bytes before
//
// A command exchange is always OpenLink, one or more SendFrame/ReceiveFrame pairs, then CloseLink
// after success or AbortLink after failure. Used from the user-interface thread only, one exchange
// at a time; there is no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/vci/link_abi.h"
#include "platform/dynamic_library.h"

namespace torqwin::core {

inline constexpr const char* kLinkLibraryName = "Link.so";
inline constexpr size_t kFrameBufferSize = 300;
inline constexpr size_t kFrameOverhead = 8;
inline constexpr size_t kMaxFramePayload = kFrameBufferSize - kFrameOverhead;  // 292
inline constexpr uint32_t kDefaultReplyTimeoutMs = 2000;

// ReceiveFrame results besides a payload length.
inline constexpr int kReceiveTimeout = -1;
inline constexpr int kReceiveTooLong = -12;

// What the receiver met since the counters were last reset: frames skipped for a wrong sum or a
// wrong length complement, waits that ended without a reply, keep-alives that restarted a wait.
struct LinkCounters {
  uint32_t badSums = 0;
  uint32_t badLengths = 0;
  uint32_t timeouts = 0;
  uint32_t keepAlives = 0;
};

struct LinkOptions {
  // Full path of the link library; empty = "Link.so" in the program folder.
  std::string libraryPath;
  // Reply time-out of ReceiveFrame.
  uint32_t timeoutMs = kDefaultReplyTimeoutMs;
  // Pause after a Read that brought nothing, so that waiting for a reply does not keep a core
  // busy; 0 polls without pause.
  uint32_t idlePollUs = 200;
  // Demonstration mode (run mode "1"): no library is loaded and OpenLink succeeds without a VCI.
  // Asked when the link object is created and on every OpenLink; null = never.
  std::function<bool()> demoMode;
  // Receiver trace ("bad length verify\r\n", "bad verify\r\n", "wait frame\r\n"); null = off.
  std::function<void(std::string_view)> trace;
};

class VciLink {
 public:
  explicit VciLink(LinkOptions options = {});
  ~VciLink();
  VciLink(const VciLink&) = delete;
  VciLink& operator=(const VciLink&) = delete;

  bool OpenLink();
  // Frames `n` payload bytes (1..292) with the next sequence number and writes the frame in one
  // call. Returns n; 0 when the payload does not fit a frame or there is no connection.
  int SendFrame(const uint8_t* payload, int n);
  // Waits for the reply to the last frame sent. Returns its payload length (copied to `buffer`),
  // kReceiveTimeout when none arrived in time, kReceiveTooLong when it is longer than `capacity`.
  int ReceiveFrame(uint8_t* buffer, int capacity);
  void CloseLink();
  void AbortLink();

  bool HasConnection() const { return connection_ != nullptr; }
  bool DemoMode() const;
  uint8_t Sequence() const { return sequence_; }
  uint32_t TimeoutMs() const { return timeoutMs_; }
  void SetTimeoutMs(uint32_t timeoutMs) { timeoutMs_ = timeoutMs; }
  const std::string& LoadError() const { return loadError_; }
  const LinkCounters& Counters() const { return counters_; }
  void ResetCounters() { counters_ = {}; }

 private:
  void TraceText(std::string_view text) const;
  int ReadByte(uint8_t& byte);
  void Idle() const;

  LinkOptions options_;
  uint32_t timeoutMs_ = kDefaultReplyTimeoutMs;
  uint8_t sequence_ = 0;
  platform::DynamicLibrary library_;
  TorqwinLinkConnection* connection_ = nullptr;
  TorqwinDestroyInstanceFn destroy_ = nullptr;
  std::string loadError_;
  LinkCounters counters_;
};

// Reads reply frames one byte at a time: waits for the start marker, checks the length against
// its complement and the capacity, the sequence number (the one of the request, or 0xFF) and the
// sum. Bytes that do not make a good frame are skipped; the receiver then waits for the next
// start marker. No I/O and no clock: ReceiveFrame feeds it and keeps the time.
class FrameReceiver {
 public:
  enum class Event {
    None,       // more bytes needed
    Reply,      // a good frame: Payload() holds its bytes
    KeepAlive,  // the VCI is busy and asks for more time
    TooLong,    // the length is beyond the capacity: the wait ends
    BadLength,  // the length does not match its complement (skipped)
    BadSum,     // the sum does not match (skipped)
  };
  // `capacity` is cut to 292 bytes; 0 or less takes no reply at all.
  FrameReceiver(uint8_t sequence, int capacity);
  Event Feed(uint8_t byte);
  // The payload of the last Reply (valid until the next Feed).
  const uint8_t* Payload() const { return frame_ + 7; }
  size_t PayloadLength() const { return length_; }

 private:
  enum class State { Search, Marker, Frame };
  uint8_t sequence_;
  size_t limit_;
  State state_ = State::Search;
  uint8_t frame_[kFrameBufferSize] = {};
  size_t pos_ = 0;
  size_t length_ = 0;
};

// Builds the frame of `payload` with sequence number `sequence` into `frame` (at least n + 8
// bytes). Returns the frame length, 0 when n is not 1..292.
size_t BuildFrame(const uint8_t* payload, size_t n, uint8_t sequence, uint8_t* frame);

// The process-wide link object. ConfigureLink sets the options used when it is next created
// (by GetLink after start-up or after ResetLink).
void ConfigureLink(LinkOptions options);
VciLink& GetLink();
// Aborts the current connection and destroys the link object (unloading the library and
// resetting the open counter); the next GetLink creates a new one.
void ResetLink();
// Process-wide count of successful first openings; 0 after ResetLink.
uint32_t LinkOpenCount();

}  // namespace torqwin::core
