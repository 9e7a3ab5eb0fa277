/*
 * Sends one feedback submission to an FTP server from a worker thread. Start launches Run, which
 * connects, enters the remote folder, then uploads the report, the vehicle's log files and the
 * attachments, while progress and the final result go back to the owner through the event queue.
 * FtpSession keeps one curl handle for the whole run; its Perform carries out the login, folder
 * and upload steps and collects failures instead of stopping. stop_ and running_ are atomics
 * shared by the owner and the worker.
 */
#include "core/records/feedback_upload.h"

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <system_error>

#include "core/common/number_text.h"
#include "core/online/curl_session.h"
#include "core/online/server_api.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace torqwin::core {

namespace {

namespace fs = std::filesystem;

CURL* Handle(void* p) { return static_cast<CURL*>(p); }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(user));
}

// Called about once a second while a command or a transfer runs: a set stop flag ends it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* stop = static_cast<const std::atomic<bool>*>(user);
  // A non-zero return makes curl abort the running call, which Perform then records as a failure.
  return stop != nullptr && stop->load(std::memory_order_acquire) ? 1 : 0;
}

}  // namespace

// BaseUrl puts the host into the address as it stands, so Connect makes this check before an
// address is built.
bool FtpServerConfig::Valid() const { return ValidServerHost(host) && port > 0 && port <= 65535; }

FtpServerConfig ReadFeedbackServer(const SettingsStore& store) {
  FtpServerConfig c;
  c.host = settings::Get(settings::kFeedbackHost, store);
  // A port that is not a number is refused rather than replaced by the default.
  c.port = settings::GetOrBad(settings::kFeedbackPort, 0, store);
  c.user = settings::Get(settings::kFeedbackUser, store);
  c.password = settings::Get(settings::kFeedbackPassword, store);
  c.tls = settings::Get(settings::kFeedbackTls, store);
  // Clamped to 1 to 600 seconds. A setting of 30 gives 30000 ms for answers and 15000 ms for
  // connecting; a setting of 5 gives 5000 ms for both.
  const int seconds = std::clamp(settings::Get(settings::kFeedbackTimeout, store), 1, 600);
  c.answerTimeoutMs = seconds * 1000L;
  c.connectTimeoutMs = std::min(c.answerTimeoutMs, 15000L);
  return c;
}

FtpSession::FtpSession() = default;

FtpSession::~FtpSession() { Close(); }

std::string FtpSession::BaseUrl() const { return "ftp://" + config_.host + ":" + std::to_string(config_.port) + "/"; }

std::string FtpSession::Scrub(std::string text) const {
  if (config_.password.empty()) return text;
  // The search goes on behind the four stars just written; starting again at the same place would
  // never end for a password that is itself part of the stars.
  for (size_t at = text.find(config_.password); at != std::string::npos; at = text.find(config_.password, at + 4))
    text.replace(at, config_.password.size(), "****");
  return text;
}

bool FtpSession::Connect(const FtpServerConfig& config, std::string& error) {
  Close();
  config_ = config;
  failures_.clear();
  folder_.clear();
  if (!config_.Valid()) {
    error = "no feedback server is set";
    return false;
  }
  online_detail::EnsureCurlInitialised();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    error = "no FTP session";
    return false;
  }
  CURL* curl = Handle(curl_);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker thread
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  // The account goes as options: the address that errors and traces may show carries none.
  curl_easy_setopt(curl, CURLOPT_USERNAME, config_.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, config_.password.c_str());
  if (config_.tls) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);  // passive mode
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary (TYPE I)
  // Lets curl create a folder it cannot enter and try again, so EnterFolder and Upload need no
  // step of their own for new folders.
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, config_.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, config_.answerTimeoutMs / 1000));
  // A transfer that moves nothing for as long as an answer may take ends.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, config_.answerTimeoutMs / 1000));
  // curl calls the progress function only with this switched off, and without those calls the stop
  // flag would go unseen.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  // The pointer is passed on now, so the stop flag has to be set before Connect.
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, stop_);
  // The handle has not contacted the server yet; this request with an empty path forces the login
  // now, so a bad host or account shows before other steps run. Its failure is handed back in
  // error and taken out of the list.
  if (!Perform("", "login", nullptr)) {
    error = lastError_;
    failures_.clear();
    Close();
    return false;
  }
  return true;
}

bool FtpSession::Perform(const std::string& path, const std::string& what, const std::string* localPath) {
  if (curl_ == nullptr) {
    lastError_ = "not connected";
    failures_.push_back(what + ": " + lastError_);
    return false;
  }
  CURL* curl = Handle(curl_);
  std::FILE* file = nullptr;
  if (localPath != nullptr) {
    std::error_code ec;
    const auto size = fs::file_size(*localPath, ec);
    file = ec ? nullptr : std::fopen(localPath->c_str(), "rb");
    if (file == nullptr) {
      lastError_ = "cannot read the local file";
      failures_.push_back(what + ": " + lastError_);
      return false;
    }
    // Both branches set the upload and no-body switches, because the handle keeps its options from
    // one call to the next.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  } else {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  }
  const std::string url = BaseUrl() + PercentEncodePath(path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  const CURLcode result = curl_easy_perform(curl);
  // The buffer is a local array, so curl must let go of it before this method returns.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (file != nullptr) std::fclose(file);
  if (result == CURLE_OK) {
    WriteCommLog("Feedback " + what + " ok");
    return true;
  }
  // Scrubbed before it is stored, since this text reaches the log, the failure list and the
  // finished event.
  lastError_ = Scrub(message[0] != '\0' ? std::string(message) : std::string(curl_easy_strerror(result)));
  failures_.push_back(what + ": " + lastError_);
  WriteCommLog("Feedback " + what + " failed: " + lastError_);
  return false;
}

bool FtpSession::EnterFolder(const std::string& folder) {
  // Stored even when the request fails, so later uploads still aim at this folder instead of the
  // login folder.
  folder_ = folder;
  return Perform(folder_ + "/", "folder " + folder_, nullptr);
}

bool FtpSession::Upload(const std::string& localPath, const std::string& remoteName) {
  // Turns the name into a single path part, so an upload stays in the folder entered before.
  const std::string name = RemoteFolderName(remoteName);
  return Perform(folder_.empty() ? name : folder_ + "/" + name, name, &localPath);
}

// Leaves failures_ alone, so Run can still read them after closing. A second call does nothing.
void FtpSession::Close() {
  if (curl_ != nullptr) curl_easy_cleanup(Handle(curl_));
  curl_ = nullptr;
}

std::vector<std::string> VehicleLogFiles(const std::string& logFolder, const std::string& vehicleCode) {
  std::vector<std::string> files;
  if (vehicleCode.empty()) return files;
  const std::string code = Lower(vehicleCode);
  std::error_code ec;
  for (fs::directory_iterator it(logFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string lower = Lower(name);
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".dat") != 0) continue;
    const size_t underscore = lower.find('_');
    // The part before the first underscore has to equal the code as a whole: for "abc",
    // "ABC_1.DAT" is taken and "abcd_1.dat" is not.
    if (underscore == std::string::npos || lower.compare(0, underscore, code) != 0 || underscore != code.size())
      continue;
    files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

FeedbackUpload::~FeedbackUpload() {
  // The flag ends a running curl call through OnProgress; the join is needed because the worker
  // uses this object's members.
  stop_.store(true, std::memory_order_release);
  if (worker_.joinable()) worker_.join();
}

void FeedbackUpload::SetNotifier(std::function<void()> notifier) { events_.SetNotifier(std::move(notifier)); }

bool FeedbackUpload::Start(FeedbackSubmission submission) {
  if (Running()) return false;
  // Push clears running_ before the thread has ended, so an old thread may still be joinable here,
  // and assigning over a joinable std::thread terminates the program.
  if (worker_.joinable()) worker_.join();
  stop_.store(false, std::memory_order_release);
  // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
  // had already finished.
  running_.store(true, std::memory_order_release);
  worker_ = std::thread([this, s = std::move(submission)]() mutable { Run(std::move(s)); });
  return true;
}

std::vector<FeedbackEvent> FeedbackUpload::TakeEvents() { return events_.TakeAll(); }

bool FeedbackUpload::WaitForEvent(std::chrono::milliseconds timeout) { return events_.WaitForEvent(timeout); }

void FeedbackUpload::Push(FeedbackEvent event) {
  // Not running any more by the time the owner reads Finished.
  if (event.kind == FeedbackEvent::Kind::Finished) running_.store(false, std::memory_order_release);
  events_.Push(std::move(event));
}

void FeedbackUpload::Progress(int percent) {
  FeedbackEvent e;
  e.percent = percent;
  Push(std::move(e));
}

// The worker: one submission, step by step. A step that fails once connected does not stop the
// others; what failed is reported at the end, and local files stay unless their upload was
// confirmed.
void FeedbackUpload::Run(FeedbackSubmission s) {
  const std::string stamp = FormatLocalTime(s.when, "%Y%m%d%H%M");
  const std::string complaintFolder = platform::ResolvePath("Complaint", s.programFolder);
  // Clears what an earlier upload left. A report whose upload fails now stays in this folder until
  // the next run.
  platform::DeleteFolderTree(complaintFolder);
  platform::CreateFolderPath(complaintFolder);

  FtpSession session;
  session.SetStopFlag(&stop_);
  FeedbackEvent finished;
  finished.kind = FeedbackEvent::Kind::Finished;
  std::string error;
  WriteCommLog("Feedback upload to " + s.server.host + ":" + std::to_string(s.server.port) + " start");
  if (!session.Connect(s.server, error)) {
    finished.outcome = FeedbackEvent::Outcome::NotConnected;
    finished.error = error;
    WriteCommLog("Feedback connect failed: " + error);
    Push(std::move(finished));
    return;
  }
  session.EnterFolder(RemoteFolderName(s.record.serialNumber) + "/" + RemoteFolderName(s.record.vehicleName));

  const std::string reportName = ComplaintFileName(stamp);
  const std::string reportPath = platform::JoinPath(complaintFolder, reportName);
  const std::string report = ComplaintReportText(s.record, s.recordId, stamp, s.languageCode, s.uiVersion);
  if (!platform::WriteFileAtomically(reportPath, report)) {
    // The folder was emptied above, so there is no file to open, and Perform notes the failure
    // without contacting the server.
    session.Upload(reportPath, reportName);  // records the failure
  } else if (session.Upload(reportPath, reportName)) {
    platform::DeleteFolderTree(complaintFolder);
  }

  Progress(50);
  ArchiveLogsForUpload(session, s.when);

  for (const std::string& file : VehicleLogFiles(platform::ResolvePath("Log", s.programFolder), s.record.vehicleCode)) {
    // Deleted only once the server has confirmed its upload.
    if (session.Upload(file, fs::path(file).filename().string())) {
      std::error_code ec;
      fs::remove(file, ec);
    }
  }

  Progress(80);
  for (const std::string& file : s.attachments) session.Upload(file, fs::path(file).filename().string());

  Progress(90);
  session.Close();
  Progress(100);
  finished.failures = session.Failures();
  finished.outcome = finished.failures.empty() ? FeedbackEvent::Outcome::Complete : FeedbackEvent::Outcome::StepsFailed;
  WriteCommLog(finished.failures.empty() ? "Feedback upload complete" : "Feedback upload ended with failures");
  Push(std::move(finished));
}

}  // namespace torqwin::core
