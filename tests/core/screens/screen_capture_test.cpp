/*
 * Checks the encoding of a screen image as a 16-bit BMP, read back field by field, and the file
 * names built for captures and snapshots from a given time.
 */
#include "core/screens/screen_capture.h"

#include <gtest/gtest.h>
#include <vector>

namespace torqwin::core {
namespace {

uint32_t U32(const std::string& s, size_t at) {
  // BMP fields are little-endian. The cast to uint8_t comes first because char may be signed, and
  // a byte from 0x80 up would otherwise fill the upper bits with ones.
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

TEST(ScreenCapture, Bmp16HeadersRowsAndPadding) {
  // 3 x 2: the top row red, green, blue; the bottom row white, black, grey.
  const std::vector<uint32_t> pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
  const std::string bmp = EncodeBmp16(3, 2, pixels);
  const size_t stride = 8;  // 6 bytes of pixels padded to 8
  ASSERT_EQ(bmp.size(), 54 + 2 * stride);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 3u);
  EXPECT_EQ(U32(bmp, 22), 2u);
  EXPECT_EQ(U16(bmp, 26), 1);
  EXPECT_EQ(U16(bmp, 28), 16);
  EXPECT_EQ(U32(bmp, 30), 0u);
  EXPECT_EQ(U32(bmp, 34), 2 * stride);
  // Bottom-up: the first stored row is the bottom one.
  EXPECT_EQ(U16(bmp, 54), 0x7FFF);
  EXPECT_EQ(U16(bmp, 56), 0x0000);
  // Each colour keeps its top five bits: 0x80 >> 3 is 0x10, and 0x10 in all three fields gives
  // 0x4210.
  EXPECT_EQ(U16(bmp, 58), 0x4210);
  EXPECT_EQ(U16(bmp, 54 + stride), 0x7C00);
  EXPECT_EQ(U16(bmp, 56 + stride), 0x03E0);
  EXPECT_EQ(U16(bmp, 58 + stride), 0x001F);
  // Six pixels cannot fill 3 x 3, and a width of 0 is refused too; both give an empty string.
  EXPECT_TRUE(EncodeBmp16(3, 3, pixels).empty());
  EXPECT_TRUE(EncodeBmp16(0, 2, {}).empty());
}

TEST(ScreenCapture, FileNames) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  // The stamp is day, hour, minute and second, without month or year.
  EXPECT_EQ(CaptureFileName("/p/", "Trouble codes", t), "/p/print/Trouble codes_05090703.bmp");
  // Slashes, backslashes and colons in the title become underscores, so it cannot add folders to
  // the path.
  EXPECT_EQ(CaptureFileName("/p/", "../a\\b:c", t), "/p/print/.._a_b_c_05090703.bmp");
  EXPECT_EQ(SnapshotFileName("/p/", t), "/p/Snapshot/2024_03_05_09_07_03.png");
}

}  // namespace
}  // namespace torqwin::core
