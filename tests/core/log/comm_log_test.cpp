#include "core/log/comm_log.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Converts a local calendar time, so the expected stamps hold in any time zone. tm counts years
// from 1900 and months from 0, and -1 leaves it to mktime to find out whether summer time applies.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class CommLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test runs side by side apart. An id can be used again, so
    // whatever an earlier run left there is removed first.
    dir_ = fs::temp_directory_path() / ("h1-log-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    torqwin::platform::SetProgramFolder(dir_.string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const std::string& name) {
    std::string s;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(torqwin::platform::ReadWholeFile((dir_ / name).string(), s)) << name;
    return s;
  }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically((dir_ / name).string(), bytes));
  }
  fs::path dir_;
};

// An entry is CR LF, the stamp, a tab and the message, so the line break stands before each entry
// and the file does not end with one. A line feed inside the message is written as it is.
TEST_F(CommLogTest, EntriesAreAppendedExactly) {
  const std::time_t t = localTime(2024, 3, 5, 9, 7, 2);
  torqwin::core::WriteCommLog("TryConnect() start", t);
  EXPECT_EQ(read("Commlog.dat"), "\r\n20240305-09:07:02\tTryConnect() start");  // missing file created
  torqwin::core::WriteCommLog("\u0421\u043A\u0430\u043D\u0435\u0440 VCI\nline 2", localTime(2024, 12, 30, 9, 7, 3));
  EXPECT_EQ(read("Commlog.dat"),
            "\r\n20240305-09:07:02\tTryConnect() start"
            "\r\n20241230-09:07:03\t\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB5\xD1\x80 VCI\nline 2");
}

TEST_F(CommLogTest, ExistingLogOfOtherCaseIsAppendedNotTruncated) {
  write("commlog.dat", "old");
  torqwin::core::WriteCommLog("x", localTime(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(read("commlog.dat"), "old\r\n20240102-03:04:05\tx");
  // No second file of the system's spelling (looked for by name: a file system that ignores
  // case finds the one file under both names).
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename(), "Commlog.dat");
}

TEST_F(CommLogTest, UnwritableLogIsDroppedSilently) {
  fs::create_directories(dir_ / "Commlog.dat");  // a folder where the file should be
  // The test passes if the call returns without throwing and the folder is still there.
  torqwin::core::WriteCommLog("lost");
  EXPECT_TRUE(fs::is_directory(dir_ / "Commlog.dat"));
}

TEST_F(CommLogTest, ConcurrentEntriesNeverInterleave) {
  // Entries this long make it likely that writing without a lock would show as mixed text.
  const std::string message(2000, 'm');
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 25; ++k) torqwin::core::WriteCommLog(message, 0);
    });
  for (auto& t : threads) t.join();
  const std::string log = read("Commlog.dat");
  // The stamp is taken from the first entry: 17 characters after CR LF, as in 20240305-09:07:02.
  // All 100 entries are written with the same time argument and must equal this one.
  const std::string entry = "\r\n" + log.substr(2, 17) + "\t" + message;
  // An entry has 2 + 17 + 1 + 2000 = 2020 bytes, so the log must have 202000. Checked first,
  // because compare throws when the position lies past the end.
  ASSERT_EQ(log.size(), 100 * entry.size());
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(log.compare(i * entry.size(), entry.size(), entry), 0);
}

struct FakeUploader : torqwin::core::ILogUploader {
  struct Call {
    std::string remoteName;
    std::string content;
  };
  bool Upload(const std::string& localPath, const std::string& remoteName) override {
    std::string content;
    // The content has to be read during the call, as the copy is deleted once the upload is over.
    torqwin::platform::ReadWholeFile(localPath, content);
    calls.push_back({remoteName, content});
    return true;
  }
  std::vector<Call> calls;
};

TEST_F(CommLogTest, ArchiveUploadsStampedCopiesAndDeletesThem) {
  const std::time_t t = localTime(2024, 3, 5, 9, 7, 59);
  write("Commlog.dat", "comm");
  write("link.log", "link");
  FakeUploader uploader;
  torqwin::core::ArchiveLogsForUpload(uploader, t);
  torqwin::core::ArchiveLogsForUpload(uploader, t);  // same minute: same names, both uploaded
  // Two logs in two runs make four calls, always the dat file before the log file. The loop below
  // indexes all four, so a wrong count must stop the test here.
  ASSERT_EQ(uploader.calls.size(), 4u);
  for (int i = 0; i < 4; i += 2) {
    // The stamp goes down to the minute only: 09:07:59 gives 0907.
    EXPECT_EQ(uploader.calls[i].remoteName, "commlog202403050907.dat");
    EXPECT_EQ(uploader.calls[i].content, "comm");
    EXPECT_EQ(uploader.calls[i + 1].remoteName, "link202403050907.log");
    EXPECT_EQ(uploader.calls[i + 1].content, "link");
  }
  // The copies are gone; the logs stay.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Commlog.dat", "link.log"}));
}

TEST_F(CommLogTest, ArchiveWithLeftOverCopyUploadsItAllTheSame) {
  const std::time_t t = localTime(2023, 12, 31, 23, 59, 0);
  write("commlog.dat", "new");
  write("commlog202312312359.dat", "left over");
  FakeUploader uploader;
  torqwin::core::ArchiveLogsForUpload(uploader, t);
  ASSERT_EQ(uploader.calls.size(), 1u);  // no link.log: nothing for it
  EXPECT_EQ(uploader.calls[0].remoteName, "commlog202312312359.dat");
  // A copy already bearing this minute's name is not overwritten: its old content is uploaded, it
  // is deleted, and the current log stays as it was.
  EXPECT_EQ(uploader.calls[0].content, "left over");
  EXPECT_FALSE(fs::exists(dir_ / "commlog202312312359.dat"));
  EXPECT_EQ(read("commlog.dat"), "new");
}

TEST_F(CommLogTest, ArchiveWithoutLogsUploadsNothing) {
  FakeUploader uploader;
  torqwin::core::ArchiveLogsForUpload(uploader);
  EXPECT_TRUE(uploader.calls.empty());
}

// Hours are written with the 24-hour field: midnight is 00, afternoon hours go past 12.
TEST_F(CommLogTest, EntryTimesUseTheTwentyFourHourClock) {
  const struct {
    int hour, minute, second;
    const char* stamp;
  } cases[] = {
      {0, 0, 0, "20240305-00:00:00"},
      {12, 0, 0, "20240305-12:00:00"},
      {13, 5, 9, "20240305-13:05:09"},
      {23, 59, 59, "20240305-23:59:59"},
  };
  // All cases append to the same file, so the expected text grows along with it and is compared
  // once at the end.
  std::string expected;
  for (const auto& c : cases) {
    torqwin::core::WriteCommLog("entry", localTime(2024, 3, 5, c.hour, c.minute, c.second));
    expected += std::string("\r\n") + c.stamp + "\tentry";
  }
  EXPECT_EQ(read("Commlog.dat"), expected) << "entry times in 24-hour form";
}

}  // namespace
