// The download-and-install pipeline of the software store and the client update: one worker
// thread takes the queued items in order, transfers each one into "download/" and then installs it
// (or, for the client package, keeps it), reporting every step as an event.
//
// Events (code, row):
//   200 transfer started            201 transfer progress (percent)
//   202 transfer failed (result)    203 transfer succeeded (result)
//   205 installation started        206 extraction running
//   207 installation failed         208 installation succeeded
//   209 the last item of the list is done (after its 202, 207 or 208)
//   204 the worker has ended after the list (not after a stop)
// A failed transfer is never installed: its item ends with 202. An item kept without extraction
// (the client package) ends 203, 208.
//
// Threads: Start, Stop, TakeEvents and the destructor belong to the owner's thread (the
// user-interface thread); the worker pushes events into an EventQueue, whose notifier must only
// schedule a drain on the owner's thread. After Stop returns the worker has been joined and no
// further event is queued.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/event_queue.h"
#include "core/online/http_download.h"
#include "core/online/package_installer.h"
#include "core/online/server_api.h"

namespace torqwin::core {

struct DownloadItem {
  int row = 0;
  SoftwareRecord record;
};

enum PipelineEventCode : int {
  kTransferStarted = 200,
  kTransferProgress = 201,
  kTransferFailed = 202,
  kTransferDone = 203,
  kWorkerEnded = 204,
  kInstallStarted = 205,
  kExtracting = 206,
  kInstallFailed = 207,
  kInstallDone = 208,
  kListDone = 209,
};

// What 202 and 203 carry about the item.
struct TransferResultRecord {
  int row = 0;
  std::string localPath;  // the archive in "download/"
  std::string SoftwareUploadid;
  std::string fileToken;
  std::string SoftwareCode;
  std::string LanguageCode;
  std::string Version;
  bool last = false;
};

struct PipelineEvent {
  int code = 0;
  int row = 0;
  int percent = 0;              // 201
  TransferResultRecord result;  // 202, 203
  std::string error;            // 202, 207: why (for the log)
};

struct PipelineOptions {
  ServerConfig server;
  std::string programFolder;  // with a trailing separator; archives go to its "download/"
  bool extract = true;        // false: the archive is kept (the client package)
  int attempts = 10;
  std::chrono::milliseconds retryPause{300};
  InstallLimits installLimits;  // the caller reads them with ReadInstallLimits
  TransferLimits transferLimits;
};

class DownloadPipeline {
 public:
  DownloadPipeline() = default;
  ~DownloadPipeline();  // stops and joins the worker
  DownloadPipeline(const DownloadPipeline&) = delete;
  DownloadPipeline& operator=(const DownloadPipeline&) = delete;

  // Called on the worker thread after each queued event (schedule a drain; touch nothing else).
  void SetNotifier(std::function<void()> notifier);

  // Stops a running list, then starts the worker on `items` in order.
  void Start(PipelineOptions options, std::vector<DownloadItem> items);
  // Ends the worker: the transfer or extraction in progress ends within about a second, nothing
  // is installed from it, and the queue is emptied. Returns once the worker has been joined.
  void Stop();
  bool Running() const { return running_.load(std::memory_order_acquire); }

  // The events queued since the last call, oldest first.
  std::vector<PipelineEvent> TakeEvents();
  // Waits until an event is queued or `timeout` passes (for tools and tests without an event
  // loop). True when one is queued.
  bool WaitForEvent(std::chrono::milliseconds timeout);

 private:
  void Run(PipelineOptions options, std::vector<DownloadItem> items);
  bool Transfer(const PipelineOptions& options, const DownloadItem& item, TransferResultRecord& result,
                std::string& error);
  bool TransferSignature(const PipelineOptions& options, const std::string& url, const std::string& localPath);
  void Install(const PipelineOptions& options, const DownloadItem& item, const TransferResultRecord& result);
  void Push(PipelineEvent event);
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }

  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  EventQueue<PipelineEvent> events_;  // closed by a stop: no event follows it
};

}  // namespace torqwin::core
