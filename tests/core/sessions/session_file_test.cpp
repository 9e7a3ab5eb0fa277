/*
 * Follows a session's way to disk and back: an event becomes one line of JSON, the lines are
 * parsed into a record with a summary, and the sessions lie in folders of their own below
 * Sessions. The three helpers at the top build events with chosen times, which makes the expected
 * values exact. One test works on real folders through the fixture; the others stay in memory and
 * cover the text format, folder names, shown times and the VIN check.
 */
#include "core/sessions/session_file.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "sessions_fixture.h"

namespace torqwin::core {
namespace {

using testing::SessionsFolderTest;

// Replaces whatever time MakeSessionEvent has set with t, so that tests can expect exact start and
// end times.
SessionEvent event(SessionEventKind kind, int64_t t, int request, std::string text, std::string detail = {}) {
  SessionEvent e = MakeSessionEvent(kind, request, std::move(text), std::move(detail));
  e.timeMs = t;
  return e;
}

SessionEvent start(int64_t t, std::string make, std::string vehicle) {
  SessionEvent e = event(SessionEventKind::Start, t, 0, {});
  e.fields = {{kSessionMake, std::move(make)}, {kSessionVehicle, std::move(vehicle)}, {kSessionSoftware, "V10.20"},
              {kSessionVciSerial, "98765"},    {kSessionVciHardware, "12.34"},        {kSessionVciFirmware, "56.78"}};
  return e;
}

// The system goes into the detail, and that is where the record takes the system's name from. The
// event's text is the same for all systems and must not be used to tell them apart.
SessionEvent codes(int64_t t, std::string system, std::vector<SessionCode> list) {
  SessionEvent e = event(SessionEventKind::Codes, t, 10, "Engine control module", std::move(system));
  e.codes = std::move(list);
  return e;
}

TEST(SessionFile, EveryKindOfEventComesBackFromItsLine) {
  const std::vector<SessionEvent> events{
      start(1000, "DEMO", "Demo Motors"),
      event(SessionEventKind::Screen, 1001, 20, "Live Data", "Engine->Live data"),
      codes(1002, "Engine", {{"P0100", "Air flow \"MAF\"\ncircuit", "Current"}, {"P0300", "", ""}}),
      event(SessionEventKind::Vin, 1003, 0, "WVWZZZAUZKW012345", "VIN"),
      event(SessionEventKind::Recording, 1004, 0, "/p/Playback/DEMO1.rec"),
      event(SessionEventKind::CsvLog, 1005, 0, "/p/Export/log.csv"),
      event(SessionEventKind::Snapshot, 1006, 0, "/p/Snapshot/a.png"),
      event(SessionEventKind::Press, 1007, 110, "Start", "Injector test"),
      event(SessionEventKind::Result, 1008, 110, "Test passed"),
      event(SessionEventKind::Message, 1009, 60, "Ignition on?", "Yes"),
      event(SessionEventKind::End, 1010, 0, kSessionEndNormal, ""),
  };
  for (const SessionEvent& e : events) {
    const std::string line = EncodeSessionEvent(e);
    SCOPED_TRACE(line);
    // A record is split at line ends, so the newline inside the P0100 text has to be escaped. A
    // raw one would break the event into two unreadable lines.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Compared as an optional, so a refused line fails the test instead of being dereferenced.
    EXPECT_EQ(DecodeSessionEvent(line), std::optional<SessionEvent>(e));
  }
  // Pins the written form itself. The round trip above would still pass if a key were renamed in
  // both directions, yet records already on disk would no longer be understood.
  EXPECT_EQ(EncodeSessionEvent(events[1]),
            R"({"event":"screen","request":20,"t":1001,"title":"Live Data","trail":"Engine->Live data"})");
}

TEST(SessionFile, LinesThatAreNotEventsAreRefused) {
  // Refused are broken JSON, JSON that is no object, an unknown or absent event name, and a line
  // cut inside a string.
  for (const char* line : {"", "{", "[]", "42", R"({"event":"nonsense","t":1})", R"({"t":1})",
                           R"({"event":"screen","t":1,"request":20,"title":"Live)"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(DecodeSessionEvent(line).has_value());
  }
  // Fields of the wrong type read as empty; a request outside a byte and a time beyond 64 bits
  // read as 0.
  const auto huge = DecodeSessionEvent(R"({"event":"screen","t":18446744073709551615,"request":18446744073709551615})");
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->timeMs, 0);
  EXPECT_EQ(huge->request, 0);
  // 999 is a proper number but does not fit a byte (0 to 255), so it reads as 0 rather than as its
  // low byte, 231. The event itself is still accepted.
  const auto e = DecodeSessionEvent(R"({"event":"screen","t":"x","request":999,"title":7})");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->timeMs, 0);
  EXPECT_EQ(e->request, 0);
  EXPECT_EQ(e->text, "");
}

TEST(SessionFile, ARecordCutInItsLastLineKeepsEverythingBefore) {
  std::string text;
  text += EncodeSessionEvent(start(5000, "DEMO", "Demo Motors")) + "\n";
  text += EncodeSessionEvent(codes(6000, "Engine", {{"P0100", "MAF", "Current"}})) + "\n";
  text += EncodeSessionEvent(event(SessionEventKind::Vin, 7000, 50, "WVWZZZAUZKW012345", "VIN")) + "\n";
  const std::string last = EncodeSessionEvent(event(SessionEventKind::Screen, 9000, 0, "Menu", "Engine"));
  // Half a line has no closing brace and no line end. The parser has to count it as skipped and
  // keep the three events before it.
  text += last.substr(0, last.size() / 2);  // the kill came while this line was written
  const SessionRecord r = ParseSessionRecord(text);
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.skippedLines, 1);
  EXPECT_EQ(r.summary.make, "DEMO");
  EXPECT_EQ(r.summary.vehicle, "Demo Motors");
  EXPECT_EQ(r.summary.vin, "WVWZZZAUZKW012345");
  EXPECT_EQ(r.summary.startMs, 5000);
  // The end is the time of the last readable event, 7000; the 9000 of the cut line is lost with
  // it. Without an End event the reason stays empty.
  EXPECT_EQ(r.summary.endMs, 7000);
  EXPECT_EQ(r.summary.endReason, "");
  EXPECT_EQ(r.summary.codeCount, 1);
}

// System and code together are the key. P0100 of Engine goes from Current to Stored in its old
// place, and P0100 of ABS stays a separate entry. P0300 is kept although the second reading of
// Engine does not list it.
TEST(SessionFile, CodesReadAgainKeepTheirLastStatusPerSystem) {
  std::string text;
  text += EncodeSessionEvent(codes(1, "Engine", {{"P0100", "MAF", "Current"}, {"P0300", "Misfire", "Stored"}})) + "\n";
  text += EncodeSessionEvent(codes(2, "ABS", {{"P0100", "Other P0100", "Stored"}})) + "\n";
  text += EncodeSessionEvent(codes(3, "Engine", {{"P0100", "MAF", "Stored"}})) + "\n";
  text += EncodeSessionEvent(codes(4, "Airbag", {})) + "\n";
  const SessionRecord r = ParseSessionRecord(text);
  // Airbag had no codes but counts as read, which tells it from a system that was never asked.
  EXPECT_EQ(r.systemsRead, (std::vector<std::string>{"Engine", "ABS", "Airbag"}));
  const std::vector<SessionSystemCode> expected{{"Engine", {"P0100", "MAF", "Stored"}},
                                                {"Engine", {"P0300", "Misfire", "Stored"}},
                                                {"ABS", {"P0100", "Other P0100", "Stored"}}};
  EXPECT_EQ(r.codes, expected);
  // Four codes were read in all, but Engine's P0100 came twice and counts once.
  EXPECT_EQ(r.summary.codeCount, 3);
}

TEST(SessionFile, FolderNamesAreSafeAndBounded) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 mean January 2027.
  t.tm_year = 127;
  t.tm_mon = 0;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(SessionFolderName(t, "Demo Motors"), "20270103-090507 Demo Motors");
  EXPECT_EQ(SessionFolderName(t, ""), "20270103-090507 Vehicle");
  // Each slash becomes an underscore, which keeps the name a single folder level. The dots may
  // stay, since without a slash beside them they no longer lead upwards.
  EXPECT_EQ(SessionFolderName(t, "../../etc/passwd"), "20270103-090507 .._.._etc_passwd");
  const std::string longName = SessionFolderName(t, std::string(200, 'x') + "\xC3\xA9");
  // The 16 is the time stamp of 15 characters and the space after it; the limit applies to the
  // vehicle part alone and counts bytes, not characters.
  EXPECT_EQ(longName.size(), 16u + kSessionVehicleNameBytes);
  // The two-byte character starts on the last byte allowed, so it is dropped whole and the name
  // ends one byte short of the limit. The letters after it are not hex digits; one from a to f
  // would become part of the \xA9 escape.
  const std::string cutInside = SessionFolderName(t, std::string(kSessionVehicleNameBytes - 1, 'x') + "\xC3\xA9yz");
  EXPECT_EQ(cutInside, "20270103-090507 " + std::string(kSessionVehicleNameBytes - 1, 'x'));  // never half a character
}

TEST_F(SessionsFolderTest, ListIsNewestFirstAndDeleteStaysInsideTheSessionsFolder) {
  // ASSERT inside a lambda leaves the lambda, not the test. After a failed write the test goes on
  // and fails again at the count of sessions.
  const auto write = [this](const std::string& name, int64_t t) {
    const std::string folder = root_ + "Sessions/" + name + "/";
    ASSERT_TRUE(platform::CreateFolderPath(folder));
    ASSERT_TRUE(
        platform::WriteFileAtomically(folder + "events.jsonl", EncodeSessionEvent(start(t, "DEMO", name)) + "\n"));
  };
  // The times run against the names: newest first gives b, c, a, whereas sorting by name would
  // give a, b, c or its reverse.
  write("a", 1000);
  write("b", 3000);
  write("c", 2000);
  ASSERT_TRUE(platform::CreateFolderPath(root_ + "Sessions/empty"));  // no events: not listed
  ASSERT_TRUE(HasSessions(root_));
  auto list = ListSessions(root_);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].vehicle, "b");
  EXPECT_EQ(list[1].vehicle, "c");
  EXPECT_EQ(list[2].vehicle, "a");

  ASSERT_TRUE(platform::CreateFolderPath(root_ + "outside"));
  EXPECT_FALSE(DeleteSession(root_, root_ + "outside/"));
  // Starts with the Sessions path as text but leads out of it through "..", so comparing the
  // beginning of the path is not enough.
  EXPECT_FALSE(DeleteSession(root_, root_ + "Sessions/../outside"));
  // The Sessions folder itself is no session. Accepting it would delete all of them at once.
  EXPECT_FALSE(DeleteSession(root_, root_ + "Sessions/"));
  EXPECT_TRUE(platform::DirectoryExists(root_ + "outside"));
  // list[1] is c, so b and a remain and a moves up to index 1 in the new list.
  EXPECT_TRUE(DeleteSession(root_, list[1].folder));
  list = ListSessions(root_);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].vehicle, "a");
  EXPECT_FALSE(HasSessions(root_ + "outside/"));
}

TEST(SessionFile, TimesAndDurationsAreShownWithoutTheLocale) {
  EXPECT_EQ(SessionDurationText(0), "0 s");
  // Parts of a second are cut off, not rounded: 59999 ms is still 59 s.
  EXPECT_EQ(SessionDurationText(59999), "59 s");
  EXPECT_EQ(SessionDurationText(60000), "1 min 00 s");
  EXPECT_EQ(SessionDurationText(3599000), "59 min 59 s");
  // From one hour on, the seconds are left out.
  EXPECT_EQ(SessionDurationText(3600000), "1 h 00 min");
  // A negative span, as when the clock was set back during a session, shows as zero.
  EXPECT_EQ(SessionDurationText(-5), "0 s");
  EXPECT_EQ(SessionTimeText(0).size(), 19u);
}

TEST(SessionEvent, VinsAreSeventeenCharactersOfTheVinAlphabet) {
  struct Case {
    const char* value;
    bool vin;
  };
  // Blanks are tolerated around the VIN but not inside it. Lengths of 16 and 18, lower case and
  // the letters I, O and Q are refused.
  for (const Case& c : std::initializer_list<Case>{{"WVWZZZAUZKW012345", true},
                                                   {"  WVWZZZAUZKW012345 ", true},
                                                   {"WVWZZZAUZKW01234", false},
                                                   {"WVWZZZAUZKW0123456", false},
                                                   {"WVWZZZAUZKW01234I", false},
                                                   {"WVWZZZAUZKW01234O", false},
                                                   {"WVWZZZAUZKW01234Q", false},
                                                   {"wvwzzzauzkw012345", false},
                                                   {"WVWZZZAUZK 012345", false},
                                                   {"", false}}) {
    EXPECT_EQ(LooksLikeVin(c.value), c.vin) << c.value;
  }
}

}  // namespace
}  // namespace torqwin::core
