/*
 * Checks the table of settings and the typed calls that read and write them through a
 * SettingsStore. The fixture keeps one store over a Config.xml in a folder of its own; load() puts
 * text there, and reload() reads the file again so that checks see what was saved. The first test
 * compares the table with a written-out copy, the next ones cover round trips, garbage text, the
 * skin mode and grouped writes. The last two compare whole files byte for byte with stored
 * fixtures.
 */
#include "core/settings/settings_catalogue.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
namespace settings = torqwin::core::settings;
using settings::Type;
using torqwin::core::SettingsStore;

namespace {

// A failed read marks the test as failed but does not stop it, since ASSERT cannot be used in a
// function that returns a value.
std::string ReadFile(const std::string& path) {
  std::string s;
  EXPECT_TRUE(torqwin::platform::ReadWholeFile(path, s)) << path;
  return s;
}

class SettingsCatalogueTest : public ::testing::Test {
 protected:
  // The test's name and a clock count go into the folder name, so tests running at the same time
  // don't share a file. Config.xml itself is not made here: a test calls load() before it uses
  // store_.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("torqwin-catalogue-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
    path_ = (dir_ / "Config.xml").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A store over `text`, saved at path_.
  void load(const std::string& text) {
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically(path_, text));
    ASSERT_TRUE(store_.Load(path_));
  }
  // Called after a write and before the checks, so that a value which never reached the file
  // cannot pass.
  void reload() { ASSERT_TRUE(store_.Load(path_)); }

  fs::path dir_;
  std::string path_;
  SettingsStore store_;
};

// Every setting of the system: its section, key, type and default as the files and the other
// programs know them. A change here changes what the shell reads from files already out there.
TEST(SettingsCatalogue, EveryEntryHasTheSectionKeyTypeAndDefaultOfTheSystem) {
  // Defaults are compared as text whatever the type, so "8.9" and "0" must match in their written
  // form and not just in value.
  struct Row {
    Type type;
    const char* section;
    const char* key;
    const char* defaultText;
  };
  // Compared position by position with AllEntries(), so a new setting needs its row at the same
  // place here, and reordering the catalogue fails the test too.
  const Row expected[] = {
      {Type::Text, "COMMON\\LANGUAGE", "CURMODE", "EN"},
      {Type::Bool, "COMMON\\SYSTEM", "SCREENMODE", "0"},
      {Type::Int, "COMMON\\SYSTEM", "UNITMODE", "0"},
      {Type::Int, "COMMON\\SYSTEM", "TEXTSIZE", "1"},
      {Type::Int, "COMMON\\SYSTEM", "DISPLAYUI", "1"},
      {Type::Text, "COMMON\\SYSTEM", "DISPLAYUINAME", ""},
      {Type::Bool, "COMMON\\DEMOMODE", "MODE", "0"},
      {Type::Bool, "COMMON\\BTCONFIG", "ISUIORDIAG", "0"},
      {Type::Text, "COMMON\\BTCONFIG", "ISBLUETOOTHDEV", "N"},
      {Type::Int, "COMMON\\DIAGNOSIS", "PRINTWAY", "2"},
      {Type::Int, "COMMON\\DEBUG", "FOR_DIAG_DEBUG", "0"},
      {Type::Int, "COMMON\\DBFORMAT", "DBFORMAT", "0"},
      {Type::Int, "COMMON\\FONT", "CHARSET", "1"},
      {Type::Text, "COMMON\\FONT", "FACENAME", "Arial"},
      {Type::Bool, "COMMON\\FONT", "FACENAMECHECKFLAG", "1"},
      {Type::Double, "COMMON\\VERSION", "VERSION", "8.9"},
      {Type::Bool, "COMMON\\LOG", "FLAG", "1"},
      {Type::Int, "COMMON\\SKINSETTING", "MODE", "1"},
      {Type::Text, "COMMON\\RESTART", "MODE", "0"},
      {Type::Text, "COMMON\\LOGIN", "SERIALNO", ""},
      {Type::Text, "COMMON\\WIFI", "SSID", "Torqwin"},
      {Type::Text, "COMMON\\WIFI", "DEFAULTKEY", "13572468"},
      {Type::Text, "COMMON\\WIFI", "FACTORYSSID", "HF-LPT120"},
      {Type::Text, "COMMON\\VCI", "TRANSPORT", "serial"},
      {Type::Text, "COMMON\\VCI", "DEVICE", "/dev/ttyUSB0"},
      {Type::Int, "COMMON\\VCI", "BAUD", "115200"},
      {Type::Text, "COMMON\\VCI", "HOST", "10.10.100.254"},
      {Type::Text, "COMMON\\VCI", "PORT", "8899"},
      {Type::Int, "COMMON\\VCI", "CONNECTTIMEOUT", "3000"},
      {Type::Int, "COMMON\\VCI", "WRITETIMEOUT", "1000"},
      {Type::Text, "COMMON\\USERINFO", "COMPANY", ""},
      {Type::Text, "COMMON\\USERINFO", "ADDRESS", ""},
      {Type::Text, "COMMON\\USERINFO", "TELEPHONE", ""},
      {Type::Text, "COMMON\\USERINFO", "FAX", ""},
      {Type::Text, "COMMON\\USERINFO", "EMAIL", ""},
      {Type::Text, "COMMON\\FEEDBACK", "HOST", ""},
      {Type::Int, "COMMON\\FEEDBACK", "PORT", "21"},
      {Type::Text, "COMMON\\FEEDBACK", "USER", ""},
      {Type::Text, "COMMON\\FEEDBACK", "PASSWORD", ""},
      {Type::Bool, "COMMON\\FEEDBACK", "FTPS", "0"},
      {Type::Int, "COMMON\\FEEDBACK", "TIMEOUT", "30"},
      {Type::Text, "COMMON\\SERVER", "SCHEME", "http"},
      {Type::Text, "COMMON\\SERVER", "HOST", ""},
      {Type::Int, "COMMON\\SERVER", "PORT", "80"},
      {Type::Int, "COMMON\\SERVER", "DOWNLOADPORT", "8088"},
      {Type::Text, "COMMON\\SERVER", "DOWNLOADPATH", "/myweb/"},
      {Type::Int, "COMMON\\SERVER", "CONNECTTIMEOUT", "10000"},
      {Type::Int, "COMMON\\SERVER", "TIMEOUT", "30000"},
      {Type::Int, "COMMON\\SERVER", "STALLTIMEOUT", "30000"},
      {Type::Text, "COMMON\\SERVER", "PUBKEY", ""},
      {Type::Int, "COMMON\\SERVER", "MAXUNPACKRATIO", "200"},
      {Type::Int, "COMMON\\SERVER", "FREESPACERESERVE", "256"},
      {Type::Text, "COMMON\\CRASH", "LASTOFFERED", ""},
  };
  const auto entries = settings::AllEntries();
  // Stops the test on a different count, because the loop uses one index for both lists.
  ASSERT_EQ(entries.size(), std::size(expected));
  // Only the pair must be unique: MODE occurs under DEMOMODE, SKINSETTING and RESTART, and HOST
  // under VCI, FEEDBACK and SERVER.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].section) + " / " + expected[i].key);
    EXPECT_EQ(entries[i].type, expected[i].type);
    EXPECT_EQ(entries[i].section, expected[i].section);
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].defaultText, expected[i].defaultText);
    EXPECT_TRUE(seen.emplace(entries[i].section, entries[i].key).second) << "defined twice";
  }
  // The ranges that decide what a stored value may be.
  EXPECT_EQ(settings::kTextSize.min, 0);
  EXPECT_EQ(settings::kTextSize.max, 2);
  EXPECT_EQ(settings::kSkinMode.min, 1);
  EXPECT_EQ(settings::kSkinMode.max, 5);
  EXPECT_EQ(settings::kVciBaud.min, 1);
  EXPECT_EQ(settings::kVciBaud.max, 4000000);
  EXPECT_EQ(settings::kVciConnectTimeout.max, 60000);
  EXPECT_EQ(settings::kMaxUnpackRatio.min, 0);
  // One decimal is what makes the version read "9.0" in the file and not "9".
  EXPECT_EQ(settings::kAppVersion.decimals, 1);
  // The vehicle software tables below each category's section.
  EXPECT_EQ(settings::kCategorySections, (std::array<std::string_view, 3>{"VEHICLE", "EXPERTDSS", "MAINTTENANCESS"}));
  EXPECT_EQ(settings::CategoryNameSection("VEHICLE"), "VEHICLE\\DIAGNOSE");
  EXPECT_EQ(settings::RegionIdSection("EXPERTDSS"), "EXPERTDSS\\REGIONID");
  EXPECT_EQ(settings::RegionListSection("VEHICLE"), "VEHICLE\\MULTILANGUAGE\\REGION");
  // Two steps are joined here: the vehicle name section of the category, then one child below it
  // after a backslash. The spelling of the category is part of the stored section name and has to
  // stay as it is.
  EXPECT_EQ(settings::ChildSection(settings::VehicleNameSection("MAINTTENANCESS"), "EPB"),
            "MAINTTENANCESS\\MULTILANGUAGE\\VEHICLENAME\\EPB");
  EXPECT_EQ(settings::kVersionRecordSection, "COMMON\\VERSION");
}

// Each type written at its boundaries reaches the file in its text form and reads back the same.
TEST_F(SettingsCatalogueTest, EachTypeRoundTripsAtItsBoundaries) {
  load("<CONFIG/>");
  // Given only a default and no range, so both ends of int must come back as they were stored.
  constexpr settings::IntSetting kWide{"COMMON\\TEST", "WIDE", 7};
  // Keeps the stored text and the value read back apart, because Set does not check the range but
  // Get does: a text size of 3 is saved as "3" and reads as the default 1, and a baud rate of
  // 4000001 reads as 115200.
  struct IntCase {
    settings::IntSetting setting;
    int value;
    const char* text;
    int readBack;  // the default when outside the range
  } ints[] = {
      {kWide, INT_MIN, "-2147483648", INT_MIN},
      {kWide, INT_MAX, "2147483647", INT_MAX},
      {kWide, 0, "0", 0},
      {kWide, -1, "-1", -1},
      {settings::kTextSize, -1, "-1", 1},
      {settings::kTextSize, 0, "0", 0},
      {settings::kTextSize, 2, "2", 2},
      {settings::kTextSize, 3, "3", 1},
      {settings::kSkinMode, 0, "0", 1},
      {settings::kSkinMode, 5, "5", 5},
      {settings::kSkinMode, 6, "6", 1},
      {settings::kVciBaud, 4000000, "4000000", 4000000},
      {settings::kVciBaud, 4000001, "4000001", 115200},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(std::string(c.setting.key) + " " + c.text);
    ASSERT_TRUE(settings::Set(c.setting, c.value, store_));
    reload();
    // Reads the raw text past the typed layer, so an error in writing cannot be hidden by a
    // matching one in reading.
    EXPECT_EQ(store_.ReadString(c.setting.section, c.setting.key, "<none>"), c.text);
    EXPECT_EQ(settings::Get(c.setting, store_), c.readBack);
  }
  // The default of this switch is on, so reading back false proves that the stored "0" was used.
  for (const bool value : {true, false}) {
    ASSERT_TRUE(settings::Set(settings::kLogSwitch, value, store_));
    reload();
    EXPECT_EQ(store_.ReadString("COMMON\\LOG", "FLAG", "<none>"), value ? "1" : "0");
    EXPECT_EQ(settings::Get(settings::kLogSwitch, store_), value);
  }
  // Values are written with one decimal, so the rest is lost on the way: 9.96 becomes "10.0".
  // -1.25 lies exactly halfway in binary and goes to the even digit, "-1.2". A million is written
  // out in full, without an exponent.
  struct DoubleCase {
    double value;
    const char* text;
    double readBack;
  } doubles[] = {{8.9, "8.9", 8.9},     {9.0, "9.0", 9.0},    {0.0, "0.0", 0.0},
                 {-1.25, "-1.2", -1.2}, {9.96, "10.0", 10.0}, {1e6, "1000000.0", 1e6}};
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(settings::Set(settings::kAppVersion, c.value, store_));
    reload();
    EXPECT_EQ(store_.ReadString("COMMON\\VERSION", "VERSION", "<none>"), c.text);
    EXPECT_DOUBLE_EQ(settings::Get(settings::kAppVersion, store_), c.readBack);
  }
  // Covers bytes outside ASCII, characters that XML must escape, blanks at the ends and doubled
  // inside, and a long value. Each must come back exactly, with no trimming.
  for (const std::string& text : {std::string("\xE5\xAE\x8B\xE4\xBD\x93"), std::string("a&b <c> \"d\" 'e'"),
                                  std::string(" two  blanks "), std::string(1000, 'x')}) {
    ASSERT_TRUE(settings::Set(settings::kFontFace, text, store_));
    reload();
    EXPECT_EQ(settings::Get(settings::kFontFace, store_), text);
  }
  // An empty text is stored but reads as the default, as every empty value does.
  ASSERT_TRUE(settings::Set(settings::kFontFace, "", store_));
  reload();
  // IsSet tells a usable value from an empty one, so an attribute that is present but empty counts
  // as not set.
  EXPECT_FALSE(settings::IsSet(settings::kFontFace, store_));
  EXPECT_EQ(settings::Get(settings::kFontFace, store_), "Arial");
}

// Stored text that is not a value of the entry, and a missing value, read as the default.
TEST_F(SettingsCatalogueTest, UnknownOrGarbageTextGivesTheDefault) {
  load("<CONFIG><COMMON/></CONFIG>");
  EXPECT_EQ(settings::Get(settings::kPrintWay, store_), 2) << "missing";
  EXPECT_EQ(settings::Get(settings::kLanguage, store_), "EN") << "missing";
  // An integer must fill the whole text: blanks, a plus sign, a hex prefix, a fraction or an
  // exponent spoil it, and 99999999999 does not fit an int. The texts go in through WriteString
  // because Set could not produce them.
  for (const char* text : {"", "abc", " 3", "3 ", "3x", "+3", "0x3", "3.0", "1e1", "99999999999", "-"}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    ASSERT_TRUE(store_.WriteString("COMMON\\DIAGNOSIS", "PRINTWAY", text));
    ASSERT_TRUE(store_.WriteString("COMMON\\LOG", "FLAG", text));
    EXPECT_EQ(settings::Get(settings::kPrintWay, store_), 2);
    // Stored reports that no usable value is there, which Get hides by giving the default.
    EXPECT_FALSE(settings::Stored(settings::kPrintWay, store_));
    EXPECT_TRUE(settings::Get(settings::kLogSwitch, store_));
  }
  // The words nan and inf, a decimal comma and the overflowing 1e999 are refused along with blanks
  // and trailing letters, so no odd number gets in as a version.
  for (const char* text : {"", "abc", "nan", "inf", "-inf", " 9.1", "9.1 ", "9.1abc", "9,1", "1e999"}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    ASSERT_TRUE(store_.WriteString("COMMON\\VERSION", "VERSION", text));
    EXPECT_DOUBLE_EQ(settings::Get(settings::kAppVersion, store_), 8.9);
  }
  // The last good values on both sides of the garbage.
  ASSERT_TRUE(store_.WriteString("COMMON\\DIAGNOSIS", "PRINTWAY", "-3"));
  // A minus sign is accepted, and this setting has no lower limit at zero, so -3 is a value and
  // not garbage.
  EXPECT_EQ(settings::Get(settings::kPrintWay, store_), -3);
  ASSERT_TRUE(store_.WriteString("COMMON\\VERSION", "VERSION", "1e1"));
  // An exponent is allowed for a double, though the same "1e1" was refused as an integer above.
  EXPECT_DOUBLE_EQ(settings::Get(settings::kAppVersion, store_), 10.0);
  // A port that is garbage is refused (the caller's bad value), a missing one is the default.
  EXPECT_EQ(settings::GetOrBad(settings::kServerPort, -1, store_), 80);
  ASSERT_TRUE(store_.WriteString("COMMON\\SERVER", "PORT", "eighty"));
  // GetOrBad keeps apart two cases that Get treats alike: a missing port gives 80, "eighty" gives
  // the caller's -1, while Get returns 80 for both.
  EXPECT_EQ(settings::GetOrBad(settings::kServerPort, -1, store_), -1);
  EXPECT_EQ(settings::Get(settings::kServerPort, store_), 80);
  ASSERT_TRUE(store_.WriteString("COMMON\\SERVER", "PORT", "8443"));
  EXPECT_EQ(settings::GetOrBad(settings::kServerPort, -1, store_), 8443);
  // A store without a file reads defaults everywhere and writes nothing.
  SettingsStore empty;
  // This store never had Load called. Reading still works, but Set must return false, so callers
  // can tell that nothing was saved.
  EXPECT_EQ(settings::Get(settings::kWifiNetwork, empty), "Torqwin");
  EXPECT_FALSE(settings::Set(settings::kWifiNetwork, "X", empty));
}

// The main page's skin mode: a stored mode outside 1 to 5 is put right in the file, nothing stored
// is left as it is.
TEST_F(SettingsCatalogueTest, SkinModeOutsideItsRangeIsWrittenBackAsTheDefault) {
  // Holds the text before the call, the mode returned, and the text in the file afterwards. "6"
  // gives mode 1 and leaves "1", while a missing MODE also gives 1 but must not create the
  // attribute.
  struct Case {
    const char* stored;  // nullptr: no MODE
    int mode;
    const char* after;
  } cases[] = {{nullptr, 1, "<none>"}, {"0", 1, "1"},   {"1", 1, "1"}, {"5", 5, "5"},
               {"6", 1, "1"},          {"abc", 1, "1"}, {"3x", 1, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    load(c.stored ? std::string("<CONFIG><COMMON><SKINSETTING MODE=\"") + c.stored + "\"/></COMMON></CONFIG>"
                  : std::string("<CONFIG/>"));
    EXPECT_EQ(settings::TakeSkinMode(store_), c.mode);
    // A second store reads the file anew, so the correction is seen on disk and not just in the
    // memory of store_.
    SettingsStore fresh;
    ASSERT_TRUE(fresh.Load(path_));
    EXPECT_EQ(fresh.ReadString("COMMON\\SKINSETTING", "MODE", "<none>"), c.after);
  }
}

// Text entries of one section in one save; entries of two sections are refused whole.
TEST_F(SettingsCatalogueTest, SetAllWritesOneSectionInOneSave) {
  load("<CONFIG/>");
  ASSERT_TRUE(settings::SetAll({{settings::kWorkshopCompany, "A"}, {settings::kWorkshopFax, "B"}}, store_));
  reload();
  // The exact text shows that the two given entries are the only ones written, with no defaults
  // added for the other workshop fields, and it fixes the indentation of four blanks.
  EXPECT_EQ(ReadFile(path_),
            "<CONFIG>\n    <COMMON>\n        <USERINFO COMPANY=\"A\" FAX=\"B\"/>\n    </COMMON>\n</CONFIG>\n");
  // The serial number lives in another section. Company comes first in the list, so finding "A"
  // afterwards shows that the check happens before any write.
  EXPECT_FALSE(settings::SetAll({{settings::kWorkshopCompany, "C"}, {settings::kSerialNumber, "D"}}, store_));
  reload();
  EXPECT_EQ(settings::Get(settings::kWorkshopCompany, store_), "A");
  EXPECT_EQ(settings::Get(settings::kSerialNumber, store_), "");
}

// SETTINGS_FIXTURES is a macro that names the fixture folder; the slash is added here.
std::string Fixture(const char* name) { return std::string(SETTINGS_FIXTURES) + "/" + name; }

// config_old_written.xml was written from config_before.xml by the key-and-attribute calls of the
// store, before the catalogue existed, with the writes of a session in this order: start-up
// (run mode, ISUIORDIAG, language, font, product identity), the version record, the font check
// flag, the skin mode, the restart flag reset, the window-size page (text size 2, window size 0),
// the log page (off), the run-mode page (demo), the workshop page, a VCI serial number read, a
// crash report offered, the client update to 9.0 and the restart flag set.
TEST_F(SettingsCatalogueTest, ASessionsWritesGiveTheFileTheOldCallsWrote) {
  // Works on a copy in the test's own folder, so the fixture is not changed by the writes below.
  load(ReadFile(Fixture("config_before.xml")));
  // With &= every call still runs after one has failed, so the whole sequence is carried out and a
  // single check follows.
  bool ok = true;
  ok &= settings::Set(settings::kDemoMode, false, store_);
  ok &= settings::Set(settings::kUiOrDiag, false, store_);
  ok &= settings::Set(settings::kLanguage, "DE", store_);
  ok &= settings::Set(settings::kFontCharset, 1, store_);
  ok &= settings::Set(settings::kFontFace, "Arial", store_);
  ok &= settings::Set(settings::kDisplayUi, 1, store_);
  ok &= settings::Set(settings::kDisplayUiName, "Tracmon", store_);
  // The key here is a language code, which is no catalogue entry, so the value goes in by section
  // and name. Format turns the default version into the text "8.9".
  ok &= settings::SetNamed(settings::kVersionRecordSection, "DE",
                           settings::Format(settings::kAppVersion, settings::kAppVersion.defaultValue), store_);
  ok &= settings::Set(settings::kFontChecked, true, store_);
  ok &= settings::Set(settings::kSkinMode, 1, store_);
  ok &= settings::Set(settings::kRestartFlag, "0", store_);
  ok &= settings::Set(settings::kTextSize, 2, store_);
  ok &= settings::Set(settings::kWindowedScreen, false, store_);
  ok &= settings::Set(settings::kLogSwitch, false, store_);
  // The second write of this setting in the sequence; the true set here replaces the false from
  // the start.
  ok &= settings::Set(settings::kDemoMode, true, store_);
  // All five workshop fields belong to one section, as SetAll demands. The ampersand, angle
  // brackets and quotes test escaping, and the fax of two blanks must be stored as it is.
  ok &= settings::SetAll({{settings::kWorkshopCompany, "M\xC3\xBCller & S\xC3\xB6hne <GmbH>"},
                          {settings::kWorkshopAddress,
                           "Hauptstra\xC3\x9F"
                           "e 1, \"Hof\""},
                          {settings::kWorkshopTelephone, "+49 30 1234"},
                          {settings::kWorkshopFax, "  "},
                          {settings::kWorkshopEmail, "werkstatt@example.com"}},
                         store_);
  ok &= settings::Set(settings::kSerialNumber, "TQ98765432", store_);
  ok &= settings::Set(settings::kWifiNetwork, "TQ98765432", store_);
  ok &= settings::Set(settings::kLastCrashOffered, "crash-20270103-101010.txt", store_);
  // Parse yields nothing for text that is not a number, so it may be dereferenced here only
  // because "9.0" is valid.
  ok &= settings::Set(settings::kAppVersion, *settings::Parse(settings::kAppVersion, "9.0"), store_);
  ok &= settings::Set(settings::kRestartFlag, "1", store_);
  ASSERT_TRUE(ok);
  // A byte comparison also covers the order of attributes, the escaping and the layout, which a
  // comparison of values would miss.
  EXPECT_EQ(ReadFile(path_), ReadFile(Fixture("config_old_written.xml")));
}

// Every value the old calls wrote reads through the catalogue and is written back unchanged: the
// file stays byte for byte as it was.
TEST_F(SettingsCatalogueTest, ReadAndWriteBackKeepsTheFileByteIdentical) {
  const std::string old = ReadFile(Fixture("config_old_written.xml"));
  load(old);
  int written = 0;
  // Generic because the entries have different types. Entries that are not set are skipped, since
  // writing their default would add an attribute the file did not have. A stored value outside its
  // range would come back as the default and show up as a difference at the end.
  auto back = [&](const auto& s) {
    if (!settings::IsSet(s, store_)) return;
    EXPECT_TRUE(settings::Set(s, settings::Get(s, store_), store_)) << s.key;
    ++written;
  };
  back(settings::kLanguage);
  back(settings::kWindowedScreen);
  back(settings::kUnitMode);
  back(settings::kTextSize);
  back(settings::kDisplayUi);
  back(settings::kDisplayUiName);
  back(settings::kDemoMode);
  back(settings::kUiOrDiag);
  back(settings::kBluetoothVci);
  back(settings::kPrintWay);
  back(settings::kDiagDebug);
  back(settings::kDbFormat);
  back(settings::kFontCharset);
  back(settings::kFontFace);
  back(settings::kFontChecked);
  back(settings::kAppVersion);
  back(settings::kLogSwitch);
  back(settings::kSkinMode);
  back(settings::kRestartFlag);
  back(settings::kSerialNumber);
  back(settings::kWifiNetwork);
  back(settings::kWifiDefaultKey);
  back(settings::kWifiFactoryNetwork);
  for (const auto& s : settings::kWorkshop) back(s);
  back(settings::kLastCrashOffered);
  // The 23 single calls, the five workshop entries and the last crash make 29. The count guards
  // against a test that passes because entries were skipped as not set.
  EXPECT_EQ(written, 29);
  ASSERT_TRUE(settings::SetNamed(settings::kVersionRecordSection, "DE",
                                 settings::GetNamed(settings::kVersionRecordSection, "DE", "", store_), store_));
  // The vehicle tables: every name in every language.
  for (const auto category : settings::kCategorySections) {
    const std::string section = settings::VehicleNameSection(category);
    std::vector<std::string> makes;
    // The makes are taken from the file itself, so the loop below follows whatever the fixture
    // lists under each category.
    ASSERT_TRUE(settings::ChildNames(section, makes, store_)) << category;
    for (const auto& make : makes)
      for (const char* language : {"EN", "DE"}) {
        const std::string key = settings::ChildSection(section, make);
        // Reads and writes each name by language, with the make's own child section as the place
        // and the language code as the key.
        ASSERT_TRUE(settings::SetNamed(key, language, settings::GetNamed(key, language, "", store_), store_));
      }
  }
  // Compared once after all the writes, so one changed byte from any of them fails here.
  EXPECT_EQ(ReadFile(path_), old);
}

}  // namespace
