/*
 * Checks the index of recordings and the steps that keep it in line with the recording files. The
 * index is a run of 1024-byte records with fixed UTF-16 fields. CDSRecorderInfoMgr loads it, drops
 * entries it cannot use and addresses the rest by position for Get, Delete and PathOf.
 * SaveRecording writes the recording first and then appends its record, and LiveRecorder gathers
 * frames in memory and saves them on Stop. The file tests work in the fixture's folder root_.
 */
#include "core/recordings/recording_index.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

#include "core/recordings/live_recorder.h"
#include "platform/paths.h"
#include "recordings_fixture.h"

namespace torqwin::core {
namespace {

using namespace std::string_literals;
using testing::RecordingsFolderTest;

// Valid for ASCII alone: each character is followed by a zero byte, which makes it UTF-16 with the
// low byte first.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Takes calendar values, while std::tm counts years from 1900 and months from 0: December 2026
// becomes 126 and 11.
std::tm at(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

TEST(RecordingIndex, RecordLayoutByteForByte) {
  const RecordingInfo info{"EN", "DEMO", "Engine->Live data", "2026-12-14 01:02:03", "DEMO20261214010203"};
  const std::string record = EncodeRecordingInfo(info);
  ASSERT_EQ(record.size(), 1024u);
  // The fields start at bytes 0, 16, 80, 848 and 896, which gives them room for 8, 32, 384, 24 and
  // 64 UTF-16 units. Each replace swaps equal lengths, such as 17 characters for 34 bytes, so the
  // later offsets do not move. All unused bytes stay zero.
  std::string expected(1024, '\0');
  expected.replace(0, 4, utf16("EN"));
  expected.replace(16, 8, utf16("DEMO"));
  expected.replace(80, 34, utf16("Engine->Live data"));
  expected.replace(848, 38, utf16("2026-12-14 01:02:03"));
  expected.replace(896, 36, utf16("DEMO20261214010203"));
  EXPECT_EQ(record, expected);
  EXPECT_EQ(DecodeRecordingInfo(record), info);
}

TEST(RecordingIndex, LongTextsAreCutToLeaveTheTerminator) {
  RecordingInfo info{"ENGLISH-LONG", std::string(40, 'V'), std::string(500, 'p'), "x", std::string(70, 'f')};
  const RecordingInfo back = DecodeRecordingInfo(EncodeRecordingInfo(info));
  // Each field keeps one unit less than it holds, so 8 units leave the 7 letters of "ENGLISH" and
  // 32 leave 31.
  EXPECT_EQ(back.language, "ENGLISH");
  EXPECT_EQ(back.vehicle, std::string(31, 'V'));
  EXPECT_EQ(back.menuPath, std::string(383, 'p'));
  EXPECT_EQ(back.fileName, std::string(63, 'f'));
  // A pair of surrogates that would be split is left out whole.
  EXPECT_EQ(FitUtf16(std::string(30, 'a') + "\xF0\x9F\x98\x80", 31), std::string(30, 'a'));
  // Here 29 letters and the two units of the pair make exactly 31, so the pair stays.
  EXPECT_EQ(FitUtf16(std::string(29, 'a') + "\xF0\x9F\x98\x80", 31), std::string(29, 'a') + "\xF0\x9F\x98\x80");
}

TEST(RecordingIndex, FileNamesAreCleanedShortenedAndMadeDistinct) {
  const std::tm t = at(2026, 12, 14, 1, 2, 3);
  // Stands for a folder in which no name is taken.
  auto none = [](const std::string&) { return false; };
  EXPECT_EQ(RecordingFileName("DEMO", t, none), "DEMO20261214010203");
  EXPECT_EQ(RecordingFileName("BMW/X5:E70\\", t, none), "BMW_X5_E70_20261214010203");
  // The slash becomes an underscore and so does the second dot of each pair, so ".." cannot
  // survive in a file name.
  EXPECT_EQ(RecordingFileName("../..", t, none), ".__._20261214010203");
  for (const char* vehicle : {"..", "a..b", "../../etc", "x."}) {
    const std::string name = RecordingFileName(vehicle, t, none);
    EXPECT_TRUE(IsPlainFileName(name)) << vehicle << " -> " << name;
  }
  const std::string longName = RecordingFileName(std::string(100, 'L'), t, none);
  // 46 letters and 14 digits make 60 characters. The field holds 63, which leaves room for a
  // suffix such as "_2".
  EXPECT_EQ(longName, std::string(46, 'L') + "20261214010203");
  // Taken names get a number; the numbered name still fits the index field.
  std::set<std::string> taken{longName, longName + "_2"};
  // The callback says whether a name is in use. The bare name and "_2" are, so the search reaches
  // "_3".
  const std::string third =
      RecordingFileName(std::string(100, 'L'), t, [&](const std::string& n) { return taken.count(n) > 0; });
  EXPECT_EQ(third, longName + "_3");
  EXPECT_EQ(DecodeRecordingInfo(EncodeRecordingInfo({"", "", "", "", third})).fileName, third);
}

// Single dots are allowed, even in front. Two dots in a row are refused anywhere, as in "x..y",
// and so are both kinds of slash.
TEST(RecordingIndex, PlainFileNames) {
  for (const char* good : {"DEMO20261214010203", "a.b", ".hidden"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "x..y", "/etc/passwd"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

class RecordingIndexFiles : public RecordingsFolderTest {
 protected:
  // Appends an index record and, unless told otherwise, a small matching file with one channel and
  // no values. Without the file, the record is one that Load has to drop.
  void record(const RecordingInfo& info, bool withFile = true) {
    ASSERT_TRUE(CDSRecorderInfoMgr::Append(root_, info));
    if (withFile)
      write(info.fileName,
            "\x01\x00\x00\x00"
            "A\r\nV\r\n\x00\x00\x00\x00"s);
  }
};

TEST_F(RecordingIndexFiles, LoadDropsRecordsWithoutFileAndRewriteForgetsThem) {
  record({"EN", "DEMO", "p", "2026-12-14 01:02:03", "DEMO1"});
  record({"EN", "DEMO", "p", "2026-12-14 01:02:04", "DEMO2"}, false);
  record({"EN", "DEMO", "p", "2026-12-14 01:02:05", "DEMO3"});
  // A cut-short tail is not a record.
  write(kIndexFileName, read(kIndexFileName) + std::string(100, 'z'));
  CDSRecorderInfoMgr index(root_);
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 2u);
  EXPECT_EQ(index.Get(0).fileName, "DEMO1");
  EXPECT_EQ(index.Get(1).fileName, "DEMO3");
  ASSERT_TRUE(index.Rewrite());
  // Two records of 1024 bytes: Rewrite stores what Load kept, so DEMO2 and the tail are gone from
  // the file.
  EXPECT_EQ(read(kIndexFileName).size(), 2048u);
  // Appending drops the cut-short tail and keeps whole records.
  write(kIndexFileName, read(kIndexFileName) + "zz");
  // Had the two stray bytes stayed, this record would start at 2050 instead of 2048 and be read
  // out of step.
  record({"EN", "DEMO", "p", "t", "DEMO4"});
  EXPECT_EQ(read(kIndexFileName).size(), 3072u);
}

TEST_F(RecordingIndexFiles, RowsAreTheCurrentVehicleAndLanguageAndDeleteTakesTheRowsRecord) {
  // Same start time, other vehicle first: delete must not pick it.
  record({"EN", "OTHER", "p", "2026-12-14 01:02:03", "OTHER1"});
  record({"CN", "DEMO", "p", "2026-12-14 01:02:03", "DEMOCN"});
  record({"EN", "DEMO", "p", "2026-12-14 01:02:03", "DEMO1"});
  record({"EN", "DEMO", "p", "2026-12-14 01:02:09", "DEMO2"});
  record({"EN", std::string(40, 'V'), "p", "t", "LONG"});
  CDSRecorderInfoMgr index(root_);
  ASSERT_TRUE(index.Load());
  const auto rows = index.RecordsOf("DEMO", "EN");
  // These are positions in the whole index, not row numbers on the screen. Delete expects such a
  // position, so a caller has to translate the row it shows.
  ASSERT_EQ(rows, (std::vector<size_t>{2, 3}));
  // The index holds 31 of the 40 letters, so the name asked for must be cut the same way before
  // comparing.
  EXPECT_EQ(index.RecordsOf(std::string(40, 'V'), "EN"), std::vector<size_t>{4});
  ASSERT_TRUE(index.Delete(rows[0]));
  EXPECT_FALSE(platform::PathExists(root_ + "DEMO1"));
  EXPECT_TRUE(platform::PathExists(root_ + "OTHER1"));
  // A second manager reads the file again, which shows that Delete saved the index itself. Later
  // records move up: DEMO2 was at 3 and is now at 2, so positions obtained before a deletion are
  // out of date.
  CDSRecorderInfoMgr again(root_);
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Count(), 4u);
  EXPECT_EQ(again.Get(0).fileName, "OTHER1");
  EXPECT_EQ(again.RecordsOf("DEMO", "EN"), std::vector<size_t>{2});
}

TEST_F(RecordingIndexFiles, NamesLeavingTheFolderAreNeverListedNorDeleted) {
  // The index lies one folder below "victim", so "../victim" leads to a file that exists. Its
  // record must therefore be dropped for its name, not for a missing file.
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "Playback"));
  write("victim", "keep me");
  const std::string folder = root_ + "Playback/";
  for (const char* name : {"../victim", "sub/../../victim", "..\\victim"}) {
    // Append takes these names as they are; they are sorted out when the index is loaded.
    ASSERT_TRUE(CDSRecorderInfoMgr::Append(folder, {"EN", "DEMO", "p", "t", name}));
  }
  CDSRecorderInfoMgr index(folder);
  ASSERT_TRUE(index.Load());
  EXPECT_EQ(index.Count(), 0u);
  ASSERT_TRUE(index.Rewrite());
  EXPECT_EQ(read("victim"), "keep me");
}

TEST_F(RecordingIndexFiles, SavingWritesTheFileFirstAndTheRecordOnlyOnSuccess) {
  CDSRecord r;
  ASSERT_TRUE(r.AddChannel("Speed", "km/h"));
  ASSERT_TRUE(r.AddFrame({"12"}));
  const RecordingContext context{"DEMO", "EN", "Engine->Live"};
  const std::tm t = at(2026, 12, 14, 1, 2, 3);
  std::string first, second, error;
  ASSERT_TRUE(SaveRecording(root_, context, t, r, &first, &error)) << error;
  ASSERT_TRUE(SaveRecording(root_, context, t, r, &second, &error)) << error;  // the same second
  EXPECT_EQ(first, "DEMO20261214010203");
  EXPECT_EQ(second, "DEMO20261214010203_2");
  CDSRecorderInfoMgr index(root_);
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 2u);
  // Both saves share the start time, so the file name is what tells their records apart.
  EXPECT_EQ(index.Get(1), (RecordingInfo{"EN", "DEMO", "Engine->Live", "2026-12-14 01:02:03", second}));
  CDSRecord back;
  ASSERT_TRUE(back.Load(index.PathOf(1)));
  EXPECT_EQ(back.Value(0, 0), "12");

  // The file cannot be written (a folder stands in its place): no record.
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "x/DEMO20261214010203"));
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "x/DEMO20261214010203_2"));
  CDSRecorderInfoMgr::Append(root_ + "x/", {"EN", "DEMO", "", "", "DEMO20261214010203_2"});
  write("x/" + std::string(kIndexFileName), "");
  // ... the name is taken by the folder, so the next free one is used: still written.
  ASSERT_TRUE(SaveRecording(root_ + "x/", context, t, r, &first, &error)) << error;
  // A folder counts as taking a name just as a file does, so the first two candidates are passed
  // over.
  EXPECT_EQ(first, "DEMO20261214010203_3");
  // The index cannot be written (a folder stands in its place): the file goes again.
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "y/" + kIndexFileName));
  // Cleared so that the text checked below comes from this call.
  error.clear();
  EXPECT_FALSE(SaveRecording(root_ + "y/", context, t, r, &first, &error));
  EXPECT_FALSE(error.empty());
  // The recording is written before the index, so it has to be removed again when the record
  // cannot be added; otherwise a file would remain that no record names.
  EXPECT_FALSE(platform::PathExists(root_ + "y/DEMO20261214010203"));
  // The folder cannot be made.
  write("z", "a file");
  // "z" is a file, so no folder can be created below it.
  EXPECT_FALSE(SaveRecording(root_ + "z/Playback/", context, t, r, &first, &error));
}

// Stands in for the dialog: it keeps each text and answers 1 at once, so nothing waits for a user.
struct FakeBox : IMessageBox {
  int PopMessage(const std::string& text, const MessageBoxOptions&) override {
    texts.push_back(text);
    return 1;
  }
  std::vector<std::string> texts;
};

TEST_F(RecordingIndexFiles, RecorderTouchesNoFileUntilStopAndTellsWhenSavingFails) {
  FakeBox box;
  int opened = 0;
  // The context, the action that opens the recordings and the clock are passed in as callbacks, so
  // the test fixes the time and counts the openings.
  LiveRecorder recorder(
      root_,
      [] {
        return RecordingContext{"DEMO", "EN", "Live"};
      },
      &box, [&] { ++opened; }, [] { return std::time_t{1800000000}; });
  // A recording without channels is refused.
  EXPECT_FALSE(recorder.Start({}));
  ASSERT_TRUE(recorder.Start({{"Speed", "km/h"}, {"Rpm", "1/min"}}));
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(recorder.WriteFrame({std::to_string(i), "800"}));
  // After 50 frames not even the folder exists, so the data is still in memory until Stop.
  EXPECT_FALSE(platform::PathExists(root_ + "Playback"));
  recorder.Stop();
  EXPECT_TRUE(box.texts.empty());
  CDSRecorderInfoMgr index(RecordingsFolder(root_));
  ASSERT_TRUE(index.Load());
  ASSERT_EQ(index.Count(), 1u);
  EXPECT_EQ(index.Get(0).fileName, recorder.LastFile());
  CDSRecord back;
  ASSERT_TRUE(back.Load(index.PathOf(0)));
  EXPECT_EQ(back.FrameCount(), 50u);
  EXPECT_EQ(back.Value(49, 0), "49");
  EXPECT_FALSE(recorder.WriteFrame({"1", "2"}));  // stopped
  recorder.OpenRecordings();
  EXPECT_EQ(opened, 1);

  // The index cannot be written: the user is told.
  ASSERT_TRUE(platform::DeleteFolderTree(root_ + "Playback"));
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "Playback/" + kIndexFileName));
  // The same recorder can start again after Stop.
  ASSERT_TRUE(recorder.Start({{"Speed", "km/h"}}));
  ASSERT_TRUE(recorder.WriteFrame({"1"}));
  recorder.Stop();
  // The first run added no text, so this single one belongs to the failed save.
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_NE(box.texts[0].find("Write file error!"), std::string::npos);
  EXPECT_FALSE(recorder.LastError().empty());
}

}  // namespace
}  // namespace torqwin::core
