// The client of the software server: one HTTP GET, the JSON envelope shared by every answer
// ("stateCode", "datas") and the two calls "api/soft/softList" and "api/soft/softInfo".
//
// Threads: a ServerApi is used by one thread at a time (the store and the update page call it from
// the user-interface thread; the calls block until the server answers or a time-out ends them).
// Nothing here throws or shows a message: failures are empty results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

class SettingsStore;

// Where the software server and its download server are: settings "COMMON\SERVER". There is no
// built-in host: without "HOST" nothing is ever sent.
struct ServerConfig {
  std::string scheme = "http";           // "SCHEME": "http" or "https"
  std::string host;                      // "HOST": a name, an IPv4 address or a bracketed IPv6 address
  int port = 80;                         // "PORT"
  int downloadPort = 8088;               // "DOWNLOADPORT"
  std::string downloadPath = "/myweb/";  // "DOWNLOADPATH"
  long connectTimeoutMs = 10000;         // "CONNECTTIMEOUT" (ms)
  long answerTimeoutMs = 30000;          // "TIMEOUT" (ms): a whole answer of the query server
  long stallTimeoutMs = 30000;           // "STALLTIMEOUT" (ms): a download with no data this long ends
  int64_t maxAnswerBytes = 4 << 20;      // an answer of the query server longer than this fails

  // False when the host, scheme, ports or download path could change what a request does (a
  // host with "/", "@" or blanks, a scheme other than http/https, a path not starting with "/").
  bool Valid() const;
  // "http://host:port"
  std::string Origin(int portNumber) const;
};

// Reads "COMMON\SERVER" from `settings` (the process-wide store when null).
ServerConfig ReadServerConfig(const SettingsStore* settings = nullptr);

// One item of a software list; the strings are UTF-8.
struct SoftwareRecord {
  std::string SoftwareUploadid;
  std::string SerialNumber;
  std::string congName;
  std::string LanguageCode;
  std::string SoftwareCode;
  std::string Version;
  std::string FullPathFileName;
  std::string Function_FullPathFileName;
  std::string MainPath;
  std::string txtPathA;
  std::string txtPathB;
  std::string Region;
  std::string fileToken;  // derived from FullPathFileName
  bool operator==(const SoftwareRecord&) const = default;
};

// The product name: the software list entry with this SoftwareCode is the client itself.
inline constexpr std::string_view kProductName = "Tracmon";

// Query values: letters, digits and "." stay as they are, every other byte becomes "%XX".
std::string PercentEncodeQueryValue(std::string_view value);
// A server path for a URL: unreserved bytes and "/" stay, "\" becomes "/", the rest "%XX".
std::string PercentEncodePath(std::string_view path);
// A host name or address a URL may carry: letters, digits, "." and "-", or an IPv6 address in
// brackets; nothing that could add a user, a port or a path.
bool ValidServerHost(std::string_view host);

// The answer handling, apart from the transport (also what the fuzz target drives). A body that
// is not one JSON object, a "stateCode" that is not the string "200", or "datas" that is not an
// array gives the empty result; members of another type than string read as empty.
std::vector<SoftwareRecord> ParseSoftList(std::string_view body);
std::string ParseSoftInfo(std::string_view body);

class ServerApi {
 public:
  explicit ServerApi(ServerConfig config);
  ~ServerApi();
  ServerApi(const ServerApi&) = delete;
  ServerApi& operator=(const ServerApi&) = delete;

  // True when a request can be sent at all (a valid configuration with a host). The callers show
  // "Login server failed!" at once when it is false.
  bool Configured() const;

  // GET "/" + path + "?" + query; true with the body (line ends removed) when the status is 200.
  bool HttpGet(std::string_view path, std::string_view query, std::string& body);

  std::vector<SoftwareRecord> GetSoftList(std::string_view serialNumber, std::string_view languageCode, int iType);
  // The first record whose SoftwareCode is the product name; an empty record with Version "0"
  // when there is none or the request fails.
  SoftwareRecord GetOwnSoftware(std::string_view serialNumber, std::string_view languageCode, int iType);
  std::string GetSoftInfo(std::string_view softwareUploadid, std::string_view flag);
  std::string GetSoftInfo1(std::string_view softwareUploadid) { return GetSoftInfo(softwareUploadid, "1"); }
  std::string GetSoftInfo2(std::string_view softwareUploadid) { return GetSoftInfo(softwareUploadid, "2"); }

  // What went wrong in the last call (for the log; no secret is in it).
  const std::string& LastError() const { return lastError_; }

 private:
  ServerConfig config_;
  void* curl_ = nullptr;  // one session, reused for the calls of this object
  std::string lastError_;
};

// The VCI serial number and the language code the calls send ("COMMON\LOGIN" / "SERIALNO", the
// current language).
std::string CurrentSerialNumber();

}  // namespace torqwin::core
