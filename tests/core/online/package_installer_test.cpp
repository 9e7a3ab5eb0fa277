/*
 * Feeds built archives to InstallArchive and checks that an install happens completely or not at
 * all. The tests write an archive beside a small program folder, install it and compare the
 * outcome with the disk: the old make, an outside folder that has to stay empty, and leftover
 * staging folders. The refused inputs cover escaping paths, links, damaged bytes, exceeded limits
 * and a stop request. A last test checks which file names count as installable.
 */
#include "core/online/package_installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "online_test_support.h"
#include "seven_zip_writer.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempFolder;
using test::WriteText;
using tools::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

// A program folder with an installed make, and a place outside it that nothing may touch.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt", "old version V1.00\r\n");
    fs::create_directories(outside());
  }
  // program and outside are siblings below root_, so an entry ../x that escaped would land in
  // root_/x, where expectOldInstallIntact looks.
  std::string program() const { return root_.path() + "program/"; }
  std::string outside() const { return root_.path() + "outside/"; }
  std::string archive(const std::vector<ArchiveEntry>& entries, const std::string& name = "pkg.7z") {
    const std::string path = root_.path() + name;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(tools::WriteSevenZip(path, entries, &error)) << error;
    return path;
  }
  // Nothing beside the program folder's own tree and no staging folder left.
  void expectOldInstallIntact() {
    EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt"), "old version V1.00\r\n");
    EXPECT_TRUE(fs::is_empty(outside()));
    for (const auto& e : fs::directory_iterator(program())) {
      // rfind with position 0 matches only at the start of the name, so npos means it does not
      // begin with .install-.
      EXPECT_EQ(e.path().filename().string().rfind(".install-", 0), std::string::npos) << e.path();
    }
    EXPECT_FALSE(fs::exists(root_.path() + "x"));
  }
  TempFolder root_;
};

TEST_F(InstallerTest, InstallsFilesAndFoldersOverTheOldOnes) {
  // The first two entries meet what is already installed; the others create a new make. The ./
  // prefix must not get an entry refused, and mode 04755 has to lose its set-user-ID bit on the
  // way.
  const std::string pkg = archive({
      {"SCAN/EUROPE/DEMO/EN", "", Kind::Folder, 0755},
      {"SCAN/EUROPE/DEMO/EN/EN.txt", "new version V1.10\r\n"},
      {"SCAN/EUROPE/KORSA/EN/MAKER.exe", "#!/bin/sh\n", Kind::File, 0755},
      {"./SCAN/EUROPE/KORSA/EN/EN.txt", "Korsa V2.00\r\n", Kind::File, 04755},
  });
  const InstallOutcome outcome = InstallArchive(pkg, program());
  ASSERT_EQ(outcome.result, InstallResult::Installed) << outcome.error;
  EXPECT_EQ(outcome.entries, 4);
  EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt"), "new version V1.10\r\n");
  EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/KORSA/EN/EN.txt"), "Korsa V2.00\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((program() + "SCAN/EUROPE/KORSA/EN/MAKER.exe").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);  // the diagnostic program stays runnable
  ASSERT_EQ(::stat((program() + "SCAN/EUROPE/KORSA/EN/EN.txt").c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_ISUID);
  EXPECT_TRUE(fs::is_empty(outside()));
}

TEST_F(InstallerTest, UnsafeOrDamagedArchivesInstallNothing) {
  // Every case starts with this valid entry, so a partial install would show as the text
  // "replaced" in the old make's file.
  const std::string good = "SCAN/EUROPE/DEMO/EN/EN.txt";
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
  };
  // SCAN/../../x climbs out of the program folder to the same place as ../x. In the last case
  // nothing passes through the link, so a link entry is refused for itself.
  const std::vector<Case> cases = {
      {"dot-dot", {{good, "replaced"}, {"../x", "escaped"}}},
      {"dot-dot inside", {{good, "replaced"}, {"SCAN/../../x", "escaped"}}},
      {"absolute", {{good, "replaced"}, {root_.path() + "outside/abs", "escaped"}}},
      {"link then a file through it",
       {{good, "replaced"}, {"SCAN/link", outside(), Kind::Link}, {"SCAN/link/through", "escaped"}}},
      {"link alone", {{good, "replaced"}, {"SCAN/EUROPE/DEMO/EN/MAKER.exe", "/bin/sh", Kind::Link}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallOutcome outcome = InstallArchive(archive(c.entries), program());
    EXPECT_EQ(outcome.result, InstallResult::Failed);
    EXPECT_FALSE(outcome.error.empty());
    expectOldInstallIntact();
  }
}

TEST_F(InstallerTest, CorruptOrCutArchivesInstallNothing) {
  const std::string pkg = archive({{"SCAN/EUROPE/DEMO/EN/EN.txt", std::string(20000, 'n')}, {"b.txt", "b"}});
  // The good bytes are kept in memory because the loop writes each damaged form over the same
  // file.
  const std::string bytes = ReadText(pkg);
  // The 30 bytes are overwritten from offset 40, behind the 32-byte start header of a 7z file, so
  // that damage is not visible from the signature.
  const std::vector<std::string> damaged = {
      bytes.substr(0, bytes.size() / 2),
      bytes.substr(0, bytes.size() - 1),
      std::string(bytes).replace(40, 30, std::string(30, '\xAA')),
      "not an archive at all",
      "",
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteText(pkg, damaged[i]);
    EXPECT_EQ(InstallArchive(pkg, program()).result, InstallResult::Failed);
    expectOldInstallIntact();
    EXPECT_FALSE(fs::exists(program() + "b.txt"));
  }
  EXPECT_EQ(InstallArchive(root_.path() + "missing.7z", program()).result, InstallResult::Failed);
}

TEST_F(InstallerTest, EntryAndSizeLimitsAtTheirBoundary) {
  const std::string pkg = archive({{"a.txt", std::string(100, 'a')}, {"b.txt", std::string(100, 'b')}});
  struct Case {
    int64_t entries, bytes;
    InstallResult expected;
  };
  // The archive holds 2 entries of 100 bytes each, so limits of 2 and 200 are just met and pass;
  // one less in either fails.
  for (const Case& c : {Case{2, 200, InstallResult::Installed}, Case{1, 200, InstallResult::Failed},
                        Case{2, 199, InstallResult::Failed}}) {
    SCOPED_TRACE(std::to_string(c.entries) + "/" + std::to_string(c.bytes));
    // Removes what an earlier pass installed, so that b.txt tells about this pass alone.
    fs::remove(program() + "a.txt");
    fs::remove(program() + "b.txt");
    EXPECT_EQ(InstallArchive(pkg, program(), nullptr, {c.entries, c.bytes}).result, c.expected);
    EXPECT_EQ(fs::exists(program() + "b.txt"), c.expected == InstallResult::Installed);
    if (c.expected == InstallResult::Failed) expectOldInstallIntact();
  }
}

TEST_F(InstallerTest, ALinkAlreadyInTheProgramFolderIsNotFollowed) {
  fs::create_directories(program() + "SCAN/ASIA");
  fs::create_directory_symlink(outside(), program() + "SCAN/ASIA/HOKU");
  // The entry's name is an ordinary path; only the link on disk would lead it outside, so existing
  // folders on the way matter too.
  const std::string pkg = archive({{"SCAN/ASIA/HOKU/EN/EN.txt", "through a link"}});
  EXPECT_EQ(InstallArchive(pkg, program()).result, InstallResult::Failed);
  expectOldInstallIntact();
}

TEST_F(InstallerTest, AStopInstallsNothing) {
  const std::string pkg = archive({{"SCAN/EUROPE/DEMO/EN/EN.txt", "replaced"}});
  // The flag is set before the call, and the outcome has to be Stopped rather than Failed.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(InstallArchive(pkg, program(), &stop).result, InstallResult::Stopped);
  expectOldInstallIntact();
}

TEST(InstallerName, OnlySevenZipNamesAreExtracted) {
  EXPECT_TRUE(IsInstallableArchiveName("/p/download/Scan_A_V1.7z"));
  // A bare extension with no name before it does not count.
  EXPECT_FALSE(IsInstallableArchiveName(".7z"));
  EXPECT_FALSE(IsInstallableArchiveName("/p/download/Scan_A_V1.zip"));
}

}  // namespace
}  // namespace torqwin::core
