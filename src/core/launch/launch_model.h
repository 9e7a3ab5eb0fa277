// The diagnosis launch without its widgets (screen 136, CVersionView): the make handed over by
// the vehicle selection, its version list, description and manual, and the start request that
// connects to the VCI, brings its communication program up to date, selects the vehicle family,
// frees the VCI and starts the make's diagnostic program "MAKER.exe".
//
// A make whose program brings its own link (docs/launch.md) skips the VCI steps: the same
// checks, status lines, trail and end, but no link is opened and no firmware written.
//
// The start runs as a chain of steps on the user-interface thread. Every call that starts or
// continues it returns the delay after which the view calls advance() again (a single-shot
// timer), or kLaunchDone: the pauses the VCI needs between steps (200, 2000, 100, 300, 500 ms)
// are timer steps, so the window keeps painting and answering while it waits. The firmware
// download itself is one step; it reports its progress through IDownloadProgress.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/launch/launch_files.h"
#include "core/launch/manual_viewer.h"
#include "core/vci/vci_commands.h"
#include "core/vci/vci_link.h"

namespace torqwin::platform {
class Process;
}

namespace torqwin::core {

class DiagnosisSession;
struct SessionValues;

class IMessageBox;

// Text ids of the launch screen.
inline constexpr uint32_t kTextLaunchTitle = 0x10000200;  // "Select the version of the diagnostic program"
inline constexpr uint32_t kTextSoftwareInformation = 0x10000029;
inline constexpr uint32_t kTextManualButton = 0x20000168;  // "Detail"
inline constexpr uint32_t kTextDemo = 0x10000013;
inline constexpr uint32_t kTextRunMode = 0x1008000A;
inline constexpr uint32_t kTextMakerMissing = 0x10000600;
inline constexpr uint32_t kTextDownloading = 0x10000603;
inline constexpr uint32_t kTextCommProgramFailed = 0x10000604;
inline constexpr uint32_t kTextLaunching = 0x10000605;
inline constexpr uint32_t kTextLaunchFailed = 0x10000606;
inline constexpr uint32_t kTextConnectFailed = 0x20000216;

inline constexpr const char* kMakerProgramName = "MAKER.exe";

inline constexpr int kLaunchDone = -1;

// The pauses of the start request, in milliseconds (tests shorten them).
struct LaunchTimings {
  int connectWaitMs = 200;         // before opening the link
  int loaderRestartWaitMs = 2000;  // after restarting the VCI into its loader
  int beforeCheckWaitMs = 100;     // before looking for MAKER.exe
  int deviceInfoWaitMs = 300;      // between opening the link and reading the device information
  int timerStepMs = 10;            // the download and start timers
  int beforeStartWaitMs = 500;     // after freeing the VCI, before starting MAKER.exe
};

// What the model shows; the view implements it (user-interface thread).
class ILaunchView : public IDownloadProgress {
 public:
  // The navigation bars (middle-left bar, top bar, bottom bar, button bar).
  virtual void SetNavigationEnabled(bool enabled) = 0;
  virtual void SetStatusLine(const std::string& text, bool visible) = 0;
  virtual void SetProgressVisible(bool visible) = 0;
  // A diagnostic program was started; the view watches for its end.
  virtual void DiagnosticProgramStarted(const std::shared_ptr<platform::Process>& process) = 0;
  void SetProgress(int value) override = 0;
  void ShowProgress() override { SetProgressVisible(true); }
};

class LaunchModel {
 public:
  struct Environment {
    // Text by id (no function: CResAPI::GetString); empty uses the English fallback.
    std::function<std::string(uint32_t)> text;
    // The language of the software folder and its files; empty: "COMMON\LANGUAGE" / "CURMODE".
    std::string language;
    // Diagnostic debug flag ("COMMON\DEBUG" / "FOR_DIAG_DEBUG"); nothing: the start-up value.
    std::optional<int> diagDebugFlag;
    // True when the desktop can open a PDF file (the user interface); the manual is then offered
    // even without a viewer in the program folder.
    bool desktopPdfViewer = false;
    LaunchTimings timings;
    VciTimings vciTimings;
  };

  // `values`: the running diagnosis's (run mode, record switch, the program started).
  LaunchModel(ILaunchView& view, IMessageBox& messageBox, SessionValues& values);
  LaunchModel(ILaunchView& view, IMessageBox& messageBox, SessionValues& values, Environment env);
  ~LaunchModel();
  LaunchModel(const LaunchModel&) = delete;
  LaunchModel& operator=(const LaunchModel&) = delete;

  // Screen shown with initialisation: the make handed over by the vehicle selection (its
  // folder, logo, name and the screen to return to). The description is refreshed by
  // loadVersionList(), which the view runs from its version-list timer.
  void Activate(std::string makeFolder, std::string vehicleName, int returnScreenId);
  // The version list, then the description. Returns the paths whose version line is empty (the
  // view shows "<path>: bad format" for each).
  std::vector<std::string> LoadVersionList();
  void RefreshDescription();

  const std::string& MakeFolder() const { return makeFolder_; }
  std::string Make() const { return LastFolderName(makeFolder_); }
  const std::string& VehicleName() const { return vehicleName_; }
  int ReturnScreenId() const { return returnScreenId_; }
  const std::vector<VersionEntry>& Versions() const { return versions_; }
  const std::string& DescriptionTitle() const { return title_; }
  const std::string& DescriptionBody() const { return body_; }
  std::string VehicleDataDirectory() const;
  std::string Language() const;

  // Manual check: the manual of the make, and whether it can be shown.
  bool CheckManual();
  bool ManualAvailable() const { return manualAvailable_; }
  const std::string& ManualPath() const { return manualPath_; }
  ManualViewer Viewer() const { return manualViewer_; }
  // Writes the hand-over file, ends a running viewer and starts the program folder's viewer.
  ManualOpenResult OpenManual();

  // Demonstration check box: the run mode "1" / "0".
  bool DemoMode() const;
  void SetDemoMode(bool on);
  bool RecordSwitch() const;
  void SetRecordSwitch(bool on);
  // A diagnostic program of this session runs.
  bool ProgramRunning() const;

  // The start request (OK of the button bar, the make logo button). Returns the delay before
  // the next advance(), or kLaunchDone.
  int RequestStart();
  int Advance();
  bool Starting() const { return step_ != Step::Idle; }
  // The make's program brings its own link ("OWNLINK.txt" in the make folder): the start
  // touches no VCI and goes straight to starting it.
  bool OwnLink() const { return HasOwnLink(makeFolder_); }
  // The texts shown in the status line.
  std::string Text(uint32_t id, std::string_view fallback) const;

  // Process creation failure as shown: the system error number immediately followed by text
  // 0x10000606.
  std::string LaunchFailedText(int errorNumber) const;

 private:
  enum class Step {
    Idle,
    Connect,
    RestartLoaderClose,
    CheckMaker,
    ReadDeviceInfo,
    Download,
    StartTimer,
    StartProcess,
  };

  int Connect();
  int AfterConnect();
  int RestartLoader();
  int CheckMaker();
  int AfterDeviceInfo();
  int Download();
  int StartTimer();
  int StartProcess();
  void NotifySessionStart();
  int ConnectFailed();
  int Finish();
  int Next(Step step, int delayMs);

  ILaunchView& view_;
  IMessageBox& messageBox_;
  SessionValues& values_;
  Environment env_;
  VciCommands commands_;
  std::string makeFolder_;
  std::string vehicleName_;
  int returnScreenId_ = 0;
  std::vector<VersionEntry> versions_;
  std::string title_;
  std::string body_;
  std::string manualPath_;
  bool manualAvailable_ = false;
  ManualViewer manualViewer_ = ManualViewer::Invalid;
  uint32_t linkVersion_ = 0;
  std::optional<DeviceInfo> deviceInfo_;  // read during the start request (not in demonstration)
  bool demo_ = false;                     // run mode of the request in progress
  bool ownLink_ = false;                  // the request in progress leaves the VCI alone (own link)
  bool SkipsVci() const { return demo_ || ownLink_; }
  Step step_ = Step::Idle;
};

// The description body of the last make shown (kept process-wide, redrawn on every repaint).
std::string LaunchDescriptionBody();

// The link configuration of the shell: demonstration mode follows the run mode.
void ConfigureShellLink(const SessionValues& values, LinkOptions options = {});

// The diagnostic program `process` has ended. When it is still the running one (it ended
// without request 254, which forgets it), the channel is freed as by an abort and the text to
// show is returned ("... (exit code 3)"); nothing when its end was expected.
std::optional<std::string> DiagnosticProgramEnded(DiagnosisSession& session,
                                                  const std::shared_ptr<platform::Process>& process);

}  // namespace torqwin::core
