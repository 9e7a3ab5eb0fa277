// The deletion of installed software from the data management screen: only make folders strictly
// below "SCAN/", never an empty path, no link followed; and the saved-picture list.
#include "core/online/data_manage_model.h"

#include <gtest/gtest.h>

#include "core/online/online_test_support.h"
#include "core/screens/screen_capture.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

// Two makes share one region so that deleting ALDEN can be seen to spare BORVA; outside_ holds a
// file that no deletion may reach.
class DeleteMakeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(home() + "SCAN/EUROPE/ALDEN/EN/EN.txt", "Alden");
    WriteText(home() + "SCAN/EUROPE/BORVA/EN/EN.txt", "Borva");
    WriteText(home() + "Config.xml", "<CONFIG/>");
    WriteText(outside_.path() + "keep.txt", "keep");
  }
  std::string home() const { return folder_.path(); }
  // Everything that must survive a refused deletion.
  void expectUntouched() const {
    EXPECT_EQ(ReadText(home() + "SCAN/EUROPE/ALDEN/EN/EN.txt"), "Alden");
    EXPECT_EQ(ReadText(home() + "SCAN/EUROPE/BORVA/EN/EN.txt"), "Borva");
    EXPECT_EQ(ReadText(home() + "Config.xml"), "<CONFIG/>");
    EXPECT_EQ(ReadText(outside_.path() + "keep.txt"), "keep");
  }
  TempFolder folder_;
  TempFolder outside_;
};

TEST_F(DeleteMakeFolderTest, RefusesEverythingButAMakeFolderBelowScan) {
  const std::string h = home();
  // The accepted depth is exactly two folders below SCAN: SCAN/EUROPE is too short and
  // SCAN/EUROPE/ALDEN/EN too long. SCAN/./EUROPE has two parts by count but names only a region,
  // so dot parts must not pass as folders. Relative paths and paths under another root are refused
  // as well.
  for (const std::string& path :
       {std::string(), h, h + "SCAN", h + "SCAN/", h + "SCAN/EUROPE", h + "SCAN/EUROPE/", h + "SCAN/EUROPE/ALDEN/EN",
        h + "SCAN/EUROPE/..", h + "SCAN/EUROPE/../..", h + "SCAN/../SCAN/EUROPE", h + "SCAN/EUROPE/../../Config.xml/x",
        h + "SCAN/./EUROPE", outside_.path(), outside_.path() + "SCAN/EUROPE/ALDEN",
        std::string("SCAN/EUROPE/ALDEN")}) {
    EXPECT_FALSE(DeleteInstalledMakeFolder(h, path)) << path;
  }
  EXPECT_FALSE(DeleteInstalledMakeFolder("", h + "SCAN/EUROPE/ALDEN"));
  // Has to come before the accepted deletion, since it expects ALDEN to be there still.
  expectUntouched();
  EXPECT_TRUE(DeleteInstalledMakeFolder(h, h + "SCAN/EUROPE/ALDEN/"));
  EXPECT_FALSE(fs::exists(h + "SCAN/EUROPE/ALDEN"));
  EXPECT_EQ(ReadText(h + "SCAN/EUROPE/BORVA/EN/EN.txt"), "Borva");
}

TEST_F(DeleteMakeFolderTest, FollowsNoLink) {
  const std::string h = home();
  // A make folder that is a link: the link goes, its target stays.
  fs::create_directory_symlink(outside_.path(), h + "SCAN/EUROPE/LINKED");
  // With the trailing slash the system would resolve the link to its target, so the link has to be
  // removed by its own name.
  EXPECT_TRUE(DeleteInstalledMakeFolder(h, h + "SCAN/EUROPE/LINKED/"));
  // symlink_status looks at the link itself; a plain exists would follow it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(h + "SCAN/EUROPE/LINKED")));
  // A region that is a link: refused, the make folder behind it stays.
  WriteText(outside_.path() + "MAKE/EN.txt", "other");
  fs::create_directory_symlink(outside_.path(), h + "SCAN/ELSEWHERE");
  EXPECT_FALSE(DeleteInstalledMakeFolder(h, h + "SCAN/ELSEWHERE/MAKE"));
  EXPECT_EQ(ReadText(outside_.path() + "MAKE/EN.txt"), "other");
  expectUntouched();
}

TEST(SavedPictureList, ListsThePngFilesByNameAndDeletesOnlyPlainNames) {
  TempFolder folder;
  const std::string h = folder.path();
  WriteText(h + "Snapshot/2026_01_02_10_00_00.png", "b");
  WriteText(h + "Snapshot/2026_01_01_10_00_00.PNG", "a");
  WriteText(h + "Snapshot/notes.txt", "x");
  WriteText(h + "Config.png", "keep");
  fs::create_directories(h + "Snapshot/folder.png");
  RefreshPictureList(h);
  const auto& list = SavedPictureList();
  // Two of the four entries count: the .PNG ending matches in either case, while notes.txt and the
  // folder named folder.png are left out.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "2026_01_01_10_00_00.PNG");
  // Positions count from 0 in name order.
  EXPECT_EQ(list[1].position, 1);
  EXPECT_EQ(list[1].path, h + "Snapshot/2026_01_02_10_00_00.png");
  // Config.png lies beside Snapshot, so ../Config.png and folder.png/../../Config.png both lead to
  // it; only a listed picture's plain name may be deleted.
  for (const char* bad :
       {"", "..", "../Config.png", "/etc/passwd", "notes.txt", "folder.png", "folder.png/../../Config.png"}) {
    EXPECT_FALSE(DeleteSavedPicture(h, bad)) << bad;
  }
  EXPECT_EQ(ReadText(h + "Config.png"), "keep");
  EXPECT_TRUE(DeleteSavedPicture(h, "2026_01_01_10_00_00.PNG"));
  // The deletion has renewed the list itself; no refresh is called here.
  ASSERT_EQ(SavedPictureList().size(), 1u);
  EXPECT_EQ(SavedPictureList()[0].name, "2026_01_02_10_00_00.png");
}

}  // namespace
}  // namespace torqwin::core
