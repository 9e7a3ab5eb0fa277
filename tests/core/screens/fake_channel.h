// A display buffer in memory for the screen models, counting the releases.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/screen_channel.h"

namespace torqwin::core::test {

class FakeChannel : public IScreenChannel {
 public:
  explicit FakeChannel(size_t size = 0x10000) : bytes(size, 0) {}
  std::span<uint8_t> Buffer() override { return bytes; }
  void ReleaseChannel() override { ++releases; }

  // Writes a request: code at byte 2, then the payload bytes from offset 4.
  void Request(uint8_t code, const std::vector<uint8_t>& payload) {
    std::fill(bytes.begin(), bytes.end(), uint8_t{0xEE});  // stale bytes, never zero
    bytes[0] = 0;
    bytes[1] = 0;
    bytes[2] = code;
    bytes[3] = 0;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
  }
  std::vector<uint8_t> At(size_t offset, size_t count) const {
    return {bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + count)};
  }

  std::vector<uint8_t> bytes;
  int releases = 0;
};

inline void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}
inline void AppendString(std::vector<uint8_t>& out, std::string_view s, bool terminate = true) {
  out.insert(out.end(), s.begin(), s.end());
  if (terminate) out.push_back(0);
}
// UTF-16LE bytes of ASCII text with its terminating NUL character.
inline std::vector<uint8_t> Wide(std::string_view s) {
  std::vector<uint8_t> out;
  for (char c : s) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace torqwin::core::test
