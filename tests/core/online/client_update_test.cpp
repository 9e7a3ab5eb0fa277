/*
 * Checks the client's update of itself, from the version comparison to the restarted shell. The
 * model is opened with the client's version, checks the server and is asked to update; it then
 * wants either a download or the updater's start. The download pipeline takes its items from the
 * model and its events go back into it, which moves the model on to downloaded or back to
 * available with a reason. The updater tests run the real updater program in a temporary program
 * folder, with a sleeping process and a small script in the shell's place. Their results are read
 * from the files left there: the restart record, the log, the settings and the installed files.
 */
#include "core/online/client_update.h"

#include <gtest/gtest.h>

#include "core/online/online_names.h"
#include "core/settings/settings_store.h"
#include "online_test_support.h"
#include "seven_zip_writer.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::DemoServer;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

TEST(ClientVersion, ComparedAtOneDecimal) {
  struct Case {
    const char* server;
    float client;
    bool newer;
  };
  // The client's number is rounded to one decimal, the server's is not. 8.9f is slightly below 8.9
  // but rounds to it, so "8.9" is not newer while "8.90000002" is. 9.95f is stored just below 9.95
  // and rounds to 9.9, so "10" is newer; 9.96f rounds to 10.0, so it is not. Empty, zero and
  // non-numeric answers do not count as newer.
  for (const Case& c : {Case{"8.9", 8.9f, false}, Case{"9.0", 8.9f, true}, Case{"8.90000002", 8.9f, true},
                        Case{"8.9", 9.0f, false}, Case{"0", 8.9f, false}, Case{"", 8.9f, false},
                        Case{"abc", 8.9f, false}, Case{"10", 9.95f, true}, Case{"10", 9.96f, false}}) {
    SCOPED_TRACE(std::string(c.server) + " vs " + std::to_string(c.client));
    EXPECT_EQ(IsNewerClientVersion(c.server, c.client), c.newer);
  }
  EXPECT_EQ(FormatClientVersion(8.9f), "8.9");
  EXPECT_EQ(UpdaterOrderText("Tracmon_V9.0.exe"), "Tracmon_V9.0.7z");
  EXPECT_EQ(UpdaterOrderText("Tracmon_V9.0.7z"), "Tracmon_V9.0.7z");
}

// The update page's flow against the demo server, up to the updater's start.
class ClientUpdateTest : public ::testing::Test {
 protected:
  // Without a listening port no test can reach the server, so port 0 ends the test here.
  void SetUp() override { ASSERT_NE(server_.port(), 0); }
  // Runs the page's download to its end, passing the events to the model.
  std::vector<int> download() {
    PipelineOptions options;
    options.server = server_.config();
    options.programFolder = program_.path();
    // The package has to stay an archive, because unpacking it is the updater's work.
    options.extract = false;
    options.attempts = 2;
    options.retryPause = std::chrono::milliseconds(10);
    pipeline_.Start(options, model_.DownloadItems());
    std::vector<int> codes;
    bool ended = false;
    // The wait gives up after 20 seconds without an event, so a stuck transfer ends in a wrong
    // code list instead of a hanging test.
    while (!ended && pipeline_.WaitForEvent(std::chrono::seconds(20))) {
      for (const PipelineEvent& e : pipeline_.TakeEvents()) {
        if (ended) break;  // what follows the end of the list (the worker's 204) is not the page's
        if (e.code != kTransferProgress) codes.push_back(e.code);
        // A true result from the model marks the end of the list; the events before it may have
        // changed the model's state.
        ended |= model_.OnEvent(e);
      }
    }
    return codes;
  }
  // Members are destroyed in reverse order, so the pipeline goes before the folder it writes to
  // and the server it reads from.
  DemoServer server_;
  TempFolder program_;
  ClientUpdateModel model_;
  DownloadPipeline pipeline_;
};

TEST_F(ClientUpdateTest, NewerVersionIsDownloadedCompleteBeforeTheUpdaterMayStart) {
  model_.Open(8.9f);
  EXPECT_EQ(model_.State(), ClientUpdateState::Checking);
  ServerApi api(server_.config());
  model_.Check(api, "SN", "EN");
  ASSERT_EQ(model_.State(), ClientUpdateState::Available);
  EXPECT_EQ(model_.OwnRecord().Version, "9.0");
  EXPECT_EQ(model_.Content(),
            "The software store installs makes without an outside archiver.\nThe client updates itself.");
  // No package is there yet, so the first call asks for a download; the same call at the end of
  // the test finds the complete package and asks for the updater.
  ASSERT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartDownload);
  EXPECT_EQ(model_.State(), ClientUpdateState::Downloading);
  // A good transfer gives 200, 203 and 208 for the item, then 209 for the end of the list.
  // Progress reports are left out by the helper.
  EXPECT_EQ(download(), (std::vector<int>{200, 203, 208, 209}));
  EXPECT_EQ(model_.State(), ClientUpdateState::Downloaded);
  EXPECT_EQ(model_.Progress(), 100);
  EXPECT_TRUE(fs::exists(model_.PackagePath(program_.path())));
  EXPECT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartUpdater);
}

TEST_F(ClientUpdateTest, AFailedDownloadNeverStartsTheUpdater) {
  for (const char* fault : {"notfound", "truncated"}) {
    SCOPED_TRACE(fault);
    // For "notfound" the text becomes {"Tracmon_V9.0.exe":"notfound"}, a fault that applies to
    // this one file.
    server_.setFaults(std::string(R"({"Tracmon_V9.0.exe":")") + fault + "\"}");
    model_.Open(8.9f);
    ServerApi api(server_.config());
    model_.Check(api, "SN", "EN");
    ASSERT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartDownload);
    // The failed item ends with 202 in place of 203 and 208.
    EXPECT_EQ(download(), (std::vector<int>{200, 202, 209}));
    // Back to what the page showed before, with the reason; Update starts the download again.
    EXPECT_EQ(model_.State(), ClientUpdateState::Available);
    EXPECT_NE(model_.Failure().find("The update could not be downloaded: "), std::string::npos) << model_.Failure();
    // Only the missing file has an HTTP error to report; the truncated one fails for another
    // reason.
    if (std::string(fault) == "notfound") EXPECT_NE(model_.Failure().find("HTTP status 404"), std::string::npos);
    // A leftover package would make the next Update start the updater instead of the download.
    EXPECT_FALSE(fs::exists(model_.PackagePath(program_.path())));
    EXPECT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartDownload);
    // Starting again clears the old reason, so the page does not show it beside a running
    // download.
    EXPECT_EQ(model_.Failure(), "");
    server_.setFaults("{}");
    EXPECT_EQ(download(), (std::vector<int>{200, 203, 208, 209}));
    EXPECT_EQ(model_.State(), ClientUpdateState::Downloaded);
    EXPECT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartUpdater);
    // The next round expects a download again, which a package still in place would prevent.
    fs::remove(model_.PackagePath(program_.path()));
  }
}

// The shell's arguments handed to the updater: a relative "--home" becomes absolute, nothing else
// changes.
TEST(UpdaterArguments, ARelativeHomeIsMadeAbsolute) {
  const std::vector<std::string> given = {"--windowed", "--home", "demo/folder", "--lang", "EN"};
  // A relative path depends on the working directory of the process that reads it, so it has to be
  // resolved here, before another process receives it.
  const std::vector<std::string> made = AbsoluteHomeArguments(given);
  ASSERT_EQ(made.size(), given.size());
  EXPECT_EQ(made[0], "--windowed");
  EXPECT_EQ(made[2], (fs::current_path() / "demo/folder").lexically_normal().string());
  EXPECT_EQ(made[4], "EN");
  EXPECT_EQ(AbsoluteHomeArguments({"--home", "/abs/x"}), (std::vector<std::string>{"--home", "/abs/x"}));
  // "--home" as the last argument has no value to resolve and has to pass through unchanged.
  EXPECT_EQ(AbsoluteHomeArguments({"--home"}), (std::vector<std::string>{"--home"}));
}

TEST_F(ClientUpdateTest, UpToDateUnreachableAndPresentPackage) {
  ServerApi api(server_.config());
  // The server offers 9.0, the same as this client, so there is nothing to download and Update has
  // no action.
  model_.Open(9.0f);
  model_.Check(api, "SN", "EN");
  EXPECT_EQ(model_.State(), ClientUpdateState::UpToDate);
  EXPECT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::None);

  ServerConfig unset = server_.config();
  // An empty host name counts as no server being set, whatever the other settings say.
  unset.host.clear();
  ServerApi none(unset);
  model_.Open(8.9f);
  model_.Check(none, "SN", "EN");
  EXPECT_EQ(model_.State(), ClientUpdateState::NoServer);

  // A package already in "download" is handed over without downloading again.
  model_.Open(8.9f);
  model_.Check(api, "SN", "EN");
  // The text is no archive; for Update the presence of the file is enough.
  WriteText(model_.PackagePath(program_.path()), "package");
  // Cleared so that the empty request list below speaks for Update alone.
  server_.clearRequests();
  EXPECT_EQ(model_.Update(program_.path()), ClientUpdateModel::Action::StartUpdater);
  EXPECT_TRUE(server_.requests().empty());
}

// The updater program in a temporary program folder: it waits for the shell, installs the package
// the safe way and starts the shell again with its arguments.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = program_.path();
    fs::create_directories(home_ + "Update");
    fs::copy_file(TORQWIN_UPDATER_PATH, home_ + "Update/Update.exe");
    WriteText(home_ + "logo/start.gif", "GIF89a");
    WriteText(home_ + "CHANGES.txt", "old\r\n");
    // The old version number stands here so that the tests can tell whether an install recorded
    // the new one.
    WriteText(home_ + "Config.xml", "<CONFIG><COMMON><VERSION VERSION=\"8.9\"/></COMMON></CONFIG>\n");
    // The "shell": records its arguments and ends.
    WriteText(home_ + "shell.sh", "#!/bin/sh\necho \"$@\" > \"" + home_ + "restarted.txt\"\n");
    fs::permissions(home_ + "shell.sh", fs::perms::owner_all);
  }
  void writePackage(const std::string& name, const std::vector<tools::ArchiveEntry>& entries) {
    fs::create_directories(DownloadFolder(home_));
    ASSERT_TRUE(tools::WriteSevenZip(DownloadFolder(home_) + name, entries));
  }
  // Starts the updater as the update page does, with a running stand-in for the shell that ends
  // only after the updater has been started.
  void runUpdater(const std::string& package, std::vector<std::string> shellArguments = {},
                  const std::string& version = "9.0") {
    // This process plays the running shell. Its process id goes to the updater, which has to wait
    // until it has ended.
    auto shell = platform::Process::Start("/bin/sleep", {"30"}, home_);
    ASSERT_TRUE(shell);
    UpdaterStart start;
    start.programFolder = home_;
    start.packageFileName = package;
    start.version = version;
    start.shellPath = home_ + "shell.sh";
    // Callers that pass no arguments get "--home" with the absolute test folder.
    start.shellArguments = shellArguments.empty() ? std::vector<std::string>{"--home", home_} : shellArguments;
    start.shellPid = shell->Pid();
    std::string error;
    ASSERT_TRUE(StartUpdater(start, &error)) << error;
    // The order file names the ".7z" form even if the package is an ".exe".
    EXPECT_EQ(ReadText(UpdateTempFolder(home_) + "temp.txt"), UpdaterOrderText(package));
    EXPECT_TRUE(fs::exists(UpdateTempFolder(home_) + "Update.exe"));
    EXPECT_TRUE(fs::exists(UpdateTempFolder(home_) + "start.gif"));
    EXPECT_FALSE(fs::exists(home_ + "restarted.txt"));  // it waits for the shell
    shell->Terminate();
    shell->WaitFor(5000);
    // The shell started again is the sign the updater has finished.
    for (int i = 0; i < 600 && ReadText(home_ + "restarted.txt").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  TempFolder program_;
  std::string home_;
};

TEST_F(UpdaterTest, InstallsThePackageAndRestartsTheShell) {
  // One entry replaces a file that exists, the other adds a new one in a subfolder.
  writePackage("Tracmon_V9.0.7z", {{"CHANGES.txt", "new\r\n"}, {"Update/notes.txt", "9.0"}});
  runUpdater("Tracmon_V9.0.7z");
  EXPECT_EQ(ReadText(home_ + "restarted.txt"), "--home " + home_ + "\n");
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "new\r\n");
  EXPECT_EQ(ReadText(home_ + "Update/notes.txt"), "9.0");
  // An installed package is removed from the download folder.
  EXPECT_FALSE(fs::exists(DownloadFolder(home_) + "Tracmon_V9.0.7z"));
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(home_ + "Config.xml"));
  EXPECT_EQ(settings.ReadString("COMMON\\VERSION", "VERSION", ""), "9.0");
}

// The own record "Client\\Tracmon_V9.1.exe": the page orders "Tracmon_V9.1.7z", the download kept the
// ".exe" name, and the updater installs whichever is there. A relative "--home" survives the
// restart.
TEST_F(UpdaterTest, InstallsAnExePackageAndKeepsARelativeHome) {
  // The name ends in ".exe" but the content is a 7z archive like that of the other packages.
  writePackage("Tracmon_V9.1.exe", {{"CHANGES.txt", "9.1\r\n"}});
  const std::string relative = fs::relative(home_, fs::current_path()).string();
  ASSERT_FALSE(fs::path(relative).is_absolute());
  // PackageFileName drops the "Client" folder and keeps the file name; a name it turns down would
  // become an empty text here.
  runUpdater(PackageFileName("Client\\Tracmon_V9.1.exe").value_or(""), {"--home", relative});
  EXPECT_EQ(ReadText(UpdateTempFolder(home_) + "temp.txt"), "Tracmon_V9.1.7z");
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "9.1\r\n");
  EXPECT_FALSE(fs::exists(DownloadFolder(home_) + "Tracmon_V9.1.exe"));
  std::string restarted = ReadText(home_ + "restarted.txt");
  ASSERT_EQ(restarted.rfind("--home /", 0), 0u) << restarted;
  // Cuts off "--home " (7 characters) and the newline that echo adds, together 8: "--home /a\n"
  // leaves "/a".
  restarted = restarted.substr(7, restarted.size() - 8);
  // Compared as folders and not as texts, because one folder can be written in several ways.
  EXPECT_TRUE(fs::equivalent(restarted, home_)) << restarted;
}

// With "PUBKEY" in the settings the updater installs only a package whose signature is valid.
TEST_F(UpdaterTest, TheUpdaterChecksTheSignatureBeforeUnpacking) {
  const test::SigningKey key = test::MakeSigningKey(home_, "key");
  // 64 hexadecimal digits are 32 bytes; any other length means the key could not be made.
  ASSERT_EQ(key.publicHex.size(), 64u);
  WriteText(home_ + "Config.xml",
            "<CONFIG><COMMON><VERSION VERSION=\"8.9\"/><SERVER PUBKEY=\"" + key.publicHex + "\"/></COMMON></CONFIG>\n");
  writePackage("Tracmon_V9.0.7z", {{"CHANGES.txt", "new\r\n"}});
  const std::string package = DownloadFolder(home_) + "Tracmon_V9.0.7z";
  // Missing signature: refused.
  runUpdater("Tracmon_V9.0.7z");
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "old\r\n");
  EXPECT_NE(ReadText(home_ + "Update/Update.log").find("The package signature is not valid"), std::string::npos);
  // Signed: installed.
  fs::remove(home_ + "restarted.txt");
  // The signature is made over the file itself and stored beside it with ".sig" added, where the
  // updater looks for it.
  ASSERT_EQ(std::system(("openssl pkeyutl -sign -inkey '" + key.pem + "' -rawin -in '" + package + "' -out '" +
                         package + ".sig'")
                            .c_str()),
            0);
  runUpdater("Tracmon_V9.0.7z");
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "new\r\n");
  EXPECT_FALSE(fs::exists(package + ".sig"));
}

// End to end: an own record "Client\\Tracmon_V9.1.exe" is checked, downloaded at its full address
// and installed by the updater, which records the new version.
TEST_F(UpdaterTest, AClientFolderPackageIsDownloadedAtItsAddressAndInstalled) {
  TempFolder served;
  // Inside the raw string the double backslash is JSON's escape for a single one, so the name is
  // Client\Tracmon_V9.1.exe. Joined to the main path it gives client/Client/Tracmon_V9.1.exe, the
  // place where the package is stored below.
  WriteText(served.path() + "catalogue.json",
            R"({"lists":{"4":[{"SoftwareUploadid":"401","SoftwareCode":"Tracmon","Version":"9.1",)"
            R"("FullPathFileName":"Client\\Tracmon_V9.1.exe","MainPath":"client/"}]},"infos":{"401":{"2":"9.1"}}})");
  fs::create_directories(served.path() + "files/client/Client");
  ASSERT_TRUE(
      tools::WriteSevenZip(served.path() + "files/client/Client/Tracmon_V9.1.exe", {{"CHANGES.txt", "9.1\r\n"}}));
  DemoServer server(served.path() + "catalogue.json", served.path() + "files");
  ASSERT_NE(server.port(), 0);

  ClientUpdateModel model;
  model.Open(8.9f);
  ServerApi api(server.config());
  model.Check(api, "SN", "EN");
  ASSERT_EQ(model.State(), ClientUpdateState::Available);
  ASSERT_EQ(model.Update(home_), ClientUpdateModel::Action::StartDownload);
  DownloadPipeline pipeline;
  PipelineOptions options;
  options.server = server.config();
  options.programFolder = home_;
  options.extract = false;
  pipeline.Start(options, model.DownloadItems());
  bool ended = false;
  while (!ended && pipeline.WaitForEvent(std::chrono::seconds(20))) {
    // Once the end has been seen, the short circuit keeps later events away from the model.
    for (const PipelineEvent& e : pipeline.TakeEvents()) ended = ended || model.OnEvent(e);
  }
  ASSERT_EQ(model.State(), ClientUpdateState::Downloaded) << model.Failure();
  const auto requests = server.requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "/myweb/client/Client/Tracmon_V9.1.exe"), requests.end());
  ASSERT_EQ(model.Update(home_), ClientUpdateModel::Action::StartUpdater);

  // The version comes from the server's record, so the settings must read 9.1 afterwards and not
  // the helper's default.
  runUpdater(PackageFileName(model.OwnRecord().FullPathFileName).value_or(""), {}, model.OwnRecord().Version);
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "9.1\r\n");
  EXPECT_FALSE(fs::exists(DownloadFolder(home_) + "Tracmon_V9.1.exe"));
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(home_ + "Config.xml"));
  EXPECT_EQ(settings.ReadString("COMMON\\VERSION", "VERSION", ""), "9.1");
}

TEST_F(UpdaterTest, AFailedInstallKeepsTheOldShellAndSaysWhy) {
  // The second entry points outside the program folder. The entry before it is harmless, yet it
  // must not be installed either: the package goes in as a whole or not at all.
  writePackage("Tracmon_V9.0.7z", {{"CHANGES.txt", "new\r\n"}, {"../escape.txt", "x"}});
  runUpdater("Tracmon_V9.0.7z");
  EXPECT_EQ(ReadText(home_ + "restarted.txt"), "--home " + home_ + "\n");
  EXPECT_EQ(ReadText(home_ + "CHANGES.txt"), "old\r\n");
  // The path ends in a separator, so the first parent_path only strips that and the second reaches
  // the folder above, where "../escape.txt" would land.
  EXPECT_FALSE(fs::exists(fs::path(home_).parent_path().parent_path() / "escape.txt"));
  EXPECT_NE(ReadText(home_ + "Update/Update.log").find("was not installed"), std::string::npos);
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(home_ + "Config.xml"));
  EXPECT_EQ(settings.ReadString("COMMON\\VERSION", "VERSION", ""), "8.9");
}

TEST_F(UpdaterTest, AMissingUpdaterIsReported) {
  fs::remove(home_ + "Update/Update.exe");
  // The shell's path and process id stay unset, since no process is to be started here.
  UpdaterStart start;
  start.programFolder = home_;
  start.packageFileName = "Tracmon_V9.0.7z";
  std::string error;
  EXPECT_FALSE(StartUpdater(start, &error));
  EXPECT_EQ(error, "The 'Update.exe' process could not be started!");
}

TEST(OnlineFolders, StartUpCleanUpRemovesBothFoldersButNoLinkTarget) {
  TempFolder program;
  TempFolder elsewhere;
  WriteText(elsewhere.path() + "keep.txt", "keep");
  WriteText(program.path() + "download/Scan_A.7z.part", "x");
  WriteText(program.path() + "Update_Temp/temp.txt", "x");
  // Deleting the download folder has to remove this link itself and not follow it into the other
  // folder.
  fs::create_directory_symlink(elsewhere.path(), program.path() + "download/link");
  EXPECT_TRUE(CleanOnlineFolders(program.path()));
  EXPECT_FALSE(fs::exists(program.path() + "download"));
  EXPECT_FALSE(fs::exists(program.path() + "Update_Temp"));
  EXPECT_EQ(ReadText(elsewhere.path() + "keep.txt"), "keep");
  EXPECT_TRUE(CleanOnlineFolders(program.path()));  // nothing left to do
}

}  // namespace
}  // namespace torqwin::core
