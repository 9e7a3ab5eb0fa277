#include "core/channel/display_channel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/named_semaphore.h"
#include "platform/shared_memory.h"

namespace torqwin::core {

DisplayChannel::DisplayChannel() = default;
DisplayChannel::~DisplayChannel() = default;

DisplayChannel& Display() {
  static DisplayChannel channel;
  return channel;
}

bool DisplayChannel::CreateSemaphore() {
  // The shell owns the semaphore: one left by a crashed shell could still be taken (count 0)
  // and would block every request, so it starts anew with count 1.
  if (!semaphore_) semaphore_ = platform::NamedSemaphore::CreateFresh(kDisplaySemaphoreName);
  return semaphore_ != nullptr;
}

bool DisplayChannel::CreateMapping(std::string_view windowTitle) {
  if (mapping_) return true;
  mapping_ = platform::SharedMemory::Create(kDisplayMappingName, kDisplayBufferSize);
  if (!mapping_) return false;
  ResetDisplayBuffer(windowTitle);
  return true;
}

void DisplayChannel::Close() {
  mapping_.reset();
  semaphore_.reset();
}

bool DisplayChannel::HasBuffer() const { return mapping_ != nullptr; }
bool DisplayChannel::HasSemaphore() const { return semaphore_ != nullptr; }

std::span<uint8_t> DisplayChannel::Buffer() {
  if (!mapping_) return {};
  return {mapping_->Data(), kDisplayBufferSize};
}

std::span<const uint8_t> DisplayChannel::Buffer() const {
  if (!mapping_) return {};
  return {mapping_->Data(), kDisplayBufferSize};
}

void DisplayChannel::ResetDisplayBuffer(std::string_view windowTitle) {
  auto buf = Buffer();
  if (buf.empty()) return;
  // All of it, the mailbox marker at 0xFFFF included: after a reset the mailbox starts anew.
  std::fill(buf.begin(), buf.end(), uint8_t{0});
  const std::string_view title = windowTitle.empty() ? std::string_view(kDefaultBufferTitle) : windowTitle;
  const size_t n = std::min(title.size(), size_t{0xFFFF - 1});
  std::memcpy(buf.data(), title.data(), n);
  buf[n] = 0;
}

bool DisplayChannel::TryAcquire() { return semaphore_ && semaphore_->TryWait(); }

void DisplayChannel::ReleaseChannel() {
  if (semaphore_) semaphore_->Release();
}

uint8_t DisplayChannel::PostKey(uint8_t key) { return PostKeyInto(Buffer(), key); }

uint8_t PostKeyInto(std::span<uint8_t> buf, uint8_t key) {
  if (buf.size() <= kMailboxMarker) return 0;
  // The mailbox is shared with the diagnostic program without the semaphore: access it with
  // atomic byte operations so neither side sees a torn or stale value.
  std::atomic_ref<uint8_t> posted(buf[kMailboxPosted]);
  std::atomic_ref<uint8_t> taken(buf[kMailboxTaken]);
  std::atomic_ref<uint8_t> code(buf[kMailboxKey]);
  std::atomic_ref<uint8_t> marker(buf[kMailboxMarker]);
  if (marker.load() != kMailboxReady) {
    posted.store(taken.load());
    code.store(0);
    marker.store(kMailboxReady);
  }
  const uint8_t t = taken.load();
  if (t != posted.load()) return 0;  // the previous key is still unread
  code.store(key);
  posted.store(static_cast<uint8_t>(t + 1));
  marker.store(kMailboxReady);
  return key;
}

void DisplayChannel::WriteByteAnswer(uint8_t value) {
  auto buf = Buffer();
  if (buf.empty()) return;
  buf[0] = 0;
  buf[1] = 5;
  buf[kOffsetPayload] = value;
}

}  // namespace torqwin::core
