// The private temporary folder, folder-tree deletion that never follows a link, and atomic saves
// that keep a file's permission bits; each on a folder made for the case.
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

// Reads the bits of the entry itself: lstat does not follow a link, so a planted link cannot pass
// with its target's mode. A path that is missing leaves the zeroed struct as it was and gives 0,
// which matches no expected mode.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  // The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0700
  // also fails when one of those is set.
  return st.st_mode & 07777;
}

class PathsTest : public ::testing::Test {
 protected:
  // Points TMPDIR at a new folder, so the temporary folder under test is made inside it and not
  // among the user's real files. The new folder must be made first, since temp_directory_path
  // itself reads TMPDIR.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "paths-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so tmpl holds the real path only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    const char* old = std::getenv("TMPDIR");
    // Copied into a string, because the setenv below may invalidate the pointer getenv gave.
    oldTmp_ = old ? old : "";
    // Tells an unset TMPDIR from an empty one; oldTmp_ is empty in both cases.
    hadTmp_ = old != nullptr;
    ::setenv("TMPDIR", root_.c_str(), 1);
    mine_ = root_ / ("Torqwin-" + std::to_string(::getuid()));
  }
  void TearDown() override {
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    // The error-code overload does not throw, and remove_all deletes links without entering their
    // targets.
    fs::remove_all(root_, ec);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next step. An existing file is overwritten.
  void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

  fs::path root_;
  // Where the temporary folder is expected, without a closing slash. SetUp only builds the name,
  // so a test can plant something else there first.
  fs::path mine_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(PathsTest, TempFolderIsTheUsersOwnWithModeSevenHundred) {
  std::string message;
  const std::string folder = platform::PrepareTempFolder(&message);
  EXPECT_EQ(folder, mine_.string() + "/");
  EXPECT_EQ(platform::GetTempFolder(), folder);
  EXPECT_TRUE(message.empty()) << message;
  EXPECT_EQ(modeOf(mine_), 0700u);

  // Left by an earlier run with wider bits: taken again and closed to others.
  ::chmod(mine_.c_str(), 0755);
  EXPECT_EQ(platform::PrepareTempFolder(&message), folder);
  EXPECT_TRUE(message.empty()) << message;
  EXPECT_EQ(modeOf(mine_), 0700u);
}

TEST_F(PathsTest, PlantedTempFolderIsRefusedAndAFreshPrivateOneUsed) {
  const fs::path victim = root_ / "victim";
  fs::create_directories(victim);
  touch(victim / "keep.txt");
  struct Case {
    const char* what;
    // Run inside the loop and not when the table is built, since all cases plant at the same path.
    std::function<void()> plant;
    const char* reason;
  } cases[] = {
      {"link", [&] { fs::create_directory_symlink(victim, mine_); }, "it is a link"},
      {"file", [&] { touch(mine_); }, "it is not a folder"},
      {"someone else's folder",
       [&] {
         fs::create_directory(mine_);
         ASSERT_EQ(::chown(mine_.c_str(), ::getuid() + 4242, ::getgid()), 0);
       },
       "belongs to user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the super-user can give a folder to someone else.
    if (std::string(c.what) == "someone else's folder" && ::getuid() != 0) continue;
    std::error_code ec;
    // Clears what the previous case planted, or creating the next entry would fail. For a link
    // this removes the link and leaves the victim folder alone.
    fs::remove(mine_, ec);
    c.plant();
    std::string message;
    const std::string folder = platform::PrepareTempFolder(&message);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(mine_.string()), std::string::npos) << message;
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, mine_.string() + "/");
    // rfind from position 0 is a prefix test: for "Torqwin-1000" the replacement must be named
    // "Torqwin-1000-" and something more.
    EXPECT_EQ(folder.rfind(mine_.string() + "-", 0), 0u) << folder;
    // For a folder ending in a slash, parent_path only drops that slash. With it, a link would be
    // resolved and is_symlink would miss it.
    EXPECT_TRUE(fs::is_directory(folder) && !fs::is_symlink(fs::path(folder).parent_path()));
    EXPECT_EQ(modeOf(fs::path(folder).parent_path()), 0700u);
    EXPECT_EQ(platform::GetTempFolder(), folder);
    EXPECT_TRUE(platform::DeleteFolderTree(folder));
  }
  EXPECT_TRUE(fs::exists(victim / "keep.txt"));
}

TEST_F(PathsTest, TreeDeletionNeverFollowsALink) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside / "deep");
  touch(outside / "deep" / "precious.txt");
  touch(outside / "file.txt");

  const fs::path tree = root_ / "tree";
  fs::create_directories(tree / "sub" / "subsub");
  touch(tree / "a.txt");
  touch(tree / "sub" / "subsub" / "b.txt");
  fs::create_directory_symlink(outside, tree / "sub" / "to-folder");
  fs::create_symlink(outside / "file.txt", tree / "to-file");
  // The target does not exist, so a check that follows links would report this entry as absent,
  // yet it must go before its folder can be removed.
  fs::create_symlink(root_ / "nowhere", tree / "dangling");

  EXPECT_TRUE(platform::DeleteFolderTree(tree.string() + "/"));
  // symlink_status looks at the entry itself, so even a dangling link left at this path would
  // count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));
  EXPECT_TRUE(fs::exists(outside / "file.txt"));

  // The folder given is itself a link: refused, and nothing behind it is touched.
  const fs::path link = root_ / "link";
  fs::create_directory_symlink(outside, link);
  EXPECT_FALSE(platform::DeleteFolderTree(link.string()));
  // A closing slash makes the system resolve the link to its folder, so the refusal has to hold
  // for this spelling too.
  EXPECT_FALSE(platform::DeleteFolderTree(link.string() + "/"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));
}

TEST_F(PathsTest, AtomicSaveKeepsTheFilesPermissionBits) {
  const fs::path file = root_ / "Config.xml";
  touch(file, "old");
  // None of these equals 0644, the mode a new file gets below, so a save that swaps in a new file
  // without carrying the bits over fails here.
  for (mode_t mode : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    ::chmod(file.c_str(), mode);
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "new"));
    EXPECT_EQ(modeOf(file), mode);
  }
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(file.string(), text));
  EXPECT_EQ(text, "new");

  // A new file: 0644 less the umask.
  const mode_t mask = ::umask(022);
  // The umask belongs to the whole process, so it is set to 022 just for this save: 0644 less 022
  // stays 0644, while 077 would give 0600.
  ASSERT_TRUE(platform::WriteFileAtomically((root_ / "new.txt").string(), "n"));
  ::umask(mask);
  EXPECT_EQ(modeOf(root_ / "new.txt"), 0644u);
}

// Which folder the shell runs on: "--home", then TORQWIN_HOME, then the user's data folder when
// the executable is installed beside its template, then the executable's own folder.
class ProgramFolderChoiceTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    for (const char* name : {"TORQWIN_HOME", "XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // An empty optional records that the variable was unset, so TearDown removes it again
      // instead of setting it to an empty text.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", (root_ / "user").c_str(), 1);
    // An installed layout: <root>/usr/bin/torqwin beside <root>/usr/share/torqwin/demo/.
    installedExe_ = (root_ / "usr/bin/torqwin").string();
    fs::create_directories(root_ / "usr/bin");
    // Only folders are made, no executable: this template folder is what makes installedExe_ count
    // as installed, and buildExe_ gets none.
    fs::create_directories(fs::path(installedExe_).parent_path() / platform::kTemplateFromExecutable);
    buildExe_ = (root_ / "build/src/ui/app/torqwin").string();
    fs::create_directories(root_ / "build/src/ui/app");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    PathsTest::TearDown();
  }
  // Takes the arguments without the program name, which is put in front as argv[0]. The array has
  // no closing null pointer, so the count is its only bound.
  platform::ProgramFolderChoice choose(std::vector<const char*> args, const std::string& exe) {
    args.insert(args.begin(), "torqwin");
    return platform::ChooseProgramFolder(static_cast<int>(args.size()), args.data(), exe);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::string installedExe_;
  std::string buildExe_;
};

TEST_F(ProgramFolderChoiceTest, OptionThenEnvironmentThenUserDataThenExecutableFolder) {
  using Source = platform::ProgramFolderSource;
  const std::string userData = (root_ / "user/.local/share/Torqwin/").string();
  const std::string templ =
      (fs::path(installedExe_).parent_path() / platform::kTemplateFromExecutable).lexically_normal().string() + "/";
  const std::string option = (root_ / "opt-home/").string();
  const std::string env = (root_ / "env-home/").string();

  // Installed: the user's data folder, with the template to fill it from.
  auto c = choose({}, installedExe_);
  EXPECT_EQ(c.source, Source::UserData);
  EXPECT_EQ(c.folder, userData);
  EXPECT_EQ(c.templateFolder, templ);

  // A build tree (no template beside the executable): the executable's folder, as before.
  c = choose({}, buildExe_);
  EXPECT_EQ(c.source, Source::Executable);
  EXPECT_EQ(c.folder, (root_ / "build/src/ui/app/").string());
  EXPECT_TRUE(c.templateFolder.empty());

  // TORQWIN_HOME wins over the user's data folder; "--home" wins over both. Neither is filled.
  ::setenv("TORQWIN_HOME", env.c_str(), 1);
  c = choose({}, installedExe_);
  EXPECT_EQ(c.source, Source::Environment);
  EXPECT_EQ(c.folder, env);
  EXPECT_TRUE(c.templateFolder.empty());
  // TORQWIN_HOME is still set here, so the option really competes with it; "--demo" in front shows
  // that the option need not come first.
  c = choose({"--demo", "--home", option.c_str()}, installedExe_);
  EXPECT_EQ(c.source, Source::CommandLine);
  EXPECT_EQ(c.folder, option);
  EXPECT_TRUE(c.templateFolder.empty());
  // "--home" without its folder is no choice at all.
  ::unsetenv("TORQWIN_HOME");
  EXPECT_EQ(choose({"--home"}, installedExe_).source, Source::UserData);
}

TEST_F(ProgramFolderChoiceTest, UserDataFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
  const struct {
    const char* xdg;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {nullptr, (root_ / "user/.local/share/Torqwin/").string()},
      {"", (root_ / "user/.local/share/Torqwin/").string()},
      {"relative/data", (root_ / "user/.local/share/Torqwin/").string()},  // invalid: ignored
      {"/srv/data", "/srv/data/Torqwin/"},
      {"/srv/data/", "/srv/data/Torqwin/"},
  };
  for (const auto& c : cases) {
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    // Checked both directly and through the whole choice, which reaches the user's data folder
    // because SetUp unset TORQWIN_HOME and the executable has its template.
    EXPECT_EQ(platform::UserDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(choose({}, installedExe_).folder, c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
