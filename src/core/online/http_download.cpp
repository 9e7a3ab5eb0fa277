#include "core/online/http_download.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/online/curl_session.h"

namespace torqwin::core {

namespace {

struct Sink {
  std::FILE* file = nullptr;
  int64_t written = 0;
  int64_t maxBytes = 0;
  const TransferProgress* progress = nullptr;
  bool stopped = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Returning fewer bytes than were offered makes curl abort with a write error. Checking before
  // the write keeps the file within the limit even when the server announces no length; a body of
  // exactly maxBytes still passes.
  if (sink->written + static_cast<int64_t>(n) > sink->maxBytes) return 0;
  if (std::fwrite(data, 1, n, sink->file) != n) return 0;
  sink->written += static_cast<int64_t>(n);
  return n;
}

// Also called about once a second while nothing arrives, so a stop is seen within that time.
int OnProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // An empty progress function is skipped, so the transfer then runs without a stop check. The
  // flag is needed because curl reports the abort as an ordinary error.
  if (*sink->progress && !(*sink->progress)(static_cast<int64_t>(done), static_cast<int64_t>(total))) {
    sink->stopped = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::string DownloadAddress(const ServerConfig& config, std::string_view mainPath, std::string_view fileName) {
  std::string path = config.downloadPath;
  path.append(mainPath);
  path.append(fileName);
  // Encoding comes first because it turns "\" into "/", so the collapse below sees both kinds.
  // "/myweb/" + "\soft\" + "a b.7z" becomes "/myweb//soft/a%20b.7z" and then
  // "/myweb/soft/a%20b.7z".
  std::string encoded = PercentEncodePath(path);
  // Doubled separators from a MainPath that starts or ends with one are collapsed.
  std::string collapsed;
  collapsed.reserve(encoded.size());
  for (const char c : encoded) {
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed.push_back(c);
  }
  return config.Origin(config.downloadPort) + collapsed;
}

TransferResult DownloadToFile(const ServerConfig& config, const std::string& url, const std::string& path,
                              const TransferProgress& progress, std::string* error, TransferLimits limits) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return TransferResult::Failed;
  };
  if (!config.Valid()) return fail("no software server is set");
  NoteServerCall();
  online_detail::EnsureCurlInitialised();
  CURL* curl = curl_easy_init();
  if (!curl) return fail("no HTTP session");
  const std::string partPath = path + ".part";
  Sink sink;
  sink.file = std::fopen(partPath.c_str(), "wb");
  if (!sink.file) {
    curl_easy_cleanup(curl);
    return fail("cannot write " + partPath);
  }
  sink.maxBytes = limits.maxBytes;
  sink.progress = &progress;
  online_detail::ApplyCommonOptions(curl, config);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  // No total time-out for a large file: a transfer that stalls this long ends instead.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, config.stallTimeoutMs / 1000));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  const bool closed = std::fclose(sink.file) == 0;
  std::error_code ec;
  if (sink.stopped || result != CURLE_OK || status != 200 || !closed) {
    std::filesystem::remove(partPath, ec);
    if (sink.stopped) return TransferResult::Stopped;
    if (result != CURLE_OK) return fail(curl_easy_strerror(result));
    if (status != 200) return fail("HTTP status " + std::to_string(status));
    return fail("cannot write " + partPath);
  }
  std::filesystem::rename(partPath, path, ec);
  if (ec) {
    std::filesystem::remove(partPath, ec);
    return fail("cannot rename " + partPath);
  }
  return TransferResult::Done;
}

}  // namespace torqwin::core
