/*
 * Feeds events to a recorder by hand, flushes it, and reads the resulting session folder back from
 * disk to check what was kept. The fixture gives every test its own program folder and, where
 * event times matter, a counting clock. Flush comes before the reads because the tests look at
 * files, not at the recorder's memory. The last test runs the recorder in a forked child that
 * reports each flushed event through a pipe, kills it, and compares the reports with what the file
 * holds.
 */
#include "core/sessions/session_recorder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/common/request_codes.h"
#include "core/sessions/session_file.h"
#include "platform/paths.h"
#include "sessions_fixture.h"

namespace torqwin::core {
namespace {

using testing::SessionsFolderTest;

// The vehicle given here also appears in the expected folder name, so two starts with the same
// vehicle and time compete for one folder.
SessionEvent startEvent(std::string vehicle) {
  SessionEvent e;
  e.kind = SessionEventKind::Start;
  e.fields = {{kSessionMake, "DEMO"}, {kSessionVehicle, std::move(vehicle)}};
  return e;
}

// The text is the title of the code list. The tests expect it back as the event's detail, and
// clear it to see the fallback.
SessionEvent codesEvent(std::vector<SessionCode> list) {
  SessionEvent e = MakeSessionEvent(SessionEventKind::Codes, request::kTroubleCodes, "Engine control module");
  e.codes = std::move(list);
  return e;
}

class SessionRecorderTest : public SessionsFolderTest {
 protected:
  // A clock that moves one second per event, from 2027-01-03 12:00:00 UTC.
  SessionRecorder::Clock clock() {
    // The counter is read before it moves, so the first call gives 1798977600000 and the second
    // 1798977601000. The lambda holds the fixture, which outlives the recorder made in the test
    // body.
    return [this] { return 1798977600000 + 1000 * ticks_++; };
  }
  std::vector<SessionEvent> eventsOf(const std::string& folder) {
    auto record = ReadSession(folder);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. An unreadable
    // session comes back as an empty list, so callers check the size before they index.
    EXPECT_TRUE(record.has_value()) << folder;
    return record ? record->events : std::vector<SessionEvent>{};
  }
  int64_t ticks_ = 0;
};

// Leaves out times and details, so a whole session compares in one step and those two are checked
// on chosen events.
std::vector<std::pair<SessionEventKind, std::string>> kindsAndTexts(const std::vector<SessionEvent>& events) {
  std::vector<std::pair<SessionEventKind, std::string>> out;
  for (const SessionEvent& e : events) out.emplace_back(e.kind, e.text);
  return out;
}

TEST_F(SessionRecorderTest, ASessionRunsFromStartToEndInOrder) {
  SessionRecorder recorder(root_, clock());
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::Screen, 0, "before any start"));  // dropped
  recorder.OnSessionEvent(startEvent("Demo Motors"));
  EXPECT_TRUE(recorder.Open());
  // The information table gives its VIN while it loads, before the dispatcher's screen event;
  // the trouble-code screen draws its list after it.
  recorder.OnSessionEvent(
      MakeSessionEvent(SessionEventKind::Screen, request::kTroubleCodes, "Trouble codes", "Engine->Read codes"));
  recorder.OnSessionEvent(codesEvent({{"P0100", "MAF", "Current"}}));
  // Without a title the list cannot name its module, so the detail has to come from the last
  // screen.
  SessionEvent untitled = codesEvent({});
  untitled.text.clear();
  recorder.OnSessionEvent(untitled);
  recorder.OnSessionEvent(
      MakeSessionEvent(SessionEventKind::Vin, request::kInformationTable, "WVWZZZAUZKW012345", "VIN"));
  recorder.OnSessionEvent(
      MakeSessionEvent(SessionEventKind::Screen, request::kInformationTable, "ECU identification", "Engine"));
  recorder.OnSessionEvent(
      MakeSessionEvent(SessionEventKind::Vin, request::kInformationTable, "WVWZZZAUZKW012345", "VIN"));  // once only
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::Screen, request::kInformationTable, "ECU identification",
                                           "Engine"));  // refreshed
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::End, request::kEndOfDiagnosis, kSessionEndNormal));
  EXPECT_FALSE(recorder.Open());
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::Screen, 0, "after the end"));  // dropped
  recorder.Flush();
  EXPECT_EQ(recorder.FailedWrites(), 0);

  const std::string folder = recorder.Folder();
  // Eleven events went in and seven are expected: those before the start and after the end, the
  // repeated VIN and the refreshed screen leave nothing.
  EXPECT_EQ(folder, root_ + "Sessions/" +
                        SessionFolderName(
                            [] {
                              // The same instant as the clock's first tick, in seconds. Turning it
                              // into local time here keeps the expected folder name right in any
                              // time zone.
                              std::time_t s = 1798977600;
                              std::tm t{};
                              localtime_r(&s, &t);
                              return t;
                            }(),
                            "Demo Motors") +
                        "/");
  const auto events = eventsOf(folder);
  using K = SessionEventKind;
  const std::vector<std::pair<K, std::string>> expected{{K::Start, ""},
                                                        {K::Screen, "Trouble codes"},
                                                        {K::Codes, "Engine control module"},
                                                        {K::Codes, ""},
                                                        {K::Vin, "WVWZZZAUZKW012345"},
                                                        {K::Screen, "ECU identification"},
                                                        {K::End, kSessionEndNormal}};
  EXPECT_EQ(kindsAndTexts(events), expected);
  // The comparison above prints the difference but goes on; this one stops the test before a short
  // list is indexed.
  ASSERT_EQ(events.size(), expected.size());
  EXPECT_EQ(events[2].detail, "Engine control module");  // the system: the module the list names
  EXPECT_EQ(events[3].detail, "Engine->Read codes");     // else where the user came from
  EXPECT_LT(events[0].timeMs, events[1].timeMs);
}

TEST_F(SessionRecorderTest, ANewStartEndsTheOpenSessionAndTakesAFolderOfItsOwn) {
  SessionRecorder recorder(root_, [] { return int64_t{1798977600000}; });  // both in the same second
  recorder.OnSessionEvent(startEvent("Demo Motors"));
  recorder.OnSessionEvent(codesEvent({}));
  recorder.Flush();
  // Taken before the second start, after which Folder() names the new session.
  const std::string first = recorder.Folder();
  recorder.OnSessionEvent(startEvent("Demo Motors"));
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::End, 0, kSessionEndAbort));
  recorder.Flush();
  const std::string second = recorder.Folder();
  EXPECT_NE(first, second);
  // The folder ends in a slash, which is cut off so that the suffix lands on the name: "X/"
  // becomes "X (2)/".
  EXPECT_EQ(second, first.substr(0, first.size() - 1) + " (2)/");
  const auto events = eventsOf(first);
  // Start, codes, and an end the test never sent: the second start wrote it, marked as an abort
  // and stamped by the recorder's clock.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].detail, "Engine control module");  // the module its title names
  EXPECT_EQ(events[2].kind, SessionEventKind::End);
  EXPECT_EQ(events[2].text, kSessionEndAbort);
  EXPECT_EQ(events[2].timeMs, 1798977600000);
  EXPECT_EQ(eventsOf(second).size(), 2u);
  EXPECT_EQ(ListSessions(root_).size(), 2u);
}

TEST_F(SessionRecorderTest, AFolderThatCannotBeMadeCountsItsEventsAsFailed) {
  // A plain file takes the name Sessions, so no folder can be made below it. Both events then
  // count as failed, and Folder() stays empty.
  ASSERT_TRUE(platform::WriteFileAtomically(root_ + "Sessions", "a file where the folder should be"));
  SessionRecorder recorder(root_, clock());
  recorder.OnSessionEvent(startEvent("Demo Motors"));
  recorder.OnSessionEvent(MakeSessionEvent(SessionEventKind::End, 0, kSessionEndNormal));
  recorder.Flush();
  EXPECT_EQ(recorder.FailedWrites(), 2);
  EXPECT_EQ(recorder.Folder(), "");
}

// The recorder's process is killed at any moment: every event it had finished writing is in
// the file, in order, and the file still opens.
TEST_F(SessionRecorderTest, AKillLosesNoEventWrittenBeforeIt) {
  for (const int killAfter : {0, 1, 5, 40}) {
    SCOPED_TRACE(killAfter);
    // Each round has a home of its own, so the listing below must find exactly one session.
    const std::string home = root_ + "run" + std::to_string(killAfter) + "/";
    ASSERT_TRUE(platform::CreateFolderPath(home));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // Made after the fork, so the recorder exists in the child alone. The child never leaves the
      // loop below except by _exit or the kill, and so never runs the parent's checks.
      SessionRecorder recorder(home);
      recorder.OnSessionEvent(startEvent("Demo Motors"));
      recorder.Flush();
      for (int i = 0;; ++i) {
        recorder.OnSessionEvent(
            MakeSessionEvent(SessionEventKind::Screen, request::kLiveData, "Live data " + std::to_string(i)));
        // The flush must come before the report: a number in the pipe then means that its event is
        // already in the file.
        recorder.Flush();
        if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
      }
    }
    ::close(fds[1]);
    // The index of the last reported event, not a count; -1 means none was reported.
    int written = -1;
    for (int n; written < killAfter && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) written = n;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Ends at end of file, which comes only because the parent closed its own write end and the
    // child is dead.
    for (int n; ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
      written = n;  // reported before the kill
    ::close(fds[0]);
    // Shows that the child died by the signal and did not leave through _exit(3) after a failed
    // report.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto list = ListSessions(home);
    ASSERT_EQ(list.size(), 1u);
    const auto record = ReadSession(list[0].folder);
    ASSERT_TRUE(record.has_value());
    EXPECT_LE(record->skippedLines, 1);  // at most the line being written
    // The start event plus indexes 0 to written make written + 2 events. One more may be stored
    // but not yet reported: with written = 5 the file holds 7 or 8.
    ASSERT_GE(static_cast<int>(record->events.size()), written + 2);
    ASSERT_LE(static_cast<int>(record->events.size()), written + 3);
    EXPECT_EQ(record->events[0].kind, SessionEventKind::Start);
    // Shifted by one because event 0 is the start.
    for (int i = 0; i <= written; ++i)
      EXPECT_EQ(record->events[static_cast<size_t>(i) + 1].text, "Live data " + std::to_string(i));
  }
}

}  // namespace
}  // namespace torqwin::core
