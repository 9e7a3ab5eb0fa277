/*
 * Lets a diagnostic program exchange requests and answers with the shell through the shared
 * display buffer. Open must succeed first; then a request is written while the semaphore is held,
 * the semaphore is released and the window message tells the shell to take it. Acquiring the
 * semaphore again means the answer can be read. holding_ records whether this side owns the
 * semaphore and so the buffer. Keys travel separately through the mailbox, without the semaphore.
 */
#include "core/channel/display_channel_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "core/channel/display_channel.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/shared_memory.h"

namespace torqwin::core {

namespace {
constexpr int kAliveCheckMs = 100;
}

DisplayChannelClient::DisplayChannelClient() = default;

DisplayChannelClient::~DisplayChannelClient() { Close(); }

bool DisplayChannelClient::Open(std::string* error) {
  mapping_ = platform::SharedMemory::Open(kDisplayMappingName, kDisplayBufferSize, error);
  if (!mapping_) return false;
  semaphore_ = platform::NamedSemaphore::Open(kDisplaySemaphoreName, error);
  if (!semaphore_) return false;
  // The window title at offset 0 of the reset buffer names the shell's window.
  const auto* data = reinterpret_cast<const char*>(mapping_->Data());
  // The length is capped at 64 bytes, so a buffer without a terminator there is not read further.
  std::string title(data, strnlen(data, 64));
  window_ = platform::MessageClient::Connect(title.empty() ? kMainWindowTitle : title, nullptr);
  // A reset with an empty title leaves "Torqwin" in the buffer; if no window answers to that, the
  // fixed name "Tracmon" is tried.
  if (!window_ && title != kMainWindowTitle) window_ = platform::MessageClient::Connect(kMainWindowTitle, error);
  return window_ != nullptr;
}

bool DisplayChannelClient::IsOpen() const { return mapping_ && semaphore_ && window_; }

bool DisplayChannelClient::ShellAlive() const { return window_ && window_->PeerAlive(); }

// Waits in slices of at most 100 ms so that a vanished shell ends even an unlimited wait (negative
// timeout). With 250 ms the slices are about 100, 100 and 50, then one last try; a timeout of 0
// makes just that try. Returns at once when the semaphore is already held.
bool DisplayChannelClient::Acquire(int timeoutMs) {
  if (holding_) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int slice = kAliveCheckMs;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return holding_ = semaphore_->TryWait();
      slice = static_cast<int>(std::min<long long>(left, kAliveCheckMs));
    }
    if (semaphore_->WaitFor(slice)) return holding_ = true;
    if (!ShellAlive()) return false;
  }
}

bool DisplayChannelClient::Post(uint8_t code, std::span<const uint8_t> payload, uint8_t flag) {
  return PostWithin(code, payload, flag, -1);
}

bool DisplayChannelClient::PostWithin(uint8_t code, std::span<const uint8_t> payload, uint8_t flag, int timeoutMs) {
  // The payload must end before the mailbox at 0xFFFC, so that a request never overwrites key
  // bytes.
  if (!IsOpen() || payload.size() > kMailboxPosted - kOffsetPayload) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  // Settling, acquiring and sending share one deadline; -1 passes through as "no limit".
  const auto left = [&] {
    if (timeoutMs < 0) return -1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(ms.count(), 0));
  };
  // A request handed over by a send that timed out: the shell must have taken it before the
  // buffer is written again, or the new request would overwrite one it has not read.
  if (!holding_ && !window_->SettleOwedAnswers(left())) return false;
  if (!Acquire(left())) return false;
  uint8_t* buf = mapping_->Data();
  const size_t length = kOffsetPayload + payload.size();
  // High byte first, header included: a 3-byte payload gives length 7, stored as 0, 7.
  buf[kOffsetLength] = static_cast<uint8_t>(length >> 8);
  buf[kOffsetLength + 1] = static_cast<uint8_t>(length);
  buf[kOffsetCode] = code;
  buf[kOffsetFlag] = flag;
  if (!payload.empty()) std::memcpy(buf + kOffsetPayload, payload.data(), payload.size());
  // Cleared so that the next Acquire really waits for the shell's answer instead of returning at
  // once.
  holding_ = false;
  semaphore_->Release();
  // Sent, not posted: the shell answers once it has taken the semaphore, so this side cannot
  // take it back before the shell has seen the request.
  return window_->Send(kDisplayRequestMessage, 0, 0, left()).has_value();
}

bool DisplayChannelClient::WaitAnswer(int timeoutMs) { return Acquire(timeoutMs); }

bool DisplayChannelClient::Send(uint8_t code, std::span<const uint8_t> payload, uint8_t flag, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  if (!PostWithin(code, payload, flag, timeoutMs)) return false;
  if (timeoutMs < 0) return WaitAnswer(-1);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The wait gets only what posting left over: 300 ms with 120 spent leaves 180.
  return WaitAnswer(static_cast<int>(std::max<long long>(timeoutMs - spent.count(), 0)));
}

std::span<const uint8_t> DisplayChannelClient::Buffer() const {
  if (!mapping_) return {};
  return {mapping_->Data(), kDisplayBufferSize};
}

uint16_t DisplayChannelClient::AnswerLength() const {
  if (!mapping_) return 0;
  return static_cast<uint16_t>(mapping_->Data()[0] << 8 | mapping_->Data()[1]);
}

// A key waits while the posted and taken counters differ. With taken at 7 the shell posts 8;
// storing 8 as taken frees the mailbox. Comparing for inequality also holds when the counter wraps
// from 255 to 0.
std::optional<uint8_t> DisplayChannelClient::TakeKey() {
  if (!mapping_) return std::nullopt;
  uint8_t* buf = mapping_->Data();
  std::atomic_ref<uint8_t> posted(buf[kMailboxPosted]);
  std::atomic_ref<uint8_t> taken(buf[kMailboxTaken]);
  std::atomic_ref<uint8_t> key(buf[kMailboxKey]);
  std::atomic_ref<uint8_t> marker(buf[kMailboxMarker]);
  if (marker.load() != kMailboxReady) return std::nullopt;
  const uint8_t p = posted.load();
  if (p == taken.load()) return std::nullopt;
  // The key is read before taken is updated, because the shell may write the next key right after
  // that.
  const uint8_t k = key.load();
  taken.store(p);
  return k;
}

// Returns a held semaphore, without which the shell could not take it again; the mapping and
// window connection stay.
void DisplayChannelClient::Close() {
  if (holding_ && semaphore_) semaphore_->Release();
  holding_ = false;
}

}  // namespace torqwin::core
