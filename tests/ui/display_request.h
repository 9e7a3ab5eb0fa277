// The display channel as the shell's window tests use it: made once per process, and a request
// put into its buffer as the dispatcher finds it (the semaphore taken, the request in the buffer)
// before the test switches to the screen that reads it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/channel/display_channel.h"

namespace torqwin::test {

// The semaphore and the buffer of the display channel, made if this process has none yet.
inline void OpenDisplayChannel() {
  core::DisplayChannel& channel = core::Display();
  if (!channel.HasSemaphore()) channel.CreateSemaphore();
  if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
}

// Takes the semaphore and writes the request (code, flag, payload) with its length, as programs
// write it; false when the semaphore could not be taken.
[[nodiscard]] inline bool PutRequest(uint8_t code, const std::vector<uint8_t>& payload, uint8_t flag = 0) {
  core::Display().ReleaseChannel();
  if (!core::Display().TryAcquire()) return false;
  auto buffer = core::Display().Buffer();
  std::fill(buffer.begin(), buffer.begin() + 0x1000, uint8_t{0});
  buffer[0] = static_cast<uint8_t>((4 + payload.size()) >> 8);  // the request's length
  buffer[1] = static_cast<uint8_t>(4 + payload.size());
  buffer[2] = code;
  buffer[3] = flag;
  std::copy(payload.begin(), payload.end(), buffer.begin() + 4);
  return true;
}

}  // namespace torqwin::test
