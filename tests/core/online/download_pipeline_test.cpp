/*
 * Runs the download pipeline against a demo server and compares the order of its events with what
 * ends up on disk. A test starts the pipeline with a list of rows and records; a worker transfers
 * the items one after the other, unpacks them unless told to keep them, and queues events that the
 * test drains until the worker has ended. Faults set on the server by file name produce truncated,
 * slow, hanging, redirected or badly signed answers. The checks then cover the installed files,
 * the download folder and the addresses the server was asked for.
 */
#include "core/online/download_pipeline.h"

#include <gtest/gtest.h>
#include <random>

#include "core/online/online_names.h"
#include "online_test_support.h"
#include "seven_zip_writer.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::DemoServer;
using test::ReadText;
using test::TempFolder;
using test::WriteText;
using tools::ArchiveEntry;

// Bytes that do not compress, so the archive is as large as its content.
std::string Noise(size_t size) {
  // The fixed seed gives the same bytes in every run.
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Builds a record whose main path is "soft\A\" for the code "A". The pipeline turns this into the
// address /myweb/soft/A/ plus the file name, which is where writePackage stores the file.
SoftwareRecord RecordFor(const std::string& code, const std::string& file) {
  SoftwareRecord r;
  r.SoftwareUploadid = code + "-id";
  r.SoftwareCode = code;
  r.LanguageCode = "EN";
  r.Version = "1.00";
  r.FullPathFileName = file;
  r.MainPath = "soft\\" + code + "\\";
  r.fileToken = FileTokenOf(file);
  return r;
}

// A server with three packages: A and C install a make each; B's file is not on the server.
class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue can stay empty, because the tests hand their records straight to the pipeline.
    WriteText(files_.path() + "catalogue.json", R"({"lists":{},"infos":{}})");
    writePackage("A", "Scan_VEHICLE_A_V1.00.7z", {{"SCAN/EUROPE/A/EN/EN.txt", "A V1.00\r\n"}});
    // 200000 bytes that do not shrink make the transfer long enough to be cut short or stopped
    // halfway.
    writePackage("C", "Scan_VEHICLE_C_V1.00.7z", {{"SCAN/EUROPE/C/EN/EN.txt", Noise(200000)}});
    server_ = std::make_unique<DemoServer>(files_.path() + "catalogue.json", files_.path() + "files");
    ASSERT_NE(server_->port(), 0);
  }
  void writePackage(const std::string& code, const std::string& file, const std::vector<ArchiveEntry>& entries) {
    const std::string folder = files_.path() + "files/soft/" + code + "/";
    fs::create_directories(folder);
    ASSERT_TRUE(tools::WriteSevenZip(folder + file, entries));
  }
  PipelineOptions options() const {
    PipelineOptions o;
    o.server = server_->config();
    o.programFolder = program_.path();
    // Two attempts and a short pause keep the failing cases quick while still showing the retry.
    o.attempts = 2;
    o.retryPause = std::chrono::milliseconds(20);
    return o;
  }
  // Drains events until `last` arrives (or nothing comes for a long while).
  std::vector<PipelineEvent> collectUntil(int last) {
    std::vector<PipelineEvent> all;
    // Only the last event of each batch is compared, so `last` has to be one that nothing follows,
    // as is true of the worker's end. The test for an empty list comes first because back() needs
    // an element.
    while (all.empty() || all.back().code != last) {
      // On a timeout the events so far are returned, and the caller's comparison fails instead of
      // the test hanging.
      if (!pipeline_.WaitForEvent(std::chrono::seconds(20))) break;
      for (PipelineEvent& e : pipeline_.TakeEvents()) all.push_back(std::move(e));
    }
    return all;
  }
  // The events without the progress reports, as "code:row".
  static std::vector<std::string> steps(const std::vector<PipelineEvent>& events) {
    std::vector<std::string> out;
    for (const PipelineEvent& e : events) {
      // The number of progress reports depends on how the data arrives, so they cannot be part of
      // an exact comparison.
      if (e.code != kTransferProgress) out.push_back(std::to_string(e.code) + ":" + std::to_string(e.row));
    }
    return out;
  }

  TempFolder files_;
  TempFolder program_;
  std::unique_ptr<DemoServer> server_;
  DownloadPipeline pipeline_;
};

TEST_F(PipelineTest, ItemsRunInOrderAndFailuresAreNeverInstalled) {
  server_->setFaults(R"({"Scan_VEHICLE_C_V1.00.7z":"truncated"})");
  // The row numbers 4, 7 and 9 differ from the positions in the list, which shows that events
  // carry the caller's row and not a counter.
  pipeline_.Start(options(), {{4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")},
                              {7, RecordFor("B", "Scan_VEHICLE_B_V1.00.7z")},
                              {9, RecordFor("C", "Scan_VEHICLE_C_V1.00.7z")}});
  const std::vector<PipelineEvent> events = collectUntil(kWorkerEnded);
  // A runs through to 208. B and C stop at 202, and the worker goes on after B's failure. The
  // closing 209 and 204 carry the row of the last item, 9, even though that item failed.
  EXPECT_EQ(steps(events), (std::vector<std::string>{"200:4", "203:4", "205:4", "206:4", "208:4",  //
                                                     "200:7", "202:7",                             //
                                                     "200:9", "202:9", "209:9", "204:9"}));
  EXPECT_EQ(ReadText(program_.path() + "SCAN/EUROPE/A/EN/EN.txt"), "A V1.00\r\n");
  EXPECT_FALSE(fs::exists(program_.path() + "SCAN/EUROPE/C"));
  // No archive and no part file is left behind.
  EXPECT_TRUE(fs::is_empty(DownloadFolder(program_.path())));

  // The complete item's progress rises to 100 (a retried one starts again from 0).
  std::vector<int> percents;
  for (const PipelineEvent& e : events) {
    if (e.code == kTransferProgress && e.row == 4) percents.push_back(e.percent);
  }
  ASSERT_FALSE(percents.empty());
  // Equal neighbours are allowed, so a percentage may be reported twice but must not fall.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  // The result records carry the item.
  const auto done = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.code == kTransferDone; });
  ASSERT_NE(done, events.end());
  EXPECT_EQ(done->result.SoftwareCode, "A");
  EXPECT_EQ(done->result.fileToken, "VEHICLE");
  EXPECT_EQ(done->result.localPath, DownloadFolder(program_.path()) + "Scan_VEHICLE_A_V1.00.7z");
  // Not marked as last, because B and C are still to come.
  EXPECT_FALSE(done->result.last);
  // B was tried twice (the attempts), each time by the address of its MainPath.
  const auto requests = server_->requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/myweb/soft/B/Scan_VEHICLE_B_V1.00.7z"), 2);
}

TEST_F(PipelineTest, UnsafeNamesAndOtherArchivesEndAsFailures) {
  writePackage("D", "Scan_VEHICLE_D_V1.00.zip", {{"x.txt", "x"}});
  // X has no usable file name and fails with 202 without reaching 203. D is transferred completely
  // (203) and is refused only at the install step, with 205 followed by 207.
  pipeline_.Start(options(), {{1, RecordFor("X", "soft/..")}, {2, RecordFor("D", "Scan_VEHICLE_D_V1.00.zip")}});
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)),
            (std::vector<std::string>{"200:1", "202:1", "200:2", "203:2", "205:2", "207:2", "209:2", "204:2"}));
  EXPECT_FALSE(fs::exists(program_.path() + "x.txt"));
}

TEST_F(PipelineTest, KeptPackagesAreNotExtracted) {
  PipelineOptions o = options();
  // Without unpacking, 205 and 206 are missing from the steps and the archive itself is the
  // result.
  o.extract = false;
  pipeline_.Start(o, {{0, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)), (std::vector<std::string>{"200:0", "203:0", "208:0", "209:0", "204:0"}));
  EXPECT_TRUE(fs::exists(DownloadFolder(program_.path()) + "Scan_VEHICLE_A_V1.00.7z"));
  EXPECT_FALSE(fs::exists(program_.path() + "SCAN"));
}

TEST_F(PipelineTest, AStopDuringATransferEndsTheWorkerAndSilencesIt) {
  server_->setFaults(R"({"Scan_VEHICLE_C_V1.00.7z":"slow"})");
  // A waits behind the slow C: if the stop ended only the current transfer, A would be installed
  // and the check for "SCAN" would fail.
  pipeline_.Start(options(),
                  {{9, RecordFor("C", "Scan_VEHICLE_C_V1.00.7z")}, {4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  // Wait until the slow transfer is under way.
  bool progressing = false;
  while (!progressing && pipeline_.WaitForEvent(std::chrono::seconds(20))) {
    // A percentage above 0 proves that data is flowing, so the stop falls into the middle of a
    // transfer.
    for (const PipelineEvent& e : pipeline_.TakeEvents()) progressing |= e.code == kTransferProgress && e.percent > 0;
  }
  ASSERT_TRUE(progressing);
  const auto asked = std::chrono::steady_clock::now();
  // Stop returns only after the worker has ended, since Running is checked directly after it.
  // Events still queued are dropped as well, and the part file is removed.
  pipeline_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  EXPECT_FALSE(pipeline_.Running());
  EXPECT_FALSE(pipeline_.WaitForEvent(std::chrono::milliseconds(300)));
  EXPECT_TRUE(pipeline_.TakeEvents().empty());
  EXPECT_FALSE(fs::exists(program_.path() + "SCAN"));
  EXPECT_TRUE(fs::is_empty(DownloadFolder(program_.path())));
}

TEST_F(PipelineTest, AStopWhileTheServerNeverAnswersEndsTheWorker) {
  server_->setFaults(R"({"Scan_VEHICLE_A_V1.00.7z":"hang"})");
  pipeline_.Start(options(), {{4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  // The start event is the only one that can come, because the server does not answer. The stop
  // therefore has to break off a wait for the network, not a flow of data.
  ASSERT_TRUE(pipeline_.WaitForEvent(std::chrono::seconds(20)));
  EXPECT_EQ(steps(pipeline_.TakeEvents()), std::vector<std::string>{"200:4"});
  const auto asked = std::chrono::steady_clock::now();
  pipeline_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  EXPECT_TRUE(pipeline_.TakeEvents().empty());
}

TEST_F(PipelineTest, ARedirectIsFollowed) {
  server_->setFaults(R"({"Scan_VEHICLE_A_V1.00.7z":"redirect"})");
  pipeline_.Start(options(), {{4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  // The second step is the finished transfer. at() throws if the list is too short, which fails
  // the test instead of reading past the end.
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)).at(1), "203:4");
  EXPECT_TRUE(fs::exists(program_.path() + "SCAN/EUROPE/A/EN/EN.txt"));
}

// With "PUBKEY" set every package must come with a valid signature at its address + ".sig",
// checked before anything is unpacked: good installs; bad, missing and another key's signature
// refuse the item ("The package signature is not valid") and leave nothing behind.
TEST_F(PipelineTest, SignaturesGoodBadMissingAndWrongKey) {
  const test::SigningKey key = test::MakeSigningKey(files_.path(), "server");
  const test::SigningKey other = test::MakeSigningKey(files_.path(), "other");
  ASSERT_EQ(key.publicHex.size(), 64u);
  ASSERT_EQ(other.publicHex.size(), 64u);
  // Replaces the fixture's server with one that has the signing key. The ".sig" answers come from
  // this server; the test writes no signature files itself.
  server_ = std::make_unique<DemoServer>(files_.path() + "catalogue.json", files_.path() + "files", key.pem);
  ASSERT_NE(server_->port(), 0);
  struct Case {
    const char* name;
    const char* faults;
    std::string publicKey;
    bool installs;
  };
  // The faults change what the server sends, the public key what the client expects. A key that
  // cannot be read has to refuse the package just as a wrong one does, and must not switch the
  // check off.
  const Case cases[] = {
      {"good", "{}", key.publicHex, true},
      {"bad", R"({"Scan_VEHICLE_A_V1.00.7z.sig":"badsig"})", key.publicHex, false},
      {"missing", R"({"Scan_VEHICLE_A_V1.00.7z.sig":"notfound"})", key.publicHex, false},
      {"wrong key", "{}", other.publicHex, false},
      {"malformed key", "{}", "not a key", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder installed by the "good" case would otherwise fail the check of the cases after
    // it.
    fs::remove_all(program_.path() + "SCAN");
    server_->setFaults(c.faults);
    server_->clearRequests();
    PipelineOptions o = options();
    o.server.publicKey = c.publicKey;
    // The same pipeline is started again for each case, which works because the previous worker
    // has ended by then.
    pipeline_.Start(o, {{4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
    const std::vector<PipelineEvent> events = collectUntil(kWorkerEnded);
    if (c.installs) {
      EXPECT_EQ(steps(events),
                (std::vector<std::string>{"200:4", "203:4", "205:4", "206:4", "208:4", "209:4", "204:4"}));
      EXPECT_EQ(ReadText(program_.path() + "SCAN/EUROPE/A/EN/EN.txt"), "A V1.00\r\n");
    } else {
      // The refusal takes the place of 206 and 208: the transfer is complete, but nothing is
      // unpacked.
      EXPECT_EQ(steps(events), (std::vector<std::string>{"200:4", "203:4", "205:4", "207:4", "209:4", "204:4"}));
      const auto refused =
          std::find_if(events.begin(), events.end(), [](const auto& e) { return e.code == kInstallFailed; });
      ASSERT_NE(refused, events.end());
      EXPECT_EQ(refused->error, "The package signature is not valid");
      EXPECT_FALSE(fs::exists(program_.path() + "SCAN"));
    }
    EXPECT_TRUE(fs::is_empty(DownloadFolder(program_.path())));
    const auto requests = server_->requests();
    // Asked for exactly once, even when the answer is "not found" and the options allow two
    // attempts.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/myweb/soft/A/Scan_VEHICLE_A_V1.00.7z.sig"), 1);
  }

  // Without the setting nothing is asked for beyond the package.
  server_->clearRequests();
  pipeline_.Start(options(), {{4, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  collectUntil(kWorkerEnded);
  EXPECT_EQ(server_->requests(), std::vector<std::string>{"/myweb/soft/A/Scan_VEHICLE_A_V1.00.7z"});

  // The client package keeps its signature beside it for the updater; a bad one removes both.
  PipelineOptions kept = options();
  // With unpacking off the signature is still checked after the transfer, so a bad one gives 207
  // directly after 203.
  kept.extract = false;
  kept.server.publicKey = key.publicHex;
  pipeline_.Start(kept, {{0, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)), (std::vector<std::string>{"200:0", "203:0", "208:0", "209:0", "204:0"}));
  EXPECT_TRUE(fs::exists(DownloadFolder(program_.path()) + "Scan_VEHICLE_A_V1.00.7z.sig"));
  server_->setFaults(R"({"Scan_VEHICLE_A_V1.00.7z.sig":"badsig"})");
  pipeline_.Start(kept, {{0, RecordFor("A", "Scan_VEHICLE_A_V1.00.7z")}});
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)), (std::vector<std::string>{"200:0", "203:0", "207:0", "209:0", "204:0"}));
  // The empty folder also shows that the good package and signature of the run before are gone.
  EXPECT_TRUE(fs::is_empty(DownloadFolder(program_.path())));
}

// The own record's package in a "Client\" folder is asked for at its full address.
TEST_F(PipelineTest, AFolderInTheFileNameIsPartOfTheAddress) {
  const std::string folder = files_.path() + "files/client/Client/";
  fs::create_directories(folder);
  WriteText(folder + "Tracmon_V9.1.exe", "package bytes");
  SoftwareRecord own = RecordFor("Tracmon", "Client\\Tracmon_V9.1.exe");
  // "client/" and "Client\Tracmon_V9.1.exe" join to /myweb/client/Client/Tracmon_V9.1.exe, with
  // the backslash turned into a slash. On disk only the last part of the name is used, directly in
  // the download folder.
  own.MainPath = "client/";
  PipelineOptions o = options();
  o.extract = false;
  pipeline_.Start(o, {{0, own}});
  EXPECT_EQ(steps(collectUntil(kWorkerEnded)), (std::vector<std::string>{"200:0", "203:0", "208:0", "209:0", "204:0"}));
  EXPECT_EQ(ReadText(DownloadFolder(program_.path()) + "Tracmon_V9.1.exe"), "package bytes");
  EXPECT_EQ(server_->requests(), std::vector<std::string>{"/myweb/client/Client/Tracmon_V9.1.exe"});
}

}  // namespace
}  // namespace torqwin::core
