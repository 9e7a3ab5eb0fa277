#include "core/launch/launch_model.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/app/display_app.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/log/comm_log.h"
#include "core/settings/settings_catalogue.h"
#include "core/state/session_event.h"
#include "core/state/session_values.h"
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

void SetProcessWideBody(std::string body) {
  std::lock_guard lock(g_bodyMutex);
  g_body = std::move(body);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back(platform::kSeparator);
  return folder;
}

}  // namespace

std::string LaunchDescriptionBody() {
  // The copy is made while the lock is held, so the caller's text does not change when the model
  // sets a new body.
  std::lock_guard lock(g_bodyMutex);
  return g_body;
}

void ConfigureShellLink(const SessionValues& values, LinkOptions options) {
  options.demoMode = [&values] { return values.runMode == "1"; };
  ConfigureLink(std::move(options));
  ResetLink();
}

std::optional<std::string> DiagnosticProgramEnded(DiagnosisSession& session,
                                                  const std::shared_ptr<platform::Process>& process) {
  if (!process || session.Values().diagnosticProcess != process) return std::nullopt;
  process->Poll();
  std::string status = process->ExitDescription();
  // Ended without request 254: nobody else frees the channel. The program has gone, so the abort
  // only releases the semaphore, resets the buffer, drops waiting requests and clears the trail.
  session.NotifySession(MakeSessionEvent(SessionEventKind::End, 0, kSessionEndDied, status.empty() ? "ended" : status));
  session.ProgramEnded();
  WriteCommLog(std::string("MAKER.exe ended without finishing the diagnosis: ") + status);
  return std::string(kProgramEndedText) + " (" + (status.empty() ? std::string("ended") : status) + ").";
}

LaunchModel::LaunchModel(ILaunchView& view, IMessageBox& messageBox, SessionValues& values)
    : LaunchModel(view, messageBox, values, Environment()) {}

LaunchModel::LaunchModel(ILaunchView& view, IMessageBox& messageBox, SessionValues& values, Environment env)
    : view_(view), messageBox_(messageBox), values_(values), env_(std::move(env)), commands_(env_.vciTimings) {
  commands_.SetProgress(&view_);
}

LaunchModel::~LaunchModel() = default;

std::string LaunchModel::Text(uint32_t id, std::string_view fallback) const {
  // A text source in the environment replaces the resource lookup altogether; the fallback serves
  // for an empty result of either.
  std::string t = env_.text ? env_.text(id) : CResAPI::GetString(id);
  return t.empty() ? std::string(fallback) : t;
}

std::string LaunchModel::Language() const {
  if (!env_.language.empty()) return Upper(env_.language);
  return Upper(settings::Get(settings::kLanguage));
}

std::string LaunchModel::VehicleDataDirectory() const {
  if (makeFolder_.empty()) return {};
  return WithSeparator(platform::ResolvePath(Language(), makeFolder_));
}

// Reads no file: it only sets the new make and clears what was shown for the old one.
// LoadVersionList then fills the list and the description again.
void LaunchModel::Activate(std::string makeFolder, std::string vehicleName, int returnScreenId) {
  makeFolder_ = WithSeparator(std::move(makeFolder));
  vehicleName_ = std::move(vehicleName);
  returnScreenId_ = returnScreenId;
  versions_.clear();
  // The controls are made anew: a make without a description shows none, not the last one's.
  title_.clear();
  body_.clear();
  SetProcessWideBody({});
  manualAvailable_ = false;
  manualViewer_ = ManualViewer::Invalid;
}

std::vector<std::string> LaunchModel::LoadVersionList() {
  VersionListResult list = ReadVersionList(makeFolder_, Language());
  versions_ = std::move(list.entries);
  RefreshDescription();
  // Moved by hand because a member of a local variable is otherwise copied on return.
  return std::move(list.badFormatPaths);
}

void LaunchModel::RefreshDescription() {
  const std::string directory = VehicleDataDirectory();
  values_.vehicleDataDirectory = directory;
  CheckManual();
  if (auto d = ReadDescription(platform::ResolvePath(Language() + ".txt", directory))) {
    title_ = d->title;
    body_ = d->body;
    SetProcessWideBody(body_);
  }
  CheckManual();
}

bool LaunchModel::CheckManual() {
  const std::string found = FindManual(VehicleDataDirectory(), Make(), Language());
  const ManualViewer viewer = AvailableManualViewer(env_.desktopPdfViewer);
  const bool ok = !found.empty() && viewer != ManualViewer::Invalid;
  // A manual counts only with a viewer for it. On failure manualPath_ keeps its last value, so
  // manualAvailable_ is the one to ask.
  if (ok) {
    manualPath_ = found;
    manualViewer_ = viewer;
  }
  manualAvailable_ = ok;
  return ok;
}

ManualOpenResult LaunchModel::OpenManual() {
  return OpenManualFile(manualPath_, env_.desktopPdfViewer,
                        [this](uint32_t id, std::string_view fallback) { return Text(id, fallback); });
}

bool LaunchModel::DemoMode() const { return values_.runMode == "1"; }

void LaunchModel::SetDemoMode(bool on) { values_.runMode = on ? "1" : "0"; }

bool LaunchModel::ProgramRunning() const { return values_.diagnosticProcess != nullptr; }

bool LaunchModel::RecordSwitch() const { return values_.recordSwitch == "1"; }

void LaunchModel::SetRecordSwitch(bool on) { values_.recordSwitch = on ? "1" : "0"; }

std::string LaunchModel::LaunchFailedText(int errorNumber) const {
  return std::to_string(errorNumber) + Text(kTextLaunchFailed, "Launching the diagnostic program failed!");
}

int LaunchModel::Next(Step step, int delayMs) {
  step_ = step;
  return delayMs;
}

int LaunchModel::Finish() {
  step_ = Step::Idle;
  return kLaunchDone;
}

int LaunchModel::RequestStart() {
  if (step_ != Step::Idle) return kLaunchDone;  // a start is already on its way
  demo_ = DemoMode();
  if (demo_) {
    const std::string question = Text(kTextRunMode, "Run Mode") + " : " + Text(kTextDemo, "Demo");
    if (messageBox_.PopMessage(question) != 1) return kLaunchDone;
  } else {
    WriteCommLog(vehicleName_ + "VersionView::OnEnter() start");
  }
  // A running diagnostic program owns the VCI: a second start leaves everything as it is.
  if (values_.diagnosticProcess) return kLaunchDone;
  deviceInfo_.reset();

  ownLink_ = OwnLink();
  if (ownLink_) {
    WriteCommLog(vehicleName_ + ": the diagnostic program brings its own link; no VCI steps");
    view_.SetStatusLine(Text(kTextLaunching, "Launching the diagnostic program..."), true);
    return AfterConnect();
  }
  view_.SetStatusLine(Text(kTextDownloading, "Downloading communication program..."), true);
  if (demo_) return AfterConnect();

  view_.SetNavigationEnabled(false);
  ResetLink();
  const std::string bluetooth = Upper(settings::Get(settings::kBluetoothVci));
  if (bluetooth != "Y" && bluetooth != "N") return ConnectFailed();
  WriteCommLog("ConnectBlueTooth() start");
  return Next(Step::Connect, env_.timings.connectWaitMs);
}

int LaunchModel::Advance() {
  switch (step_) {
    case Step::Idle: return kLaunchDone;
    case Step::Connect: return Connect();
    // The link stays open through the restart wait and is closed here, so that CheckMaker opens it
    // afresh.
    case Step::RestartLoaderClose: GetLink().CloseLink(); return Next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
    case Step::CheckMaker: return CheckMaker();
    case Step::ReadDeviceInfo: return AfterDeviceInfo();
    case Step::Download: return Download();
    case Step::StartTimer: return StartTimer();
    case Step::StartProcess: return StartProcess();
  }
  return Finish();
}

int LaunchModel::Connect() {
  const bool opened = GetLink().OpenLink();
  WriteCommLog(opened ? "ConnectBlueTooth() ok" : "ConnectBlueTooth() error");
  if (!opened) return ConnectFailed();
  return AfterConnect();
}

int LaunchModel::ConnectFailed() {
  const std::string message = Text(kTextConnectFailed, kConnectFailedFallback);
  WriteCommLog(message);
  // Idle before the modal box: an Advance that arrives while it is open then returns kLaunchDone
  // instead of connecting again.
  step_ = Step::Idle;
  MessageBoxOptions options;
  options.buttonCount = 1;
  messageBox_.PopMessage(message, options);
  view_.SetNavigationEnabled(true);
  view_.SetStatusLine({}, false);
  return Finish();
}

int LaunchModel::AfterConnect() {
  values_.launchFlag = 1;
  if (SkipsVci()) return Next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  return RestartLoader();
}

// The launch's loader restart (00 FE 00); its failure does not stop the launch.
int LaunchModel::RestartLoader() {
  static constexpr uint8_t kRestart[] = {0x00, 0xFE, 0x00};
  VciLink& link = GetLink();
  if (!link.OpenLink()) {
    WriteCommLog("00 FE 00 OpenPort() error");
    return Next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  }
  // SendFrame must report all three bytes. A failed open or send goes straight to CheckMaker; only
  // a sent restart takes the extra step that waits and closes the link.
  if (link.SendFrame(kRestart, sizeof kRestart) != static_cast<int>(sizeof kRestart)) {
    WriteCommLog("GetSerialNumber()01 00 FE 00 error");
    link.AbortLink();
    return Next(Step::CheckMaker, env_.timings.beforeCheckWaitMs);
  }
  WriteCommLog("GetSerialNumber()01 00 FE 00 ok");
  return Next(Step::RestartLoaderClose, env_.timings.loaderRestartWaitMs);
}

int LaunchModel::CheckMaker() {
  const std::string maker = platform::ResolvePath(kMakerProgramName, VehicleDataDirectory());
  if (!platform::FileExists(maker)) {
    view_.SetStatusLine("  " + Text(kTextMakerMissing, "Diagnostic program MAKER.exe not found!"), true);
    view_.SetNavigationEnabled(true);
    return Finish();
  }
  if (!SkipsVci()) {
    if (!GetLink().OpenLink()) {
      WriteCommLog("GetSerialNumber(nIndex) OpenPort() error");
    } else {
      return Next(Step::ReadDeviceInfo, env_.timings.deviceInfoWaitMs);
    }
  }
  return AfterDeviceInfo();
}

// After the device information (or without it): the version of "LINK.bin", then timer 1.
int LaunchModel::AfterDeviceInfo() {
  if (!demo_ && step_ == Step::ReadDeviceInfo) {
    WriteCommLog("second send 00 01");
    const auto reply = commands_.ReadDeviceInfo();
    std::optional<DeviceInfo> info;
    if (reply) info = ParseDeviceInfo(*reply);
    deviceInfo_ = info;
    if (info) {
      WriteCommLog("00 01 second send ok");
      commands_.SetCapabilityWord(info->capabilityWord);
      GetLink().CloseLink();
    } else {
      WriteCommLog("00 01 second send error");
      GetLink().AbortLink();
    }
  }
  if (ownLink_) return Next(Step::Download, env_.timings.timerStepMs);
  linkVersion_ = LinkImageFileVersion(LinkImagePath());
  view_.SetStatusLine(Text(kTextDownloading, "Downloading communication program..."), true);
  return Next(Step::Download, env_.timings.timerStepMs);
}

int LaunchModel::Download() {
  if (!SkipsVci()) {
    commands_.SetVehicleDataDirectory(VehicleDataDirectory());
    const bool ok = commands_.Download(linkVersion_) && commands_.SelectVehicleFamily(Make());
    if (!ok) {
      view_.SetProgress(0);
      view_.SetStatusLine(Text(kTextCommProgramFailed, "Communication program running failed!"), true);
      view_.SetNavigationEnabled(true);
      return Finish();
    }
  }
  const int debugFlag = env_.diagDebugFlag.value_or(CDisplayApp::Values().diagDebugFlag);
  view_.SetStatusLine(
      debugFlag == 1 ? std::string(kDebugStartText) : Text(kTextLaunching, "Launching the diagnostic program..."),
      true);
  view_.SetProgressVisible(false);
  return Next(Step::StartTimer, env_.timings.timerStepMs);
}

int LaunchModel::StartTimer() {
  view_.SetProgress(0);
  // The diagnostic program opens the VCI itself.
  if (!SkipsVci()) GetLink().AbortLink();
  return Next(Step::StartProcess, env_.timings.beforeStartWaitMs);
}

// The record of this diagnosis begins: the vehicle, its software and the VCI.
void LaunchModel::NotifySessionStart() {
  SessionEvent start;
  start.kind = SessionEventKind::Start;
  std::string software = versions_.empty() ? std::string() : versions_.front().line;
  while (!software.empty() && software.front() == ' ') software.erase(0, 1);
  std::string serial = deviceInfo_ ? deviceInfo_->serialNumber : std::string();
  if (serial.empty()) serial = settings::Get(settings::kSerialNumber);
  start.fields = {{kSessionMake, Make()},
                  {kSessionVehicle, vehicleName_},
                  {kSessionSoftware, software},
                  {kSessionVciSerial, serial},
                  {kSessionVciHardware, deviceInfo_ ? deviceInfo_->hardwareVersion : std::string()},
                  {kSessionVciFirmware, deviceInfo_ ? deviceInfo_->softwareVersion : std::string()}};
  NotifySession(values_, std::move(start));
}

int LaunchModel::StartProcess() {
  // Tells the end of the diagnosis whether a VCI was used.
  values_.ownLinkProgram = ownLink_;
  const int debugFlag = env_.diagDebugFlag.value_or(CDisplayApp::Values().diagDebugFlag);
  if (debugFlag == 1) {
    values_.diagnosticProcess.reset();
    view_.SetNavigationEnabled(true);
    return Finish();
  }
  const std::string maker = platform::ResolvePath(kMakerProgramName, VehicleDataDirectory());
  std::string error;
  int errorNumber = 0;
  std::shared_ptr<platform::Process> process = platform::Process::Start(maker, {}, {}, &error, &errorNumber);
  if (process) {
    NotifySessionStart();
    values_.diagnosticProcess = process;
    view_.DiagnosticProgramStarted(process);
  } else {
    view_.SetStatusLine(LaunchFailedText(errorNumber), true);
  }
  view_.SetNavigationEnabled(true);
  return Finish();
}

}  // namespace torqwin::core
