// The rules of the screen recorder and playback screens that need no recorder process: when a
// recording is split, how recordings are listed and named, previous and next at the list's ends.
#include "core/screens/screen_recorder_model.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

TEST(ScreenRecorderSegment, SplitsOnlyARunningRecordingOfMoreThanAnHour) {
  // Started at 10:15; the ten-minute ticks at 11:05 and 11:15 change nothing, 11:25 splits.
  const int64_t start = 10 * 3600 + 15 * 60;
  struct Case {
    RecorderState state;
    int64_t now;
    bool due;
  } cases[] = {
      {RecorderState::Recording, 11 * 3600 + 5 * 60, false},
      {RecorderState::Recording, 11 * 3600 + 15 * 60, false},     // exactly one hour
      {RecorderState::Recording, 11 * 3600 + 15 * 60 + 1, true},  // one second more
      {RecorderState::Recording, 11 * 3600 + 25 * 60, true},
      {RecorderState::Paused, 11 * 3600 + 25 * 60, false},  // no split while paused
      {RecorderState::Idle, 11 * 3600 + 25 * 60, false},
      {RecorderState::Starting, 11 * 3600 + 25 * 60, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentDue(c.state, start, c.now), c.due) << c.now;
  // Across midnight: started at 23:30, the tick at 00:35 the next day splits.
  const int64_t lateStart = 23 * 3600 + 30 * 60;
  EXPECT_TRUE(SegmentDue(RecorderState::Recording, lateStart, 24 * 3600 + 35 * 60));
  EXPECT_FALSE(SegmentDue(RecorderState::Recording, lateStart, 24 * 3600 + 20 * 60));
}

TEST(ScreenRecordings, ListedNewestFirstWithOnlyTheGifEndingStripped) {
  char pattern[] = "/tmp/torqwin-rec-XXXXXX";
  const std::string home = std::string(::mkdtemp(pattern)) + "/";
  EXPECT_TRUE(ListScreenRecordings(home).empty());  // no folder
  fs::create_directories(home + "SCREENRECORD/folder.gif");
  for (const char* name : {"a.gif", "c.gif", "b.GIF", "trip.1.gif", "notes.txt", ".gif"}) {
    std::ofstream(home + "SCREENRECORD/" + name) << "x";
  }
  EXPECT_EQ(ListScreenRecordings(home), (std::vector<std::string>{"trip.1", "c", "b", "a"}));
#ifdef _WIN32  // "\" and "/" both separate folders there
  EXPECT_EQ(fs::path(ScreenRecordingPath(home, "trip.1")).lexically_normal(),
            fs::path(home + "SCREENRECORD/trip.1.gif").lexically_normal());
#else
  EXPECT_EQ(ScreenRecordingPath(home, "trip.1"), home + "SCREENRECORD/trip.1.gif");
#endif
  fs::remove_all(home);
}

TEST(PlaybackCursor, PreviousAndNextStayInRange) {
  PlaybackCursor c{0, 3};
  EXPECT_FALSE(c.HasPrevious());
  EXPECT_FALSE(c.Previous());
  EXPECT_EQ(c.row, 0);
  EXPECT_TRUE(c.Next());
  EXPECT_TRUE(c.Next());
  EXPECT_EQ(c.row, 2);
  EXPECT_FALSE(c.HasNext());
  EXPECT_FALSE(c.Next());
  EXPECT_EQ(c.row, 2);
  PlaybackCursor empty{0, 0};
  EXPECT_FALSE(empty.HasNext());
  EXPECT_FALSE(empty.HasPrevious());
}

}  // namespace
}  // namespace torqwin::core
