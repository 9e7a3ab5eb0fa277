// The upload of a feedback submission to the feedback server by FTP (libcurl): the server
// settings, one FTP session, and the worker that runs a whole submission in order: report file,
// communication logs, the vehicle's "Log/*.dat" files, attachments.
//
// Threads: FeedbackUpload's Start, TakeEvents, WaitForEvent and destructor belong to the owner's
// thread (the user-interface thread); the worker pushes events into an EventQueue, whose notifier
// must only schedule a drain on the owner's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/event_queue.h"
#include "core/log/comm_log.h"
#include "core/records/feedback_report.h"
#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

class SettingsStore;

inline constexpr std::string_view kFeedbackSection = settings::kFeedbackSection;

// The feedback server: settings::kFeedbackHost, kFeedbackPort, kFeedbackUser, kFeedbackPassword,
// kFeedbackTls (the whole session over TLS, explicit FTPS), kFeedbackTimeout (seconds the server
// may leave a command unanswered or a transfer stalled). There is no built-in account.
struct FtpServerConfig {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  bool tls = false;
  long connectTimeoutMs = 15000;
  long answerTimeoutMs = 30000;
  // A host that is a plain name or address and a port in range.
  bool Valid() const;
};
FtpServerConfig ReadFeedbackServer(const SettingsStore& store);

// One FTP session: passive mode, binary transfers, credentials given as options (never inside
// the address), missing remote folders created. Every message it gives has the password
// removed. Used on one thread at a time.
class FtpSession : public ILogUploader {
 public:
  FtpSession();
  ~FtpSession() override;
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Logs in. False with `error` (libcurl's message) when the server cannot be reached, refuses
  // the login or does not answer in time.
  bool Connect(const FtpServerConfig& config, std::string& error);
  // Changes to `folder` below the login folder ("SN/vehicle"), creating what is missing.
  bool EnterFolder(const std::string& folder);
  // Uploads a local file into the folder entered, under `remoteName`. Failures are kept in
  // failures().
  bool Upload(const std::string& localPath, const std::string& remoteName) override;
  void Close();

  // "name: why" for every failed step since Connect.
  const std::vector<std::string>& Failures() const { return failures_; }
  const std::string& LastError() const { return lastError_; }
  // A flag another thread may set: the transfer in progress then ends soon.
  void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

 private:
  bool Perform(const std::string& path, const std::string& what, const std::string* localPath);
  std::string BaseUrl() const;
  std::string Scrub(std::string text) const;

  void* curl_ = nullptr;
  FtpServerConfig config_;
  std::string folder_;
  std::string lastError_;
  std::vector<std::string> failures_;
  const std::atomic<bool>* stop_ = nullptr;
};

// What the worker needs for one submission.
struct FeedbackSubmission {
  ComplaintRecord record;
  std::vector<std::string> attachments;  // full paths
  FtpServerConfig server;
  std::string programFolder;  // with a trailing separator
  std::string recordId;
  std::time_t when = 0;  // names the report file and the log copies
  std::string languageCode;
  std::string uiVersion;
};

struct FeedbackEvent {
  enum class Kind { Progress = 1, Finished };
  enum class Outcome { Complete = 1, NotConnected, StepsFailed };
  Kind kind = Kind::Progress;
  int percent = 0;
  Outcome outcome = Outcome::Complete;  // Finished
  std::string error;                    // NotConnected: why
  std::vector<std::string> failures;    // StepsFailed: "name: why" per failed step
};

// The vehicle's diagnosis logs: the "*.dat" files of `logFolder` whose name up to its first "_"
// is the vehicle code (letter case ignored), sorted by name.
std::vector<std::string> VehicleLogFiles(const std::string& logFolder, const std::string& vehicleCode);

class FeedbackUpload {
 public:
  FeedbackUpload() = default;
  ~FeedbackUpload();  // ends a running transfer soon and joins the worker
  FeedbackUpload(const FeedbackUpload&) = delete;
  FeedbackUpload& operator=(const FeedbackUpload&) = delete;

  void SetNotifier(std::function<void()> notifier);
  // Runs the submission on the worker; false when one is still running.
  bool Start(FeedbackSubmission submission);
  bool Running() const { return running_.load(std::memory_order_acquire); }
  std::vector<FeedbackEvent> TakeEvents();
  bool WaitForEvent(std::chrono::milliseconds timeout);

 private:
  void Run(FeedbackSubmission submission);
  void Push(FeedbackEvent event);
  void Progress(int percent);

  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  EventQueue<FeedbackEvent> events_;
};

}  // namespace torqwin::core
