#include "core/online/download_pipeline.h"

#include <filesystem>
#include <system_error>

#include "core/log/comm_log.h"
#include "core/online/online_names.h"
#include "core/online/package_signature.h"
#include "platform/paths.h"

namespace torqwin::core {

// The worker uses this object, and destroying a thread that is still joinable would end the
// program, so it is joined first.
DownloadPipeline::~DownloadPipeline() { Stop(); }

void DownloadPipeline::SetNotifier(std::function<void()> notifier) { events_.SetNotifier(std::move(notifier)); }

void DownloadPipeline::Start(PipelineOptions options, std::vector<DownloadItem> items) {
  Stop();
  events_.Open();
  stop_.store(false, std::memory_order_release);
  running_.store(true, std::memory_order_release);
  worker_ = std::thread(&DownloadPipeline::Run, this, std::move(options), std::move(items));
}

void DownloadPipeline::Stop() {
  stop_.store(true, std::memory_order_release);
  events_.Close();  // wakes a retry pause; once a stop is asked for, the receiver hears nothing more
  if (worker_.joinable()) worker_.join();
  running_.store(false, std::memory_order_release);
  events_.Clear();
}

std::vector<PipelineEvent> DownloadPipeline::TakeEvents() { return events_.TakeAll(); }

bool DownloadPipeline::WaitForEvent(std::chrono::milliseconds timeout) { return events_.WaitForEvent(timeout); }

void DownloadPipeline::Push(PipelineEvent event) { events_.Push(std::move(event)); }

void DownloadPipeline::Run(PipelineOptions options, std::vector<DownloadItem> items) {
  const std::string folder = DownloadFolder(options.programFolder);
  platform::CreateFolderPath(folder);
  for (size_t i = 0; i < items.size() && !StopRequested(); ++i) {
    const DownloadItem& item = items[i];
    TransferResultRecord result;
    result.row = item.row;
    result.SoftwareUploadid = item.record.SoftwareUploadid;
    result.fileToken = item.record.fileToken;
    result.SoftwareCode = item.record.SoftwareCode;
    result.LanguageCode = item.record.LanguageCode;
    result.Version = item.record.Version;
    result.last = i + 1 == items.size();

    Push({kTransferStarted, item.row});
    std::string error;
    const bool transferred = Transfer(options, item, result, error);
    // A stopped transfer also returns false; leaving here keeps it from being treated as a
    // failure.
    if (StopRequested()) break;
    if (!transferred) {
      // A failed transfer is never handed to the installer.
      PipelineEvent failed{kTransferFailed, item.row};
      failed.result = result;
      failed.error = std::move(error);
      Push(std::move(failed));
    } else {
      PipelineEvent done{kTransferDone, item.row};
      done.result = result;
      Push(std::move(done));
      Install(options, item, result);
      if (StopRequested()) break;
    }
    // Sent after the last item whether it succeeded or failed. An empty list never gets here and
    // yields only kWorkerEnded with row 0.
    if (result.last) Push({kListDone, item.row});
  }
  if (!StopRequested()) Push({kWorkerEnded, items.empty() ? 0 : items.back().row});
  running_.store(false, std::memory_order_release);
}

bool DownloadPipeline::Transfer(const PipelineOptions& options, const DownloadItem& item, TransferResultRecord& result,
                                std::string& error) {
  const std::optional<std::string> fileName = PackageFileName(item.record.FullPathFileName);
  if (!fileName) {
    error = "unsafe file name: " + item.record.FullPathFileName;
    return false;
  }
  const std::optional<std::string> remoteName = RemoteFileName(item.record.FullPathFileName);
  if (!remoteName) {
    error = "unsafe file name: " + item.record.FullPathFileName;
    return false;
  }
  result.localPath = DownloadFolder(options.programFolder) + *fileName;
  const std::string url = DownloadAddress(options.server, item.record.MainPath, *remoteName);
  std::error_code ec;
  std::filesystem::remove(result.localPath + ".sig", ec);  // never a signature of an older package
  int lastPercent = -1;
  const TransferProgress progress = [&](int64_t done, int64_t total) {
    if (StopRequested()) return false;
    if (total > 0) {
      const int percent = static_cast<int>(std::min<int64_t>(done, total) * 100 / total);
      if (percent != lastPercent) {
        lastPercent = percent;
        PipelineEvent event{kTransferProgress, item.row};
        event.percent = percent;
        Push(std::move(event));
      }
    }
    return true;
  };
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    if (attempt > 0) {
      if (events_.WaitClosed(options.retryPause)) return false;
    }
    const TransferResult r =
        DownloadToFile(options.server, url, result.localPath, progress, &error, options.transferLimits);
    if (r == TransferResult::Done) return TransferSignature(options, url, result.localPath);
    if (r == TransferResult::Stopped || StopRequested()) return false;
  }
  return false;
}

bool DownloadPipeline::TransferSignature(const PipelineOptions& options, const std::string& url,
                                         const std::string& localPath) {
  if (options.server.publicKey.empty()) return true;
  // The signature is fetched beside the package; whether it is there and valid is decided before
  // the installation, which refuses the item without one.
  TransferLimits limits;
  limits.maxBytes = 64;
  const TransferProgress progress = [this](int64_t, int64_t) { return !StopRequested(); };
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    std::string error;
    const TransferResult r = DownloadToFile(options.server, url + ".sig", localPath + ".sig", progress, &error, limits);
    if (r == TransferResult::Done) return true;
    if (r == TransferResult::Stopped || StopRequested()) return false;
    if (error == "HTTP status 404") break;  // not there: no use asking again
  }
  return true;
}

void DownloadPipeline::Install(const PipelineOptions& options, const DownloadItem& item,
                               const TransferResultRecord& result) {
  if (!options.server.publicKey.empty()) {
    std::string why;
    if (!VerifyPackageSignature(result.localPath, result.localPath + ".sig", options.server.publicKey, &why)) {
      // Refused before anything is unpacked; neither the package nor its signature stays.
      WriteCommLog("online: " + std::string(kTextBadSignature) + ": " + result.localPath + " (" + why + ")");
      std::error_code ec;
      std::filesystem::remove(result.localPath, ec);
      std::filesystem::remove(result.localPath + ".sig", ec);
      if (options.extract) Push({kInstallStarted, item.row});
      PipelineEvent failed{kInstallFailed, item.row};
      failed.error = kTextBadSignature;
      Push(std::move(failed));
      return;
    }
  }
  if (!options.extract) {
    // The client package is kept for the updater (with its signature, which the updater checks
    // again before it unpacks).
    Push({kInstallDone, item.row});
    return;
  }
  Push({kInstallStarted, item.row});
  if (!IsInstallableArchiveName(result.localPath)) {
    PipelineEvent failed{kInstallFailed, item.row};
    failed.error = "not a 7-Zip archive: " + result.localPath;
    Push(std::move(failed));
    return;
  }
  Push({kExtracting, item.row});
  const InstallOutcome outcome = InstallArchive(result.localPath, options.programFolder, &stop_, options.installLimits);
  if (outcome.result == InstallResult::Stopped) return;
  std::error_code ec;
  std::filesystem::remove(result.localPath, ec);
  std::filesystem::remove(result.localPath + ".sig", ec);
  if (outcome.result != InstallResult::Installed)
    WriteCommLog("online: " + result.localPath + " was not installed: " + outcome.error);
  if (outcome.result == InstallResult::Installed) {
    Push({kInstallDone, item.row});
  } else {
    PipelineEvent failed{kInstallFailed, item.row};
    failed.error = outcome.error;
    Push(std::move(failed));
  }
}

}  // namespace torqwin::core
