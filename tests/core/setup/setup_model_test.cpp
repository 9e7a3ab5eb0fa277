// The settings screen's pages against the real settings store and its file.
#include "core/setup/setup_model.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/restart.h"
#include "core/settings/settings_store.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace torqwin::core {
namespace {

// Element path and attribute name of a watched value; stored() joins them with a slash, as in
// COMMON\LOG/FLAG, and the tests look values up by that text.
struct Key {
  const char* key;
  const char* name;
};
const Key kKeys[] = {{"COMMON\\DEMOMODE", "MODE"},
                     {"COMMON\\SYSTEM", "SCREENMODE"},
                     {"COMMON\\SYSTEM", "UNITMODE"},
                     {"COMMON\\LANGUAGE", "CURMODE"},
                     {"COMMON\\LOG", "FLAG"}};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("setup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SysString");
    // The language list below says DE and EN while the files end in de and en, so on a
    // case-sensitive file system the lookup has to bridge the case.
    for (const char* code : {"de", "en"})
      ASSERT_TRUE(platform::WriteFileAtomically((dir_ / "SysString" / (std::string("STRRES.") + code)).string(), ""));
    CResAPI::SetLanguageList({"DE", "EN", "RU"});  // RU has no file: no button
    writeConfig(
        "<Config><COMMON><DEMOMODE MODE=\"0\"/><SYSTEM SCREENMODE=\"0\" UNITMODE=\"0\"/>"
        "<LANGUAGE CURMODE=\"EN\"/><LOG FLAG=\"1\"/></COMMON></Config>");
    // Run mode, unit mode and the restart request belong to the process and not to this fixture,
    // so they are reset here and again in TearDown.
    CurrentSession().runMode = "0";
    SetUnitMode(0);
    ClearRestartRequest();
  }
  void TearDown() override {
    ::chmod(path().c_str(), 0644);
    CurrentSession().runMode = "0";
    SetUnitMode(0);
    ClearRestartRequest();
    fs::remove_all(dir_);
  }
  std::string path() const { return (dir_ / "Config.xml").string(); }
  // Puts a new document under the running model. File, store and model have to follow in this
  // order, because the store reads the file and the model works on the store.
  void writeConfig(const std::string& text) {
    ASSERT_TRUE(platform::WriteFileAtomically(path(), text));
    ASSERT_TRUE(store_.Load(path()));
    model_.Open(dir_.string() + "/");
  }
  // Every watched value as the file holds it.
  std::map<std::string, std::string> stored() {
    // A fresh store shows what is on disk; store_ could still answer from memory. Missing and
    // empty attributes both show as the default text, because ReadString gives the default for
    // either.
    SettingsStore fresh;
    fresh.Load(path());
    std::map<std::string, std::string> values;
    for (const Key& k : kKeys) values[std::string(k.key) + "/" + k.name] = fresh.ReadString(k.key, k.name, "<none>");
    return values;
  }

  fs::path dir_;
  // Must stand before model_: members are built in the order of declaration, and model_ takes
  // store_ in its constructor.
  SettingsStore store_;
  SetupModel model_{store_, CurrentSession()};
};

TEST_F(SetupTest, EachPageConfirmWritesExactlyItsKey) {
  struct Case {
    SetupEntry page;
    void (*choose)(SetupModel&);
    const char* changedKey;  // nullptr: nothing in the file changes
    const char* value;
    bool restart;
  } cases[] = {
      {SetupEntry::RunMode, [](SetupModel& m) { m.SetDemo(true); }, "COMMON\\DEMOMODE/MODE", "1", false},
      {SetupEntry::UnitSelection, [](SetupModel& m) { m.SetImperial(true); }, nullptr, nullptr, false},
      {SetupEntry::WindowSize, [](SetupModel& m) { m.SetWindowed(true); }, "COMMON\\SYSTEM/SCREENMODE", "1", true},
      {SetupEntry::Log, [](SetupModel& m) { m.SetLogOn(false); }, "COMMON\\LOG/FLAG", "0", false},
      {SetupEntry::Language, [](SetupModel& m) { m.ChooseLanguage(0); }, "COMMON\\LANGUAGE/CURMODE", "DE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    // The framework has already called SetUp once and will call TearDown once more after the loop.
    // The extra pairs give each case a fresh folder, file and process values, so both methods have
    // to stand being run twice in a row; remove_all accepts a folder that is already gone.
    SetUp();
    // Every page is changed, but only the visible one is applied.
    for (const auto& other : cases) other.choose(model_);
    model_.Select(c.page);
    // Taken from disk before the confirm and changed in one place at most, so comparing the whole
    // map afterwards also catches a write to another page's key.
    auto expected = stored();
    if (c.changedKey) expected[c.changedKey] = c.value;
    const auto result = model_.Confirm();
    EXPECT_TRUE(result.applied);
    EXPECT_FALSE(result.writeFailed);
    EXPECT_EQ(result.restart, c.restart);
    EXPECT_EQ(RestartRequested(), c.restart);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(CurrentSession().runMode, c.page == SetupEntry::RunMode ? "1" : "0");
    EXPECT_EQ(GetUnitMode(), c.page == SetupEntry::UnitSelection ? 1 : 0) << "the unit flag lasts for this run only";
    TearDown();
  }
}

// What counts as a change is on against off, not text against text: 2 already reads as windowed,
// so choosing windowed keeps the 2, and junk reads as not windowed, so choosing that keeps junk.
TEST_F(SetupTest, WindowSizeRestartsOnlyWhenTheStoredValueChanges) {
  struct Case {
    const char* stored;
    bool windowed;
    bool restart;
    const char* after;
  } cases[] = {
      {"0", false, false, "0"}, {"0", true, true, "1"},  {"1", true, false, "1"},
      {"1", false, true, "0"},  {"2", true, false, "2"}, {"junk", false, false, "junk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    writeConfig(std::string("<Config><COMMON><SYSTEM SCREENMODE=\"") + c.stored + "\"/></COMMON></Config>");
    EXPECT_EQ(model_.Windowed(), std::string(c.stored) != "0" && std::string(c.stored) != "junk");
    ClearRestartRequest();
    model_.SetWindowed(c.windowed);
    model_.Select(SetupEntry::WindowSize);
    EXPECT_EQ(model_.Confirm().restart, c.restart);
    EXPECT_EQ(RestartRequested(), c.restart);
    EXPECT_EQ(stored()["COMMON\\SYSTEM/SCREENMODE"], c.after);
  }
}

// The text size stands on the window-size page: stored on confirm when it changed, at once,
// with no restart; a stored value outside the three steps reads as normal.
TEST_F(SetupTest, TextSizeIsStoredWhenChangedWithoutARestart) {
  // A change is judged against the size shown, not the stored text. With 3 stored the page shows
  // 1, so choosing 1 writes nothing and the 3 stays; -1 also shows 1, and choosing 0 then stores
  // 0.
  struct Case {
    const char* stored;  // nullptr: no TEXTSIZE in the file
    int shown;
    int chosen;
    bool changed;
    const char* after;
  } cases[] = {
      {nullptr, 1, 1, false, "<none>"}, {nullptr, 1, 2, true, "2"}, {"0", 0, 0, false, "0"}, {"0", 0, 1, true, "1"},
      {"2", 2, 0, true, "0"},           {"3", 1, 1, false, "3"},    {"-1", 1, 0, true, "0"}, {"junk", 1, 2, true, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    writeConfig(std::string("<Config><COMMON><SYSTEM SCREENMODE=\"0\"") +
                (c.stored ? std::string(" TEXTSIZE=\"") + c.stored + "\"" : std::string()) + "/></COMMON></Config>");
    EXPECT_EQ(model_.TextSize(), c.shown);
    ClearRestartRequest();
    model_.SetTextSize(c.chosen);
    model_.Select(SetupEntry::WindowSize);
    const auto result = model_.Confirm();
    EXPECT_EQ(result.textSizeChanged, c.changed);
    EXPECT_FALSE(result.restart);
    EXPECT_FALSE(RestartRequested());
    SettingsStore fresh;
    ASSERT_TRUE(fresh.Load(path()));
    EXPECT_EQ(fresh.ReadString("COMMON\\SYSTEM", "TEXTSIZE", "<none>"), c.after);
    EXPECT_EQ(fresh.ReadString("COMMON\\SYSTEM", "SCREENMODE", "<none>"), "0");
  }
  // Another page's confirm leaves the text size alone.
  writeConfig("<Config><COMMON><SYSTEM SCREENMODE=\"0\"/><LOG FLAG=\"1\"/></COMMON></Config>");
  model_.SetTextSize(2);
  model_.Select(SetupEntry::Log);
  EXPECT_FALSE(model_.Confirm().textSizeChanged);
  SettingsStore fresh;
  ASSERT_TRUE(fresh.Load(path()));
  EXPECT_EQ(fresh.ReadString("COMMON\\SYSTEM", "TEXTSIZE", "<none>"), "<none>");
}

TEST_F(SetupTest, LanguagePageListsInstalledLanguagesAndRestartsOnlyOnChange) {
  // RU is in the list but has no STRRES file, so two entries remain, and the indexes used below
  // are 0 for DE and 1 for EN.
  ASSERT_EQ(model_.Languages().size(), 2u);
  EXPECT_EQ(model_.Languages()[0].code, "DE");
  EXPECT_EQ(model_.Languages()[0].caption, "German");
  EXPECT_EQ(model_.Languages()[1].caption, "English");
  EXPECT_EQ(model_.CheckedLanguage(), 1);

  model_.Select(SetupEntry::Language);
  EXPECT_FALSE(model_.Confirm().restart) << "the current language again";
  EXPECT_FALSE(RestartRequested());

  // Codes compare upper-cased: a stored "de" is German.
  writeConfig("<Config><COMMON><LANGUAGE CURMODE=\"de\"/></COMMON></Config>");
  EXPECT_EQ(model_.CheckedLanguage(), 0);
  model_.Select(SetupEntry::Language);
  EXPECT_FALSE(model_.Confirm().restart);

  // A current code without a file: no button checked, and confirm without a choice does nothing.
  writeConfig("<Config><COMMON><LANGUAGE CURMODE=\"RU\"/></COMMON></Config>");
  EXPECT_EQ(model_.CheckedLanguage(), -1);
  model_.Select(SetupEntry::Language);
  EXPECT_FALSE(model_.Confirm().restart);
  // Index 5 is past the two entries and is ignored, so the checked index stays -1; index 1 is then
  // a real change from RU and restarts.
  model_.ChooseLanguage(5);
  EXPECT_EQ(model_.CheckedLanguage(), -1);
  model_.ChooseLanguage(1);
  EXPECT_TRUE(model_.Confirm().restart);
  EXPECT_EQ(stored()["COMMON\\LANGUAGE/CURMODE"], "EN");
}

TEST_F(SetupTest, FailedWriteKeepsTheOldValueAndDoesNotRestart) {
  // With the file read-only the store refuses to save. DE differs from the stored EN, so had the
  // write succeeded, this confirm would have asked for a restart.
  ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
  model_.ChooseLanguage(0);
  model_.Select(SetupEntry::Language);
  const auto result = model_.Confirm();
  EXPECT_TRUE(result.writeFailed);
  EXPECT_FALSE(result.restart);
  EXPECT_FALSE(RestartRequested());
  EXPECT_EQ(stored()["COMMON\\LANGUAGE/CURMODE"], "EN");
}

TEST_F(SetupTest, PagesShowTheStoredStateAndUnparsableValuesTheirDefaults) {
  EXPECT_FALSE(model_.Demo());
  EXPECT_FALSE(model_.Imperial());
  EXPECT_TRUE(model_.LogOn());
  // Run mode and unit come from the process and not from the file: the document below has neither
  // MODE nor UNITMODE, yet both pages show the values set here.
  CurrentSession().runMode = "1";
  SetUnitMode(1);
  writeConfig("<Config><COMMON><LOG FLAG=\"0\"/><SYSTEM SCREENMODE=\"1\"/></COMMON></Config>");
  EXPECT_TRUE(model_.Demo());
  EXPECT_TRUE(model_.Imperial());
  EXPECT_FALSE(model_.LogOn());
  EXPECT_TRUE(model_.Windowed());
  // LogOn is stricter than ReadInt, which makes 0 of a text such as abc and would show the log as
  // off. Text that is not wholly a number, like " 0" with its blank, counts as on here.
  for (const char* flag : {"abc", "", "1x", " 0"}) {
    writeConfig(std::string("<Config><COMMON><LOG FLAG=\"") + flag + "\"/></COMMON></Config>");
    EXPECT_TRUE(model_.LogOn()) << '"' << flag << '"';
  }
  writeConfig("<Config/>");
  EXPECT_TRUE(model_.LogOn()) << "a missing FLAG shows Open";
}

TEST_F(SetupTest, ConfirmIsOffOnPagesWithTheirOwnButtons) {
  for (const auto& info : kSetupEntries) {
    model_.Select(info.entry);
    // These four pages have nothing for the common confirm to apply. Calling Confirm on them
    // anyway must report applied as false and leave the file as it was.
    const bool own = info.entry == SetupEntry::VciConnect || info.entry == SetupEntry::Update ||
                     info.entry == SetupEntry::SystemInformation || info.entry == SetupEntry::LinkCheck;
    EXPECT_EQ(model_.ConfirmEnabled(), !own) << info.fallback;
    const auto before = stored();
    if (own) {
      EXPECT_FALSE(model_.Confirm().applied);
      EXPECT_EQ(stored(), before);
    }
  }
}

}  // namespace
}  // namespace torqwin::core
