// The workshop information model against the real settings store and its file.
#include "core/records/workshop_info.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace torqwin::core {
namespace {

// Takes WorkshopModel through opening, editing, saving and cancelling on a Config.xml with five
// old values. SetUp writes the file, loads store_ and opens the form, in that order, in a folder
// named after the process and the test. Results are checked in the model, in the store and in the
// file; reloaded reads the file with a new SettingsStore, so it shows what reached the disk and
// not what store_ remembers.
class WorkshopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("workshop-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Config.xml").string();
    ASSERT_TRUE(platform::WriteFileAtomically(
        path_,
        "<Config><COMMON><USERINFO COMPANY=\"Old Co\" ADDRESS=\"Old Road\" TELEPHONE=\"1\" FAX=\"2\" "
        "EMAIL=\"old@example.org\"/></COMMON></Config>"));
    ASSERT_TRUE(store_.Load(path_));
    model_.Open();
  }
  void TearDown() override {
    ::chmod(path_.c_str(), 0644);
    fs::remove_all(dir_);
  }
  WorkshopValues reloaded() {
    SettingsStore fresh;
    EXPECT_TRUE(fresh.Load(path_));
    return ReadWorkshopInfo(fresh);
  }
  // Fills the fields by index: company, address, telephone, fax, e-mail. It has an effect only
  // after Edit.
  void type(const WorkshopValues& values) {
    for (size_t i = 0; i < values.size(); ++i) model_.SetField(i, values[i]);
  }

  fs::path dir_;
  std::string path_;
  // Has to stand before model_, which is built from it.
  SettingsStore store_;
  WorkshopModel model_{store_};
};

// The same values as in the file written by SetUp; the two have to be changed together.
const WorkshopValues kOld{"Old Co", "Old Road", "1", "2", "old@example.org"};

TEST_F(WorkshopTest, OpensReadOnlyWithStoredValuesAndIgnoresTypingUntilEdit) {
  EXPECT_FALSE(model_.Editing());
  EXPECT_EQ(model_.Fields(), kOld);
  model_.SetField(0, "typed");
  model_.Clean();
  EXPECT_EQ(model_.Fields(), kOld);
  model_.Edit();
  EXPECT_TRUE(model_.Editing());
}

TEST_F(WorkshopTest, SpecialCharactersAndNonLatinTextSurviveSaveAndReload) {
  // The ampersand, angle brackets and quotes have a meaning in XML attributes, so they come back
  // unchanged only if they are escaped on writing.
  const WorkshopValues values{"Müller & Söhne <GmbH>", "\"Quoted\" 'Road' 5 > 4", "+7 (495) 123-45-67", "Факс 1",
                              "東京@example.jp"};
  model_.Edit();
  type(values);
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::Saved);
  EXPECT_FALSE(model_.Editing());
  EXPECT_EQ(model_.Fields(), values);
  EXPECT_EQ(reloaded(), values);
}

TEST_F(WorkshopTest, SaveTrimsBlanksExceptInTheFax) {
  model_.Edit();
  type({"  Acme  ", "\tRoad 1 ", " 555 ", "  0101  ", " a@b.c\t"});
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::Saved);
  const WorkshopValues expected{"Acme", "Road 1", "555", "  0101  ", "a@b.c"};
  EXPECT_EQ(model_.Fields(), expected);
  EXPECT_EQ(reloaded(), expected);
}

TEST_F(WorkshopTest, AllEmptyIsStoredAndTheFormStaysInEditing) {
  model_.Edit();
  // Blanks and tabs are trimmed before the test for emptiness, so these values count as all empty.
  type({" ", "", "\t", "", ""});
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::SavedEmpty);
  EXPECT_TRUE(model_.Editing());
  EXPECT_EQ(reloaded(), WorkshopValues{});
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(path_, file));
  // The keys must be in the file with empty values, not left out.
  for (const char* key : kWorkshopKeys) EXPECT_NE(file.find(std::string(key) + "=\"\""), std::string::npos) << key;

  // A fax of blanks alone is kept, so the values are not all empty.
  type({"", "", "", " ", ""});
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::Saved);
  EXPECT_FALSE(model_.Editing());
}

TEST_F(WorkshopTest, CancelAndCleanThenCancelRestoreTheStoredValues) {
  model_.Edit();
  type({"a", "b", "c", "d", "e"});
  model_.Cancel();
  EXPECT_EQ(model_.Fields(), kOld);
  // Clean has an effect here, so Cancel restored the values without leaving editing. Neither call
  // writes to the file.
  model_.Clean();
  EXPECT_EQ(model_.Fields(), WorkshopValues{});
  model_.Cancel();
  EXPECT_EQ(model_.Fields(), kOld);
  EXPECT_EQ(reloaded(), kOld);
}

TEST_F(WorkshopTest, MissingKeysReadAsEmpty) {
  // After the reset the old values are gone from the store, and each missing key reads as an empty
  // text.
  store_.Reset(path_);
  EXPECT_EQ(ReadWorkshopInfo(store_), WorkshopValues{});
}

TEST_F(WorkshopTest, FailedWriteIsReportedAndNothingPretendsToBeSaved) {
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  model_.Edit();
  const WorkshopValues typed{"New Co", "New Road", "3", "4", "new@example.org"};
  type(typed);
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::WriteFailed);
  EXPECT_TRUE(model_.Editing());
  EXPECT_EQ(model_.Fields(), typed) << "the typed texts are kept for another try";
  // The new values must not stay in the store after a failed write, or its readers would see
  // something the file does not hold.
  EXPECT_EQ(ReadWorkshopInfo(store_), kOld) << "what the store returns is what the file holds";
  EXPECT_EQ(reloaded(), kOld);

  // Once the file can be written again, the same form saves.
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  EXPECT_EQ(model_.Save(), WorkshopModel::SaveResult::Saved);
  EXPECT_EQ(reloaded(), typed);
}

}  // namespace
}  // namespace torqwin::core
