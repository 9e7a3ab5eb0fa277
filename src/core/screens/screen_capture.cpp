#include "core/screens/screen_capture.h"

#include <cstdio>

#include "core/common/byte_cursor.h"

namespace torqwin::core {

std::string EncodeBmp16(int width, int height, std::span<const uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
  const size_t stride = (static_cast<size_t>(width) * 2 + 3) & ~size_t{3};
  const size_t imageSize = stride * static_cast<size_t>(height);
  std::string out(54 + imageSize, '\0');
  ByteWriter w(std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  w.writeBytes("BM", 2);
  w.writeU32le(static_cast<uint32_t>(out.size()));
  w.writeU32le(0);
  w.writeU32le(54);
  w.writeU32le(40);
  w.writeU32le(static_cast<uint32_t>(width));
  w.writeU32le(static_cast<uint32_t>(height));  // positive: bottom-up rows
  w.writeU16le(1);
  w.writeU16le(16);
  w.writeU32le(0);  // no compression: 5-5-5
  w.writeU32le(static_cast<uint32_t>(imageSize));
  w.writeU32le(0);
  w.writeU32le(0);
  w.writeU32le(0);
  w.writeU32le(0);
  for (int y = height - 1; y >= 0; --y) {
    const size_t rowStart = w.position();
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      const uint16_t r = (p >> 19) & 0x1F;
      const uint16_t g = (p >> 11) & 0x1F;
      const uint16_t b = (p >> 3) & 0x1F;
      w.writeU16le(static_cast<uint16_t>((r << 10) | (g << 5) | b));
    }
    w.seek(rowStart + stride);
  }
  return out;
}

std::string CaptureFileName(const std::string& programFolder, std::string_view name, const std::tm& t) {
  const std::string safe = CleanFileNamePart(name);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return programFolder + "print/" + safe + stamp + ".bmp";
}

std::string SnapshotFileName(const std::string& programFolder, const std::tm& t) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y_%m_%d_%H_%M_%S", &t);
  return programFolder + "Snapshot/" + stamp + ".png";
}

}  // namespace torqwin::core
