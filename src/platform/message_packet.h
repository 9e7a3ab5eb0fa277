// The 32-byte message packet and the 8-byte answer of platform/message_window.h, shared by its
// two backends: signed 64-bit little-endian fields.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace torqwin::platform::detail {

inline constexpr size_t kPacketSize = 32;
inline constexpr size_t kAnswerSize = 8;

inline void PutI64(uint8_t* p, int64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

inline int64_t GetI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return static_cast<int64_t>(v);
}

inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace torqwin::platform::detail
