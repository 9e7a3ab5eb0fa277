// The private temporary folder, folder-tree deletion that never follows a link, and atomic saves
// that keep a file's permission bits; each on a folder made for the case.
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "paths-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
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
    fs::remove_all(root_, ec);
  }
  void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

  fs::path root_;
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
    fs::remove(mine_, ec);
    c.plant();
    std::string message;
    const std::string folder = platform::PrepareTempFolder(&message);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(mine_.string()), std::string::npos) << message;
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, mine_.string() + "/");
    EXPECT_EQ(folder.rfind(mine_.string() + "-", 0), 0u) << folder;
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
  fs::create_symlink(root_ / "nowhere", tree / "dangling");

  EXPECT_TRUE(platform::DeleteFolderTree(tree.string() + "/"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));
  EXPECT_TRUE(fs::exists(outside / "file.txt"));

  // The folder given is itself a link: refused, and nothing behind it is touched.
  const fs::path link = root_ / "link";
  fs::create_directory_symlink(outside, link);
  EXPECT_FALSE(platform::DeleteFolderTree(link.string()));
  EXPECT_FALSE(platform::DeleteFolderTree(link.string() + "/"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));
}

TEST_F(PathsTest, AtomicSaveKeepsTheFilesPermissionBits) {
  const fs::path file = root_ / "Config.xml";
  touch(file, "old");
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
  ASSERT_TRUE(platform::WriteFileAtomically((root_ / "new.txt").string(), "n"));
  ::umask(mask);
  EXPECT_EQ(modeOf(root_ / "new.txt"), 0644u);
}

}  // namespace
