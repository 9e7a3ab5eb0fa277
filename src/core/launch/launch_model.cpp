#include "core/launch/launch_model.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/app/display_app.h"
#include "core/channel/channel_values.h"
#include "core/channel/dispatcher.h"
#include "core/common/message_box.h"
#include "core/log/comm_log.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "core/vci/vci_link.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

constexpr const char* kConnectFailedFallback =
    "Connect Tracmon failed, Please make sure WIFI/Bluetooth connected correctly.";
constexpr const char* kDebugStartText =
    "The communication program is in the VCI. Start the diagnostic program from the development environment now.";
constexpr const char* kProgramEndedText = "The diagnostic program ended before it finished the diagnosis";

std::mutex g_bodyMutex;
std::string g_body;

void setProcessWideBody(std::string body) {
  std::lock_guard lock(g_bodyMutex);
  g_body = std::move(body);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string withSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back(platform::kSeparator);
  return folder;
}

}  // namespace

std::string LaunchDescriptionBody() {
  std::lock_guard lock(g_bodyMutex);
  return g_body;
}

void ConfigureShellLink(LinkOptions options) {
  options.demoMode = [] { return Channel().runMode == "1"; };
  ConfigureLink(std::move(options));
  ResetLink();
}

std::optional<std::string> DiagnosticProgramEnded(const std::shared_ptr<platform::Process>& process) {
  if (!process || Channel().diagnosticProcess != process) return std::nullopt;
  process->Poll();
  std::string status = process->ExitDescription();
  // Ended without request 254: nobody else frees the channel. The program has gone, so the abort
  // only releases the semaphore, resets the buffer, drops waiting requests and clears the trail.
  AbortDiagnosis();
  if (IScreenHost* host = CurrentScreenHost()) host->SetNavigationBusy(false);
  WriteCommLog(std::string("MAKER.exe ended without finishing the diagnosis: ") + status);
  return std::string(kProgramEndedText) + " (" + (status.empty() ? std::string("ended") : status) + ").";
}

LaunchModel::LaunchModel(ILaunchView& view, IMessageBox& messageBox) : LaunchModel(view, messageBox, Environment()) {}

LaunchModel::LaunchModel(ILaunchView& view, IMessageBox& messageBox, Environment env)
    : view_(view), messageBox_(messageBox), env_(std::move(env)), commands_(env_.vciTimings) {
  commands_.setProgress(&view_);
}

LaunchModel::~LaunchModel() = default;

std::string LaunchModel::text(uint32_t id, std::string_view fallback) const {
  std::string t = env_.text ? env_.text(id) : CResAPI::GetString(id);
  return t.empty() ? std::string(fallback) : t;
}

std::string LaunchModel::language() const {
  if (!env_.language.empty()) return upper(env_.language);
  return upper(ReadSettingString("COMMON\\LANGUAGE", "CURMODE", "EN"));
}

std::string LaunchModel::vehicleDataDirectory() const {
  if (makeFolder_.empty()) return {};
  return withSeparator(platform::ResolvePath(language(), makeFolder_));
}

void LaunchModel::activate(std::string makeFolder, std::string vehicleName, int returnScreenId) {
  makeFolder_ = withSeparator(std::move(makeFolder));
  vehicleName_ = std::move(vehicleName);
  returnScreenId_ = returnScreenId;
  versions_.clear();
  // The controls are made anew: a make without a description shows none, not the last one's.
  title_.clear();
  body_.clear();
  setProcessWideBody({});
  manualAvailable_ = false;
  manualViewer_ = ManualViewer::Invalid;
}

std::vector<std::string> LaunchModel::loadVersionList() {
  VersionListResult list = ReadVersionList(makeFolder_, language());
  versions_ = std::move(list.entries);
  refreshDescription();
  return std::move(list.badFormatPaths);
}

void LaunchModel::refreshDescription() {
  const std::string directory = vehicleDataDirectory();
  Channel().vehicleDataDirectory = directory;
  checkManual();
  if (auto d = ReadDescription(platform::ResolvePath(language() + ".txt", directory))) {
    title_ = d->title;
    body_ = d->body;
    setProcessWideBody(body_);
  }
  checkManual();
}

bool LaunchModel::checkManual() {
  const std::string found = FindManual(vehicleDataDirectory(), make(), language());
  const ManualViewer viewer = AvailableManualViewer(env_.desktopPdfViewer);
  const bool ok = !found.empty() && viewer != ManualViewer::Invalid;
  if (ok) {
    manualPath_ = found;
    manualViewer_ = viewer;
  }
  manualAvailable_ = ok;
  return ok;
}

ManualOpenResult LaunchModel::openManual() {
  return OpenManualFile(manualPath_, env_.desktopPdfViewer,
                        [this](uint32_t id, std::string_view fallback) { return text(id, fallback); });
}

bool LaunchModel::demoMode() { return Channel().runMode == "1"; }

void LaunchModel::setDemoMode(bool on) { Channel().runMode = on ? "1" : "0"; }

void LaunchModel::setRecordSwitch(bool on) { Channel().recordSwitch = on ? "1" : "0"; }

std::string LaunchModel::launchFailedText(int errorNumber) const {
  return std::to_string(errorNumber) + text(kTextLaunchFailed, "Launching the diagnostic program failed!");
}

int LaunchModel::next(Step step, int delayMs) {
  step_ = step;
  return delayMs;
}

int LaunchModel::finish() {
  step_ = Step::Idle;
  return kLaunchDone;
}

int LaunchModel::requestStart() {
  if (step_ != Step::Idle) return kLaunchDone;  // a start is already on its way
  demo_ = demoMode();
  if (demo_) {
    const std::string question = text(kTextRunMode, "Run Mode") + " : " + text(kTextDemo, "Demo");
    if (messageBox_.PopMessage(question) != 1) return kLaunchDone;
  } else {
    WriteCommLog(vehicleName_ + "VersionView::OnEnter() start");
  }
  // A running diagnostic program owns the VCI: a second start leaves everything as it is.
  if (Channel().diagnosticProcess) return kLaunchDone;

  view_.setStatusLine(text(kTextDownloading, "Downloading communication program..."), true);
  if (demo_) return afterConnect();

  view_.setNavigationEnabled(false);
  ResetLink();
  const std::string bluetooth = upper(ReadSettingString("COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "N"));
  if (bluetooth != "Y" && bluetooth != "N") return connectFailed();
  WriteCommLog("ConnectBlueTooth() start");
  return next(Step::Connect, env_.timings.connectWaitMs);
}

int LaunchModel::advance() {
  switch (step_) {
    case Step::Idle: return kLaunchDone;
    case Step::Connect: return connect();
    case Step::RestartLoaderClose: GetLink().CloseLink(); return next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
    case Step::CheckMaker: return checkMaker();
    case Step::ReadDeviceInfo: return afterDeviceInfo();
    case Step::Download: return download();
    case Step::StartTimer: return startTimer();
    case Step::StartProcess: return startProcess();
  }
  return finish();
}

int LaunchModel::connect() {
  const bool opened = GetLink().OpenLink();
  WriteCommLog(opened ? "ConnectBlueTooth() ok" : "ConnectBlueTooth() error");
  if (!opened) return connectFailed();
  return afterConnect();
}

int LaunchModel::connectFailed() {
  const std::string message = text(kTextConnectFailed, kConnectFailedFallback);
  WriteCommLog(message);
  step_ = Step::Idle;
  MessageBoxOptions options;
  options.buttonCount = 1;
  messageBox_.PopMessage(message, options);
  view_.setNavigationEnabled(true);
  view_.setStatusLine({}, false);
  return finish();
}

int LaunchModel::afterConnect() {
  Channel().launchFlag = 1;
  if (demo_) return next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  return restartLoader();
}

// The launch's loader restart (00 FE 00); its failure does not stop the launch.
int LaunchModel::restartLoader() {
  static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("00 FE 00 OpenPort() error");
    return next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  }
  if (link.SendFrame(kRestart, sizeof kRestart) != static_cast<int>(sizeof kRestart)) {
    WriteCommLog("GetSerialNumber()01 00 FE 00 error");
    link.AbortLink();
    return next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  }
  WriteCommLog("GetSerialNumber()01 00 FE 00 ok");
  return next(Step::RestartLoaderClose, env_.timings.loaderRestartWaitMs);
}

int LaunchModel::checkMaker() {
  const std::string maker = platform::ResolvePath(kMakerProgramName, vehicleDataDirectory());
  if (!platform::FileExists(maker)) {
    view_.setStatusLine("  " + text(kTextMakerMissing, "Diagnostic program MAKER.exe not found!"), true);
    view_.setNavigationEnabled(true);
    return finish();
  }
  if (!demo_) {
    if (!GetLink().OpenLink()) {
      WriteCommLog("GetSerialNumber(nIndex) OpenPort() error");
    } else {
      return next(Step::ReadDeviceInfo, env_.timings.deviceInfoWaitMs);
    }
  }
  return afterDeviceInfo();
}

// After the device information (or without it): the version of "LINK.bin", then timer 1.
int LaunchModel::afterDeviceInfo() {
  if (!demo_ && step_ == Step::ReadDeviceInfo) {
    WriteCommLog("second send 00 01");
    const auto reply = commands_.ReadDeviceInfo();
    std::optional<DeviceInfo> info;
    if (reply) info = ParseDeviceInfo(*reply);
    if (info) {
      WriteCommLog("00 01 second send ok");
      commands_.setCapabilityWord(info->capabilityWord);
      GetLink().CloseLink();
    } else {
      WriteCommLog("00 01 second send error");
      GetLink().AbortLink();
    }
  }
  linkVersion_ = LinkImageFileVersion(LinkImagePath());
  view_.setStatusLine(text(kTextDownloading, "Downloading communication program..."), true);
  return next(Step::Download, env_.timings.timerStepMs);
}

int LaunchModel::download() {
  if (!demo_) {
    commands_.setVehicleDataDirectory(vehicleDataDirectory());
    const bool ok = commands_.Download(linkVersion_) && commands_.SelectVehicleFamily(make());
    if (!ok) {
      view_.setProgress(0);
      view_.setStatusLine(text(kTextCommProgramFailed, "Communication program running failed!"), true);
      view_.setNavigationEnabled(true);
      return finish();
    }
  }
  const int debugFlag = env_.diagDebugFlag.value_or(CDisplayApp::Values().diagDebugFlag);
  view_.setStatusLine(
      debugFlag == 1 ? std::string(kDebugStartText) : text(kTextLaunching, "Launching the diagnostic program..."),
      true);
  view_.setProgressVisible(false);
  return next(Step::StartTimer, env_.timings.timerStepMs);
}

int LaunchModel::startTimer() {
  view_.setProgress(0);
  // The diagnostic program opens the VCI itself.
  if (!demo_) GetLink().AbortLink();
  return next(Step::StartProcess, env_.timings.beforeStartWaitMs);
}

int LaunchModel::startProcess() {
  const int debugFlag = env_.diagDebugFlag.value_or(CDisplayApp::Values().diagDebugFlag);
  if (debugFlag == 1) {
    Channel().diagnosticProcess.reset();
    view_.setNavigationEnabled(true);
    return finish();
  }
  const std::string maker = platform::ResolvePath(kMakerProgramName, vehicleDataDirectory());
  std::string error;
  int errorNumber = 0;
  std::shared_ptr<platform::Process> process = platform::Process::Start(maker, {}, {}, &error, &errorNumber);
  if (process) {
    Channel().diagnosticProcess = process;
    view_.diagnosticProgramStarted(process);
  } else {
    view_.setStatusLine(launchFailedText(errorNumber), true);
  }
  view_.setNavigationEnabled(true);
  return finish();
}

}  // namespace torqwin::core
