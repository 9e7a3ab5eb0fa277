// The feedback upload against a real FTP server on 127.0.0.1 (pyftpdlib, started and stopped by
// each test): a whole submission, and every way the server can fail it.
#include "core/records/feedback_upload.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/records/feedback_report.h"
#include "core/records/ftp_peer.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::FtpPeer;
using test::ReadBytes;
using test::WriteBytes;

// Runs FeedbackUpload against an FtpPeer, then compares what arrived under the server's root with
// what is left in the program folder. Each upload test builds a FeedbackSubmission, changes what
// it needs and passes it to run, which collects the events up to Finished; that last event carries
// the outcome, the error and the failed steps. Stamp gives the local time to the minute, as used
// in uploaded file names. It is called with the submission's own time, so a minute that passes
// during the run changes nothing. The settings test needs no server.
std::string Stamp(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buf[32];
  return std::string(buf, std::strftime(buf, sizeof buf, "%Y%m%d%H%M", &tm));
}

// Provides a program folder with logs, pictures and an old report, and makes it the program folder
// of the process, so that the communication log read by the tests is the Commlog.dat in it.
class FeedbackUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = folder_.path();
    platform::SetProgramFolder(home_);
    WriteBytes(home_ + "Commlog.dat", "\r\n20261214-01:00:00\tTryConnect() start");
    WriteBytes(home_ + "link.log", "link trace\n");
    // This log and demo_b.dat belong to the vehicle code DEMO, whatever the letter case. The next
    // files must stay: DEMOX_1.dat only begins with the same letters, and DEMO_notes.txt does not
    // end in .dat.
    WriteBytes(home_ + "Log/DEMO_20261214.dat", std::string(3000, '\x01'));
    WriteBytes(home_ + "Log/demo_b.dat", "second log");
    WriteBytes(home_ + "Log/DEMOX_1.dat", "other vehicle, same start");
    WriteBytes(home_ + "Log/OTHER_1.dat", "other vehicle");
    WriteBytes(home_ + "Log/DEMO_notes.txt", "not a log");
    WriteBytes(home_ + "Snapshot/a.png", std::string(70000, '\x89'));
    // The CR LF in these bytes would be at risk in a text mode transfer, so equal bytes on the
    // server show a binary one.
    WriteBytes(home_ + "Snapshot/b.jpg", "\xff\xd8jpeg\r\n\x1a");
    WriteBytes(home_ + "Complaint/old.txt", "left over");
  }
  // Runs before folder_ is destroyed, so the program folder no longer names a folder that is about
  // to be deleted.
  void TearDown() override { platform::SetProgramFolder(std::string()); }

  // The serial number and the vehicle name become the two remote folder levels, while the vehicle
  // code selects the logs. The identifier is fixed and the time is kept in the submission, so a
  // test can work out the exact report text and file names.
  FeedbackSubmission submission(const FtpServerConfig& server) {
    FeedbackSubmission s;
    s.record.subject = "Brakes";
    s.record.serialNumber = "987654321012";
    s.record.vehicleName = "Demo Motors";
    s.record.vehicleCode = "DEMO";
    s.record.modelYear = "2024";
    s.record.vehicleModel = "Golf";
    s.record.email = "tech@garage.example.com";
    s.record.content = "ABS light on";
    s.attachments = {home_ + "Snapshot/a.png", home_ + "Snapshot/b.jpg"};
    s.server = server;
    s.programFolder = home_;
    s.recordId = MakeRecordId({1, 2, 3, 4, 5, 6, 7, 8});
    s.when = std::time(nullptr);
    s.languageCode = "EN";
    s.uiVersion = "8.9";
    return s;
  }

  // Runs one submission to its end; the events in order.
  std::vector<FeedbackEvent> run(const FeedbackSubmission& s) {
    FeedbackUpload upload;
    EXPECT_TRUE(upload.Start(s));
    std::vector<FeedbackEvent> events;
    // At most 600 waits of 100 ms, about a minute. If Finished has not come by then, the checks
    // below fail.
    for (int i = 0; i < 600; ++i) {
      upload.WaitForEvent(std::chrono::milliseconds(100));
      // One call can hand over several events. They are appended in order, which lets the tests
      // compare the progress values as a sequence.
      for (FeedbackEvent& e : upload.TakeEvents()) events.push_back(std::move(e));
      if (!events.empty() && events.back().kind == FeedbackEvent::Kind::Finished) break;
    }
    EXPECT_FALSE(events.empty());
    if (!events.empty()) {
      EXPECT_EQ(events.back().kind, FeedbackEvent::Kind::Finished);
    }
    return events;
  }

  // Tells whether the two logs that a complete submission deletes are both still there.
  bool localLogsKept() const {
    return fs::exists(home_ + "Log/DEMO_20261214.dat") && fs::exists(home_ + "Log/demo_b.dat");
  }

  test::ScratchFolder folder_;
  std::string home_;
};

TEST_F(FeedbackUploadTest, FullSubmissionArrivesInSerialAndVehicleFolder) {
  FtpPeer server;
  // The port stays 0 if the server did not report that it was ready.
  ASSERT_NE(server.port(), 0);
  const FeedbackSubmission s = submission(server.config());
  const auto events = run(s);
  std::vector<int> percents;
  for (const FeedbackEvent& e : events)
    if (e.kind == FeedbackEvent::Kind::Progress) percents.push_back(e.percent);
  // The 15 shown at the start is not among these values, because the model sets it without an
  // event.
  EXPECT_EQ(percents, (std::vector<int>{50, 80, 90, 100}));
  ASSERT_EQ(events.back().outcome, FeedbackEvent::Outcome::Complete);
  EXPECT_TRUE(events.back().failures.empty());

  const std::string stamp = Stamp(s.when);
  const fs::path remote = fs::path(server.root()) / "987654321012" / "Demo Motors";
  EXPECT_EQ(ReadBytes(remote / ("Complaint" + stamp + ".txt")),
            ComplaintReportText(s.record, s.recordId, stamp, "EN", "8.9"));
  // The log copy is the communication log as it was when copied; the log itself stays.
  const std::string commlogCopy = ReadBytes(remote / ("commlog" + stamp + ".dat"));
  // rfind with position 0 asks whether the text starts with the given part. The copy starts with
  // the original log, and the local log starts with the copy, so the log may go on growing after
  // it was copied.
  EXPECT_EQ(commlogCopy.rfind("\r\n20261214-01:00:00\tTryConnect() start", 0), 0u);
  EXPECT_EQ(ReadBytes(home_ + "Commlog.dat").rfind(commlogCopy, 0), 0u);
  EXPECT_EQ(ReadBytes(remote / ("link" + stamp + ".log")), "link trace\n");
  EXPECT_EQ(ReadBytes(remote / "DEMO_20261214.dat"), std::string(3000, '\x01'));
  EXPECT_EQ(ReadBytes(remote / "demo_b.dat"), "second log");
  EXPECT_EQ(ReadBytes(remote / "a.png"), std::string(70000, '\x89'));
  EXPECT_EQ(ReadBytes(remote / "b.jpg"), "\xff\xd8jpeg\r\n\x1a");  // binary: bytes unchanged
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(remote)) ++count;
  // The report, the two log copies, two vehicle logs and two pictures make seven, so nothing from
  // the other vehicle was sent.
  EXPECT_EQ(count, 7u);

  // Uploaded vehicle logs are gone locally; the others, the report folder's leftovers and the
  // copies of the logs are not left behind.
  EXPECT_FALSE(fs::exists(home_ + "Log/DEMO_20261214.dat"));
  EXPECT_FALSE(fs::exists(home_ + "Log/demo_b.dat"));
  EXPECT_TRUE(fs::exists(home_ + "Log/DEMOX_1.dat"));
  EXPECT_TRUE(fs::exists(home_ + "Log/OTHER_1.dat"));
  EXPECT_TRUE(fs::exists(home_ + "Log/DEMO_notes.txt"));
  EXPECT_FALSE(fs::exists(home_ + "Complaint"));
  EXPECT_FALSE(fs::exists(home_ + "commlog" + stamp + ".dat"));
  EXPECT_TRUE(fs::exists(home_ + "Snapshot/a.png"));
}

TEST_F(FeedbackUploadTest, FolderNamesCannotClimbOutOfTheFeedbackFolder) {
  FtpPeer server;
  FeedbackSubmission s = submission(server.config());
  s.record.serialNumber = "..";
  s.record.vehicleName = "../../up";
  s.attachments.clear();
  ASSERT_EQ(run(s).back().outcome, FeedbackEvent::Outcome::Complete);
  // The serial number ".." becomes "_" and the name "../../up" becomes ".._.._up", so the report
  // is still two levels below the root. It also shows that a submission without attachments can be
  // complete.
  EXPECT_TRUE(fs::exists(fs::path(server.root()) / "_" / ".._.._up" / ("Complaint" + Stamp(s.when) + ".txt")));
}

// One way to fail and its expected end. The mode changes the server, while wrongPassword,
// closedPort and tls change what the client is told. errorPart is compared only when the outcome
// is NotConnected.
struct FailureCase {
  const char* what;
  FtpPeer::Mode mode;
  bool wrongPassword;
  bool closedPort;
  bool tls;
  FeedbackEvent::Outcome outcome;
  const char* errorPart;  // in the message (letter case ignored)
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

TEST_F(FeedbackUploadTest, FailuresKeepLocalFilesAndSayWhy) {
  // All cases share the local files made once in SetUp, so a case that deleted a log would also
  // fail the ones after it.
  const FailureCase cases[] = {
      {"login refused", FtpPeer::Mode::Normal, true, false, false, FeedbackEvent::Outcome::NotConnected, "denied"},
      {"uploads refused", FtpPeer::Mode::ReadOnly, false, false, false, FeedbackEvent::Outcome::StepsFailed, ""},
      {"server silent", FtpPeer::Mode::Silent, false, false, false, FeedbackEvent::Outcome::NotConnected, "time"},
      {"connection refused", FtpPeer::Mode::Normal, false, true, false, FeedbackEvent::Outcome::NotConnected,
       "connect"},
      {"FTPS asked, server without TLS", FtpPeer::Mode::Normal, false, false, true,
       FeedbackEvent::Outcome::NotConnected, "ssl"},
  };
  std::string everything;  // every message and the whole communication log, for the password check
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    FtpPeer server(c.mode);
    ASSERT_NE(server.port(), 0);
    FtpServerConfig config = server.config(c.wrongPassword ? "wrong-Pw-7f3Kq!secret" : FtpPeer::kPassword);
    // The server keeps running, but the client is sent to a port where nothing listens.
    if (c.closedPort) config.port = test::ClosedPort();
    config.tls = c.tls;
    // A refused login is answered after a pause of its own (about three seconds with pyftpdlib).
    config.answerTimeoutMs = config.connectTimeoutMs = c.mode == FtpPeer::Mode::Silent ? 2000 : 10000;
    const auto events = run(submission(config));
    ASSERT_FALSE(events.empty());
    const FeedbackEvent& end = events.back();
    EXPECT_EQ(end.outcome, c.outcome);
    if (c.outcome == FeedbackEvent::Outcome::NotConnected) {
      EXPECT_NE(Lower(end.error).find(c.errorPart), std::string::npos) << end.error;
      EXPECT_EQ(events.size(), 1u);  // nothing more was tried
    } else {
      EXPECT_FALSE(end.failures.empty());
    }
    EXPECT_TRUE(localLogsKept());
    std::error_code ec;
    // A failed run leaves nothing on the server, not even an empty folder for the serial number.
    EXPECT_TRUE(fs::is_empty(server.root(), ec));
    everything += end.error;
    for (const std::string& f : end.failures) everything += f + "\n";
  }
  everything += ReadBytes(home_ + "Commlog.dat");
  // Shows that the log was written and read; otherwise the password check could pass on an empty
  // text.
  EXPECT_NE(everything.find("Feedback"), std::string::npos);
  // The part searched for occurs in the right and in the wrong password, so one search covers
  // both.
  EXPECT_EQ(everything.find("Pw-7f3Kq"), std::string::npos) << everything;
}

TEST_F(FeedbackUploadTest, PasswordNeverInLogOrMessagesOfAWholeRun) {
  FtpPeer server;
  FeedbackSubmission s = submission(server.config());
  s.attachments.push_back(home_ + "Snapshot/missing.png");  // one failing step
  const auto events = run(s);
  ASSERT_EQ(events.back().outcome, FeedbackEvent::Outcome::StepsFailed);
  // Exactly one failure for the missing picture: it does not make the other steps fail.
  ASSERT_EQ(events.back().failures.size(), 1u);
  EXPECT_NE(events.back().failures[0].find("missing.png"), std::string::npos);
  std::string everything = ReadBytes(home_ + "Commlog.dat") + events.back().failures[0];
  // The uploaded files are searched too, since a copy of the communication log is among them.
  for (const auto& entry : fs::recursive_directory_iterator(server.root()))
    if (entry.is_regular_file()) everything += ReadBytes(entry.path());
  EXPECT_EQ(everything.find(FtpPeer::kPassword), std::string::npos);
}

TEST(FeedbackServerSettings, ReadFromSettingsWithoutBuiltInAccount) {
  // A settings file without a feedback section gives a configuration that is not valid and has no
  // user or password, so there is no fallback account.
  test::ScratchFolder dir;
  WriteBytes(dir.path() + "Config.xml", "<Config><COMMON/></Config>");
  SettingsStore store;
  ASSERT_TRUE(store.Load(dir.path() + "Config.xml"));
  EXPECT_FALSE(ReadFeedbackServer(store).Valid());
  EXPECT_EQ(ReadFeedbackServer(store).user, "");
  EXPECT_EQ(ReadFeedbackServer(store).password, "");
  store.WriteString(kFeedbackSection, "HOST", "ftp.example.com");
  store.WriteInt(kFeedbackSection, "PORT", 2121);
  store.WriteString(kFeedbackSection, "USER", "u");
  store.WriteString(kFeedbackSection, "PASSWORD", "p");
  store.WriteInt(kFeedbackSection, "FTPS", 1);
  store.WriteInt(kFeedbackSection, "TIMEOUT", 5);
  const FtpServerConfig c = ReadFeedbackServer(store);
  EXPECT_TRUE(c.Valid());
  EXPECT_EQ(c.port, 2121);
  EXPECT_EQ(c.user, "u");
  EXPECT_EQ(c.password, "p");
  EXPECT_TRUE(c.tls);
  // TIMEOUT is given in seconds and kept in milliseconds, so 5 becomes 5000.
  EXPECT_EQ(c.answerTimeoutMs, 5000);
  // A host may not carry an account or a path; such a value makes the whole configuration invalid.
  store.WriteString(kFeedbackSection, "HOST", "user:pw@host/path");
  EXPECT_FALSE(ReadFeedbackServer(store).Valid());
}

}  // namespace
}  // namespace torqwin::core
