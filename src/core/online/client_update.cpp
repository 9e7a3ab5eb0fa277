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

std::vector<std::string> AbsoluteHomeArguments(std::vector<std::string> arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--home" || arguments[i + 1].empty()) continue;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(arguments[i + 1], ec);
    if (!ec) arguments[i + 1] = absolute.lexically_normal().string();
    ++i;
  }
  return arguments;
}

bool StartUpdater(const UpdaterStart& given, std::string* error) {
  UpdaterStart start = given;
  {
    // The updater runs in another folder: every folder it is handed is absolute.
    std::error_code ec;
    const std::filesystem::path home = std::filesystem::absolute(start.programFolder, ec);
    if (!ec) {
      start.programFolder = home.lexically_normal().string();
      if (start.programFolder.empty() || start.programFolder.back() != platform::kSeparator)
        start.programFolder.push_back(platform::kSeparator);
    }
    start.shellArguments = AbsoluteHomeArguments(std::move(start.shellArguments));
  }
  namespace fs = std::filesystem;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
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
  if (platform::FileExists(picture))
    fs::copy_file(picture, tempFolder + "start.gif", fs::copy_options::overwrite_existing, ec);
  if (!platform::WriteFileAtomically(tempFolder + "temp.txt", UpdaterOrderText(start.packageFileName))) {
    return fail("cannot write the updater's order");
  }
  std::vector<std::string> args = {"--home", start.programFolder};
  if (start.shellPid > 0) args.insert(args.end(), {"--wait-pid", std::to_string(start.shellPid)});
  if (!start.version.empty()) args.insert(args.end(), {"--version", start.version});
  if (!start.shellPath.empty()) {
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

void ClientUpdateModel::ApplyCheck(const ClientCheckAnswer& answer) {
  failure_.clear();
  if (!answer.configured) {
    state_ = ClientUpdateState::NoServer;
    return;
  }
  own_ = answer.own;
  content_ = answer.content;
  failure_ = answer.error;
  state_ =
      IsNewerClientVersion(own_.Version, clientVersion_) ? ClientUpdateState::Available : ClientUpdateState::UpToDate;
}

void ClientUpdateModel::Check(ServerApi& api, std::string_view serialNumber, std::string_view languageCode) {
  ApplyCheck(CheckClient(api, serialNumber, languageCode));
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
      failure_.clear();
      return Action::StartDownload;
    case ClientUpdateState::Downloaded: return present && packageComplete_ ? Action::StartUpdater : Action::None;
    default: return Action::None;
  }
}

bool ClientUpdateModel::OnEvent(const PipelineEvent& event) {
  if (state_ != ClientUpdateState::Downloading) return false;
  switch (event.code) {
    case kTransferStarted: progress_ = 0; break;
    case kTransferProgress: progress_ = event.percent; break;
    case kTransferDone: packageComplete_ = true; break;
    case kTransferFailed:
      packageComplete_ = false;
      failure_ = "The update could not be downloaded: " + (event.error.empty() ? "no answer" : event.error);
      break;
    case kInstallFailed:
      packageComplete_ = false;
      failure_ = event.error.empty() ? std::string("The update package was refused") : event.error;
      break;
    case kInstallDone: progress_ = 100; break;
    case kListDone:
      // A failed download brings the page back to what it showed before, ready to try again.
      state_ = failure_.empty() ? ClientUpdateState::Downloaded : ClientUpdateState::Available;
      if (!failure_.empty()) progress_ = 0;
      return true;
    default: break;
  }
  return false;
}

}  // namespace torqwin::core
