#include "core/app/display_app.h"

#include <cstdio>
#include <unistd.h>

#include "core/app/program_folder_setup.h"
#include "core/channel/display_channel.h"
#include "core/screens/screen_recorder_model.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/settings/text_encoding.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/pack_file.h"
#include "platform/ipc_names.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core {

namespace {

StartupValues g_values;
constexpr uint32_t kTextProfileFailed = 0x10080040;
constexpr uint32_t kTextResourceFailed = 0x10000402;

void TerminateLeftOverDiagnosticProgram() {
  const auto ns = platform::IpcNamespace();
  if (!ns) return;
  for (int pid : platform::FindProcessesByName("MAKER.EXE")) {
    const auto theirs = platform::ProcessEnvironmentValue(pid, "TORQWIN_IPC_NAMESPACE");
    const std::string theirNs = theirs && !theirs->empty() ? *theirs : platform::DefaultIpcNamespace();
    if (theirNs == *ns) {
      platform::TerminateProcessId(pid);
      return;
    }
  }
}

}  // namespace

const StartupValues& CDisplayApp::Values() { return g_values; }

bool CDisplayApp::InitCore(int argc, const char* const* argv, IMessageBox& messageBox) {
  StartupValues& v = g_values;
  v = StartupValues{};

  // The user's own folder, mode 0700; one planted by someone else is refused with a message on
  // the standard error and a fresh private folder is used.
  std::string tempMessage;
  v.tempFolder = platform::PrepareTempFolder(&tempMessage);
  if (!tempMessage.empty()) std::fprintf(stderr, "torqwin: %s\n", tempMessage.c_str());

  CurrentSession().diagnosticProcess.reset();
  v.buildText = std::string("Build ") + __DATE__ + " " + __TIME__;

  // A diagnostic program left over from an earlier run must not hold the channel. Only one of
  // this shell's IPC namespace can: programs of other namespaces talk to other shells.
  TerminateLeftOverDiagnosticProgram();

  const platform::ProgramFolderChoice folder = platform::InitProgramFolderChoice(argc, argv);
  v.programFolder = folder.folder;
  if (folder.source == platform::ProgramFolderSource::UserData) {
    // An installed shell: the user's data folder gets what it lacks from the installed template;
    // nothing the user has is replaced. A failure is said on the standard error, and the shell
    // runs on what there is (the settings message below follows when "Config.xml" is missing).
    const FillResult filled = FillProgramFolder(folder.templateFolder, v.programFolder, WantsDemoVehicle(argc, argv));
    for (const auto& line : filled.errors) std::fprintf(stderr, "torqwin: cannot set up %s\n", line.c_str());
  }

  v.settingsLoaded = LoadSettings(platform::ResolvePath("Config.xml", v.programFolder));
  if (!v.settingsLoaded) {
    messageBox.PopMessage(TextOr(kTextProfileFailed, "Reading profile failed!"));
  }

  CurrentSession().runMode = "0";
  settings::Set(settings::kDemoMode, false);
  settings::Set(settings::kUiOrDiag, false);

  const std::string debugFile = platform::ResolvePath("debug.txt", v.programFolder);
  if (::access(debugFile.c_str(), R_OK) == 0) ::unlink(debugFile.c_str());

  v.printWay = settings::Get(settings::kPrintWay);
  v.windowedScreen = settings::Get(settings::kWindowedScreen);
  v.textSize = settings::Get(settings::kTextSize);
  SetUnitMode(settings::Get(settings::kUnitMode));

  const StartupLanguage language = ResolveStartupLanguage(kProductNumber);
  CPackFile::SetStorageLanguage(language.code);
  settings::Set(settings::kDisplayUi, 1);
  settings::Set(settings::kDisplayUiName, kMainWindowTitle);

  v.diagDebugFlag = settings::Get(settings::kDiagDebug);
  SetDatabaseTextEncoding(settings::Get(settings::kDbFormat));
  v.fontFaceName = language.faceName;
  v.fontCharset = language.charset;

  CResAPI::SetAppPath(v.programFolder);
  v.textsLoaded = CResAPI::LoadStringResource();
  if (!v.textsLoaded) {
    messageBox.PopMessage(TextOr(kTextResourceFailed, "Load String Resource Failed!\r\nDefault Resource Adopted."));
  }

  v.displayMode = 1;
  Display().CreateSemaphore();
  return true;
}

int CDisplayApp::ExitCore() {
  if (!g_values.tempFolder.empty() && platform::DirectoryExists(g_values.tempFolder)) {
    platform::DeleteFolderTree(g_values.tempFolder);
  }
  for (int pid : platform::FindProcessesByName("PDFREADER.EXE")) platform::TerminateProcessId(pid);
  // The screen recorder is asked to stop and close; one that does not obey within the bound is
  // ended.
  CloseScreenRecorder(CurrentSession().screenRecorderProcess);
  return 0;
}

}  // namespace torqwin::core
