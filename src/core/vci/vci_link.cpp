/*
 * Carries payloads between the shell and the VCI through a link library loaded at run time. One
 * process-wide link object is built lazily from stored options. An exchange opens it, sends a
 * numbered frame, then polls single bytes into a state machine until a reply, an oversized length
 * or the time-out ends the wait. The sequence number of the last frame sent decides which replies
 * count. If loading fails, the object still exists, but without a connection, and its calls fail
 * or do nothing.
 */
#include "core/vci/vci_link.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/paths.h"

namespace torqwin::core {
namespace {

// Goes from 0 to 1 on the first successful opening and stays there until the link object is
// destroyed, so it works as a flag that selects the opening mode.
uint32_t g_openCount = 0;
LinkOptions g_options;
std::unique_ptr<VciLink> g_link;

// Uses the steady clock so that a change of the system time cannot stretch or cut a wait.
uint64_t TickMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr uint8_t kStart0 = 0xAA;
constexpr uint8_t kStart1 = 0x55;
constexpr size_t kKeepAliveLength = 4;

}  // namespace

// Payload 00 01 with sequence 1 gives AA 55 00 02 FF FD 01 00 01 FF: the first nine bytes add up
// to 767, whose low byte is FF.
size_t BuildFrame(const uint8_t* payload, size_t n, uint8_t sequence, uint8_t* frame) {
  if (!payload || n == 0 || n > kMaxFramePayload) return 0;
  const auto hi = static_cast<uint8_t>(n >> 8);
  const auto lo = static_cast<uint8_t>(n & 0xFF);
  frame[0] = kStart0;
  frame[1] = kStart1;
  frame[2] = hi;
  frame[3] = lo;
  frame[4] = static_cast<uint8_t>(~hi);
  frame[5] = static_cast<uint8_t>(~lo);
  frame[6] = sequence;
  uint32_t sum = 0;
  for (size_t i = 0; i < 7; ++i) sum += frame[i];
  for (size_t i = 0; i < n; ++i) {
    frame[7 + i] = payload[i];
    sum += payload[i];
  }
  frame[7 + n] = static_cast<uint8_t>(sum & 0xFF);
  return n + kFrameOverhead;
}

VciLink::VciLink(LinkOptions options) : options_(std::move(options)), timeoutMs_(options_.timeoutMs) {
  if (DemoMode()) {
    timeoutMs_ = 0;
    return;
  }
  std::string path = options_.libraryPath;
  if (path.empty()) path = platform::ResolvePath(kLinkLibraryName, platform::GetProgramFolder());
  if (!library_.Open(path)) {
    loadError_ = library_.LastError();
    return;
  }
  auto create = reinterpret_cast<TorqwinCreatInstanceFn>(library_.Symbol(TORQWIN_LINK_CREATE_SYMBOL));
  destroy_ = reinterpret_cast<TorqwinDestroyInstanceFn>(library_.Symbol(TORQWIN_LINK_DESTROY_SYMBOL));
  // The destroy pointer is cleared before the library is unloaded, because the destructor would
  // otherwise call into unmapped code.
  if (!create || !destroy_) {
    loadError_ = "missing exports in " + path;
    destroy_ = nullptr;
    library_.Close();
    return;
  }
  TorqwinLinkConnection* connection = nullptr;
  try {
    connection = create(0);
  } catch (...) {
    connection = nullptr;
  }
  // A table without the slots the shell calls is as good as no connection.
  if (connection && connection->table && connection->table->Open && connection->table->Write &&
      connection->table->Read && connection->table->Abort && connection->table->Close) {
    connection_ = connection;
  } else {
    // The destroy pointer stays set here, so the destructor still lets the library release what
    // its create call made.
    loadError_ = "no usable connection object from " + path;
  }
}

// The instance must be destroyed before the library is closed, since the code of that call lives
// in the library. Zeroing the counter makes the next link object open with mode 100 again.
VciLink::~VciLink() {
  g_openCount = 0;
  connection_ = nullptr;
  if (destroy_) {
    try {
      destroy_();
    } catch (...) {
    }
  }
  library_.Close();
}

bool VciLink::DemoMode() const { return options_.demoMode && options_.demoMode(); }

void VciLink::TraceText(std::string_view text) const {
  if (options_.trace) options_.trace(text);
}

// Only a success moves the counter, so a failed first opening is tried again with mode 100. An
// exception from the library counts as a failed opening.
bool VciLink::OpenLink() {
  if (DemoMode()) return true;
  if (!connection_) return false;
  int32_t result = 0;
  try {
    if (g_openCount == 0) {
      result = connection_->table->Open(connection_, 100);
      if (result != 0) ++g_openCount;
    } else {
      result = connection_->table->Open(connection_, 0);
    }
  } catch (...) {
    result = 0;
  }
  return result != 0;
}

int VciLink::SendFrame(const uint8_t* payload, int n) {
  if (n <= 0 || static_cast<size_t>(n) > kMaxFramePayload || !payload) return 0;
  if (DemoMode() || !connection_) return 0;
  // Advanced only after the checks, so a refused payload uses up no number; the first frame of a
  // new link carries 1.
  ++sequence_;  // wraps from 255 to 0
  uint8_t frame[kFrameBufferSize];
  const size_t length = BuildFrame(payload, static_cast<size_t>(n), sequence_, frame);
  connection_->table->Write(connection_, frame, static_cast<int32_t>(length));
  return n;
}

// Needs a connection; ReceiveFrame checks for one before its loop.
int VciLink::ReadByte(uint8_t& byte) { return connection_->table->Read(connection_, &byte, 1) == 1 ? 1 : 0; }

void VciLink::Idle() const {
  if (options_.idlePollUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(options_.idlePollUs));
}

FrameReceiver::FrameReceiver(uint8_t sequence, int capacity)
    : sequence_(sequence), limit_(capacity <= 0 ? 0 : std::min(static_cast<size_t>(capacity), kMaxFramePayload)) {}

FrameReceiver::Event FrameReceiver::Feed(uint8_t b) {
  switch (state_) {
    case State::Search:
      if (b == kStart0) state_ = State::Marker;
      return Event::None;
    case State::Marker:
      if (b == kStart1) {
        frame_[0] = kStart0;
        frame_[1] = kStart1;
        pos_ = 2;
        state_ = State::Frame;
      } else if (b != kStart0) {
        // A second 0xAA keeps the marker: noise ending in 0xAA right before a frame.
        state_ = State::Search;
      }
      return Event::None;
    case State::Frame: break;
  }
  frame_[pos_++] = b;
  if (pos_ == 7) {
    // High byte first: 01 24 gives 292, the longest payload.
    length_ = static_cast<size_t>(frame_[2]) << 8 | frame_[3];
    if (frame_[2] != static_cast<uint8_t>(~frame_[4]) || frame_[3] != static_cast<uint8_t>(~frame_[5])) {
      // A corrupt length says nothing about the reply: skip it and keep listening.
      state_ = State::Search;
      return Event::BadLength;
    }
    // Checked before any payload byte is stored: at most 292 + 8 = 300 bytes, which exactly fills
    // the frame buffer. It also comes before the sequence check, so an oversized frame ends the
    // wait whatever its number.
    if (length_ > limit_) {
      state_ = State::Search;
      return Event::TooLong;
    }
    // For an empty frame or another request's reply only the header is dropped; its remaining
    // bytes go through the marker search like noise.
    if (length_ == 0 || (frame_[6] != 0xFF && frame_[6] != sequence_)) state_ = State::Search;
    return Event::None;
  }
  // With a 2-byte payload the frame is complete at position 10, once the sum byte is in.
  if (pos_ < kFrameOverhead + length_) return Event::None;
  state_ = State::Search;
  uint32_t sum = 0;
  for (size_t i = 0; i < 7 + length_; ++i) sum += frame_[i];
  if (static_cast<uint8_t>(sum & 0xFF) != frame_[7 + length_]) return Event::BadSum;
  // Only the first two of the four bytes are compared. A capacity below 4 reports such a frame as
  // too long instead.
  if (length_ == kKeepAliveLength && frame_[7] == 0xFF && frame_[8] == 0xFF) return Event::KeepAlive;
  return Event::Reply;
}

// Each call starts a new receiver, so a frame left incomplete by an earlier wait is not continued.
int VciLink::ReceiveFrame(uint8_t* buffer, int capacity) {
  if (DemoMode() || !connection_ || !buffer) return kReceiveTimeout;
  FrameReceiver receiver(sequence_, capacity);
  uint64_t start = TickMs();

  // Time is checked before every byte, and skipped frames do not move the start, so constant noise
  // cannot prolong the wait.
  while (TickMs() - start <= timeoutMs_) {
    uint8_t b = 0;
    if (!ReadByte(b)) {
      // Whatever part of a frame is still to come (the byte after 0xAA included) is waited for
      // by time, within the time-out: a radio link may deliver a frame in pieces far apart.
      Idle();
      continue;
    }
    switch (receiver.Feed(b)) {
      case FrameReceiver::Event::None: break;
      case FrameReceiver::Event::BadLength:
        ++counters_.badLengths;
        TraceText("bad length verify\r\n");
        break;
      case FrameReceiver::Event::BadSum:
        ++counters_.badSums;
        TraceText("bad verify\r\n");
        break;
      case FrameReceiver::Event::TooLong: return kReceiveTooLong;
      case FrameReceiver::Event::KeepAlive:
        // Keep-alive: the VCI is busy and asks for more time.
        ++counters_.keepAlives;
        TraceText("wait frame\r\n");
        // With a 2000 ms time-out, a keep-alive at 1500 ms moves the end to 3500 ms. The number of
        // restarts has no limit.
        start = TickMs();
        break;
      case FrameReceiver::Event::Reply:
        // Fits the caller's buffer because the receiver has already held the length to the
        // capacity.
        std::copy(receiver.Payload(), receiver.Payload() + receiver.PayloadLength(), buffer);
        return static_cast<int>(receiver.PayloadLength());
    }
  }
  ++counters_.timeouts;
  return kReceiveTimeout;
}

void VciLink::CloseLink() {
  if (DemoMode() || !connection_) return;
  connection_->table->Close(connection_);
}

void VciLink::AbortLink() {
  if (DemoMode() || !connection_) return;
  connection_->table->Abort(connection_);
}

// A link object that already exists keeps its own copy of the earlier options.
void ConfigureLink(LinkOptions options) { g_options = std::move(options); }

// The reference is valid only until ResetLink, so fetch it again afterwards.
VciLink& GetLink() {
  if (!g_link) g_link = std::make_unique<VciLink>(g_options);
  return *g_link;
}

// The abort comes first because it needs the library still loaded.
void ResetLink() {
  if (!g_link) return;
  g_link->AbortLink();
  g_link.reset();
}

uint32_t LinkOpenCount() { return g_openCount; }

}  // namespace torqwin::core
