// The updater program "Update/Update.exe": started by the shell from "Update_Temp/" after the
// client package has been downloaded completely. It waits for the shell to end, installs the
// package named in "Update_Temp/temp.txt" from "download/" over the program folder (the same
// staged, checked extraction as the software store), records the new client version, and starts
// the shell again with its arguments. A failed install leaves the old files in place, says why on
// standard error and in "Update/Update.log", and still starts the old shell.
//
// usage: Update.exe [--home FOLDER] [--wait-pid PID] [--version V] [--shell PATH -- ARGS...]
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "core/online/online_names.h"
#include "core/online/package_installer.h"
#include "core/online/package_signature.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using namespace torqwin;

bool ProcessAlive(int pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

std::string Report(const std::string& programFolder, const std::string& text) {
  std::cerr << "Update: " << text << "\n";
  const std::string log = platform::ResolvePath("Update\\Update.log", programFolder);
  platform::CreateFolderPath(fs::path(log).parent_path().string());
  platform::WriteFileAtomically(log, text + "\n");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string home, version, shell;
  std::vector<std::string> shellArgs;
  int waitPid = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) shellArgs.emplace_back(argv[i]);
      break;
    }
    if (i + 1 >= argc) {
      std::cerr << "usage: Update.exe [--home FOLDER] [--wait-pid PID] [--version V] [--shell PATH -- ARGS...]\n";
      return 2;
    }
    const std::string value = argv[++i];
    if (a == "--home")
      home = value;
    else if (a == "--wait-pid")
      waitPid = std::atoi(value.c_str());
    else if (a == "--version")
      version = value;
    else if (a == "--shell")
      shell = value;
  }
  // Without --home: the updater runs from "Update_Temp/" or "Update/" below the program folder.
  if (home.empty()) home = fs::path(platform::ExecutablePath()).parent_path().parent_path().string();
  if (home.empty() || home.back() != platform::kSeparator) home.push_back(platform::kSeparator);

  int status = 0;
  if (waitPid > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProcessAlive(waitPid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ProcessAlive(waitPid)) {
      Report(home, "the shell did not end; nothing was installed");
      return 1;  // the shell still runs: nothing to start again
    }
  }

  std::string order;
  core::SettingsStore settings;
  const bool haveSettings = settings.Load(home + "Config.xml");
  if (!platform::ReadWholeFile(core::UpdateTempFolder(home) + "temp.txt", order) || !core::IsSafeServerName(order)) {
    Report(home, "no package named in Update_Temp/temp.txt; nothing was installed");
    status = 1;
  } else {
    // The order names the package with ".7z"; the download keeps the server's name, which may end
    // in ".exe": whichever of the two is there is installed.
    std::string package = core::DownloadFolder(home) + order;
    if (!platform::FileExists(package)) {
      std::string other = order;
      if (const size_t at = other.rfind(".7z"); at != std::string::npos) other.replace(at, 3, ".exe");
      if (platform::FileExists(core::DownloadFolder(home) + other)) package = core::DownloadFolder(home) + other;
    }
    const std::string publicKey = haveSettings ? core::settings::Get(core::settings::kServerPublicKey, settings) : "";
    std::string why;
    if (!publicKey.empty() && !core::VerifyPackageSignature(package, package + ".sig", publicKey, &why)) {
      Report(home, "the update " + order + " was not installed (" + std::string(core::kTextBadSignature) + ": " + why +
                       "); the old version is kept");
      status = 1;
    } else {
      const core::InstallOutcome outcome =
          core::InstallArchive(package, home, nullptr, core::ReadInstallLimits(haveSettings ? &settings : nullptr));
      if (outcome.result != core::InstallResult::Installed) {
        Report(home, "the update " + order + " was not installed (" + outcome.error + "); the old version is kept");
        status = 1;
      } else {
        std::error_code ec;
        fs::remove(package, ec);
        fs::remove(package + ".sig", ec);
        core::SettingsStore after;  // read again: the package may have brought its own settings
        const auto newVersion = core::settings::Parse(core::settings::kAppVersion, version);
        if (newVersion && after.Load(home + "Config.xml"))
          core::settings::Set(core::settings::kAppVersion, *newVersion, after);
        Report(home, "installed " + order);
      }
    }
  }

  if (!shell.empty()) {
    std::string why;
    if (!platform::Process::Start(shell, shellArgs, home, &why)) {
      Report(home, "the shell could not be started again: " + why);
      return 1;
    }
  }
  return status;
}
