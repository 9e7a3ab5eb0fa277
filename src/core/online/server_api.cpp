/*
 * Talks to the software server over HTTP: settings become a ServerConfig, requests go out through
 * one libcurl handle kept by ServerApi, and the JSON answer is turned into records or text.
 * GetSoftList and GetSoftInfo check the values they put in the query, HttpGet fetches the body,
 * and the Parse functions read it without touching the network. A failure before or during the
 * request leaves its reason in lastError_; an answer that arrived but did not parse gives an empty
 * result with lastError_ empty. The cancel flag is read before the request and while it runs.
 */
#include "core/online/server_api.h"

#include <algorithm>
#include <charconv>
#include <json/json.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/log/comm_log.h"
#include "core/online/curl_session.h"
#include "core/online/online_names.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"

namespace torqwin::core {

namespace online_detail {

void EnsureCurlInitialised() {
  // curl_global_init has to run before a handle is made; call_once lets several threads arrive
  // here together and still runs it once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyCommonOptions(CURL* curl, const ServerConfig& config) {
  // Without this libcurl may use signals for its timeouts, which does not suit a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  // A server reached over https never sends us on to plain http.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, config.scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, config.connectTimeoutMs);
  // An error status such as 404 still ends with CURLE_OK, so HttpGet has to check the status
  // itself.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
}

}  // namespace online_detail

namespace {

using online_detail::ApplyCommonOptions;
using online_detail::EnsureCurlInitialised;

bool ValidPort(int port) { return port > 0 && port <= 65535; }

// Every byte for which `keep` is false becomes "%XX".
template <typename Keep>
std::string PercentEncode(std::string_view text, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (keep(c)) {
      out.push_back(c);
    } else {
      // The cast keeps bytes above 0x7F positive, so both table indexes stay within 0 to 15: byte
      // 0xC3 gives 12 and 3, written "%C3".
      const auto u = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0x0F]);
    }
  }
  return out;
}

// Member `name` of `object` as text; anything but a string member reads as empty.
std::string StringMember(const Json::Value& object, const char* name) {
  if (!object.isObject()) return {};
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  // A number is not converted: a stateCode of 200 without quotes reads as empty, and
  // SuccessfulDatas refuses the answer.
  return member && member->isString() ? member->asString() : std::string();
}

// The "datas" array of a successful answer; nothing when the body is not a JSON object with
// "stateCode" "200".
const Json::Value* SuccessfulDatas(std::string_view body, Json::Value& root) {
  if (body.empty()) return nullptr;
  // One reader per thread, made once: building one sets up its options every time.
  thread_local const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Nesting deeper than this makes jsoncpp throw rather than return false, which is why the
    // parse below sits in a try block.
    builder["stackLimit"] = 64;
    // Text left over after the JSON value makes the parse fail.
    builder["failIfExtra"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  std::string errors;
  try {
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!root.isObject() || StringMember(root, "stateCode") != "200") return nullptr;
  // A successful answer without a "datas" array gives this shared empty array instead of null.
  // Otherwise the returned pointer leads into `root`, so the caller must keep `root` alive while
  // using it.
  static const Json::Value empty(Json::arrayValue);
  const Json::Value* datas = root.find("datas", "datas" + 5);
  return datas && datas->isArray() ? datas : &empty;
}

// The cancel flag of the caller, read while libcurl waits (also while nothing arrives).
int CancelProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  // A non-zero return makes libcurl abort the transfer, and curl_easy_perform then reports an
  // error.
  return cancel && cancel->load(std::memory_order_acquire) ? 1 : 0;
}

// Collects the body for HttpGet; `user` is a pair of the target string and its greatest length in
// bytes. Taking fewer bytes than were offered makes libcurl stop with a write error. With a limit
// of 1000 and 900 bytes held, a block of 100 is taken and one of 101 is refused whole.
size_t AppendCapped(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<std::pair<std::string*, int64_t>*>(user);
  const size_t n = size * count;
  if (static_cast<int64_t>(sink->first->size() + n) > sink->second) return 0;  // too long: abort
  sink->first->append(data, n);
  return n;
}

}  // namespace

// The host goes into the URL unescaped, so characters that could begin another part of it, such as
// "/", "@" or "?", are refused. A colon is accepted only between square brackets, the form of an
// IPv6 address like "[::1]".
bool ValidServerHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
  }
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; });
}

bool ServerConfig::Valid() const {
  return (scheme == "http" || scheme == "https") && ValidServerHost(host) && ValidPort(port) &&
         ValidPort(downloadPort) && !downloadPath.empty() && downloadPath.front() == '/' &&
         std::none_of(downloadPath.begin(), downloadPath.end(), [](char c) {
           // The cast keeps bytes above 0x7F out of the first test, which refuses blanks and
           // control characters. A "?" or "#" would end the path part of the URL.
           return static_cast<unsigned char>(c) <= 0x20 || c == '?' || c == '#' || c == '\\' || c == 0x7F;
         });
}

std::string ServerConfig::Origin(int portNumber) const {
  return scheme + "://" + host + ":" + std::to_string(portNumber);
}

ServerConfig ReadServerConfig(const SettingsStore* given) {
  const SettingsStore& store = given ? *given : Settings();
  ServerConfig config;
  config.scheme = settings::Get(settings::kServerScheme, store);
  config.host = settings::Get(settings::kServerHost, store);
  // A port that is not a number is refused rather than replaced by the default.
  config.port = settings::GetOrBad(settings::kServerPort, -1, store);
  config.downloadPort = settings::GetOrBad(settings::kServerDownloadPort, -1, store);
  config.downloadPath = settings::Get(settings::kServerDownloadPath, store);
  // Timeouts out of range move to the nearest bound instead of being refused: 50 becomes 100 ms.
  config.connectTimeoutMs = std::clamp(settings::Get(settings::kServerConnectTimeout, store), 100, 600000);
  config.answerTimeoutMs = std::clamp(settings::Get(settings::kServerTimeout, store), 100, 600000);
  config.publicKey = settings::Get(settings::kServerPublicKey, store);
  config.stallTimeoutMs = std::clamp(settings::Get(settings::kServerStallTimeout, store), 1000, 600000);
  return config;
}

// Plain ASCII ranges keep the result independent of the locale. An empty value passes.
bool IsSendableQueryValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

std::string QueryValueProblem(std::string_view what, std::string_view value) {
  if (IsSendableQueryValue(value)) return {};
  return "The " + std::string(what) +
         " holds a character that cannot be sent to the software server (only letters, digits, \"-\", \"_\" "
         "and \".\" can): nothing was sent.";
}

namespace {
// A default id matches no running thread, so nothing is counted until MarkUserInterfaceThread has
// been called.
std::atomic<std::thread::id> g_uiThread{};
std::atomic<int64_t> g_uiThreadCalls{0};
}  // namespace

// Must be called on the user-interface thread itself, since it stores the id of the calling
// thread.
void MarkUserInterfaceThread() { g_uiThread.store(std::this_thread::get_id()); }

int64_t ServerCallsOnUserInterfaceThread() { return g_uiThreadCalls.load(); }

// Only counts and logs; the request still goes ahead on the thread that made it.
void NoteServerCall() {
  if (std::this_thread::get_id() != g_uiThread.load()) return;
  g_uiThreadCalls.fetch_add(1);
  WriteCommLog("online: a server request was made on the user-interface thread");
}

// Backslashes are turned into slashes before encoding, or they would come out as "%5C": "a\b c"
// gives "a/b%20c". A "%" is encoded too, so a path that is already encoded would be encoded twice.
std::string PercentEncodePath(std::string_view path) {
  std::string slashes(path);
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  return PercentEncode(slashes, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
  });
}

std::vector<SoftwareRecord> ParseSoftList(std::string_view body) {
  std::vector<SoftwareRecord> records;
  Json::Value root;
  const Json::Value* datas = SuccessfulDatas(body, root);
  if (!datas) return records;
  records.reserve(datas->size());
  for (const Json::Value& item : *datas) {
    // An item that is not an object, or lacks some members, still gives a record, with empty text
    // for what is missing.
    SoftwareRecord r;
    r.SoftwareUploadid = StringMember(item, "SoftwareUploadid");
    r.SerialNumber = StringMember(item, "SerialNumber");
    r.congName = StringMember(item, "congName");
    r.LanguageCode = StringMember(item, "LanguageCode");
    r.SoftwareCode = StringMember(item, "SoftwareCode");
    r.Version = StringMember(item, "Version");
    r.FullPathFileName = StringMember(item, "FullPathFileName");
    r.Function_FullPathFileName = StringMember(item, "Function_FullPathFileName");
    r.MainPath = StringMember(item, "MainPath");
    r.txtPathA = StringMember(item, "txtPathA");
    r.txtPathB = StringMember(item, "txtPathB");
    r.Region = StringMember(item, "Region");
    r.fileToken = FileTokenOf(r.FullPathFileName);
    records.push_back(std::move(r));
  }
  return records;
}

std::string ParseSoftInfo(std::string_view body) {
  Json::Value root;
  const Json::Value* datas = SuccessfulDatas(body, root);
  // Only the first item is read. A refused answer, an empty array and a missing "txtContent" all
  // give an empty string.
  if (!datas || datas->empty()) return {};
  return StringMember((*datas)[0], "txtContent");
}

ServerApi::ServerApi(ServerConfig config) : config_(std::move(config)) {}

ServerApi::~ServerApi() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

bool ServerApi::Configured() const { return config_.Valid(); }

// Fetches `path` with `query` from the main port into `body`, which stays empty whenever false is
// returned. `path` comes without a leading slash, as one is added here. Two threads must not call
// this on one object at the same time, since they would share its libcurl handle.
bool ServerApi::HttpGet(std::string_view path, std::string_view query, std::string& body) {
  body.clear();
  lastError_.clear();
  if (!Configured()) {
    lastError_ = "no software server is set";
    return false;
  }
  if (cancel_ && cancel_->load(std::memory_order_acquire)) {
    lastError_ = "cancelled";
    return false;
  }
  NoteServerCall();
  EnsureCurlInitialised();
  if (!curl_) curl_ = curl_easy_init();
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) {
    lastError_ = "no HTTP session";
    return false;
  }
  // Clears the options of the previous call, among them the pointer to its local `sink`, but keeps
  // open connections for reuse. Each option needed must therefore be set again below.
  curl_easy_reset(curl);
  ApplyCommonOptions(curl, config_);
  std::string url = config_.Origin(config_.port) + "/";
  url.append(path);
  url.push_back('?');
  url.append(query);
  std::string received;
  std::pair<std::string*, int64_t> sink{&received, config_.maxAnswerBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, config_.answerTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendCapped);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (cancel_) {
    // libcurl has progress reporting off by default, and CancelProgress would not be called
    // without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CancelProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));
  }
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK) {
    lastError_ = curl_easy_strerror(result);
    return false;
  }
  // Redirects have been followed by now, so this is the status of the last answer. Other success
  // codes, such as 204, are refused as well.
  if (status != 200) {
    lastError_ = "HTTP status " + std::to_string(status);
    return false;
  }
  // The body is taken line by line, the lines joined without their ends.
  body.reserve(received.size());
  // Line ends are dropped with nothing in their place: "ab\r\ncd" becomes "abcd".
  for (const char c : received) {
    if (c != '\n' && c != '\r') body.push_back(c);
  }
  return true;
}

std::vector<SoftwareRecord> ServerApi::GetSoftList(std::string_view serialNumber, std::string_view languageCode,
                                                   int iType) {
  // Sent exactly as formatted: a value that could change the query is refused before sending.
  for (const auto& [what, value] :
       {std::pair{"serial number", serialNumber}, std::pair{"language code", languageCode}}) {
    if (std::string problem = QueryValueProblem(what, value); !problem.empty()) {
      lastError_ = std::move(problem);
      return {};
    }
  }
  const std::string query = "serialNumber=" + std::string(serialNumber) + "&languageCode=" + std::string(languageCode) +
                            "&iType=" + std::to_string(iType) + "&subType=1";
  std::string body;
  if (!HttpGet("api/soft/softList", query, body)) return {};
  return ParseSoftList(body);
}

SoftwareRecord ServerApi::GetOwnSoftware(std::string_view serialNumber, std::string_view languageCode, int iType) {
  for (SoftwareRecord& record : GetSoftList(serialNumber, languageCode, iType)) {
    if (record.SoftwareCode == kProductName) return std::move(record);
  }
  // Reached when no record has the product's code and also when the request failed; lastError_
  // holds the reason in the second case.
  SoftwareRecord none;
  none.Version = "0";
  return none;
}

std::string ServerApi::GetSoftInfo(std::string_view softwareUploadid, std::string_view flag) {
  // The upload id comes from the server's own list; it is sent as it is, and refused when it
  // could change the query.
  for (const auto& [what, value] : {std::pair{"upload id", softwareUploadid}, std::pair{"text flag", flag}}) {
    if (std::string problem = QueryValueProblem(what, value); !problem.empty()) {
      lastError_ = std::move(problem);
      return {};
    }
  }
  const std::string query = "softwareUploadid=" + std::string(softwareUploadid) + "&flag=" + std::string(flag);
  std::string body;
  if (!HttpGet("api/soft/softInfo", query, body)) return {};
  return ParseSoftInfo(body);
}

// Looked up again on each call; nothing is kept here.
std::string CurrentSerialNumber() { return settings::Get(settings::kSerialNumber); }

}  // namespace torqwin::core
