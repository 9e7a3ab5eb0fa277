/*
 * Checks that a ScreenAnswer writes only while armed. Arm allows one SendByte, which stores the
 * length 5 in bytes 0-1 and the value in byte 4, then releases the channel; Disarm takes that
 * permission back.
 */
#include "core/screens/screen_answer.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

TEST(ScreenAnswer, AnswersOncePerArmedRequest) {
  test::FakeChannel channel;
  ScreenAnswer answer(channel);
  channel.Request(request::kMessageScreen, {});
  EXPECT_FALSE(answer.SendByte(1)) << "nothing loaded yet: no answer";
  EXPECT_EQ(channel.releases, 0);

  answer.Arm();
  EXPECT_TRUE(answer.SendByte(7));
  EXPECT_EQ(channel.At(0, 2), (std::vector<uint8_t>{0x00, 0x05}));
  EXPECT_EQ(channel.At(2, 3), (std::vector<uint8_t>{60, 0, 7})) << "bytes 2-3 untouched";
  EXPECT_FALSE(answer.SendByte(8)) << "a second press writes nothing";
  EXPECT_EQ(channel.bytes[4], 7);
  EXPECT_EQ(channel.releases, 1);

  answer.Arm();
  answer.Disarm();
  EXPECT_FALSE(answer.SendByte(9)) << "a request taken away is not answered";
  // Still the release of the first answer.
  EXPECT_EQ(channel.releases, 1);
}

}  // namespace
}  // namespace torqwin::core
