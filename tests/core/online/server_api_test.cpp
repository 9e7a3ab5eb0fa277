/*
 * Checks how requests to the software server are built and how its answers are read. The first
 * half feeds literal text to the parsers and to the functions for names, addresses and settings,
 * with no network. The second half runs ServerApi against the demo server, whose faults file
 * changes the answers and whose request log shows what was really sent. Failures are expected to
 * come back as empty results, or as version "0" for the client's own record, with the reason in
 * LastError.
 */
#include "core/online/server_api.h"

#include <gtest/gtest.h>

#include "core/online/http_download.h"
#include "core/online/online_names.h"
#include "core/settings/settings_store.h"
#include "online_test_support.h"

namespace torqwin::core {
namespace {

using test::DemoServer;

// ---------------------------------------------------------------------------------------------
// The answer handling, without a server.

TEST(ServerAnswer, ListReadsEveryMemberAndTheFileToken) {
  // The second record leaves out most members and has a file name without underscores, so it
  // covers the missing members and the empty token.
  const auto records = ParseSoftList(
      R"({"stateCode":"200","datas":[{"SoftwareUploadid":"7","SerialNumber":"S1","congName":"c","LanguageCode":"EN",)"
      R"("SoftwareCode":"BENZ","Version":"10.20","FullPathFileName":"Scan_BENZ_V10.20.zip",)"
      R"("Function_FullPathFileName":"f","MainPath":"m/","txtPathA":"a","txtPathB":"b","Region":"EUROPE"},)"
      R"({"SoftwareCode":"X","FullPathFileName":"Scan.zip"}]})");
  ASSERT_EQ(records.size(), 2u);
  const SoftwareRecord& r = records[0];
  EXPECT_EQ(r.SoftwareUploadid, "7");
  EXPECT_EQ(r.SerialNumber, "S1");
  EXPECT_EQ(r.congName, "c");
  EXPECT_EQ(r.LanguageCode, "EN");
  EXPECT_EQ(r.SoftwareCode, "BENZ");
  EXPECT_EQ(r.Version, "10.20");
  EXPECT_EQ(r.Function_FullPathFileName, "f");
  EXPECT_EQ(r.MainPath, "m/");
  EXPECT_EQ(r.txtPathA, "a");
  EXPECT_EQ(r.txtPathB, "b");
  EXPECT_EQ(r.Region, "EUROPE");
  // The token is not sent by the server but cut from FullPathFileName: Scan_BENZ_V10.20.zip gives
  // BENZ.
  EXPECT_EQ(r.fileToken, "BENZ");
  EXPECT_EQ(records[1].Region, "");  // missing members read as empty
  EXPECT_EQ(records[1].fileToken, "");
}

TEST(ServerAnswer, FailuresGiveTheEmptyResult) {
  // Several bodies hold a record that could be read, so an empty list shows that the answer is
  // refused as a whole. That goes for a wrong state, for JSON that is cut short, and for "datas"
  // being an object where an array is needed.
  const char* const bodies[] = {
      "",
      R"({"stateCode":"500","datas":[{"SoftwareCode":"A"}]})",
      R"({"stateCode":200,"datas":[{"SoftwareCode":"A"}]})",   // a number is not the text "200"
      R"({"stateCode":"200","datas":[{"SoftwareCode":"A"}])",  // cut short
      R"({"stateCode":"200","datas":{"0":{"SoftwareCode":"A"}}})",
      R"([{"stateCode":"200"}])",
      R"({"stateCode":"200","datas":[]} trailing)",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(ParseSoftList(body).empty());
    EXPECT_EQ(ParseSoftInfo(body), "");
  }
}

TEST(ServerAnswer, MembersOfAnotherTypeReadAsEmpty) {
  const auto records =
      ParseSoftList(R"({"stateCode":"200","datas":[{"SoftwareCode":["A"],"Version":10.2,"MainPath":{"x":1},)"
                    R"("Region":null,"LanguageCode":true,"SoftwareUploadid":"9"}, 5, "text"]})");
  // The number 5 and the text are no objects, yet they are not skipped: each gives an empty
  // record, so the list has as many records as "datas" has elements.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].SoftwareCode, "");
  EXPECT_EQ(records[0].Version, "");
  EXPECT_EQ(records[0].MainPath, "");
  EXPECT_EQ(records[0].Region, "");
  EXPECT_EQ(records[0].LanguageCode, "");
  // A member of the right type is still read when its neighbours are not.
  EXPECT_EQ(records[0].SoftwareUploadid, "9");
  EXPECT_EQ(records[1], SoftwareRecord{});
  EXPECT_EQ(ParseSoftInfo(R"({"stateCode":"200","datas":[{"txtContent":["x"]}]})"), "");
}

// Later elements are ignored, and an empty "datas" gives empty text just as a failed answer does.
TEST(ServerAnswer, InfoIsTheFirstElementsText) {
  EXPECT_EQ(ParseSoftInfo(R"({"stateCode":"200","datas":[{"txtContent":"one"},{"txtContent":"two"}]})"), "one");
  EXPECT_EQ(ParseSoftInfo(R"({"stateCode":"200","datas":[]})"), "");
}

TEST(ServerNames, FileTokenAndLocalFileName) {
  // The token needs an underscore on both sides: "A_B" has only one, and "A__B" has nothing
  // between its two.
  EXPECT_EQ(FileTokenOf("Scan_BENZ_V10.20.zip"), "BENZ");
  EXPECT_EQ(FileTokenOf("Scan.zip"), "");
  EXPECT_EQ(FileTokenOf("A_B"), "");
  EXPECT_EQ(FileTokenOf("A__B"), "");

  // Both kinds of slash separate folders, and the name is what follows the last of either:
  // "a\b/c.7z" gives c.7z.
  EXPECT_EQ(PackageFileName("Scan_BENZ.7z"), "Scan_BENZ.7z");
  EXPECT_EQ(PackageFileName("soft/x/Scan_BENZ.7z"), "Scan_BENZ.7z");
  EXPECT_EQ(PackageFileName("soft\\x\\Tracmon.7z"), "Tracmon.7z");
  EXPECT_EQ(PackageFileName("a\\b/c.7z"), "c.7z");
  // No name is given for an empty last part, for "." and "..", or for names with control
  // characters, among them DEL (0x7F). Callers must test the result before using it.
  for (const char* bad : {"", "soft/", "..", "x/..", ".", "a\\.", "bad\nname.7z", "tab\tname", "del\x7F"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PackageFileName(bad));
  }
  EXPECT_TRUE(IsSafeServerName("KORSA"));
  EXPECT_FALSE(IsSafeServerName("..\\LOGO"));
  EXPECT_FALSE(IsSafeServerName("A/B"));
}

// Query values go out exactly as formatted: only letters, digits, "-", "_" and "." can be sent.
TEST(ServerNames, QueryValuesAreSentAsTheyAreOrRefused) {
  // The empty value counts as sendable, so a missing serial number is not refused here.
  for (const char* good : {"", "SN0815.7", "AB-12_c.D", "EN"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(IsSendableQueryValue(good));
    // Empty text means that there is no problem.
    EXPECT_EQ(QueryValueProblem("serial number", good), "");
  }
  // Several of these would change the request if sent unescaped: "&" starts another parameter, "#"
  // ends the query and "%41" would be decoded to "A". The two bytes C3 A4 are one UTF-8 letter
  // outside ASCII, which is refused as well.
  for (const char* bad : {"A&iType=9", "a b", "SN#1", "x%41", "\xC3\xA4", "SN/1", "SN+1", "e=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsSendableQueryValue(bad));
    const std::string problem = QueryValueProblem("serial number", bad);
    EXPECT_NE(problem.find("The serial number holds a character"), std::string::npos) << problem;
  }
}

// The download address keeps the folders after the last "/" of FullPathFileName ("\" made "/");
// the local file is the last part alone.
TEST(ServerNames, DownloadAddressOfStoreItemsAndTheOwnRecord) {
  // Only the host is set, so the expected addresses also pin the defaults: scheme http, download
  // port 8088 and path /myweb/.
  ServerConfig config;
  config.host = "127.0.0.1";
  struct Case {
    const char* mainPath;
    const char* fullPath;
    const char* address;
    const char* local;
  };
  // In the third case "upload/2024/a\b.7z" is first cut after its last "/", leaving "a\b.7z". That
  // becomes a/b.7z in the address, while the local file is b.7z. In the last case the space is
  // escaped in the address but kept in the local name.
  const Case cases[] = {
      {"client/", "Client\\Tracmon_V9.0.exe", "http://127.0.0.1:8088/myweb/client/Client/Tracmon_V9.0.exe",
       "Tracmon_V9.0.exe"},
      {"soft\\KORSA\\", "Scan_VEHICLE_KORSA_V2.00.7z",
       "http://127.0.0.1:8088/myweb/soft/KORSA/Scan_VEHICLE_KORSA_V2.00.7z", "Scan_VEHICLE_KORSA_V2.00.7z"},
      {"soft/", "upload/2024/a\\b.7z", "http://127.0.0.1:8088/myweb/soft/a/b.7z", "b.7z"},
      {"", "x y.7z", "http://127.0.0.1:8088/myweb/x%20y.7z", "x y.7z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullPath);
    const std::optional<std::string> remote = RemoteFileName(c.fullPath);
    ASSERT_TRUE(remote);
    EXPECT_EQ(DownloadAddress(config, c.mainPath, *remote), c.address);
    EXPECT_EQ(PackageFileName(c.fullPath), c.local);
  }
  // "." and ".." are refused in any position, not just as the last part, because the folders that
  // remain become part of the address.
  for (const char* bad : {"", "a/", "..\\x.7z", "Client\\..\\x.7z", "a\\.\\b.7z", "bad\nname.7z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RemoteFileName(bad));
  }
}

TEST(ServerConfigTest, ReadFromTheSettingsWithoutABuiltInHost) {
  test::TempFolder folder;
  test::WriteText(folder.path() + "Config.xml", "<CONFIG/>\n");
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(folder.path() + "Config.xml"));
  ServerConfig config = ReadServerConfig(&settings);
  // There is no default host: until one is set, the configuration is not valid.
  EXPECT_EQ(config.host, "");
  EXPECT_FALSE(config.Valid());
  settings.WriteString("COMMON\\SERVER", "HOST", "soft.example.net");
  settings.WriteString("COMMON\\SERVER", "SCHEME", "https");
  settings.WriteString("COMMON\\SERVER", "PORT", "8443");
  config = ReadServerConfig(&settings);
  EXPECT_TRUE(config.Valid());
  EXPECT_EQ(config.Origin(config.port), "https://soft.example.net:8443");
  // The download port is separate from PORT and keeps its default although PORT is now 8443.
  EXPECT_EQ(config.downloadPort, 8088);
  EXPECT_EQ(config.downloadPath, "/myweb/");

  // Characters that would shift the meaning of an address are refused in the host: "/" and "?"
  // begin the path and query, and "@" ends a user name. Brackets are accepted around an IPv6
  // address, as in "[::1]" below, but not around other text.
  for (const char* host : {"evil.net/x?", "user@host", "a b", "[zz]"}) {
    config.host = host;
    EXPECT_FALSE(config.Valid()) << host;
  }
  config.host = "[::1]";
  EXPECT_TRUE(config.Valid());
  config.scheme = "ftp";
  EXPECT_FALSE(config.Valid());
  // Set back to a valid scheme, so that only the port can make the next checks fail. 0 and 65536
  // lie just outside the range of TCP ports.
  config.scheme = "http";
  for (int port : {0, 65536}) {
    config.port = port;
    EXPECT_FALSE(config.Valid()) << port;
  }
}

// ---------------------------------------------------------------------------------------------
// Against the demo server on 127.0.0.1.

class ServerApiTest : public ::testing::Test {
 protected:
  // The port stays 0 when the server did not report in time. A failed ASSERT here keeps the test
  // body from running. The server belongs to the fixture, so every test starts with its own log
  // and no faults.
  void SetUp() override { ASSERT_NE(server_.port(), 0) << "the demo server did not start"; }
  DemoServer server_;
};

TEST_F(ServerApiTest, RequestsAreSentAsWrittenAndAnswersRead) {
  ServerApi api(server_.config());
  ASSERT_TRUE(api.Configured());
  const auto store = api.GetSoftList("SN0815", "EN", 1);
  ASSERT_EQ(store.size(), 3u);
  EXPECT_EQ(store[0].SoftwareCode, "DEMO");
  // The token comes from the file name and need not equal SoftwareCode, which is DEMO for this
  // record.
  EXPECT_EQ(store[0].fileToken, "VEHICLE");
  EXPECT_EQ(api.GetSoftInfo1("102"), "Korsa V2.00\nFirst release for Korsa vehicles.");
  EXPECT_EQ(api.GetSoftInfo2("102"), "Engine, transmission and body electronics of every Korsa model from 2012.");
  // An id the server does not know gives empty text, but the request is still made and stands in
  // the log below.
  EXPECT_EQ(api.GetSoftInfo1("999"), "");
  // Sent exactly as formatted, "-", "_" and "." included.
  api.GetSoftList("SN-08_15.a", "EN", 2);
  // A serial number, language code or upload id that could add parameters is refused unsent.
  EXPECT_TRUE(api.GetSoftList("A&iType=4", "EN", 2).empty());
  EXPECT_NE(api.LastError().find("The serial number holds a character"), std::string::npos);
  EXPECT_TRUE(api.GetSoftList("SN", "EN&x=1", 2).empty());
  EXPECT_NE(api.LastError().find("The language code holds a character"), std::string::npos);
  EXPECT_EQ(api.GetSoftInfo2("1 2"), "");
  // The whole log is compared, so the three refused calls are shown to be unsent, and an extra,
  // missing or reordered request would fail too. GetSoftInfo1 and GetSoftInfo2 differ only in the
  // flag, 1 or 2.
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{
                                    "/api/soft/softList?serialNumber=SN0815&languageCode=EN&iType=1&subType=1",
                                    "/api/soft/softInfo?softwareUploadid=102&flag=1",
                                    "/api/soft/softInfo?softwareUploadid=102&flag=2",
                                    "/api/soft/softInfo?softwareUploadid=999&flag=1",
                                    "/api/soft/softList?serialNumber=SN-08_15.a&languageCode=EN&iType=2&subType=1",
                                }));
}

TEST_F(ServerApiTest, FaultsGiveEmptyResults) {
  struct Case {
    const char* fault;
    size_t expected;
  };
  // The empty fault is the normal answer with its three records. A single redirect is followed and
  // gives the same three, while a redirect loop has to end in an empty list.
  const Case cases[] = {
      {"", 3},         {"status500", 0},    {"notfound", 0}, {"truncated", 0},     {"malformed", 0},
      {"state500", 0}, {"datas_object", 0}, {"redirect", 3}, {"redirect_loop", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    server_.setFaults(std::string(R"({"api":")") + c.fault + "\"}");
    // A new client for each fault keeps the LastError of one case out of the next.
    ServerApi api(server_.config());
    EXPECT_EQ(api.GetSoftList("SN", "EN", 1).size(), c.expected) << api.LastError();
  }
}

TEST_F(ServerApiTest, WrongTypedMembersReadAsEmpty) {
  server_.setFaults(R"({"api":"wrong_types"})");
  ServerApi api(server_.config());
  const auto records = api.GetSoftList("SN", "EN", 1);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Version, "");
  EXPECT_EQ(records[0].MainPath, "");
  EXPECT_EQ(records[0].SoftwareCode, "DEMO");
  EXPECT_EQ(api.GetSoftInfo1("101"), "");
}

TEST_F(ServerApiTest, AServerThatNeverAnswersTimesOut) {
  server_.setFaults(R"({"api":"hang"})");
  ServerConfig config = server_.config();
  // Far below the 5000 ms of the fixture's configuration, so the test does not wait long for the
  // silent server.
  config.answerTimeoutMs = 500;
  ServerApi api(config);
  EXPECT_TRUE(api.GetSoftList("SN", "EN", 1).empty());
  // Without its first letter the word matches both "Timeout" and "timeout".
  EXPECT_NE(api.LastError().find("imeout"), std::string::npos) << api.LastError();
  // A failed request still yields a usable record, with version "0".
  EXPECT_EQ(api.GetOwnSoftware("SN", "EN", 4).Version, "0");
}

TEST_F(ServerApiTest, AnAnswerLongerThanTheCapFails) {
  ServerConfig config = server_.config();
  std::string body;
  ServerApi whole(config);
  // The plain request measures the answer that GetSoftList gets below, so both queries must draw
  // the same list from the server.
  ASSERT_TRUE(whole.HttpGet("api/soft/softList", "iType=1", body));
  const int64_t size = static_cast<int64_t>(body.size());
  // The measured body has already lost its line ends, so the passing cap adds 64 bytes for them.
  // One byte less than the body has to fail in any case.
  for (const int64_t cap : {size + 64, size - 1}) {  // line ends are counted before they are removed
    config.maxAnswerBytes = cap;
    ServerApi api(config);
    EXPECT_EQ(api.GetSoftList("SN", "EN", 1).size(), cap > size ? 3u : 0u) << cap;
  }
}

TEST_F(ServerApiTest, OwnSoftwareIsTheFirstProductRecordOrVersionZero) {
  ServerApi api(server_.config());
  const SoftwareRecord own = api.GetOwnSoftware("SN", "EN", 4);
  EXPECT_EQ(own.Version, "9.0");
  EXPECT_EQ(own.FullPathFileName, "Client\\Tracmon_V9.0.exe");

  // Not in the list: an empty record, not the fields of another item.
  const SoftwareRecord none = api.GetOwnSoftware("SN", "EN", 1);
  EXPECT_EQ(none.Version, "0");
  EXPECT_EQ(none.SoftwareCode, "");
  EXPECT_EQ(none.FullPathFileName, "");

  // This fault makes the server send the given text as its answer. The name is matched with its
  // case, so "tracmon" with version 7 is passed over, and of the two exact matches the first wins:
  // 9.1, not 9.2.
  server_.setFaults(
      R"({"api":"content={\"stateCode\":\"200\",\"datas\":[{\"SoftwareCode\":\"tracmon\",\"Version\":\"7\"},)"
      R"({\"SoftwareCode\":\"Tracmon\",\"Version\":\"9.1\"},{\"SoftwareCode\":\"Tracmon\",\"Version\":\"9.2\"}]}"})");
  EXPECT_EQ(api.GetOwnSoftware("SN", "EN", 4).Version, "9.1");
}

TEST_F(ServerApiTest, AnUnsetHostSendsNothing) {
  // The port and the other values belong to the running server, so only the missing host can hold
  // the requests back; the empty log confirms that none arrived.
  ServerConfig config = server_.config();
  config.host.clear();
  ServerApi api(config);
  EXPECT_FALSE(api.Configured());
  EXPECT_TRUE(api.GetSoftList("SN", "EN", 1).empty());
  EXPECT_EQ(api.GetOwnSoftware("SN", "EN", 4).Version, "0");
  EXPECT_EQ(api.GetSoftInfo2("101"), "");
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace torqwin::core
