/*
 * Exercises the settings store against real XML files in a temporary folder: reads with defaults,
 * writes that save at once, and what remains after a save fails. The usual path is to write a
 * document, Load it, call a Read or Write, then compare the file's bytes or a second store loaded
 * afresh, because the first store's answers would not show what reached the disk. Text encoding,
 * code page and the global store are process-wide, so a test that changes the first two has to put
 * them back to 0.
 */
#include "core/settings/settings_store.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/settings/text_encoding.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using torqwin::core::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of the binary apart and the test name keeps tests apart,
    // giving for example h1-settings-4321-ReadOnlyFileIsNotReplaced.
    dir_ = fs::temp_directory_path() / ("h1-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Config.xml").string();
  }
  void TearDown() override {
    // Runs even after a failed ASSERT has left the test body early, so the next test starts with
    // encoding 0.
    torqwin::core::SetDatabaseTextEncoding(0);
    fs::remove_all(dir_);
  }
  void writeFile(const std::string& text) { ASSERT_TRUE(torqwin::platform::WriteFileAtomically(path_, text)); }
  std::string readFile() {
    std::string s;
    torqwin::platform::ReadWholeFile(path_, s);
    return s;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsStoreTest, RootOfAnyNameAndValueRules) {
  writeFile(
      "<?xml version=\"1.0\"?>\n<Whatever_Root>\n"
      "  <COMMON>\n"
      "    <LANGUAGE CURMODE=\"\"/>\n"
      "    <SYSTEM UNITMODE=\"abc\" SCREENMODE=\"1\" NEG=\"-7\" PART=\"12xy\"/>\n"
      "    <SYSTEM UNITMODE=\"1\"/>\n"
      "    <DIAGNOSIS/>\n"
      "  </COMMON>\n"
      "</Whatever_Root>\n");
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  EXPECT_TRUE(store.HasRoot());
  EXPECT_EQ(store.ReadString("COMMON\\LANGUAGE", "CURMODE", "EN"), "EN");  // empty -> default
  // The 0 proves two rules: the second SYSTEM with UNITMODE 1 is not consulted, and a value that
  // is present but has no leading digits reads as 0, not as the default 5.
  EXPECT_EQ(store.ReadInt("COMMON\\SYSTEM", "UNITMODE", 5), 0);            // first SYSTEM, "abc"
  EXPECT_EQ(store.ReadInt("COMMON\\SYSTEM", "SCREENMODE", 0), 1);
  EXPECT_EQ(store.ReadInt("COMMON\\SYSTEM", "NEG", 0), -7);
  EXPECT_EQ(store.ReadInt("COMMON\\SYSTEM", "PART", 0), 12);
  EXPECT_EQ(store.ReadInt("COMMON\\DIAGNOSIS", "PRINTWAY", 2), 2);  // missing attribute
  EXPECT_EQ(store.ReadInt("COMMON\\NOPE\\DEEPER", "X", -3), -3);    // missing element
  // The root's own name is never part of a key.
  EXPECT_EQ(store.ReadString("Whatever_Root\\COMMON\\SYSTEM", "SCREENMODE", "d"), "d");
}

TEST_F(SettingsStoreTest, WriteCreatesMissingElementsAndSavesAtOnce) {
  writeFile("<Config><COMMON><LANGUAGE CURMODE=\"DE\"/></COMMON></Config>");
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  ASSERT_TRUE(store.WriteString("COMMON\\DEMOMODE", "MODE", "0"));
  ASSERT_TRUE(store.WriteInt("COMMON\\A\\B\\C", "N", 42));
  // Quote, angle brackets and ampersand would break the attribute or the document if saved raw, so
  // this value checks that they are escaped on save and restored on load.
  ASSERT_TRUE(store.WriteString("COMMON\\LANGUAGE", "CURMODE", "R\"U<&>"));

  SettingsStore reloaded;  // what is on disk now
  ASSERT_TRUE(reloaded.Load(path_));
  EXPECT_EQ(reloaded.ReadString("COMMON\\DEMOMODE", "MODE", "x"), "0");
  EXPECT_EQ(reloaded.ReadInt("COMMON\\A\\B\\C", "N", 0), 42);
  EXPECT_EQ(reloaded.ReadString("COMMON\\LANGUAGE", "CURMODE", ""), "R\"U<&>");
  std::vector<std::string> children;
  ASSERT_TRUE(reloaded.ReadChildren("COMMON", children));
  // Children come in document order: the element that was there first, then new ones in the order
  // of the writes. B and C are absent because they lie deeper than one level.
  EXPECT_EQ(children, (std::vector<std::string>{"LANGUAGE", "DEMOMODE", "A"}));
  EXPECT_NE(readFile().find("<Config>"), std::string::npos);  // root kept, not renamed
  // No temporary file is left beside the settings file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsStoreTest, FailedSaveKeepsOldFileAndReportsFalse) {
  const std::string original = "<Config><COMMON><LOG FLAG=\"1\"/></COMMON></Config>";
  writeFile(original);
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  // The folder of the file becomes unwritable for the temporary file: root ignores permission
  // bits, so a file is put where the temporary file has to be created.
  const fs::path blocker = path_ + ".tmp" + std::to_string(::getpid());
  // A folder with something in it can be neither opened for writing nor removed by a plain unlink
  // or rmdir. The name must match the one the save picks for its temporary file, or nothing is
  // blocked.
  fs::create_directories(blocker / "busy");
  EXPECT_FALSE(store.WriteInt("COMMON\\LOG", "FLAG", 0));
  EXPECT_EQ(readFile(), original);
  // Reads keep returning what the file holds; a value that was missing stays missing.
  EXPECT_EQ(store.ReadInt("COMMON\\LOG", "FLAG", 7), 1);
  EXPECT_FALSE(store.WriteString("COMMON\\LOG", "NEW", "x"));
  EXPECT_EQ(store.ReadString("COMMON\\LOG", "NEW", "none"), "none");
  fs::remove_all(blocker);
  EXPECT_TRUE(store.WriteInt("COMMON\\LOG", "FLAG", 0));
}

// Several values in one save: a failed save keeps every old value (none half-written), a
// successful one brings all of them.
TEST_F(SettingsStoreTest, ValuesWrittenTogetherArriveTogetherOrNotAtAll) {
  const std::string original = "<Config><COMMON><USERINFO COMPANY=\"Old\" FAX=\"1\"/></COMMON></Config>";
  writeFile(original);
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  const std::vector<std::pair<std::string, std::string>> values{
      {"COMPANY", "New"}, {"ADDRESS", "Road 1"}, {"FAX", " 2 "}};
  const fs::path blocker = path_ + ".tmp" + std::to_string(::getpid());
  fs::create_directories(blocker / "busy");
  EXPECT_FALSE(store.WriteStrings("COMMON\\USERINFO", values));
  EXPECT_EQ(readFile(), original);
  EXPECT_EQ(store.ReadString("COMMON\\USERINFO", "COMPANY", ""), "Old");
  EXPECT_EQ(store.ReadString("COMMON\\USERINFO", "ADDRESS", "none"), "none");
  EXPECT_EQ(store.ReadString("COMMON\\USERINFO", "FAX", ""), "1");
  fs::remove_all(blocker);
  EXPECT_TRUE(store.WriteStrings("COMMON\\USERINFO", values));
  SettingsStore reloaded;
  ASSERT_TRUE(reloaded.Load(path_));
  EXPECT_EQ(reloaded.ReadString("COMMON\\USERINFO", "COMPANY", ""), "New");
  EXPECT_EQ(reloaded.ReadString("COMMON\\USERINFO", "ADDRESS", ""), "Road 1");
  EXPECT_EQ(reloaded.ReadString("COMMON\\USERINFO", "FAX", ""), " 2 ");
}

TEST_F(SettingsStoreTest, ReadOnlyFileIsNotReplaced) {
  const std::string original = "<Config><COMMON><LOG FLAG=\"1\"/></COMMON></Config>";
  writeFile(original);
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  // On POSIX a rename needs write permission on the folder, not on the file it replaces, so the
  // refusal has to come from a separate look at the file itself.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(store.WriteInt("COMMON\\LOG", "FLAG", 0));
  EXPECT_EQ(readFile(), original);
  EXPECT_EQ(store.ReadInt("COMMON\\LOG", "FLAG", 7), 1);
  fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(store.WriteInt("COMMON\\LOG", "FLAG", 0));
  EXPECT_EQ(store.ReadInt("COMMON\\LOG", "FLAG", 7), 0);
}

TEST_F(SettingsStoreTest, SaveOverAFolderFailsAndLeavesNoTemporaryFile) {
  writeFile("<Config><COMMON/></Config>");
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  // The document is already in memory, so removing the file does not stop the write. What makes
  // the save fail is the folder that takes the file's name: with a child inside, it cannot be
  // replaced by a file.
  fs::remove(path_);
  fs::create_directories(fs::path(path_) / "inside");
  EXPECT_FALSE(store.WriteString("COMMON\\SYSTEM", "SCREENMODE", "1"));
  EXPECT_TRUE(fs::is_directory(fs::path(path_) / "inside"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsStoreTest, MissingOrMalformedFileGivesDefaultsAndDropsWrites) {
  for (const char* content : {static_cast<const char*>(nullptr), "<Config><COMMON>", "", "not xml"}) {
    SCOPED_TRACE(content ? content : "(missing)");
    fs::remove(path_);
    if (content) writeFile(content);
    SettingsStore store;
    EXPECT_FALSE(store.Load(path_));
    EXPECT_FALSE(store.HasRoot());
    EXPECT_EQ(store.ReadString("COMMON\\LANGUAGE", "CURMODE", "EN"), "EN");
    EXPECT_EQ(store.ReadInt("COMMON\\DIAGNOSIS", "PRINTWAY", 2), 2);
    EXPECT_FALSE(store.WriteString("COMMON\\DEMOMODE", "MODE", "0"));
    std::vector<std::string> children;
    EXPECT_FALSE(store.ReadChildren("COMMON", children));
    // The broken file is left as it was; a missing one is not created.
    if (content)
      EXPECT_EQ(readFile(), content);
    else
      EXPECT_FALSE(fs::exists(path_));
  }
}

// The byte C4 and the letter B stand in separate literals because a hex escape would swallow B as
// another digit. One Load serves both reads, which shows that names are decoded when they are
// read, not when the file is loaded.
TEST_F(SettingsStoreTest, ChildNamesDecodedWithDatabaseEncoding) {
  // "ÄB" as code page 1252 bytes (C4 42) and a plain ASCII name.
  writeFile(std::string("<R><MAKES><\xC4") + "B/><VW/></MAKES></R>");
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  std::vector<std::string> names{"stale"};
  torqwin::core::SetDatabaseTextEncoding(0);  // not valid UTF-8: left out
  ASSERT_TRUE(store.ReadChildren("MAKES", names));
  EXPECT_EQ(names, (std::vector<std::string>{"VW"}));
  torqwin::core::SetDatabaseTextEncoding(1);
  torqwin::core::SetCurrentCodePage(1252);
  ASSERT_TRUE(store.ReadChildren("MAKES", names));
  EXPECT_EQ(names, (std::vector<std::string>{"\u00C4B", "VW"}));
  torqwin::core::SetCurrentCodePage(0);
}

// CF alone is a UTF-8 lead byte without its continuation and fails, yet it is U+041F in code page
// 1251. D0 9F gives the same letter in UTF-8: 10 hex shifted left by six bits is 400, plus 1F
// makes 41F.
TEST(DecodeDatabaseText, EncodingsAndFailures) {
  using torqwin::core::DecodeDatabaseText;
  using torqwin::core::SetDatabaseTextEncoding;
  SetDatabaseTextEncoding(0);
  EXPECT_EQ(DecodeDatabaseText("\xD0\x9F"), "\u041F");
  EXPECT_FALSE(DecodeDatabaseText("\xCF"));
  SetDatabaseTextEncoding(1);
  torqwin::core::SetCurrentCodePage(1251);
  EXPECT_EQ(DecodeDatabaseText("\xCF"), "\u041F");
  SetDatabaseTextEncoding(7);
  EXPECT_FALSE(DecodeDatabaseText("abc"));
  SetDatabaseTextEncoding(0);
  torqwin::core::SetCurrentCodePage(0);
}

TEST(SettingsGlobal, FreeFunctionsUseTheProcessStore) {
  const fs::path dir = fs::temp_directory_path() / ("h1-settings-global-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "Config.xml").string();
  ASSERT_TRUE(torqwin::platform::WriteFileAtomically(path, "<X><COMMON/></X>"));
  ASSERT_TRUE(torqwin::core::LoadSettings(path));
  EXPECT_TRUE(torqwin::core::WriteSettingInt("COMMON\\SYSTEM", "UNITMODE", 1));
  EXPECT_EQ(torqwin::core::ReadSettingInt("COMMON\\SYSTEM", "UNITMODE", 0), 1);
  EXPECT_EQ(&torqwin::core::Settings(), &torqwin::core::Settings());
  fs::remove_all(dir);
}

#ifndef _WIN32  // no per-process file size limit there
// The file size limit stands in for a full disk: the temporary file takes `bytes` bytes, then
// every further write fails. The old limit comes back at the end of the scope.
class FileSizeLimit {
 public:
  // The old limit and signal action are kept for the destructor. With the signal ignored, a write
  // past the limit returns an error, while the default action of SIGXFSZ would end the whole test
  // program.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of the signal
    rlimit limit = old_;
    // Just the soft limit is lowered: a process without privileges may raise it again up to the
    // hard limit, but could not take back a lowered hard limit.
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
  bool ok_ = false;
};

TEST_F(SettingsStoreTest, WriteThatFailsMidwayNeverReplacesTheFile) {
  const std::string original = "<Config><COMMON><LOG FLAG=\"1\"/></COMMON></Config>";
  writeFile(original);
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  // Declared outside the block so that it can be checked once the limit is lifted; the limit
  // covers the whole process, including a log or report the test framework writes to a file.
  bool saved = true;
  {
    FileSizeLimit full(16);  // the new document is longer than 16 bytes
    ASSERT_TRUE(full.ok());
    saved = store.WriteString("COMMON\\LOG", "FLAG", "0");
  }
  EXPECT_FALSE(saved) << "a save cut short by a full disk is reported as failed";
  EXPECT_EQ(readFile(), original) << "the settings file is never replaced by a cut-short one";
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left beside the settings file";
  // With room again the same write is saved.
  EXPECT_TRUE(store.WriteString("COMMON\\LOG", "FLAG", "0"));
  SettingsStore reloaded;
  ASSERT_TRUE(reloaded.Load(path_));
  EXPECT_EQ(reloaded.ReadInt("COMMON\\LOG", "FLAG", 5), 0);
}
#endif

TEST_F(SettingsStoreTest, SavedFileHoldsExactlyTheDocument) {
  writeFile("<Config><COMMON/></Config>");
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  ASSERT_TRUE(store.WriteString("COMMON\\LOG", "FLAG", "1"));
  // The input was one line; the saved form has four blanks per level, one newline after the root
  // and, like the input, no XML declaration.
  EXPECT_EQ(readFile(),
            "<Config>\n"
            "    <COMMON>\n"
            "        <LOG FLAG=\"1\"/>\n"
            "    </COMMON>\n"
            "</Config>\n")
      << "the saved settings file holds the document and not one byte more";
}

TEST_F(SettingsStoreTest, AtomicWriteStoresExactlyTheBytesGiven) {
  std::string large(1 << 20, '\0');
  // The term i * 31 alone repeats after 256 bytes, so i / 251 shifts the pattern: 4096 bytes
  // further on the value differs by 16 or 17, and a lost or doubled block of that size shows.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + i / 251);
  // The explicit length 6 keeps both NUL bytes; built from the pointer alone the string would end
  // after "ab". The \r\n case would change under text-mode newline translation.
  const std::string cases[] = {"", "a", std::string("ab\0cd\0", 6), "\r\n", large};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    writeFile("old content that is longer than some of the new ones");
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically(path_, bytes));
    EXPECT_EQ(fs::file_size(path_), bytes.size()) << "file length";
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of binary data.
    EXPECT_TRUE(readFile() == bytes) << "file content differs from the bytes written";
  }
}

}  // namespace
