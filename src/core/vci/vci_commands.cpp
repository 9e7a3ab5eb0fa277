/*
 * Talks to the VCI over the shared link from GetLink: it lists, downloads and starts programs,
 * selects a vehicle family and reads identity data, while free functions decode the replies. Most
 * commands open the link themselves and end with CloseLink after an answer or AbortLink after
 * silence. The ones built on Exchange, and WifiConfigCommand, expect a link that is already open
 * and leave ending it to the caller. ReadLaunchDeviceInfo stores the capability word that later
 * decides the chunk format in DownloadPage.
 */
#include "core/vci/vci_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/common/byte_cursor.h"
#include "core/log/comm_log.h"
#include "core/vci/vci_link.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

constexpr int kVersionListCapacity = 200;
constexpr int kChunkAckCapacity = 1024;
constexpr int kServiceReplyCapacity = 256;
constexpr int kWifiConfigCapacity = 100;
// A chunk reply shorter than this counts as a refusal in DownloadPage.
constexpr int kChunkAckMinLength = 3;

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TextUpToZero(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace

// Gives 0 when the image is too short to hold a version, the same result LinkImageFileVersion
// gives for an unreadable file.
uint32_t LinkImageVersion(std::span<const uint8_t> image) {
  if (image.size() < kLinkImageMinSizeForVersion) return 0;
  ByteReader reader(image, kLinkImageVersionOffset);
  return reader.ReadU32le().value_or(0);
}

uint32_t LinkImageFileVersion(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return 0;
  return LinkImageVersion({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string LinkImagePath() { return platform::ResolvePath(kLinkImageName, platform::GetProgramFolder()); }

uint8_t VehicleFamilyByte(std::string_view makeName) {
  static constexpr std::pair<const char*, uint8_t> kFamilies[] = {
      {",GWM,BJBENZ,DFCITROEN,DFPEUGEOT,HUACHEN,BENZ,CITROEN,FIAT,PEUGEOT,RENAULT,SMART,VOLVO", 1},
      {",ACURA,HONDA,DFHONDA,GZHONDA,JMC,ACURAPRO,HONDAPRO", 3},
      {",FORD_AM,MAZDA,FORD_AU,CAFORD,CAMAZDA,FAWMAZDA,ROEWE,BMW,FORD_EU,JAGUAR,LANDROVER,MINI,OBD2", 6},
  };
  const std::string name = UpperCase(makeName);
  uint8_t family = 0;
  if (name.empty()) return family;
  for (const auto& [list, value] : kFamilies) {
    // The name is searched as plain text, so part of an entry matches too: "ford" becomes FORD, is
    // found inside FORD_AM and gives 6. Index 0 is the leading comma, so a hit there means the
    // name itself began with a comma and is rejected. With hits in several rows, the last row
    // wins.
    const size_t at = std::string_view(list).find(name);
    if (at != std::string_view::npos && at > 0) family = value;
  }
  return family;
}

namespace {

// The decimal digits of both nibbles of `byte`, high first; a nibble above 9 (not BCD) is
// written as its number, "10" to "15".
void AppendBcd(std::string& out, uint8_t byte) {
  // Example: 0x47 appends "47"; 0x1C appends "1" and then "12", three characters in all.
  for (int digit : {byte >> 4, byte & 0x0F}) {
    if (digit >= 10) {
      out.push_back('1');
      digit -= 10;
    }
    out.push_back(static_cast<char>('0' + digit));
  }
}

// The BCD digits of the four bytes reply[first] ... reply[first + 3], `separator` before the
// bytes at index `before1` and `before2` (0: no second one).
std::string BcdText(std::span<const uint8_t> reply, size_t first, char separator, size_t before1, size_t before2 = 0) {
  constexpr size_t count = 4;
  std::string out;
  out.reserve(2 * count + 2);
  // Example: bytes 12 34 56 78 (hex) at indexes 1 to 4 with before1 = 3 give "1234.5678". The
  // caller must make sure that first + 3 lies inside the reply.
  for (size_t i = first; i < first + count; ++i) {
    if (i == before1 || i == before2) out.push_back(separator);
    AppendBcd(out, reply[i]);
  }
  return out;
}

}  // namespace

std::string BcdDigits(uint8_t byte) {
  std::string out;
  AppendBcd(out, byte);
  return out;
}

std::optional<DeviceInfo> ParseDeviceInfo(std::span<const uint8_t> reply) {
  // This one test covers all the fixed indexes below. ParseLoaderInfo shares the constant and
  // takes ten bytes from index 5, so it must be at least 15.
  if (reply.size() < kDeviceInfoMinLength) return std::nullopt;
  DeviceInfo info;
  // The capability word is the same two bytes that form the first half of the hardware version: 12
  // 34 gives 0x1234 here and "1234" before the dot.
  info.capabilityWord = static_cast<uint16_t>(reply[1] << 8 | reply[2]);
  info.hardwareVersion = BcdText(reply, 1, '.', 3);
  info.softwareVersion = BcdText(reply, 5, '.', 7);
  // Two separators make a date: bytes 20 24 05 17 (hex) give "2024/05/17".
  info.productionDate = BcdText(reply, 9, '/', 11, 12);
  info.serialNumber = TextUpToZero(reply.subspan(13));
  return info;
}

// Reads a reply to the same 00 01 command as ParseDeviceInfo, but with another layout: the version
// is in bytes 3 and 4, and the serial number takes at most ten bytes from index 5, ending earlier
// at a zero.
std::optional<LoaderInfo> ParseLoaderInfo(std::span<const uint8_t> reply) {
  if (reply.size() < kDeviceInfoMinLength) return std::nullopt;
  LoaderInfo info;
  AppendBcd(info.loaderVersion, reply[3]);
  AppendBcd(info.loaderVersion, reply[4]);
  info.serialNumber = TextUpToZero(reply.subspan(5, 10));
  return info;
}

// Byte 0 is not part of the name. A reply too short to hold a name gives an empty text, just like
// a name that starts with a zero.
std::string ParseSystemName(std::span<const uint8_t> reply) {
  return reply.size() < 2 ? std::string() : TextUpToZero(reply.subspan(1));
}

std::optional<std::string> ParseLinkVersion(std::span<const uint8_t> reply) {
  if (reply.size() < 9) return std::nullopt;
  std::string text = "6";
  // Three nibbles follow the fixed "6": bytes 0x01 and 0x23 at indexes 7 and 8 give "6123". The
  // high nibble of byte 7 is ignored, and a nibble above 9 adds two digits.
  for (const int digit : {reply[7] & 0x0F, reply[8] >> 4, reply[8] & 0x0F}) text.append(std::to_string(digit));
  return text;
}

VciCommands::VciCommands(VciTimings timings) : timings_(timings) {}

void VciCommands::Pause(uint32_t ms) const {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void VciCommands::PostProgress(int value) {
  if (progress_) progress_->SetProgress(value);
}

// A payload counts as sent only when SendFrame returns its exact length. The link is neither
// opened nor ended here.
bool VciCommands::SendPayload(std::span<const uint8_t> payload) {
  const int n = static_cast<int>(payload.size());
  return GetLink().SendFrame(payload.data(), n) == n;
}

// Returns the number of entries stored at the front of both arrays, or -1 when the exchange
// failed. Download relies on that difference: 0 means the VCI answered but listed no usable
// program, which leads to an installation, while -1 stops it.
int VciCommands::QueryMcuVersionList(std::array<uint8_t, kMaxProgramEntries>& pages,
                                     std::array<uint32_t, kMaxProgramEntries>& versions) {
  static constexpr uint8_t kQuery[] = {0x00, 0x02, 0xFF};
  WriteCommLog("send 00 02 FF");
  VciLink& link = GetLink();
  if (!link.OpenLink()) return -1;
  if (!SendPayload(kQuery)) {
    WriteCommLog("send 00 02 FF error");
    link.AbortLink();
    return -1;
  }
  uint8_t reply[kFrameBufferSize] = {};
  const int length = link.ReceiveFrame(reply, kVersionListCapacity);
  if (length < 0) {
    WriteCommLog("rev 00 02 FF error");
    link.AbortLink();
    return -1;
  }
  WriteCommLog("rev 00 02 FF ok");
  link.CloseLink();

  // Entries past the end of the reply are not there, whatever the count byte says.
  ByteReader reader(reply, static_cast<size_t>(length), 1);
  // Reading starts at index 1 with the count, followed by five bytes per entry. Example: 02, 08 04
  // 03 02 01, 05 00 00 00 00 stores page 8 with version 0x01020304, skips the second entry and
  // returns 1.
  const unsigned count = reader.ReadU8().value_or(0);
  int kept = 0;
  for (unsigned i = 0; i < count && kept < static_cast<int>(kMaxProgramEntries); ++i) {
    const auto page = reader.ReadU8();
    const auto version = reader.ReadU32le();
    if (!page || !version) break;
    // A version of 0 marks no usable program. Skipping it without advancing kept leaves no gaps in
    // the arrays.
    if (*version == 0) continue;
    pages[static_cast<size_t>(kept)] = *page;
    versions[static_cast<size_t>(kept)] = *version;
    ++kept;
  }
  return kept;
}

bool VciCommands::DownloadPage(uint8_t page) {
  std::string image;
  if (!platform::ReadWholeFile(LinkImagePath(), image)) {
    WriteCommLog("LINK.bin open error!");
    return false;
  }
  // ReadLaunchDeviceInfo stores this word from the device's reply, so it has to succeed before a
  // download for the format to match the connected VCI.
  const bool longOffsets = (capabilityWord_ & kCapabilityLongOffsets) != 0;
  // An image of exactly 0x10000 bytes still passes, because its last chunk starts below that
  // offset.
  if (!longOffsets && image.size() > 0x10000) {
    // A 16-bit offset cannot address the rest: writing on would overwrite the start of the page.
    WriteCommLog("LINK.bin too large for 16-bit offsets");
    return false;
  }
  if (progress_) progress_->ShowProgress();
  VciLink& link = GetLink();
  if (!link.OpenLink()) return false;
  if (progress_) progress_->SetProgressRange(0, 100);

  const size_t size = image.size();
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  uint8_t payload[kMaxFramePayload];
  uint64_t accepted = 0;
  for (size_t offset = 0; offset < size; offset += kChunkBytes) {
    const size_t chunk = std::min(kChunkBytes, size - offset);
    // The payload is 00, the command, the page, the offset, the chunk length and the data. Command
    // 08 carries a 32-bit offset and 05 a 16-bit one. Both numbers are big-endian, unlike the
    // versions in the program list.
    ByteWriter writer{std::span<uint8_t>(payload)};
    writer.WriteU8(0x00);
    if (longOffsets) {
      writer.WriteU8(0x08);
      writer.WriteU8(page);
      writer.WriteU32be(static_cast<uint32_t>(offset));
    } else {
      writer.WriteU8(0x05);
      writer.WriteU8(page);
      writer.WriteU16be(static_cast<uint16_t>(offset));
    }
    writer.WriteU16be(static_cast<uint16_t>(chunk));
    writer.WriteBytes(bytes + offset, chunk);
    const size_t n = writer.Position();

    bool ok = SendPayload({payload, n});
    // Starting from the time-out value sends a failed send down the abort branch below, since no
    // reply was read.
    int replyLength = kReceiveTimeout;
    if (ok) {
      uint8_t reply[kFrameBufferSize];
      replyLength = link.ReceiveFrame(reply, kChunkAckCapacity);
      ok = replyLength >= kChunkAckMinLength;
    }
    if (!ok) {
      // A VCI that refused the chunk has answered: the exchange ends normally. One that did not
      // answer at all is aborted.
      if (replyLength == kReceiveTimeout)
        link.AbortLink();
      else
        link.CloseLink();
      return false;
    }
    // Posted before the counter goes up, so the first chunk reports 0. For a 51200-byte image the
    // values run 0, 0, 1, 1, 2 and so on. The size cannot be 0 inside this loop.
    PostProgress(static_cast<int>(25600 * accepted / size));
    ++accepted;
    Pause(timings_.chunkPauseMs);
  }
  PostProgress(100);
  link.CloseLink();
  return true;
}

// Starts the program on a page. What counts as success depends on the page: kLoaderPage is not
// asked for a reply, kLinkPage may stay silent, and any other page has to answer before the
// time-out.
bool VciCommands::RunMcuProgram(uint8_t page) {
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("RunMcuProgram openPort error");
    return false;
  }
  WriteCommLog("Send 00 FE ucPage");
  const uint8_t command[] = {0x00, 0xFE, page};
  if (!SendPayload(command)) {
    WriteCommLog("Send 00 FE ucPage error");
    link.AbortLink();
    return false;
  }
  Pause(timings_.runProgramWaitMs);
  if (page == kLoaderPage) {
    link.CloseLink();
    return true;
  }
  uint8_t reply[kFrameBufferSize];
  // A reply too long for the one byte asked for has still arrived.
  if (link.ReceiveFrame(reply, 1) != kReceiveTimeout) {
    link.CloseLink();
    return true;
  }
  // Only a time-out gets this far. For the link program silence is accepted as a start, so the
  // exchange is closed rather than aborted.
  if (page == kLinkPage) {
    WriteCommLog("rev 00 FE 08 ok");
    link.CloseLink();
    return true;
  }
  link.AbortLink();
  return false;
}

// Brings the link program to the required version and starts it, depending on how many programs
// the VCI lists. With none it installs and starts; with one it downloads only on a version
// mismatch, then starts it; with two or more it changes nothing and reports success.
bool VciCommands::Download(uint32_t required) {
  std::array<uint8_t, kMaxProgramEntries> pages{};
  std::array<uint32_t, kMaxProgramEntries> versions{};
  const int count = QueryMcuVersionList(pages, versions);
  if (count < 0) {
    WriteCommLog("nCount=QueryMcuVersionList(ucPageList,ulVersionList)1 error");
    return false;
  }
  if (count == 0) {
    // A required version of 0 means there is nothing to install, so an empty VCI is accepted as it
    // is.
    if (required == 0) return true;
    if (!DownloadPage(kLinkPage)) {
      WriteCommLog("Download(8) error");
      return false;
    }
    // Only the success of this second query matters; the number of programs it returns is not
    // looked at.
    if (QueryMcuVersionList(pages, versions) < 0) {
      WriteCommLog("nCount=QueryMcuVersionList(ucPageList,ulVersionList)2 error");
      return false;
    }
    if (!RunMcuProgram(kLinkPage)) {
      WriteCommLog("RunMcuProgram((unsigned char)8) error");
      return false;
    }
    return true;
  }
  if (count == 1) {
    // This only selects the digit in the log lines. DownloadPage reads the image from
    // LinkImagePath in both cases.
    const bool ownImage = !vehicleDataDirectory_.empty() &&
                          platform::FileExists(platform::ResolvePath(kLinkImageName, vehicleDataDirectory_));
    const char* mark = ownImage ? "3" : "2";
    // The test is for a difference, not for a newer version, so a VCI holding a higher version
    // than required is also rewritten. Equal versions skip the download and go straight to the
    // start.
    if (versions[0] != required && !DownloadPage(kLinkPage)) {
      WriteCommLog(std::string("Download(8)") + mark + " error");
      return false;
    }
    if (!RunMcuProgram(kLinkPage)) {
      WriteCommLog(std::string("RunMcuProgram((unsigned char)8)") + mark + " error");
      return false;
    }
    return true;
  }
  return true;
}

bool VciCommands::SelectVehicleFamily(std::string_view makeName) {
  // A make found in no list gives 0, and the command is still sent with that byte. The log texts
  // show a fixed 00 in its place.
  const uint8_t family = VehicleFamilyByte(makeName);
  WriteCommLog("send 05 01 00 00");
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("send 05 01 00 00 OpenPort() error");
    return false;
  }
  const uint8_t command[] = {0x05, 0x01, 0x00, family};
  if (!SendPayload(command)) {
    WriteCommLog("send 05 01 00 00 error");
    link.AbortLink();
    return false;
  }
  uint8_t reply[kFrameBufferSize];
  // As in RunMcuProgram, anything but a time-out proves that the VCI answered; the content of the
  // reply is not examined.
  if (link.ReceiveFrame(reply, 1) != kReceiveTimeout) {
    WriteCommLog("send 05 01 00 00 ok");
    link.CloseLink();
    return true;
  }
  WriteCommLog("rev 05 01 00 00 error");
  link.AbortLink();
  return false;
}

// Sends one command and returns its reply on a link the caller has opened. After a failure the
// link is still open and the caller must abort it. A reply of length 0 is a success with an empty
// vector.
std::optional<std::vector<uint8_t>> VciCommands::Exchange(std::span<const uint8_t> payload, int capacity) {
  if (!SendPayload(payload)) return std::nullopt;
  uint8_t reply[kFrameBufferSize];
  const int length = GetLink().ReceiveFrame(reply, capacity);
  if (length < 0) return std::nullopt;
  return std::vector<uint8_t>(reply, reply + length);
}

std::optional<std::vector<uint8_t>> VciCommands::ReadDeviceInfo() {
  static constexpr uint8_t kCommand[] = {0x00, 0x01};
  auto reply = Exchange(kCommand, kServiceReplyCapacity);
  // A short reply is treated as a failed exchange, so a returned reply always passes the length
  // test of both parsers.
  if (!reply || reply->size() < kDeviceInfoMinLength) return std::nullopt;
  return reply;
}

std::optional<std::vector<uint8_t>> VciCommands::ReadSystemName() {
  static constexpr uint8_t kCommand[] = {0x00, 0x06};
  return Exchange(kCommand, kServiceReplyCapacity);
}

std::optional<std::vector<uint8_t>> VciCommands::ReadLinkVersion() {
  static constexpr uint8_t kCommand[] = {0x00, 0xF0};
  return Exchange(kCommand, kServiceReplyCapacity);
}

bool VciCommands::WifiConfigCommand() {
  static constexpr uint8_t kCommand[] = {0x06, 0x07};
  WriteCommLog("send 06 07");
  bool ok = false;
  // Zeroed because the log line below prints three bytes even when nothing arrived; it then shows
  // "rev 0 0 0".
  uint8_t reply[kFrameBufferSize] = {};
  if (SendPayload(kCommand)) {
    ok = GetLink().ReceiveFrame(reply, kWifiConfigCapacity) >= 0;
    if (ok) WriteCommLog("WifiConfigCommand() 06 07 ok");
  }
  char text[64];
  std::snprintf(text, sizeof text, "rev %d %d %d ", reply[0], reply[1], reply[2]);
  WriteCommLog(text);
  return ok;
}

// Sends the restart command 00 FE 00 and waits, without reading a reply or a serial number. The
// serial number comes from ReadLaunchDeviceInfo, which opens the link again for its own exchange.
bool VciCommands::GetSerialNumber() {
  static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("00 FE 00 OpenPort() error");
    return false;
  }
  if (!SendPayload(kRestart)) {
    WriteCommLog("GetSerialNumber()01 00 FE 00 error");
    link.AbortLink();
    return false;
  }
  WriteCommLog("GetSerialNumber()01 00 FE 00 ok");
  // The wait comes before CloseLink, so the link stays open while the VCI restarts.
  Pause(timings_.launchRestartWaitMs);
  link.CloseLink();
  return true;
}

std::optional<DeviceInfo> VciCommands::ReadLaunchDeviceInfo() {
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("GetSerialNumber(nIndex) OpenPort() error");
    return std::nullopt;
  }
  Pause(timings_.launchDeviceInfoWaitMs);
  WriteCommLog("second send 00 01");
  const auto reply = ReadDeviceInfo();
  std::optional<DeviceInfo> info;
  if (reply) info = ParseDeviceInfo(*reply);
  if (!info) {
    WriteCommLog("00 01 second send error");
    link.AbortLink();
    return std::nullopt;
  }
  WriteCommLog("00 01 second send ok");
  // Stored only after a complete reply, so a failed read leaves the previous word in place for
  // DownloadPage.
  capabilityWord_ = info->capabilityWord;
  link.CloseLink();
  return info;
}

// The flag in opened lets the caller tell a link that could not be opened from a command that
// failed afterwards; it may be null.
bool VciCommands::WifiConfigExchange(bool* opened) {
  static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
  if (opened) *opened = false;
  ResetLink();
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("WifiConfigCommand() OpenPort error");
    return false;
  }
  if (opened) *opened = true;
  bool ok = false;
  if (SendPayload(kRestart)) {
    Pause(timings_.wifiConfigWaitMs);
    ok = WifiConfigCommand();
  }
  // The link is aborted after a success too; the result is already held in ok.
  link.AbortLink();
  return ok;
}

// Restarts the VCI, then reads the system name, the loader data and the link version in that
// order. Fields are filled as the steps succeed, so after a failure the result still holds what
// was read before it.
VersionInfo ReadVersionInfo(VciCommands& commands, const VersionInfoRequest& request) {
  static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
  VersionInfo info;
  if (request.wifiVci) {
    info.wifiState = request.queryWifiState ? request.queryWifiState() : 0;
    // Only states 0 and 3 go on to the link. Any other state returns with readAttempted still
    // false, which tells the caller that the VCI was not asked. A missing callback counts as state
    // 0.
    if (info.wifiState != 3 && info.wifiState != 0) return info;
  }
  info.readAttempted = true;

  const bool wasDemo = request.isDemoMode && request.isDemoMode();
  // Demo mode is off while the link is in use and is switched back on below. An early return added
  // between the two places would leave it off.
  if (wasDemo && request.setDemoMode) request.setDemoMode(false);

  ResetLink();
  VciLink& link = GetLink();
  // Each step runs only when every step before it succeeded.
  if (!link.OpenLink()) {
    WriteCommLog("DiagnoseVerInfoDlg OpenPort() error");
  } else if (link.SendFrame(kRestart, sizeof kRestart) != static_cast<int>(sizeof kRestart)) {
    WriteCommLog("00 fe 00 error");
  } else {
    if (commands.Timings().serviceReadWaitMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(commands.Timings().serviceReadWaitMs));
    if (const auto name = commands.ReadSystemName(); !name) {
      WriteCommLog("00 06 error");
    } else {
      info.systemName = ParseSystemName(*name);
      const auto device = commands.ReadDeviceInfo();
      const auto loader = device ? ParseLoaderInfo(*device) : std::nullopt;
      if (!loader) {
        WriteCommLog("00 01 error");
      } else {
        info.loaderVersion = loader->loaderVersion;
        info.serialNumber = loader->serialNumber;
        const auto version = commands.ReadLinkVersion();
        // A missing reply and one shorter than nine bytes both leave the version empty and log the
        // same error.
        info.linkVersion = version ? ParseLinkVersion(*version) : std::nullopt;
        if (!info.linkVersion) WriteCommLog("00 f0 error");
      }
    }
  }
  // Reached on every path from the reset above, including a failed opening and a full success.
  link.AbortLink();
  ResetLink();

  if (wasDemo && request.setDemoMode) request.setDemoMode(true);
  // Asks the caller to store the number only when one was read and it differs from the stored one.
  // An empty number from the VCI never replaces a stored one.
  if (info.serialNumber && !info.serialNumber->empty() &&
      (request.storedSerialNumber.empty() || request.storedSerialNumber != *info.serialNumber))
    info.storeSerialNumber = true;
  return info;
}

}  // namespace torqwin::core
