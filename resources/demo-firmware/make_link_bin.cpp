// Writes the demo communication program "LINK.bin": a deterministic image of the requested size
// whose version stands as an unsigned 32-bit little-endian number at byte offset 1024.
//   make_link_bin <out> <size> <version>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_link_bin <out> <size> <version>\n");
    return 2;
  }
  const size_t size = std::strtoul(argv[2], nullptr, 0);
  const uint32_t version = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0));
  std::string image(size, '\0');
  uint32_t x = 0x7A3D1F05u;  // a fixed seed: the same image on every build
  for (auto& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  if (size >= 1028) {
    for (int i = 0; i < 4; ++i) image[1024 + i] = static_cast<char>(version >> (8 * i));
  }
  return torqwin::platform::WriteFileAtomically(argv[1], image) ? 0 : 1;
}
