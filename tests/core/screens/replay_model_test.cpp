/*
 * Checks the playback of recordings and the list they are chosen from. SetUp takes a recording's
 * channels and at most 1000 frames, Start begins playback, and each Tick that succeeds shows one
 * frame in the list until the last one pauses it. The later tests save real recordings in a
 * temporary folder and let RecorderInfoModel filter, load and delete them there.
 */
#include "core/screens/replay_model.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/recordings/live_recorder.h"
#include "core/recordings/recording_index.h"
#include "core/screens/recorder_info_model.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

CDSRecord recording(size_t channels, size_t frames) {
  CDSRecord r;
  for (size_t c = 0; c < channels; ++c) r.AddChannel("ch" + std::to_string(c), "u" + std::to_string(c));
  for (size_t f = 0; f < frames; ++f) {
    std::vector<std::string> values;
    // The value names its origin: frame 999 of channel 0 is 9990, and frame 0 of channel 2 is 2.
    for (size_t c = 0; c < channels; ++c) values.push_back(std::to_string(f * 10 + c));
    r.AddFrame(values);
  }
  return r;
}

TEST(ReplayModel, PlaysTheFirstThousandFramesThenPausesAtFrameOne) {
  MultiList list;
  ReplayModel replay(list);
  replay.SetUp(recording(4, 1200), {"Name", "Value", "Unit"});
  ASSERT_EQ(replay.FrameCount(), 1000);
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.GetCellText(3, 0), "ch3");
  EXPECT_EQ(list.GetCellText(3, 2), "u3");
  ASSERT_TRUE(replay.Start());
  ASSERT_TRUE(replay.Tick());
  EXPECT_EQ(replay.Title(), " 1/1000  0%");
  EXPECT_EQ(list.GetCellText(2, 1), "2");
  for (int i = 1; i < 1000; ++i) ASSERT_TRUE(replay.Tick()) << i;
  // The percentage comes from the frame index counted from 0 and is rounded down: 999 of 1000 is
  // 99, so 100 is not reached.
  EXPECT_EQ(replay.Title(), " 1000/1000  99%");
  EXPECT_EQ(list.GetCellText(0, 1), "9990");
  EXPECT_TRUE(replay.Paused());
  // The position is already back at the start, while the title and the list still show the last
  // frame.
  EXPECT_EQ(replay.CurrentFrame(), 0);
  EXPECT_FALSE(replay.Tick());  // paused: nothing moves
  ASSERT_NE(replay.Graph(0), nullptr);
  EXPECT_FALSE(replay.Graph(0)->Points().empty());
  replay.TogglePause();
  ASSERT_TRUE(replay.Tick());
  EXPECT_EQ(replay.Title(), " 1/1000  0%");
  replay.TogglePause();
  EXPECT_FALSE(replay.Tick());
}

TEST(ReplayModel, ValuesAreCutTo31CharactersAndEmptyRecordingsDoNotStart) {
  CDSRecord r;
  r.AddChannel("A", "");
  // The two bytes \xC3\xA9 are one character. The 31 characters kept are therefore 32 bytes, and a
  // cut after 31 bytes would split the last one.
  const std::string longValue = std::string(30, '1') + "\xC3\xA9" + "xyz";  // 34 characters
  r.AddFrame({longValue});
  CDSRecord file;
  ASSERT_TRUE(file.Decode(r.Encode()));
  MultiList list;
  ReplayModel replay(list);
  replay.SetUp(file, {});
  EXPECT_EQ(replay.Slot(0, 0), std::string(30, '1') + "\xC3\xA9");
  ASSERT_TRUE(replay.Start());
  replay.Tick();
  EXPECT_EQ(list.GetCellText(0, 1), std::string(30, '1') + "\xC3\xA9");

  replay.SetUp(recording(2, 0), {});
  EXPECT_FALSE(replay.Start());
  EXPECT_FALSE(replay.Tick());
  EXPECT_EQ(replay.Graph(0), nullptr);
  // Frame 1000 is the last one fed.
  replay.SetUp(recording(1, 0), {});
  // Frames can also be fed one at a time, with EndFrame closing each. Those after the thousandth
  // are ignored and do not push out older ones.
  for (int f = 0; f < 1005; ++f) {
    replay.Feed(0, std::to_string(f));
    replay.EndFrame();
  }
  EXPECT_EQ(replay.FrameCount(), 1000);
  EXPECT_EQ(replay.Slot(0, 999), "999");
}

class RecorderInfoModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = "/tmp/torqwin-recinfo-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl then
    // holds the real folder name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl + "/";
  }
  void TearDown() override { platform::DeleteFolderTree(folder_); }
  std::string save(const RecordingContext& context, int second, size_t frames) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2026-12-14, the date expected in the
    // list.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_sec = second;
    std::string name, error;
    // ASSERT_TRUE cannot be used here because it returns without a value, and this function
    // returns the name.
    EXPECT_TRUE(SaveRecording(folder_, context, t, recording(1, frames), &name, &error)) << error;
    return name;
  }
  std::string folder_;
};

TEST_F(RecorderInfoModelTest, ListsTheCurrentVehicleAndLanguagePlaysAndDeletesTheRowsRecord) {
  save({"OTHER", "EN", "Other->Live"}, 1, 7);
  save({"DEMO", "CN", "Demo->Live"}, 1, 8);
  // The frame counts differ between the recordings, so the 3 frames read later prove that the
  // right one of those with equal start times was played.
  save({"DEMO", "EN", "Demo->Live"}, 1, 3);  // same start time as the others
  save({"DEMO", "EN", "Demo->Live 2"}, 2, 5);
  MultiList list;
  RecorderInfoModel model(list, folder_);
  model.Enter("DEMO", "EN");
  ASSERT_EQ(model.RowCount(), 2);
  EXPECT_EQ(list.GetCellText(0, 0), "2026-12-14 00:00:01");
  EXPECT_EQ(list.GetCellText(1, 1), "Demo->Live 2");
  EXPECT_FALSE(model.CanPlay());
  // A row outside the list selects nothing.
  model.ClickRow(5);
  EXPECT_FALSE(model.CanPlay());
  model.ClickRow(0);
  ASSERT_TRUE(model.CanPlay());
  CDSRecord record;
  ASSERT_TRUE(model.Play(record));
  EXPECT_EQ(record.FrameCount(), 3u);

  model.Enter("DEMO", "EN");
  model.ClickRow(0);
  ASSERT_TRUE(model.Delete());
  ASSERT_EQ(model.RowCount(), 1);
  // Deleting also drops the selection, so the next delete needs a new click.
  EXPECT_FALSE(model.CanDelete());
  model.ClickRow(0);
  ASSERT_TRUE(model.Delete());
  EXPECT_EQ(model.RowCount(), 0);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_FALSE(model.CanPlay());
  model.Leave();
  model.Leave();  // twice: the index is not emptied
  // The other vehicle's and language's recordings are still there.
  model.Enter("OTHER", "EN");
  EXPECT_EQ(model.RowCount(), 1);
  model.Enter("DEMO", "CN");
  EXPECT_EQ(model.RowCount(), 1);
}

}  // namespace
}  // namespace torqwin::core
