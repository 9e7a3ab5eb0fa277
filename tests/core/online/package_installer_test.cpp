/*
 * Packs small 7z archives, hands them to InstallArchive and reads the disk back to see what an
 * install changed. The fixture seeds one old make in a program folder and an empty folder beside
 * it, so that a refused, damaged or stopped package can be shown to have left both as they were.
 * Limits are tried on both sides of their boundary, and a move that fails halfway must be undone.
 * The last tests cover how the limits are read from the settings and which file names count as
 * installable.
 */
#include "core/online/package_installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/settings_store.h"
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
  // The seeded text is compared byte for byte in expectOldInstallIntact, so the two must change
  // together. The outside folder has to exist because fs::is_empty throws on a missing path.
  void SetUp() override {
    WriteText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt", "old version V1.00\r\n");
    fs::create_directories(outside());
  }
  std::string program() const { return root_.path() + "program/"; }
  std::string outside() const { return root_.path() + "outside/"; }
  // The archive is written next to the program and outside folders, in neither of them, so it
  // cannot disturb the checks made there. A failed write is reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value; the caller still gets the path. Calls that
  // keep the default name share one file.
  std::string archive(const std::vector<ArchiveEntry>& entries, const std::string& name = "pkg.7z") {
    const std::string path = root_.path() + name;
    std::string error;
    EXPECT_TRUE(tools::WriteSevenZip(path, entries, &error)) << error;
    return path;
  }
  // Nothing beside the program folder's own tree and no staging folder left.
  void expectOldInstallIntact() {
    EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt"), "old version V1.00\r\n");
    EXPECT_TRUE(fs::is_empty(outside()));
    // Only the top level of the program folder is scanned, where staging and backup folders would
    // stand. rfind with position 0 can match at the start of the name only, so it works as a
    // prefix test.
    for (const auto& e : fs::directory_iterator(program())) {
      EXPECT_EQ(e.path().filename().string().rfind(".install-", 0), std::string::npos) << e.path();
      EXPECT_EQ(e.path().filename().string().rfind(".replaced-", 0), std::string::npos) << e.path();
    }
    // This is where the climbing entries would land if resolved against the program folder:
    // program/../x and program/SCAN/../../x both name x in the root.
    EXPECT_FALSE(fs::exists(root_.path() + "x"));
  }
  TempFolder root_;
};

TEST_F(InstallerTest, InstallsFilesAndFoldersOverTheOldOnes) {
  // The modes are part of the test: one file has to keep its execute bit, another carries the
  // set-user-ID bit (04755) that must be dropped, and its "./" prefix must not end up in the
  // installed path.
  const std::string pkg = archive({
      {"SCAN/EUROPE/DEMO/EN", "", Kind::Folder, 0755},
      {"SCAN/EUROPE/DEMO/EN/EN.txt", "new version V1.10\r\n"},
      {"SCAN/EUROPE/KORSA/EN/MAKER.exe", "#!/bin/sh\n", Kind::File, 0755},
      {"./SCAN/EUROPE/KORSA/EN/EN.txt", "Korsa V2.00\r\n", Kind::File, 04755},
  });
  const InstallOutcome outcome = InstallArchive(pkg, program());
  ASSERT_EQ(outcome.result, InstallResult::Installed) << outcome.error;
  // The folder entry is counted too: one folder and three files make 4.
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

// Every case begins with a harmless entry that would overwrite the old make. An installer that
// wrote entries as it met them would leave "replaced" in EN.txt before reaching the bad one, so
// this shows that the whole archive is judged first.
TEST_F(InstallerTest, UnsafeOrDamagedArchivesInstallNothing) {
  const std::string good = "SCAN/EUROPE/DEMO/EN/EN.txt";
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
  };
  const std::vector<Case> cases = {
      {"dot-dot", {{good, "replaced"}, {"../x", "escaped"}}},
      {"dot-dot inside", {{good, "replaced"}, {"SCAN/../../x", "escaped"}}},
      {"absolute", {{good, "replaced"}, {root_.path() + "outside/abs", "escaped"}}},
      {"link then a file through it",
       {{good, "replaced"}, {"SCAN/link", outside(), Kind::Link}, {"SCAN/link/through", "escaped"}}},
      {"link alone", {{good, "replaced"}, {"SCAN/EUROPE/DEMO/EN/MAKER.exe", "/bin/sh", Kind::Link}}},
  };
  // The program folder is not reset between cases, so a case that leaves something behind also
  // fails those after it; the trace names the case.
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
  const std::string bytes = ReadText(pkg);
  // In turn: half of the archive, all but its last byte, 30 bytes overwritten from offset 40
  // (behind the 32-byte 7z start header), plain text, and an empty file. The replacement works on
  // a copy, so bytes stays whole.
  const std::vector<std::string> damaged = {
      bytes.substr(0, bytes.size() / 2),
      bytes.substr(0, bytes.size() - 1),
      std::string(bytes).replace(40, 30, std::string(30, '\xAA')),
      "not an archive at all",
      "",
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    // The same path is overwritten in each round, which is why the good archive was read into
    // memory beforehand.
    WriteText(pkg, damaged[i]);
    EXPECT_EQ(InstallArchive(pkg, program()).result, InstallResult::Failed);
    expectOldInstallIntact();
    // b.txt is new in this archive, so expectOldInstallIntact would not notice it.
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
  // The archive holds exactly 2 files and 200 bytes. Both limits are inclusive: 2/200 passes,
  // while one entry less or one byte less is refused.
  for (const Case& c : {Case{2, 200, InstallResult::Installed}, Case{1, 200, InstallResult::Failed},
                        Case{2, 199, InstallResult::Failed}}) {
    SCOPED_TRACE(std::to_string(c.entries) + "/" + std::to_string(c.bytes));
    // The first round installs these files. Without the removal they would still be there when the
    // later rounds check that b.txt is absent.
    fs::remove(program() + "a.txt");
    fs::remove(program() + "b.txt");
    // The braces fill the first two members of InstallLimits by position, so their order there
    // matters; the null pointer means that no stop flag is passed.
    EXPECT_EQ(InstallArchive(pkg, program(), nullptr, {c.entries, c.bytes}).result, c.expected);
    EXPECT_EQ(fs::exists(program() + "b.txt"), c.expected == InstallResult::Installed);
    if (c.expected == InstallResult::Failed) expectOldInstallIntact();
  }
}

// A move into place that fails midway (a file onto a folder that holds files) puts back every
// file already moved and removes every folder made: the old make is complete, and the message
// names the file and says why.
TEST_F(InstallerTest, AMoveThatFailsMidwayLeavesTheOldMakeComplete) {
  // WriteText makes the parent folders, so b.txt becomes a folder that is not empty, which a file
  // cannot be renamed onto.
  WriteText(program() + "SCAN/EUROPE/DEMO/EN/b.txt/kept.txt", "in the way");
  // The order of the entries matters. When b.txt fails, the AAA folder has been made and EN.txt
  // replaced, so the undo has both a new folder to remove and an old file to put back, while c.txt
  // is still waiting.
  const std::string pkg = archive({
      {"SCAN/EUROPE/DEMO/AAA/new.txt", "a new folder, moved first"},
      {"SCAN/EUROPE/DEMO/EN/EN.txt", "new version V1.10\r\n"},
      {"SCAN/EUROPE/DEMO/EN/b.txt", "cannot replace a folder"},
      {"SCAN/EUROPE/DEMO/EN/c.txt", "never reached"},
  });
  const InstallOutcome outcome = InstallArchive(pkg, program());
  ASSERT_EQ(outcome.result, InstallResult::Failed);
  EXPECT_NE(outcome.error.find("cannot replace SCAN/EUROPE/DEMO/EN/b.txt: "), std::string::npos) << outcome.error;
  EXPECT_NE(outcome.error.find("the old files are kept"), std::string::npos) << outcome.error;
  expectOldInstallIntact();
  EXPECT_FALSE(fs::exists(program() + "SCAN/EUROPE/DEMO/AAA"));
  EXPECT_FALSE(fs::exists(program() + "SCAN/EUROPE/DEMO/EN/c.txt"));
  EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/b.txt/kept.txt"), "in the way");

  // Once the way is clear the same archive installs completely.
  fs::remove_all(program() + "SCAN/EUROPE/DEMO/EN/b.txt");
  // This also shows that the failed attempt left nothing behind that blocks a second one.
  ASSERT_EQ(InstallArchive(pkg, program()).result, InstallResult::Installed);
  EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt"), "new version V1.10\r\n");
  EXPECT_EQ(ReadText(program() + "SCAN/EUROPE/DEMO/EN/c.txt"), "never reached");
}

// Archive bombs: a small archive that unpacks to more than the ratio allows, or more than the
// free space less the reserve, is refused before anything is written.
TEST_F(InstallerTest, UnpackRatioAndFreeSpaceAreCheckedBeforeWriting) {
  const std::string pkg = archive({{"SCAN/EUROPE/DEMO/EN/EN.txt", std::string(4 << 20, '\0')}});
  const int64_t packed = static_cast<int64_t>(fs::file_size(pkg));
  const int64_t unpacked = 4 << 20;
  // Without this the first case below would prove nothing: a ratio of 200 is refused only if the
  // archive really unpacks to more than 200 times its size.
  ASSERT_GT(unpacked / packed, 200) << "the zeros compress far below 1/200";
  // Division rounded up. If the archive had 1000 bytes, 4194304 unpacked bytes would give 4195:
  // 4195 times 1000 covers them, 4194 times 1000 does not.
  const int64_t exact = (unpacked + packed - 1) / packed;  // the least ratio that lets it through
  struct Case {
    int64_t ratio;
    InstallResult expected;
  };
  for (const Case& c : {Case{200, InstallResult::Failed}, Case{exact - 1, InstallResult::Failed},
                        Case{exact, InstallResult::Installed}}) {
    SCOPED_TRACE(c.ratio);
    WriteText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt", "old version V1.00\r\n");
    InstallLimits limits;
    limits.maxRatio = c.ratio;
    const InstallOutcome outcome = InstallArchive(pkg, program(), nullptr, limits);
    EXPECT_EQ(outcome.result, c.expected) << outcome.error;
    if (c.expected == InstallResult::Failed) {
      EXPECT_NE(outcome.error.find("times its own size"), std::string::npos) << outcome.error;
      expectOldInstallIntact();
    }
  }

  // The free space: the reserve is kept free (a margin for what else the machine writes).
  const int64_t available = static_cast<int64_t>(fs::space(program()).available);
  // With this reserve, the unpacked size plus the reserve equals the available space less the
  // margin: 64 MiB to spare in the first round, 64 MiB too much in the second. The wide margin
  // absorbs what other programs write or free between the measurement and the install.
  for (const int64_t margin : {int64_t{64} << 20, -(int64_t{64} << 20)}) {
    SCOPED_TRACE(margin);
    // Puts back the old text, which an install in an earlier round has replaced with zeros;
    // expectOldInstallIntact needs it.
    WriteText(program() + "SCAN/EUROPE/DEMO/EN/EN.txt", "old version V1.00\r\n");
    InstallLimits limits;
    // The ratio just lets the archive through, so only the free space can decide the result.
    limits.maxRatio = exact;
    limits.freeSpaceReserve = available - unpacked - margin;
    const InstallOutcome outcome = InstallArchive(pkg, program(), nullptr, limits);
    if (margin > 0) {
      EXPECT_EQ(outcome.result, InstallResult::Installed) << outcome.error;
    } else {
      EXPECT_EQ(outcome.result, InstallResult::Failed);
      EXPECT_NE(outcome.error.find("not enough free space"), std::string::npos) << outcome.error;
      expectOldInstallIntact();
    }
  }
}

TEST(InstallerLimits, ReadFromTheServerSettings) {
  TempFolder folder;
  WriteText(folder.path() + "Config.xml", "<CONFIG/>\n");
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(folder.path() + "Config.xml"));
  // With nothing set the defaults apply: a ratio of 200 and a reserve of 256 MiB.
  InstallLimits limits = ReadInstallLimits(&settings);
  EXPECT_EQ(limits.maxRatio, 200);
  EXPECT_EQ(limits.freeSpaceReserve, int64_t{256} << 20);
  // The reserve is written in MiB and held in bytes, so "1024" becomes 1024 << 20, which is 1 GiB.
  settings.WriteString("COMMON\\SERVER", "MAXUNPACKRATIO", "50");
  settings.WriteString("COMMON\\SERVER", "FREESPACERESERVE", "1024");
  limits = ReadInstallLimits(&settings);
  EXPECT_EQ(limits.maxRatio, 50);
  EXPECT_EQ(limits.freeSpaceReserve, int64_t{1024} << 20);
  // Text that is no number and a negative value both lead back to the defaults, not to the 50 and
  // 1024 read just before.
  settings.WriteString("COMMON\\SERVER", "MAXUNPACKRATIO", "many");
  settings.WriteString("COMMON\\SERVER", "FREESPACERESERVE", "-5");
  limits = ReadInstallLimits(&settings);
  EXPECT_EQ(limits.maxRatio, 200);
  EXPECT_EQ(limits.freeSpaceReserve, int64_t{256} << 20);
}

TEST_F(InstallerTest, ALinkAlreadyInTheProgramFolderIsNotFollowed) {
  fs::create_directories(program() + "SCAN/ASIA");
  // The link leads from inside the program folder to the outside one. Following it would create
  // EN/EN.txt there, and the check that the outside folder is empty would fail.
  fs::create_directory_symlink(outside(), program() + "SCAN/ASIA/HOKU");
  const std::string pkg = archive({{"SCAN/ASIA/HOKU/EN/EN.txt", "through a link"}});
  EXPECT_EQ(InstallArchive(pkg, program()).result, InstallResult::Failed);
  expectOldInstallIntact();
}

TEST_F(InstallerTest, AStopInstallsNothing) {
  const std::string pkg = archive({{"SCAN/EUROPE/DEMO/EN/EN.txt", "replaced"}});
  // The flag is set before the call, so this covers a stop that is seen from the start. It is
  // reported as Stopped, which callers can tell from Failed.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(InstallArchive(pkg, program(), &stop).result, InstallResult::Stopped);
  expectOldInstallIntact();
}

TEST(InstallerName, OnlySevenZipNamesAreExtracted) {
  EXPECT_TRUE(IsInstallableArchiveName("/p/download/Scan_A_V1.7z"));
  // A bare extension with no name before it does not count as an archive name.
  EXPECT_FALSE(IsInstallableArchiveName(".7z"));
  EXPECT_FALSE(IsInstallableArchiveName("/p/download/Scan_A_V1.zip"));
}

}  // namespace
}  // namespace torqwin::core
