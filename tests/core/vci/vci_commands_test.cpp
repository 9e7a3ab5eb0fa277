// The VCI command set and the firmware download against the simulated VCI, with the log texts
// read back from the temporary program folder's "Commlog.dat".
#include <array>
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "vci_fixture.h"

namespace torqwin::test {
namespace {

using core::VciCommands;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Stands in for the progress display and keeps what the download reports. The range starts at -1,
// -1, so a download that never sets it cannot pass for one that set 0 to 100.
struct ProgressRecorder : core::IDownloadProgress {
  void ShowProgress() override { ++shown; }
  void SetProgressRange(int low, int high) override { range = {low, high}; }
  void SetProgress(int value) override { values.push_back(value); }
  int shown = 0;
  std::pair<int, int> range{-1, -1};
  std::vector<int> values;
};

// An image of `size` bytes whose version field (offset 1024, little-endian) is `version`.
std::string makeImage(size_t size, uint32_t version) {
  // The filler is (i * 7 + 3) modulo 256: 03, 0A, 11 and so on. It repeats every 256 bytes, so
  // full chunks carry the same data and their order has to be checked through the offsets in their
  // headers.
  std::string image(size, '\0');
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  // An image below 1028 bytes has no room for the field, and `version` is then ignored.
  if (size >= 1028)
    for (int i = 0; i < 4; ++i) image[1024 + static_cast<size_t>(i)] = static_cast<char>(version >> (8 * i));
  return image;
}

// The last entry of the communication log; a text that says so when the log is empty.
std::string LastEntry(const std::vector<std::string>& log) { return log.empty() ? "(no log entry)" : log.back(); }

// Sets the pauses between steps to zero so that the tests do not sleep. The reply time-out is
// separate: it belongs to the link and is given to startSim.
core::VciTimings noWaits() {
  core::VciTimings t;
  t.runProgramWaitMs = 0;
  t.chunkPauseMs = 0;
  t.serviceReadWaitMs = 0;
  t.wifiConfigWaitMs = 0;
  t.launchRestartWaitMs = 0;
  t.launchDeviceInfoWaitMs = 0;
  return t;
}

class VciCommandsTest : public VciFixture {
 protected:
  VciCommands commands_{noWaits()};
  ProgressRecorder progress_;
  // The base SetUp has to run too, as it clears the environment variables that name a VCI.
  // `commands_` holds a pointer to `progress_`, and both live as long as the fixture.
  void SetUp() override {
    VciFixture::SetUp();
    commands_.SetProgress(&progress_);
  }
  // Picks the chunk commands, 00 08 and 00 05, out of everything the simulator traced and keeps
  // the order in which they were sent. Queries such as "00 02 FF" are left out.
  std::vector<std::string> chunkPayloads() const {
    std::vector<std::string> chunks;
    for (const auto& p : payloads())
      if (p.rfind("00 08 ", 0) == 0 || p.rfind("00 05 ", 0) == 0) chunks.push_back(p);
    return chunks;
  }
};

TEST(VciCommandValues, ImageVersionNeedsTheFullHeader) {
  const std::string image = makeImage(3328, 0x01020304);
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  EXPECT_EQ(core::LinkImageVersion({bytes, 3328}), 0x01020304u);
  // One byte less gives 0, although the version at offsets 1024 to 1027 is still complete: the
  // length alone decides.
  EXPECT_EQ(core::LinkImageVersion({bytes, 3327}), 0u);
  EXPECT_EQ(core::LinkImageVersion({}), 0u);
}

// Letter case does not matter, and a name found in no list, like an empty one, gives 0.
TEST(VciCommandValues, FamilyByteFollowsTheMakeLists) {
  EXPECT_EQ(core::VehicleFamilyByte("MAZDA"), 6);
  EXPECT_EQ(core::VehicleFamilyByte("mazda"), 6);
  EXPECT_EQ(core::VehicleFamilyByte("HONDAPRO"), 3);
  EXPECT_EQ(core::VehicleFamilyByte("BENZ"), 1);
  EXPECT_EQ(core::VehicleFamilyByte("VOLVO"), 1);
  EXPECT_EQ(core::VehicleFamilyByte("OBD2"), 6);
  EXPECT_EQ(core::VehicleFamilyByte("TOYOTA"), 0);
  EXPECT_EQ(core::VehicleFamilyByte(""), 0);
  EXPECT_EQ(core::VehicleFamilyByte(","), 0);      // only the leading comma: not a make
  EXPECT_EQ(core::VehicleFamilyByte("HONDA"), 3);  // also inside "DFHONDA" of the later list 3
}

TEST(VciCommandValues, DecodesDeviceInformationLayouts) {
  // Byte 0 repeats the command. 80 12 is the capability word, high byte first, and also opens the
  // hardware version. 03 4A then gives "03" and "4" followed by "10", hence "03410". 02 01 00 05
  // is the software version, 20 24 03 05 the date with one digit per nibble, and the serial number
  // stops at the zero byte, which drops the 'x'.
  const std::vector<uint8_t> reply = {0x01, 0x80, 0x12, 0x03, 0x4A, 0x02, 0x01, 0x00, 0x05,
                                      0x20, 0x24, 0x03, 0x05, 'S',  'N',  '1',  0x00, 'x'};
  const auto info = core::ParseDeviceInfo(reply);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->capabilityWord, 0x8012);
  EXPECT_EQ(info->hardwareVersion, "8012.03410");  // a nibble above 9 is written as its number
  EXPECT_EQ(info->softwareVersion, "0201.0005");
  EXPECT_EQ(info->productionDate, "2024/03/05");
  EXPECT_EQ(info->serialNumber, "SN1");
  EXPECT_FALSE(core::ParseDeviceInfo(std::span(reply).first(14)));

  // In this layout bytes 3 and 4 give the version "0123", and the ten characters from byte 5 are
  // the serial number, which needs no terminating zero.
  const std::vector<uint8_t> loader = {0x01, 0, 0, 0x01, 0x23, 'T', 'Q', '1', '2', '3', '4', '5', '6', '7', '8'};
  const auto l = core::ParseLoaderInfo(loader);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->loaderVersion, "0123");
  EXPECT_EQ(l->serialNumber, "TQ12345678");

  // The last two of the nine bytes carry the version. 0x12 0x34 reads "6234" and not "1234": the
  // first digit comes out as 6. With eight bytes there is no result.
  EXPECT_EQ(core::ParseLinkVersion(std::vector<uint8_t>{0xF0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}), "6234");
  EXPECT_FALSE(core::ParseLinkVersion(std::vector<uint8_t>{0xF0, 0, 0, 0, 0, 0, 0, 0x12}));
  EXPECT_EQ(core::ParseSystemName(std::vector<uint8_t>{0x06, 'A', 'B', 0, 'C'}), "AB");
}

// Page 9 has version 0 and counts as not installed. The results are packed, so index 1 holds page
// 10 and the return value is 2, the number of entries filled.
TEST_F(VciCommandsTest, VersionListKeepsOnlyInstalledPrograms) {
  startSim({"--pages", "8:7,9:0,10:5"});
  std::array<uint8_t, 8> pages{};
  std::array<uint32_t, 8> versions{};
  ASSERT_EQ(commands_.QueryMcuVersionList(pages, versions), 2);
  EXPECT_EQ(pages[0], 8);
  EXPECT_EQ(versions[0], 7u);
  EXPECT_EQ(pages[1], 10);
  EXPECT_EQ(versions[1], 5u);
  EXPECT_THAT(folder_.commLog(), ElementsAre("send 00 02 FF", "rev 00 02 FF ok"));
}

// An oversized reply and no reply both give -1 and the same log lines, so callers cannot tell them
// apart. Both runs share one program folder, which is why the log holds four entries.
TEST_F(VciCommandsTest, VersionListFailsOnSilenceAndOnOversizedReply) {
  startSim({"--oversize", "201"}, 100);
  std::array<uint8_t, 8> pages{};
  std::array<uint32_t, 8> versions{};
  EXPECT_EQ(commands_.QueryMcuVersionList(pages, versions), -1);
  startSim({"--silent"}, 100);
  EXPECT_EQ(commands_.QueryMcuVersionList(pages, versions), -1);
  EXPECT_THAT(folder_.commLog(),
              ElementsAre("send 00 02 FF", "rev 00 02 FF error", "send 00 02 FF", "rev 00 02 FF error"));
}

struct ChunkCase {
  uint16_t capability;
  std::vector<std::string> headers;  // first bytes of each chunk payload
};

class VciDownloadPageTest : public VciCommandsTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(VciDownloadPageTest, WritesAllChunksAndPostsProgress) {
  startSim({});
  // 600 bytes make two full chunks of 256 and a last one of 88.
  const std::string image = makeImage(600, 0);
  folder_.write("LINK.bin", image);
  commands_.SetCapabilityWord(GetParam().capability);
  ASSERT_TRUE(commands_.DownloadPage(8));
  EXPECT_EQ(progress_.shown, 1);
  EXPECT_EQ(progress_.range, std::make_pair(0, 100));
  // The values are the chunk offsets in percent, rounded down: 0, 25600 / 600 = 42 and 51200 / 600
  // = 85. The closing 100 follows when the page is complete.
  EXPECT_THAT(progress_.values, ElementsAre(0, 42, 85, 100));
  const auto chunks = chunkPayloads();
  // Has to be fatal, because the loop uses the same index for both lists.
  ASSERT_EQ(chunks.size(), GetParam().headers.size());
  for (size_t i = 0; i < chunks.size(); ++i)
    EXPECT_EQ(chunks[i].substr(0, GetParam().headers[i].size()), GetParam().headers[i]) << "chunk " << i;
  EXPECT_EQ(folder_.read("sim.image"), image);  // the VCI put the same bytes together
  EXPECT_THAT(folder_.commLog(), IsEmpty());
}

// Capability 0x8000 selects command 00 08 with a four-byte offset, 0x0001 selects 00 05 with a
// two-byte one. After the command come page 08, the offset and a two-byte length, high byte first.
// The last chunk has offset 02 00 (512) and length 00 58 (88), which together make 600.
INSTANTIATE_TEST_SUITE_P(
    OffsetWidths, VciDownloadPageTest,
    ::testing::Values(
        ChunkCase{0x8000, {"00 08 08 00 00 00 00 01 00", "00 08 08 00 00 01 00 01 00", "00 08 08 00 00 02 00 00 58"}},
        ChunkCase{0x0001, {"00 05 08 00 00 01 00", "00 05 08 01 00 01 00", "00 05 08 02 00 00 58"}}));

TEST_F(VciCommandsTest, RefusedOrUnansweredChunkFailsThePage) {
  folder_.write("LINK.bin", makeImage(600, 0));
  startSim({"--fail-chunk", "1"});
  EXPECT_FALSE(commands_.DownloadPage(8));
  // The list stops at the failure: option 1 leaves only 0, option 2 below leaves 0 and 42.
  EXPECT_THAT(progress_.values, ElementsAre(0));  // no 100 after a failure
  // The recorder belongs to the fixture and keeps its values when the simulator is started again.
  progress_.values.clear();
  startSim({"--silent-chunk", "2"}, 100);
  EXPECT_FALSE(commands_.DownloadPage(8));
  EXPECT_THAT(progress_.values, ElementsAre(0, 42));
}

// An empty image is a success: nothing is sent and only the closing 100 is posted. A missing file
// is a failure with a log entry of its own.
TEST_F(VciCommandsTest, EmptyOrMissingImage) {
  startSim({});
  folder_.write("LINK.bin", "");
  EXPECT_TRUE(commands_.DownloadPage(8));
  EXPECT_THAT(progress_.values, ElementsAre(100));
  EXPECT_THAT(chunkPayloads(), IsEmpty());
  std::filesystem::remove(folder_.path() + "LINK.bin");
  EXPECT_FALSE(commands_.DownloadPage(8));
  EXPECT_THAT(folder_.commLog(), ElementsAre("LINK.bin open error!"));
}

TEST_F(VciCommandsTest, SixteenBitOffsetsRefuseAnImageTheyCannotAddress) {
  startSim({});
  // The last byte of 65537 lies at offset 0x10000, one past what two bytes can express. The page
  // is refused before the first chunk, so no partly written program is left behind.
  folder_.write("LINK.bin", makeImage(0x10000 + 1, 0));
  commands_.SetCapabilityWord(0);
  EXPECT_FALSE(commands_.DownloadPage(8));
  EXPECT_THAT(chunkPayloads(), IsEmpty());
}

// The log shows the three outcomes. Page 0 succeeds right after the send line, page 8 succeeds
// without a reply and still logs "rev 00 FE 08 ok", and page 9, which is not installed, fails with
// no "rev" line.
TEST_F(VciCommandsTest, RunProgramReadsNoReplyForTheLoaderAndAcceptsSilenceFromPage8) {
  startSim({"--pages", "8:7", "--no-run-reply"}, 100);
  EXPECT_TRUE(commands_.RunMcuProgram(0));
  EXPECT_TRUE(commands_.RunMcuProgram(8));
  EXPECT_FALSE(commands_.RunMcuProgram(9));
  EXPECT_THAT(payloads(), ElementsAre("00 FE 00", "00 FE 08", "00 FE 09"));
  EXPECT_THAT(folder_.commLog(),
              ElementsAre("Send 00 FE ucPage", "Send 00 FE ucPage", "rev 00 FE 08 ok", "Send 00 FE ucPage"));
}

struct DownloadCase {
  const char* name;
  std::string pages;  // programs installed before ("" = none)
  uint32_t required;  // version of LINK.bin
  bool written;       // LINK.bin written into page 8
  // The complete log of the run, in order.
  std::vector<std::string> log;
};

class VciDownloadTest : public VciCommandsTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(VciDownloadTest, BringsPage8ToTheRequiredVersion) {
  const auto& c = GetParam();
  std::vector<std::string> args;
  if (!c.pages.empty()) args = {"--pages", c.pages};
  startSim(args);
  // 3584 bytes are above the 3328 that LinkImageVersion requires, so the version placed in the
  // image can be read.
  const std::string image = makeImage(3584, c.required);
  folder_.write("LINK.bin", image);
  commands_.SetCapabilityWord(0x8000);
  // Download succeeds in every case here; what was written and the log tell the branches apart.
  EXPECT_TRUE(commands_.Download(c.required));
  EXPECT_EQ(!chunkPayloads().empty(), c.written);
  if (c.written) {
    EXPECT_EQ(folder_.read("sim.image"), image);
  }
  EXPECT_THAT(folder_.commLog(), ElementsAreArray(c.log));
}

// What one version list query logs. A case that lists it twice expects the query to be repeated.
const std::vector<std::string> kQueryLog = {"send 00 02 FF", "rev 00 02 FF ok"};
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// With no installed program and a required version, the page is written, the list is queried again
// and the program is run; "9:0" belongs here because version 0 does not count. With exactly one
// program, the page is written only if the versions differ, and the program is run without a
// second query. With two programs nothing is written or run, even though page 8 has version 5 and
// 7 is required.
INSTANTIATE_TEST_SUITE_P(
    Branches, VciDownloadTest,
    ::testing::Values(DownloadCase{"NothingInstalledNothingRequired", "", 0, false, kQueryLog},
                      DownloadCase{"NothingInstalled", "9:0", 7, true,
                                   concat({kQueryLog, kQueryLog, {"Send 00 FE ucPage"}})},
                      DownloadCase{"OneProgramUpToDate", "8:7", 7, false, concat({kQueryLog, {"Send 00 FE ucPage"}})},
                      DownloadCase{"OneProgramOutdated", "8:5", 7, true, concat({kQueryLog, {"Send 00 FE ucPage"}})},
                      DownloadCase{"TwoProgramsLeftAlone", "8:5,10:3", 7, false, kQueryLog},
                      // A program newer than LINK.bin differs from it as much as an older one.
                      DownloadCase{"OneProgramNewer", "8:9", 7, true, concat({kQueryLog, {"Send 00 FE ucPage"}})}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// All runs append to the same log, so each step looks at the last entry only.
TEST_F(VciCommandsTest, DownloadFailureTextsNameTheBranch) {
  folder_.write("LINK.bin", makeImage(3584, 7));
  // n = 0: the page cannot be written.
  startSim({"--fail-chunk", "0"});
  EXPECT_FALSE(commands_.Download(7));
  EXPECT_EQ(LastEntry(folder_.commLog()), "Download(8) error");
  // n = 1, the program folder's image.
  startSim({"--pages", "8:5", "--fail-chunk", "0"});
  EXPECT_FALSE(commands_.Download(7));
  EXPECT_EQ(LastEntry(folder_.commLog()), "Download(8)2 error");
  // n = 1, the vehicle data directory has an image of its own.
  const std::string vehicle = folder_.path() + "SCAN/EU/BENZ/EN/";
  std::filesystem::create_directories(vehicle);
  platform::WriteFileAtomically(vehicle + "LINK.bin", "x");
  // This setting stays in `commands_` for the rest of the test. Together with the file just
  // written, it is what turns the text from "Download(8)2" into "Download(8)3".
  commands_.SetVehicleDataDirectory(vehicle);
  startSim({"--pages", "8:5", "--fail-chunk", "0"});
  EXPECT_FALSE(commands_.Download(7));
  EXPECT_EQ(LastEntry(folder_.commLog()), "Download(8)3 error");
  // No version list at all.
  startSim({"--silent"}, 100);
  EXPECT_FALSE(commands_.Download(7));
  EXPECT_EQ(LastEntry(folder_.commLog()), "nCount=QueryMcuVersionList(ucPageList,ulVersionList)1 error");
}

// The last payload byte is the family, but the log text is fixed: MAZDA sends "05 01 00 06" and is
// still logged as "05 01 00 00". Use the payloads, not the log, to check the family.
TEST_F(VciCommandsTest, SelectVehicleFamilySendsTheFamilyByte) {
  startSim({});
  EXPECT_TRUE(commands_.SelectVehicleFamily("MAZDA"));
  EXPECT_TRUE(commands_.SelectVehicleFamily("HondaPro"));
  EXPECT_TRUE(commands_.SelectVehicleFamily("TOYOTA"));
  EXPECT_THAT(payloads(), ElementsAre("05 01 00 06", "05 01 00 03", "05 01 00 00"));
  const auto log = folder_.commLog();
  ASSERT_GE(log.size(), 2u) << "communication log entries";
  EXPECT_EQ(log[0], "send 05 01 00 00");
  EXPECT_EQ(log[1], "send 05 01 00 00 ok");
  startSim({"--silent"}, 100);
  EXPECT_FALSE(commands_.SelectVehicleFamily("MAZDA"));
  EXPECT_EQ(LastEntry(folder_.commLog()), "rev 05 01 00 00 error");
}

// No simulator runs here; the library itself is absent. Each command returns its own failure value
// and logs its own text, and the version query logs only the send line, without a "rev" entry.
TEST_F(VciCommandsTest, CommandsReportAnUnusableLink) {
  core::LinkOptions options;
  options.libraryPath = folder_.path() + "absent/Link.so";
  core::ConfigureLink(options);
  core::ResetLink();
  std::array<uint8_t, 8> pages{};
  std::array<uint32_t, 8> versions{};
  EXPECT_EQ(commands_.QueryMcuVersionList(pages, versions), -1);
  EXPECT_FALSE(commands_.RunMcuProgram(8));
  EXPECT_FALSE(commands_.SelectVehicleFamily("BMW"));
  EXPECT_FALSE(commands_.GetSerialNumber());
  EXPECT_THAT(folder_.commLog(), ElementsAre("send 00 02 FF", "RunMcuProgram openPort error", "send 05 01 00 00",
                                             "send 05 01 00 00 OpenPort() error", "00 FE 00 OpenPort() error"));
}

// GetSerialNumber sends 00 FE 00, which restarts the loader, and ReadLaunchDeviceInfo then sends
// 00 01. The second call also stores the capability word, on which the chunk format of a later
// DownloadPage depends.
TEST_F(VciCommandsTest, LaunchStepsRestartTheLoaderAndReadTheCapability) {
  startSim({"--capability", "0x8000"});
  EXPECT_TRUE(commands_.GetSerialNumber());
  const auto info = commands_.ReadLaunchDeviceInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(commands_.CapabilityWord(), 0x8000);
  EXPECT_EQ(info->serialNumber, "TQ12345678");
  EXPECT_EQ(info->productionDate, "2024/03/05");
  EXPECT_THAT(payloads(), ElementsAre("00 FE 00", "00 01"));
  EXPECT_THAT(folder_.commLog(),
              ElementsAre("GetSerialNumber()01 00 FE 00 ok", "second send 00 01", "00 01 second send ok"));
}

TEST_F(VciCommandsTest, WifiConfigurationSendsTheCommandAfterTheLoaderRestart) {
  startSim({});
  bool opened = false;
  EXPECT_TRUE(commands_.WifiConfigExchange(&opened));
  // The flag reports the opening of the link separately from the result of the exchange.
  EXPECT_TRUE(opened);
  EXPECT_THAT(payloads(), ElementsAre("00 FE 00", "06 07"));
  EXPECT_THAT(folder_.commLog(), ElementsAre("send 06 07", "WifiConfigCommand() 06 07 ok", "rev 6 7 0 "));
}

TEST_F(VciCommandsTest, VersionInformationReadsLoaderFieldsAndAsksToStoreANewSerial) {
  startSim({"--loader-layout", "--serial", "TQ87654321", "--link-version", "0x1234", "--system-name", "SYS-A"});
  bool demo = true;
  std::vector<bool> demoSwitches;
  // Has to follow startSim, which configures the link without a demonstration mode. The lambda
  // reads `demo` by reference, so the link sees each switch made through the request below.
  configureLink(400, [&] { return demo; });
  core::VersionInfoRequest request;
  request.wifiVci = true;
  request.queryWifiState = [] { return 3; };
  request.storedSerialNumber = "TQ12345678";
  request.isDemoMode = [&] { return demo; };
  request.setDemoMode = [&](bool on) {
    demo = on;
    demoSwitches.push_back(on);
  };
  const auto info = core::ReadVersionInfo(commands_, request);
  EXPECT_TRUE(info.readAttempted);
  EXPECT_EQ(info.systemName, "SYS-A");
  EXPECT_EQ(info.loaderVersion, "0100");
  EXPECT_EQ(info.serialNumber, "TQ87654321");
  EXPECT_EQ(info.linkVersion, "6234");
  EXPECT_TRUE(info.storeSerialNumber);
  // In demonstration mode the link opens without a device. The mode is therefore switched off for
  // the reading and restored afterwards.
  EXPECT_THAT(demoSwitches, ElementsAre(false, true));
  EXPECT_THAT(payloads(), ElementsAre("00 FE 00", "00 06", "00 01", "00 F0"));
  EXPECT_THAT(folder_.commLog(), IsEmpty());

  // The stored number now equals the one in the device, so there is nothing to store.
  request.storedSerialNumber = "TQ87654321";
  EXPECT_FALSE(core::ReadVersionInfo(commands_, request).storeSerialNumber);
}

// 00 FE 00 needs no reply, so the first step that can fail on silence is 00 06. The requests 00 01
// and 00 F0 are then not sent, and their fields stay empty.
TEST_F(VciCommandsTest, VersionInformationStopsAtTheFirstFailedStep) {
  startSim({"--silent"}, 100);
  core::VersionInfoRequest request;
  request.wifiVci = false;
  const auto info = core::ReadVersionInfo(commands_, request);
  EXPECT_TRUE(info.readAttempted);
  EXPECT_FALSE(info.systemName);
  EXPECT_FALSE(info.serialNumber);
  EXPECT_FALSE(info.linkVersion);
  EXPECT_FALSE(info.storeSerialNumber);
  EXPECT_THAT(payloads(), ElementsAre("00 FE 00", "00 06"));
  EXPECT_THAT(folder_.commLog(), ElementsAre("00 06 error"));
}

// State 1 ends the reading before any frame is sent, while state 3 in the test above lets it go
// on. The state is handed back so that the caller can tell why nothing was read.
TEST_F(VciCommandsTest, VersionInformationReadsNothingWhileTheWifiNetworkIsAway) {
  startSim({});
  core::VersionInfoRequest request;
  request.queryWifiState = [] { return 1; };
  const auto info = core::ReadVersionInfo(commands_, request);
  EXPECT_FALSE(info.readAttempted);
  EXPECT_EQ(info.wifiState, 1);
  EXPECT_FALSE(info.systemName);
  EXPECT_THAT(payloads(), IsEmpty());
}

}  // namespace
}  // namespace torqwin::test
