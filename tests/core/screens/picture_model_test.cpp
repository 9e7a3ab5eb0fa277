/*
 * Puts hand-built picture requests into a FakeChannel, lets a PictureModel load them and checks
 * what user actions write back. PicturePayload lays out the bytes, Show sends them and loads the
 * model, and the tests read the answer from the start of the same buffer along with the release
 * count. A request takes one answer at most, so a test that wants another calls Show again first.
 * Slot values, by contrast, can outlive the request that set them.
 */
#include "core/screens/picture_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// A count of -1 writes the real number of points; another value lets the count byte disagree with
// the points that follow.
std::vector<uint8_t> PicturePayload(uint16_t typeWord, std::string_view file,
                                    const std::vector<std::pair<uint16_t, uint16_t>>& points, int count = -1) {
  std::vector<uint8_t> p;
  AppendU16(p, typeWord);
  AppendString(p, file);
  AppendString(p, "Engine bay");
  p.push_back(static_cast<uint8_t>(count < 0 ? points.size() : static_cast<size_t>(count)));
  for (const auto& [x, y] : points) {
    AppendU16(p, x);
    AppendU16(p, y);
  }
  return p;
}

class PictureTest : public ::testing::Test {
 protected:
  void Show(uint16_t typeWord, const std::vector<std::pair<uint16_t, uint16_t>>& points = {},
            std::string_view file = "PICTURE\\ENGINE.BMP") {
    channel.Request(request::kPicture, PicturePayload(typeWord, file, points));
    model.LoadRequest();
  }
  FakeChannel channel;
  PictureModel model{channel, nullptr};
};

TEST_F(PictureTest, PointsAreHitByXAndY) {
  // Two points in one column (x = 50 %), a third elsewhere; the area is 400 x 200 pixels.
  Show(3, {{50, 10}, {50, 80}, {20, 40}});
  EXPECT_EQ(model.ClickAt(200, 160, 400, 200), 1) << "the lower point of the column";
  // Bytes 0-1 hold the answer's length, 5. The last byte is 0x80 with the point index in the low
  // bits, 0x80 | 1 = 0x81, which keeps point answers apart from the plain slot values.
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kPicture, 0x00, 0x81}));
  EXPECT_EQ(model.ClickAt(200, 20, 400, 200), -1) << "answered once";
  EXPECT_EQ(channel.releases, 1);

  struct Case {
    int x, y, index;
  };
  // Point 0 stands at 50 % of 400 and 10 % of 200, so at (200, 20). A hit reaches 5 pixels each
  // way with the edge included: (205, 25) and (195, 15) hit, while x 206 or y 26 miss. (200, 100)
  // is in the right column but between its two points.
  const Case cases[] = {
      {200, 20, 0}, {205, 25, 0}, {206, 20, -1}, {200, 26, -1}, {195, 15, 0}, {80, 80, 2}, {74, 80, -1}, {200, 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // A hit closes the request, so each case needs a new one; a miss leaves it open.
    Show(3, {{50, 10}, {50, 80}, {20, 40}});
    EXPECT_EQ(model.ClickAt(c.x, c.y, 400, 200), c.index);
    EXPECT_EQ(model.Open(), c.index < 0);
    if (c.index >= 0) {
      EXPECT_EQ(channel.bytes[4], 0x80 | c.index);
    }
  }
}

// A point chosen by keyboard answers as its click: once, and only a point that exists.
TEST_F(PictureTest, PointsChosenByKeyboardAnswerTheirIndexOnce) {
  // The indexes just outside 0..2. Neither one answers, so the request of the last round is still
  // open for ChoosePoint(2) below.
  for (const int index : {-1, 3}) {
    Show(3, {{50, 10}, {50, 80}, {20, 40}});
    EXPECT_EQ(model.ChoosePoint(index), -1) << index;
    EXPECT_TRUE(model.Open());
  }
  EXPECT_EQ(model.ChoosePoint(2), 2);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kPicture, 0x00, 0x82}));
  EXPECT_EQ(model.ChoosePoint(0), -1) << "answered once";
}

TEST_F(PictureTest, AtMostTenPointsAndCountsLargerThanPresent) {
  std::vector<std::pair<uint16_t, uint16_t>> twelve;
  // x runs 0, 8, ... 88, so the tenth and last point kept has x 72, and the one at 88 must not
  // react to a click.
  for (uint16_t i = 0; i < 12; ++i) twelve.push_back({static_cast<uint16_t>(i * 8), 50});
  Show(1, twelve);
  ASSERT_EQ(model.Points().size(), 10u);
  EXPECT_EQ(model.Points()[9].x, 72);
  EXPECT_EQ(model.ClickAt(PictureModel::ToPixels(88, 1000), 500, 1000, 1000), -1) << "point 11 is not used";
  EXPECT_EQ(model.ClickAt(PictureModel::ToPixels(24, 1000), 500, 1000, 1000), 3);
  EXPECT_EQ(channel.bytes[4], 0x83);

  // Says 5 points, two and a half are present.
  auto payload = PicturePayload(1, "P.BMP", {{1, 2}, {3, 4}, {5, 6}}, 5);
  // Cuts off the y of the third point. The channel is then sized to end with the payload, so
  // reading that point whole would run past the buffer.
  payload.resize(payload.size() - 2);
  FakeChannel small(4 + payload.size());
  PictureModel cut{small, nullptr};
  small.Request(request::kPicture, payload);
  cut.LoadRequest();
  EXPECT_EQ(cut.Points().size(), 2u);
}

TEST_F(PictureTest, SlotsFollowTheMessageTypes) {
  Show(5);
  EXPECT_EQ(model.Slots()[2].value, 2);
  EXPECT_EQ(model.PressSlot(2), MessageModel::PressResult::Answered);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kPicture, 0x00, 0x02}));
  // The press on slot 2 has closed the request, so this one neither writes nor releases.
  EXPECT_EQ(model.PressSlot(0), MessageModel::PressResult::None);
  EXPECT_EQ(channel.releases, 1);

  Show(0x0043);  // OK / Cancel and Print: Print answers nothing
  EXPECT_EQ(model.PressSlot(2), MessageModel::PressResult::Print);
  EXPECT_TRUE(model.Open());
  EXPECT_EQ(model.PressSlot(0), MessageModel::PressResult::Answered);
  EXPECT_EQ(model.Slots()[0].value, 1) << "a press does not clear the values";

  // These types rely on what 0x0043 left behind: slot 2 is still Print, and slot 1 still answers
  // 2.
  for (uint16_t kept : {9, 12, 24}) {
    SCOPED_TRACE(kept);
    Show(kept);  // every other type keeps the slots of the previous request
    EXPECT_TRUE(model.Slots()[2].shown);
    EXPECT_EQ(model.PrintSlot(), 2);
    EXPECT_TRUE(model.Open());
    EXPECT_EQ(model.PressSlot(1), MessageModel::PressResult::Answered);
    EXPECT_EQ(channel.bytes[4], 2);
  }
}

TEST_F(PictureTest, TypeZeroIsAnsweredOnceFromTheRequest) {
  // Gives the model an earlier request, so that the empty slots below are not merely those of a
  // new model. It waits for the user, which is why one release is counted after both loads.
  Show(4);
  Show(0, {{10, 10}});
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kPicture, 0x00, 0x00}));
  for (const auto& s : model.Slots()) {
    EXPECT_FALSE(s.shown);
    EXPECT_EQ(s.value, 0);
  }
  EXPECT_TRUE(model.WideArea());
  EXPECT_EQ(model.ClickAt(0, 0, 100, 100), -1);
  EXPECT_EQ(channel.releases, 1);
}

TEST_F(PictureTest, FileNamesStayInsideTheVehicleDataDirectory) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Both kinds of slash count as separators. A ".." is refused as a whole path part, while the
  // dots inside "a..b.bmp" belong to the name.
  const Case cases[] = {
      {"PICTURE\\ENGINE.BMP", true},
      {"engine.bmp", true},
      {"..\\SECRET.BMP", false},
      {"PICTURE/../../x.bmp", false},
      {"/etc/passwd", false},
      {"\\windows\\x.bmp", false},
      {"C:\\x.bmp", false},
      {"", false},
      {"a..b.bmp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(1, {}, c.name);
    EXPECT_EQ(model.FileNameSafe(), c.safe);
    EXPECT_EQ(model.PicturePath("/data/vehicle").empty(), !c.safe);
    EXPECT_TRUE(model.Open()) << "a refused name still shows the screen";
  }
}

}  // namespace
}  // namespace torqwin::core
