// The user's program folder filled from the installed template: what is missing is copied, what
// the user has is never touched, the demo vehicle only when asked for.
#include "core/app/program_folder_setup.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so a test can name a file deep in a tree that does not exist
// yet. An existing file is truncated. The unnamed stream closes at the end of the statement, so
// the text is on disk before the next step looks at it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class ProgramFolderSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "program-folder-XXXXXX").string();
    // mkdtemp writes the real name over the six X in place, so it needs a modifiable string, and
    // root_ can be taken from tmpl only after the call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    templ_ = root_ / "template";
    // Neither "data" nor "Torqwin" is created here, so the first fill has to make both levels
    // itself.
    home_ = root_ / "data" / "Torqwin";
    // The counts in the tests rest on this list: four files outside SCAN, one below it and one
    // empty folder. A file added here changes the expected numbers.
    write(templ_ / "Config.xml", "<CONFIG/>");
    write(templ_ / "SysString/STRRES.EN", "en");
    write(templ_ / "SysString/STRRES.DE", "de");
    write(templ_ / "Link.so", "library");
    ::chmod((templ_ / "Link.so").c_str(), 0755);
    write(templ_ / "SCAN/EUROPE/DEMO/EN/MAKER.exe", "maker");
    fs::create_directories(templ_ / "Snapshot");
  }
  void TearDown() override {
    std::error_code ec;
    // The owner gets full rights on the root back before the removal. Errors go into ec, because
    // an exception in the clean-up would hide the result of the test.
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  core::FillResult fill(bool demo = false) { return core::FillProgramFolder(templ_.string(), home_.string(), demo); }

  fs::path root_, templ_, home_;
};

TEST_F(ProgramFolderSetupTest, FirstStartMakesAPrivateFolderWithTheTemplateButNotTheDemoVehicle) {
  const auto r = fill();
  EXPECT_TRUE(r.ok);
  // Config.xml, the two STRRES files and Link.so. The folder Snapshot is created but not counted,
  // and MAKER.exe stays behind with the rest of SCAN.
  EXPECT_EQ(r.copied, 4);
  EXPECT_EQ(r.kept, 0);
  // Equality after masking means exactly 0700: a single right for group or others would fail here.
  EXPECT_EQ(fs::status(home_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(readFile(home_ / "Config.xml"), "<CONFIG/>");
  EXPECT_EQ(readFile(home_ / "SysString/STRRES.DE"), "de");
  EXPECT_TRUE(fs::is_directory(home_ / "Snapshot"));
  // The link library stays executable.
  EXPECT_EQ(fs::status(home_ / "Link.so").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_FALSE(fs::exists(home_ / "SCAN"));
  // A file is written under its name plus ".part" first; none of these may be left once the fill
  // is done.
  EXPECT_FALSE(fs::exists(home_ / "Config.xml.part"));
}

TEST_F(ProgramFolderSetupTest, WhatTheUserHasIsNeverReplacedAndWhatIsMissingComesBack) {
  ASSERT_TRUE(fill().ok);
  write(home_ / "Config.xml", "<CONFIG><COMMON><LANGUAGE CURMODE=\"DE\"/></COMMON></CONFIG>");
  write(home_ / "SysString/STRRES.EN", "edited");
  fs::remove(home_ / "SysString/STRRES.DE");
  // A file of the user's where the template has a folder, and a link where it has a file.
  fs::remove_all(home_ / "Snapshot");
  write(home_ / "Snapshot", "mine");
  fs::remove(home_ / "Link.so");
  // The target does not exist, and fs::exists follows links, so by that check alone Link.so would
  // look missing. The link itself has to count as something the user has.
  fs::create_symlink("/nonexistent/Link.so", home_ / "Link.so");
  // The template grows (a newer package): the new file arrives.
  write(templ_ / "SysString/STRRES.FR", "fr");

  const auto r = fill();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.copied, 2);  // STRRES.DE back, STRRES.FR new
  // Config.xml, STRRES.EN and the link. With the two copied files this makes the five template
  // files outside SCAN; the user's file in place of the Snapshot folder is not counted.
  EXPECT_EQ(r.kept, 3);
  EXPECT_EQ(readFile(home_ / "Config.xml"), "<CONFIG><COMMON><LANGUAGE CURMODE=\"DE\"/></COMMON></CONFIG>");
  EXPECT_EQ(readFile(home_ / "SysString/STRRES.EN"), "edited");
  EXPECT_EQ(readFile(home_ / "SysString/STRRES.DE"), "de");
  EXPECT_EQ(readFile(home_ / "SysString/STRRES.FR"), "fr");
  EXPECT_EQ(readFile(home_ / "Snapshot"), "mine");
  EXPECT_TRUE(fs::is_symlink(home_ / "Link.so"));
}

TEST_F(ProgramFolderSetupTest, DemoVehicleOnlyWhenAskedAndThenWithoutReplacingTheUsers) {
  ASSERT_TRUE(fill().ok);
  EXPECT_FALSE(fs::exists(home_ / "SCAN"));
  write(home_ / "SCAN/EUROPE/DEMO/EN/EN.txt", "my description");
  write(home_ / "SCAN/EUROPE/DEMO/EN/MAKER.exe", "my maker");
  write(templ_ / "SCAN/EUROPE/DEMO/EN/EN.txt", "template description");
  write(templ_ / "SCAN/EUROPE/DEMO/EN/DEMO_EN.dat", "data");

  const auto r = fill(true);
  EXPECT_TRUE(r.ok);
  // DEMO_EN.dat alone: the other two files of the demo folder exist already with the user's text.
  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(readFile(home_ / "SCAN/EUROPE/DEMO/EN/DEMO_EN.dat"), "data");
  EXPECT_EQ(readFile(home_ / "SCAN/EUROPE/DEMO/EN/EN.txt"), "my description");
  EXPECT_EQ(readFile(home_ / "SCAN/EUROPE/DEMO/EN/MAKER.exe"), "my maker");
}

TEST_F(ProgramFolderSetupTest, FailuresAreReportedAndTheRestIsStillCopied) {
  // Failures that hold for every user, root included: the place of a file's temporary copy is
  // taken by a folder, and the program folder's parent is a file.
  ASSERT_TRUE(fill().ok);
  fs::remove(home_ / "SysString/STRRES.DE");
  // Config.xml is removed too, so that there is a second file to copy beside the one that fails.
  fs::remove(home_ / "Config.xml");
  // The subfolder keeps the ".part" folder from being empty, so a plain remove cannot clear it out
  // of the way.
  fs::create_directories(home_ / "SysString/STRRES.DE.part/blocked");
  const auto r = fill();
  EXPECT_FALSE(r.ok);
  // Has to stop the test on a mismatch, since the next line reads errors[0].
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("STRRES.DE"), std::string::npos) << r.errors[0];
  EXPECT_FALSE(fs::exists(home_ / "SysString/STRRES.DE"));
  EXPECT_EQ(readFile(home_ / "Config.xml"), "<CONFIG/>");  // the rest still arrives
  EXPECT_EQ(r.copied, 1);

  write(root_ / "plain-file", "x");
  const auto blocked = core::FillProgramFolder(templ_.string(), (root_ / "plain-file/Torqwin").string(), false);
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.copied, 0);
  // One error for the whole folder, not one for each template file that could not be copied.
  EXPECT_EQ(blocked.errors.size(), 1u);
}

TEST(DemoVehicleOption, AskedOnlyByTheOptionNotByAFolderNamedLikeIt) {
  const struct {
    std::vector<const char*> args;
    bool wanted;
  } cases[] = {
      {{"torqwin"}, false},
      {{"torqwin", "--demo"}, true},
      {{"torqwin", "--home", "--demo"}, false},
      {{"torqwin", "--home", "/x", "--demo"}, true},
      {{"torqwin", "--demos"}, false},
  };
  // An option that takes a value swallows the next argument: after "--home", the text "--demo" is
  // a folder name, while in "--home /x --demo" it is the option again. "--demos" shows that the
  // whole word must match. The lists have no closing null pointer, so the count alone marks their
  // end.
  for (const auto& c : cases) {
    EXPECT_EQ(core::WantsDemoVehicle(static_cast<int>(c.args.size()), c.args.data()), c.wanted)
        << c.args.size() << " " << c.args.back();
  }
}

}  // namespace
