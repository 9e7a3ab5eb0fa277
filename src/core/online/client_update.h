// The client update without its page: the version compare, the page's states, the hand-over to
// the updater program ("Update_Temp" with the updater, the splash picture and "temp.txt").
//
// Threads: the user-interface thread; the check runs on the OnlineService's worker (its answer is
// given to ApplyCheck), the download in a DownloadPipeline whose events the page passes to OnEvent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/online/download_pipeline.h"
#include "core/online/online_service.h"
#include "core/online/server_api.h"

namespace torqwin::core {

// True when the server's version text, read as a number, exceeds the client version (formatted
// with one decimal and read back) by more than 0.00000001. A text that is no number is never newer.
bool IsNewerClientVersion(std::string_view serverVersion, float clientVersion);
// "%.1f" of the client version, independent of the locale.
std::string FormatClientVersion(float clientVersion);

// The updater's order: the package file name with ".exe" made ".7z".
std::string UpdaterOrderText(std::string_view packageFileName);

struct UpdaterStart {
  std::string programFolder;    // with a trailing separator
  std::string packageFileName;  // the package in "download/"
  std::string version;          // written to the settings by the updater after the install
  std::string shellPath;        // started again by the updater
  std::vector<std::string> shellArguments;
  int shellPid = 0;  // the updater waits for it to end
};

// The shell's arguments for its start again by the updater, with the folder of "--home" made
// absolute (the updater starts the shell from the program folder, where a relative one would
// name another folder).
std::vector<std::string> AbsoluteHomeArguments(std::vector<std::string> arguments);

// Copies "Update/Update.exe" and "logo/start.gif" into "Update_Temp/", writes "temp.txt" and
// starts the copied updater. False with `error` when the updater is missing or cannot start.
bool StartUpdater(const UpdaterStart& start, std::string* error = nullptr);

// The Update page's states.
enum class ClientUpdateState : int {
  NoServer = 0,
  UpToDate = 1,
  Available = 3,
  Downloading = 4,
  Downloaded = 5,
  Checking = 6,
};

class ClientUpdateModel {
 public:
  enum class Action { None, StartDownload, StartUpdater };

  ClientUpdateState State() const { return state_; }
  const SoftwareRecord& OwnRecord() const { return own_; }
  const std::string& Content() const { return content_; }
  int Progress() const { return progress_; }
  float ClientVersion() const { return clientVersion_; }

  // Opening the page: state 6 until check().
  void Open(float clientVersion);
  // The check's answer: state 0 when no server is set, else 3 or 1 from the own record.
  void ApplyCheck(const ClientCheckAnswer& answer);
  // The check and its answer at once (tools and tests; the page asks the OnlineService).
  void Check(ServerApi& api, std::string_view serialNumber, std::string_view languageCode);

  // The package path in "download/" (empty when the own record names no safe file).
  std::string PackagePath(const std::string& programFolder) const;
  // The "Update" command. In state 3: StartUpdater when the package is already there, else
  // StartDownload (state 4). In state 5: StartUpdater only when the package is there and came
  // complete (event 203) or was there before. Otherwise nothing.
  Action Update(const std::string& programFolder);
  // The single item of the download.
  std::vector<DownloadItem> DownloadItems() const { return {{0, own_}}; }
  // A pipeline event of the download. Returns true when the list has ended: state 5 when the
  // package came complete (the page then runs Update() again), else back to state 3 with
  // Failure() saying why.
  bool OnEvent(const PipelineEvent& event);
  // Why the last download or its check failed (empty when it did not).
  const std::string& Failure() const { return failure_; }

 private:
  ClientUpdateState state_ = ClientUpdateState::Checking;
  SoftwareRecord own_;
  std::string content_;
  float clientVersion_ = 8.9f;
  int progress_ = 0;
  bool packageComplete_ = false;
  std::string failure_;
};

}  // namespace torqwin::core
