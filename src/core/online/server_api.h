// The client of the software server: one HTTP GET, the JSON envelope shared by every answer
// ("stateCode", "datas") and the two calls "api/soft/softList" and "api/soft/softInfo".
//
// Threads: a ServerApi is used by one thread at a time, never the user-interface thread: the screens
// ask through the OnlineService (online_service.h), whose worker runs the calls. A call blocks its
// thread until the server answers, a time-out ends it or its cancel flag is set.
// Nothing here throws or shows a message: failures are empty results.
#pragma once

#include <atomic>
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
  // "PUBKEY": the Ed25519 public key that signs every package, as 64 hexadecimal digits. Empty:
  // packages are taken unsigned.
  std::string publicKey;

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

// Query values are sent exactly as formatted, so only letters, digits, "-", "_" and "." may be in
// them (nothing that could end a value or add a parameter).
bool IsSendableQueryValue(std::string_view value);
// Empty when `value` can be sent; otherwise the message that says why not, naming `what`
// ("serial number", "language code").
std::string QueryValueProblem(std::string_view what, std::string_view value);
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

  // What went wrong in the last call (for the log and the message; no secret is in it).
  const std::string& LastError() const { return lastError_; }
  // A set flag ends the call in progress within about a second and every later call at once.
  void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

 private:
  ServerConfig config_;
  const std::atomic<bool>* cancel_ = nullptr;
  void* curl_ = nullptr;  // one session, reused for the calls of this object
  std::string lastError_;
};

// The VCI serial number and the language code the calls send ("COMMON\LOGIN" / "SERIALNO", the
// current language).
std::string CurrentSerialNumber();

// The thread that only draws and reacts (set once by the shell and the screen tests). Every server
// request made on it is counted and logged: there must be none.
void MarkUserInterfaceThread();
int64_t ServerCallsOnUserInterfaceThread();
// Called by every request to the software or download server.
void NoteServerCall();

}  // namespace torqwin::core
