/*
 * Decides whether the server offers a newer client, tracks the download of its package and starts
 * the updater that installs it. The page calls Open, then Check, then Update, and acts on the
 * returned action: run the download or call StartUpdater. During a download it feeds the
 * pipeline's events to OnEvent, and when that returns true it calls Update once more. The model
 * itself starts neither the download nor the updater.
 */
#include "core/online/client_update.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/online/online_names.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core {

namespace {

// Reads the number at the start of the text and ignores what follows, so "8.9.1" gives 8.9. A
// leading blank, an empty text, infinity and NaN give no value.
std::optional<double> NumberOf(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr == text.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatClientVersion(float clientVersion) {
  // The largest float has 39 digits before the point, so sign, point and one decimal still fit.
  char buffer[64];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(clientVersion), std::chars_format::fixed, 1);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0.0");
}

bool IsNewerClientVersion(std::string_view serverVersion, float clientVersion) {
  const std::optional<double> server = NumberOf(serverVersion);
  // The float 8.9f is about 8.8999996 as a double. Compared directly with a server text "8.9" it
  // would be 0.00000038 smaller and look outdated; through the text "8.9" both sides are the same
  // double and the difference is 0.
  const std::optional<double> client = NumberOf(FormatClientVersion(clientVersion));
  return server && client && *server - *client > 0.00000001;
}

std::string UpdaterOrderText(std::string_view packageFileName) {
  std::string text(packageFileName);
  // The search is case-sensitive and a name without ".exe" passes unchanged: "Client.exe" becomes
  // "Client.7z".
  const size_t at = text.find(".exe");
  if (at != std::string::npos) text.replace(at, 4, ".7z");
  return text;
}

bool StartUpdater(const UpdaterStart& start, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Checked before any file is touched, so a refused name leaves the folders as they were.
  if (!IsSafeServerName(start.packageFileName)) return fail("no package");
  const std::string updater = platform::ResolvePath("Update\\Update.exe", start.programFolder);
  if (!platform::FileExists(updater)) return fail("The 'Update.exe' process could not be started!");
  const std::string tempFolder = UpdateTempFolder(start.programFolder);
  if (!platform::CreateFolderPath(tempFolder)) return fail("cannot create " + tempFolder);
  std::error_code ec;
  const std::string copied = tempFolder + "Update.exe";
  fs::copy_file(updater, copied, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail("cannot copy the updater: " + ec.message());
  const std::string picture = platform::ResolvePath("logo\\start.gif", start.programFolder);
  // The picture is optional: neither its absence nor a failed copy stops the start, and `ec` is
  // not looked at again.
  if (platform::FileExists(picture))
    fs::copy_file(picture, tempFolder + "start.gif", fs::copy_options::overwrite_existing, ec);
  // The order has to be on disk before the updater is started.
  if (!platform::WriteFileAtomically(tempFolder + "temp.txt", UpdaterOrderText(start.packageFileName))) {
    return fail("cannot write the updater's order");
  }
  std::vector<std::string> args = {"--home", start.programFolder};
  // A process id of 0 means there is no shell to wait for, and the option is left out.
  if (start.shellPid > 0) args.insert(args.end(), {"--wait-pid", std::to_string(start.shellPid)});
  if (!start.version.empty()) args.insert(args.end(), {"--version", start.version});
  if (!start.shellPath.empty()) {
    // The shell's own arguments follow "--", so this group has to stay last; an option added after
    // it would land among them.
    args.insert(args.end(), {"--shell", start.shellPath, "--"});
    args.insert(args.end(), start.shellArguments.begin(), start.shellArguments.end());
  }
  std::string why;
  int number = 0;
  if (!platform::Process::Start(copied, args, tempFolder, &why, &number)) {
    return fail("The 'Update.exe' process could not be started!\r\nErrorCode=" + std::to_string(number));
  }
  return true;
}

void ClientUpdateModel::Open(float clientVersion) {
  clientVersion_ = clientVersion;
  // Everything from an earlier visit is dropped, including the completeness mark, so a new check
  // has to come before Update can do anything.
  state_ = ClientUpdateState::Checking;
  own_ = {};
  content_.clear();
  progress_ = 0;
  packageComplete_ = false;
}

void ClientUpdateModel::Check(ServerApi& api, std::string_view serialNumber, std::string_view languageCode) {
  if (!api.Configured()) {
    state_ = ClientUpdateState::NoServer;
    return;
  }
  own_ = api.GetOwnSoftware(serialNumber, languageCode, 4);
  // Without an upload id there is nothing to ask for, and the second request is saved.
  content_ = own_.SoftwareUploadid.empty() ? std::string() : api.GetSoftInfo2(own_.SoftwareUploadid);
  // A record whose version is empty or no number counts as up to date, because the comparison is
  // then false.
  state_ =
      IsNewerClientVersion(own_.Version, clientVersion_) ? ClientUpdateState::Available : ClientUpdateState::UpToDate;
}

std::string ClientUpdateModel::PackagePath(const std::string& programFolder) const {
  const std::optional<std::string> name = PackageFileName(own_.FullPathFileName);
  return name ? DownloadFolder(programFolder) + *name : std::string();
}

ClientUpdateModel::Action ClientUpdateModel::Update(const std::string& programFolder) {
  platform::CreateFolderPath(DownloadFolder(programFolder));
  const std::string package = PackagePath(programFolder);
  const bool present = !package.empty() && platform::FileExists(package);
  switch (state_) {
    case ClientUpdateState::Available:
      if (present) {
        packageComplete_ = true;  // a package kept from an earlier complete download
        return Action::StartUpdater;
      }
      if (package.empty()) return Action::None;
      state_ = ClientUpdateState::Downloading;
      progress_ = 0;
      return Action::StartDownload;
    // The list also ends after a failed transfer, so a file on disk is not enough here; the
    // completeness mark is set by kTransferDone.
    case ClientUpdateState::Downloaded: return present && packageComplete_ ? Action::StartUpdater : Action::None;
    default: return Action::None;
  }
}

// A good download brings started, progress, transfer done, install done and list done in this
// order. A failed one goes from kTransferFailed, which changes nothing here, straight to list
// done.
bool ClientUpdateModel::OnEvent(const PipelineEvent& event) {
  switch (event.code) {
    case kTransferStarted: progress_ = 0; break;
    case kTransferProgress: progress_ = event.percent; break;
    case kTransferDone: packageComplete_ = true; break;
    case kInstallDone: progress_ = 100; break;
    case kListDone: state_ = ClientUpdateState::Downloaded; return true;
    default: break;
  }
  return false;
}

}  // namespace torqwin::core
