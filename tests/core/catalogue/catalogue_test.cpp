/*
 * Checks how settings, folders, logos and text files on disk become the catalogue of regions and
 * makes. A case writes the settings and the installed software first and then scans, since later
 * changes on disk are seen only by another scan. Results are read by category slot, as region
 * groups, as vehicles, and as groups of those regions that have vehicles. Further cases cover the
 * parts beside the scan: the folder finder, the first line of a description file, the scanner
 * thread and the splash countdown. One case reads the demo folder written by the build and is
 * skipped without it.
 */
#include <gmock/gmock.h>

#include "catalogue_fixture.h"
#include "core/catalogue/catalogue_scanner.h"
#include "core/settings/text_encoding.h"

namespace torqwin::core::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A byte string literal with its NULs.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  // N also counts the NUL the compiler adds at the end, so N - 1 keeps the embedded NULs and drops
  // that one. A string made from the pointer alone would stop at the first NUL, after one
  // character of UTF-16 text.
  return std::string(s, N - 1);
}

// Regions are given in the order of the settings, with their id as text; expected holds the region
// keys in group order.
struct RegionIdCase {
  const char* name;
  std::vector<Region> regions;
  std::vector<std::string> expected;
};

class RegionIds : public CatalogueFolder, public ::testing::WithParamInterface<RegionIdCase> {};

// Groups are taken for the ids 0, 1, 2 and so on up to the first id that no region has, whatever
// the order in the settings. A group's index is therefore also its region id, which the loop
// checks.
TEST_P(RegionIds, RegionGroupsFollowTheIdsWithoutGaps) {
  const auto& c = GetParam();
  config("EN", {{"VEHICLE", c.regions}}, {});
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_EQ(regionKeys(catalogue, kSlotVehicle), c.expected);
  for (size_t i = 0; i < catalogue.RegionGroupCount(kSlotVehicle); ++i)
    EXPECT_EQ(catalogue.RegionGroup(kSlotVehicle, i)->regionId, static_cast<int>(i));
}

// GapAtTwo: ids 0 and 1 are found and 2 is not, so AMERICA with id 3 is left out. TwoWithIdZero:
// the first region listed keeps id 0, ASIA is dropped, and AMERICA follows as 1. NoIdZero ends at
// once and gives no group, although ids 1 and 2 exist.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RegionIds,
    ::testing::Values(
        RegionIdCase{"GapAtTwo", {{"EUROPE", "0"}, {"ASIA", "1"}, {"AMERICA", "3"}}, {"EUROPE", "ASIA"}},
        RegionIdCase{"TwoWithIdZero", {{"EUROPE", "0"}, {"ASIA", "0"}, {"AMERICA", "1"}}, {"EUROPE", "AMERICA"}},
        RegionIdCase{"OrderedById", {{"ASIA", "1"}, {"AMERICA", "2"}, {"EUROPE", "0"}}, {"EUROPE", "ASIA", "AMERICA"}},
        RegionIdCase{"MissingAndTooLarge", {{"EUROPE", "0"}, {"ASIA", "10"}, {"AMERICA", ""}}, {"EUROPE"}},
        RegionIdCase{"NoIdZero", {{"ASIA", "1"}, {"AMERICA", "2"}}, {}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(CatalogueFolder, RegionGroupFieldsAndCategoryNames) {
  // A region is written as key, id, English name and translated name. An empty translation counts
  // as missing, so ASIA falls back to English.
  config("DE", {{"VEHICLE", {{"EUROPE", "0", "Europe", "Europa"}, {"ASIA", "1", "Asia", ""}}}}, {});
  VehicleCatalogue catalogue;
  scan(catalogue);
  ASSERT_EQ(catalogue.RegionGroupCount(kSlotVehicle), 2u);
  const auto* europe = catalogue.RegionGroup(kSlotVehicle, 0);
  EXPECT_EQ(europe->regionName, "Europa");
  EXPECT_EQ(europe->regionTitle, "Europa");
  EXPECT_EQ(europe->shortCode, "DSS");
  EXPECT_EQ(europe->categoryKey, "VEHICLE");
  EXPECT_EQ(europe->categoryName, "VEHICLE name");  // DE missing: EN
  EXPECT_EQ(europe->regionListKey, "VEHICLE\\MULTILANGUAGE\\REGION");
  EXPECT_EQ(europe->vehicleNameKey, "VEHICLE\\MULTILANGUAGE\\VEHICLENAME");
  EXPECT_EQ(europe->regionFolder, root_ + "SCAN/EUROPE/");
  EXPECT_EQ(catalogue.RegionGroup(kSlotVehicle, 1)->regionName, "Asia");  // DE missing: EN
  // Categories without settings have no groups; slots 3..9 stay empty.
  EXPECT_EQ(catalogue.RegionGroupCount(kSlotExpertDss), 0u);
  EXPECT_EQ(catalogue.RegionGroupCount(9), 0u);
}

// The region id decides first and the folder name second. KILO comes last because ASIA has id 1,
// although K sorts before Z and the settings name ASIA first. Within EUROPE the spellings "Zeta",
// "bravo" and "ALPHA" are ordered as if they had the same case.
TEST_F(CatalogueFolder, ScanListsMakesByRegionIdThenFolderNameWithoutCase) {
  config("EN", {{"VEHICLE", {{"ASIA", "1", "Asia"}, {"EUROPE", "0", "Europe"}}}},
         {{"ZETA", {"VEHICLE", "Zeta"}},
          {"ALPHA", {"VEHICLE", "Alpha"}},
          {"BRAVO", {"VEHICLE", "Bravo"}},
          {"KILO", {"VEHICLE", "Kilo"}}});
  installed("ASIA", "KILO");
  installed("EUROPE", "Zeta");
  installed("EUROPE", "bravo");
  installed("EUROPE", "ALPHA");
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("ALPHA", "BRAVO", "ZETA", "KILO"));

  const auto* bravo = catalogue.Vehicle(kSlotVehicle, 1);
  EXPECT_EQ(bravo->regionKey, "EUROPE");
  // The make key is upper case, but the paths keep the spelling found on disk; a path built from
  // the key would miss the folder on a file system that tells case apart.
  EXPECT_EQ(bravo->makeFolder, root_ + "SCAN/EUROPE/bravo/");
  EXPECT_EQ(bravo->languageFolder, root_ + "SCAN/EUROPE/bravo/EN/");
  ASSERT_EQ(bravo->names.size(), 1u);
  EXPECT_EQ(bravo->names[0].name, "Bravo");
  EXPECT_EQ(bravo->names[0].shortName, "Bravo");
  EXPECT_EQ(bravo->names[0].folder, bravo->languageFolder);

  ASSERT_EQ(catalogue.GroupCount(kSlotVehicle), 2u);
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 0)->regionKey, "EUROPE");
  // The group index is the region id as text, not a number.
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 0)->groupIndex, "0");
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 1)->groupIndex, "1");
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 1)->names.at(0).name, "Asia");

  const auto* europe = catalogue.RegionGroup(kSlotVehicle, 0);
  ASSERT_EQ(europe->entryCount, 3);
  // Entries are counted from 0 within their region, so the third make of EUROPE has index 2.
  EXPECT_EQ(europe->entries[2]->index, 2);
  EXPECT_EQ(europe->entries[2]->make, "ZETA");
}

// Two language folders of one make give one vehicle, the one of the current language. Its
// description is read from the text file named after the language, and its manual is the PDF named
// make, underscore, language.
TEST_F(CatalogueFolder, OnlyTheCurrentLanguageFolderGivesAnEntry) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}}, {{"DEMO", {"VEHICLE", "Demo car", "Demo-Auto"}}});
  installed("EUROPE", "DEMO", "DE");
  installed("EUROPE", "DEMO", "EN");
  file("SCAN/EUROPE/DEMO/EN/EN.txt", "Demo software V1.00\r\n");
  file("SCAN/EUROPE/DEMO/EN/DEMO_EN.pdf", "%PDF-1.4");
  VehicleCatalogue catalogue;
  scan(catalogue);
  ASSERT_EQ(catalogue.VehicleCount(kSlotVehicle), 1u);
  EXPECT_EQ(catalogue.Vehicle(kSlotVehicle, 0)->languageFolder, root_ + "SCAN/EUROPE/DEMO/EN/");
  const auto& entry = *catalogue.RegionGroup(kSlotVehicle, 0)->entries.at(0);
  EXPECT_EQ(entry.language, "EN");
  EXPECT_EQ(entry.description, "Demo software V1.00");
  EXPECT_EQ(entry.hasManual, 1);
  EXPECT_EQ(entry.manualFile, "DEMO_EN.pdf");
  EXPECT_EQ(entry.manualPath, root_ + "SCAN/EUROPE/DEMO/EN/DEMO_EN.pdf");
  EXPECT_EQ(entry.manualTitle, "Demo car");
}

// The language is set in lower case: the catalogue reports it as "DE", while the folder "de" is
// matched without regard to case and keeps its spelling in the path. The name and the folder are
// looked up separately, so the English name goes together with the German folder.
TEST_F(CatalogueFolder, LanguageWithoutNameFallsBackToEnglishAndFindsItsFolder) {
  config("de", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}}, {{"DEMO", {"VEHICLE", "Demo car"}}});
  installed("EUROPE", "DEMO", "EN");
  installed("EUROPE", "DEMO", "de");
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_EQ(catalogue.Language(), "DE");
  ASSERT_EQ(catalogue.VehicleCount(kSlotVehicle), 1u);
  ASSERT_FALSE(catalogue.Vehicle(kSlotVehicle, 0)->names.empty());
  EXPECT_EQ(catalogue.Vehicle(kSlotVehicle, 0)->names[0].name, "Demo car");
  EXPECT_EQ(catalogue.Vehicle(kSlotVehicle, 0)->languageFolder, root_ + "SCAN/EUROPE/DEMO/de/");
  const auto& entry = *catalogue.RegionGroup(kSlotVehicle, 0)->entries.at(0);
  // Without a PDF the flag is 0 and the path is empty, so the path must not be used before the
  // flag is checked.
  EXPECT_EQ(entry.hasManual, 0);
  EXPECT_THAT(entry.manualPath, IsEmpty());
}

// A scan changes the disk: the folder of a named make is deleted when it has nothing in it. A
// single file of any kind keeps it, although the make is still not listed without software for the
// language.
TEST_F(CatalogueFolder, EmptyMakeFolderIsRemovedAndOneWithFilesStays) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}},
         {{"EMPTY", {"VEHICLE", "Empty"}}, {"FILES", {"VEHICLE", "Files"}}, {"NONAME", {}}});
  folder("SCAN/EUROPE/EMPTY");
  file("SCAN/EUROPE/FILES/readme.txt", "x");
  folder("SCAN/EUROPE/NONAME");  // not named: skipped before the folder is looked at
  // Both makes get a logo, so a missing logo cannot be the reason that nothing is listed.
  logo("EMPTY");
  logo("FILES");
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_EQ(catalogue.VehicleCount(kSlotVehicle), 0u);
  EXPECT_FALSE(platform::DirectoryExists(path("SCAN/EUROPE/EMPTY")));
  EXPECT_TRUE(platform::DirectoryExists(path("SCAN/EUROPE/FILES")));
  EXPECT_TRUE(platform::DirectoryExists(path("SCAN/EUROPE/NONAME")));
}

// The logo bytes are used only when withLogo is set.
struct UnlistedCase {
  const char* name;
  Make make;
  bool withLogo;
  std::string logoBytes;
};

class UnlistedMake : public CatalogueFolder, public ::testing::WithParamInterface<UnlistedCase> {};

// Each case spoils one condition for the make in EUROPE, while KILO in ASIA is complete and shows
// that the scan did run and went on to the next region.
TEST_P(UnlistedMake, IsNotListedAndItsRegionHasNoGroup) {
  const auto& c = GetParam();
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}, {"ASIA", "1", "Asia"}}}},
         {{"ONLY", c.make}, {"KILO", {"VEHICLE", "Kilo"}}});
  // Written with file() and not with installed(), so that the case alone decides whether there is
  // a logo.
  file("SCAN/EUROPE/ONLY/EN/MAKER.exe", "x");
  if (c.withLogo) file("LOGO/ONLY.BMP", c.logoBytes);
  installed("ASIA", "KILO");
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("KILO"));
  ASSERT_EQ(catalogue.GroupCount(kSlotVehicle), 1u);
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 0)->regionKey, "ASIA");
  // The two kinds of group differ here. Group leaves out a region without vehicles, so ASIA moves
  // to place 0 but keeps its id "1"; RegionGroup keeps EUROPE at place 0 with no entries. An index
  // into one must not be used for the other.
  EXPECT_EQ(catalogue.Group(kSlotVehicle, 0)->groupIndex, "1");
  EXPECT_EQ(catalogue.RegionGroup(kSlotVehicle, 0)->entryCount, 0);
}

// In turn: no logo file, a logo that is not a bitmap, an empty name, and a name that stands under
// another category than the region's. A logo file that merely exists is not enough.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, UnlistedMake,
    ::testing::Values(UnlistedCase{"NoLogo", {"VEHICLE", "Only"}, false, ""},
                      UnlistedCase{"LogoNotABitmap", {"VEHICLE", "Only"}, true, "GIF89a not a bitmap at all......"},
                      UnlistedCase{"NoName", {"VEHICLE", ""}, true, TinyBitmap()},
                      UnlistedCase{"NameInOtherCategory", {"EXPERTDSS", "Only"}, true, TinyBitmap()}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// Settings and disk differ in case in every part of the path: region, make, language and logo.
// Where the file system tells case apart, the scan has to match the names itself.
TEST_F(CatalogueFolder, LogoIsFoundWithoutRegardToCase) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}}, {{"DEMO", {"VEHICLE", "Demo"}}});
  file("SCAN/europe/demo/en/MAKER.exe", "x");
  file("logo/demo.bmp", TinyBitmap());
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("DEMO"));
}

// Region ids count within their category: all three regions have id 0 and do not push each other
// out.
TEST_F(CatalogueFolder, CategoriesAreScannedIntoTheirOwnSlots) {
  config("EN",
         {{"VEHICLE", {{"EUROPE", "0", "Europe"}}},
          {"EXPERTDSS", {{"SPECIAL", "0", "Special"}}},
          {"MAINTTENANCESS", {{"SERVICE", "0", "Service"}}}},
         {{"DEMO", {"VEHICLE", "Demo"}}, {"IMMO", {"EXPERTDSS", "Immobiliser"}}, {"OIL", {"MAINTTENANCESS", "Oil"}}});
  installed("EUROPE", "DEMO");
  installed("SPECIAL", "IMMO");
  installed("SERVICE", "OIL");
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("DEMO"));
  EXPECT_THAT(makes(catalogue, kSlotExpertDss), ElementsAre("IMMO"));
  EXPECT_THAT(makes(catalogue, kSlotMaintenance), ElementsAre("OIL"));
  EXPECT_EQ(catalogue.RegionGroup(kSlotMaintenance, 0)->shortCode, "MSS");
}

// SetRescanNeeded only raises the flag; the work is done by RescanCatalogue, which builds the
// lists anew instead of adding to them. The generation has to differ afterwards, but no particular
// value is promised.
TEST_F(CatalogueFolder, RescanClearsTheFlagAndPicksUpNewSoftware) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}},
         {{"ALPHA", {"VEHICLE", "Alpha"}}, {"BRAVO", {"VEHICLE", "Bravo"}}});
  installed("EUROPE", "ALPHA");
  VehicleCatalogue catalogue;
  scan(catalogue);
  const auto before = catalogue.Generation();
  installed("EUROPE", "BRAVO");
  catalogue.SetRescanNeeded();
  catalogue.RescanCatalogue();
  EXPECT_FALSE(catalogue.RescanNeeded());
  EXPECT_NE(catalogue.Generation(), before);
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("ALPHA", "BRAVO"));
  EXPECT_EQ(catalogue.RegionGroupCount(kSlotVehicle), 1u);  // not doubled
}

// The language is the extension of the STRRES file in upper case, and the list is sorted: "en" and
// "de" give DE, EN. The Chinese file is valid but left out, and a name with a further extension
// does not count.
TEST_F(CatalogueFolder, InstalledLanguagesLeaveOutChineseForThisProduct) {
  file("SysString/STRRES.en", "x");
  file("SysString/strres.CN", "x");
  file("SysString/STRRES.de", "x");
  file("SysString/STRRES.tw.bak", "x");
  folder("SysString/STRRES.fr");  // a folder is no language file
  config("EN", {}, {});
  VehicleCatalogue catalogue;
  scan(catalogue);
  EXPECT_THAT(catalogue.InstalledLanguages(), ElementsAre("DE", "EN"));
}

TEST_F(CatalogueFolder, LanguageDiscoveryCanBeHandedIn) {
  config("EN", {}, {});
  VehicleCatalogue catalogue(&settings_);
  VehicleCatalogue::Options options;
  options.programFolder = root_;
  // The function takes the place of the search for language files, so FR is listed without one on
  // disk. The case sets no product in its options and still expects 1 to be passed.
  options.discoverLanguages = [this](const std::string& folder, int product) {
    EXPECT_EQ(folder, root_);
    EXPECT_EQ(product, 1);
    return std::vector<std::string>{"FR"};
  };
  catalogue.SetOptions(options);
  catalogue.RescanCatalogue();
  EXPECT_THAT(catalogue.InstalledLanguages(), ElementsAre("FR"));
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class DescriptionLine : public ::testing::TestWithParam<LineCase> {};

// A line counts only when a line break ends it, so "V1.00" alone gives an empty text. Spaces at
// both ends are cut. A byte order mark selects the encoding and is not part of the text, and the
// result is UTF-8 whatever the file used.
TEST_P(DescriptionLine, FirstLineRules) { EXPECT_EQ(FirstTextLineOf(GetParam().bytes), GetParam().expected); }

// Some literals are split on purpose: a digit right after \0 would be read as part of the same
// octal escape, so the text "1" has to start a new literal. Bytes() is needed wherever a NUL is
// inside, as in the UTF-16 cases.
INSTANTIATE_TEST_SUITE_P(Catalogue, DescriptionLine,
                         ::testing::Values(LineCase{"CrLf", "V1.00\r\n", "V1.00"}, LineCase{"NoLineBreak", "V1.00", ""},
                                           LineCase{"Empty", "", ""},
                                           LineCase{"SecondLineIgnored", "  Demo V2 \r\nmore\r\n", "Demo V2"},
                                           LineCase{"LfOnlyKeepsLastCharacter", "V1.00\n", "V1.00"},
                                           LineCase{"Utf16CrLf",
                                                    Bytes("\xFF\xFEV\0"
                                                          "1\0.\0"
                                                          "0\0\r\0\n\0x\0"),
                                                    "V1.0"},
                                           LineCase{"Utf16NoLineBreak",
                                                    Bytes("\xFF\xFEV\0"
                                                          "1\0"),
                                                    ""},
                                           LineCase{"Utf16NonAscii", Bytes("\xFF\xFE\xFC\0r\0\r\0\n\0"), "\xC3\xBCr"},
                                           LineCase{"Utf8Signature", "\xEF\xBB\xBFV3\r\n", "V3"},
                                           LineCase{"EightBitCodePage", "f\xFCr\r\n", "f\xC3\xBCr"}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(CatalogueFolder, DescriptionFromFile) {
  // The break after \xFE is needed: D is a hexadecimal digit and would be taken into the escape.
  file("a.txt", Bytes("\xFF\xFE"
                      "D\0"
                      "e\0"
                      "m\0"
                      "o\0\r\0\n\0"));
  EXPECT_EQ(ReadFirstTextLine(path("a.txt")), "Demo");
  // A missing file gives an empty text, the same as a file without a complete line.
  EXPECT_EQ(ReadFirstTextLine(path("missing.txt")), "");
}

// Only folders are counted, so "a-file" is missing from the five. The pattern "*.*" also takes
// names without a dot, and patterns ignore case: "b*" finds b and B2. Each Find replaces the
// result of the one before.
TEST_F(CatalogueFolder, FileFindListsFoldersAscendingWithoutCase) {
  folder("list/b");
  folder("list/A");
  folder("list/c");
  folder("list/B2");
  folder("list/xy.z");
  file("list/a-file", "x");
  CFileFindPro finder;
  ASSERT_EQ(finder.Find(path("list") + "/*.*"), 5);
  EXPECT_EQ(finder.GetAt(0), "A");
  EXPECT_EQ(finder.GetAt(1), "b");
  EXPECT_EQ(finder.GetAt(2), "B2");
  EXPECT_EQ(finder.GetAt(3), "c");
  EXPECT_EQ(finder.GetAt(4), "xy.z");
  // An index outside the result, negative ones included, gives an empty text, so a loop may run
  // past the end without harm.
  EXPECT_EQ(finder.GetAt(5), "");
  EXPECT_EQ(finder.GetAt(-1), "");
  EXPECT_EQ(finder.Find(path("list") + "/b*"), 2);
  EXPECT_EQ(finder.Find(path("list") + "/*.z"), 1);
  EXPECT_EQ(finder.Find(path("missing") + "/*.*"), 0);
}

TEST_F(CatalogueFolder, AppVersionFromSettings) {
  config("EN", {}, {});
  VehicleCatalogue catalogue(&settings_);
  catalogue.ReadAppVersion();
  // 8.9 has no exact float value, so the comparison allows for rounding.
  EXPECT_FLOAT_EQ(catalogue.AppVersion(), 8.9f);
  file("Config.xml", "<X><COMMON><VERSION VERSION=\"9.25\"/></COMMON></X>");
  // Writing the file changes nothing by itself: the store has to load it, and the catalogue then
  // has to read the version again.
  ASSERT_TRUE(settings_.Load(path("Config.xml")));
  catalogue.ReadAppVersion();
  EXPECT_FLOAT_EQ(catalogue.AppVersion(), 9.25f);
}

// The function handed to the scanner runs on the scanner's thread. Its result is a plain variable,
// so it is read only after Join, when that thread can no longer write it.
TEST_F(CatalogueFolder, ScannerBuildsOnItsThreadAndSetsTheFinishedFlag) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}}, {{"DEMO", {"VEHICLE", "Demo"}}});
  installed("EUROPE", "DEMO");
  VehicleCatalogue catalogue(&settings_);
  VehicleCatalogue::Options options;
  options.programFolder = root_;
  catalogue.SetOptions(options);
  std::thread::id beforeScanThread;
  CatalogueScanner scanner(catalogue, [&] { beforeScanThread = std::this_thread::get_id(); });
  EXPECT_FALSE(scanner.Finished());
  ASSERT_TRUE(scanner.Start());
  scanner.Join();
  EXPECT_TRUE(scanner.Finished());
  // A default thread id belongs to no thread: this check shows that the function ran, and the next
  // one that it did not run on the test's thread.
  EXPECT_NE(beforeScanThread, std::thread::id{});
  EXPECT_NE(beforeScanThread, std::this_thread::get_id());
  EXPECT_THAT(makes(catalogue, kSlotVehicle), ElementsAre("DEMO"));
}

// The tick that sees the flag counts as the first of the four. In the table the flag comes with
// tick 2, so ticks 2, 3 and 4 keep the splash open and tick 5 closes it. Tick gives true only at
// that moment; afterwards Closed tells the state.
TEST(SplashTicker, ClosesOnTheFourthTickAfterTheFlagIsSeen) {
  struct Step {
    bool finished;
    bool closes;
  };
  // The flag may be seen at any tick; the ticks before it do not count.
  const std::vector<Step> steps = {{false, false}, {false, false}, {true, false},
                                   {true, false},  {true, false},  {true, true}};
  SplashTicker ticker;
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(ticker.Tick(steps[i].finished), steps[i].closes) << "tick " << i;
  EXPECT_TRUE(ticker.Closed());
  EXPECT_FALSE(ticker.Tick(true));  // closed once

  SplashTicker fast;  // a scan done before the first tick still keeps the splash four ticks
  EXPECT_FALSE(fast.Tick(true));
  EXPECT_FALSE(fast.Tick(true));
  EXPECT_FALSE(fast.Tick(true));
  EXPECT_TRUE(fast.Tick(true));
}

}  // namespace
}  // namespace torqwin::core::testing

namespace torqwin::core::testing {
namespace {

// The demo program folder written by the build: every make of it is listed, Europe needs more
// than one screenful in the 1024 x 700 window, and the description files of both encodings read.
TEST(DemoFolder, ListsEveryMakeOfTheThreeCategories) {
  const std::string demo = std::string(TORQWIN_BUILD_DIR) + "/demo/";
  // The demo logo stands for the whole folder. Without it the case is skipped and not failed, as
  // the folder is a product of the build.
  if (!platform::FileExists(demo + "LOGO/DEMO.BMP")) GTEST_SKIP() << "demo folder not built";
  SettingsStore settings;
  ASSERT_TRUE(settings.Load(demo + "Config.xml"));
  CatalogueOptions options;
  options.programFolder = demo;
  VehicleCatalogue catalogue(&settings, options);
  catalogue.RescanCatalogue();

  EXPECT_EQ(catalogue.VehicleCount(kSlotVehicle), 32u);
  EXPECT_EQ(catalogue.GroupCount(kSlotVehicle), 3u);
  EXPECT_EQ(catalogue.VehicleCount(kSlotExpertDss), 3u);
  EXPECT_EQ(catalogue.VehicleCount(kSlotMaintenance), 4u);
  ASSERT_GE(catalogue.RegionGroupCount(kSlotVehicle), 1u);
  const auto& europe = *catalogue.RegionGroup(kSlotVehicle, 0);
  EXPECT_EQ(europe.regionName, "Europe");
  EXPECT_GT(europe.entryCount, 15);  // 5 x 3 buttons fit the window's grid
  for (const auto& entry : europe.entries) {
    if (entry->make == "DEMO") {
      EXPECT_EQ(entry->hasManual, 1);
      EXPECT_EQ(entry->description, "Demo vehicle: engine, ABS and airbag V1.00");  // UTF-16LE
    }
    if (entry->make == "ALDEN") {
      EXPECT_EQ(entry->description, "Alden diagnostic software V3.10");  // 8-bit
    }
    if (entry->make == "FENNO") {
      EXPECT_EQ(entry->description, "");  // no description file
    }
  }
  // The OBD-II make, whose folder name has a hyphen, on the America page.
  ASSERT_GE(catalogue.RegionGroupCount(kSlotVehicle), 3u);
  const auto& america = *catalogue.RegionGroup(kSlotVehicle, 2);
  // The loop alone would also pass with no such make on the page; the flag turns its absence into
  // a failure.
  bool obd = false;
  for (const auto& entry : america.entries) {
    if (entry->make != "OBD-II") continue;
    obd = true;
    EXPECT_EQ(entry->description, "OBD-II diagnosis for any car V1.00");
  }
  EXPECT_TRUE(obd) << "OBD-II on the America page";
}

// In ASCII the underscore (0x5F) lies after "Z" (0x5A) and before "a" (0x61). Compared in upper
// case, FORDZ comes before FORD_AU; compared in lower case, the two names with an underscore would
// come before "forda". FORD is first because it is the beginning of the others.
TEST_F(CatalogueFolder, FileFindComparesUpperCasedNamesSoUnderscoreFollowsLetters) {
  for (const char* name : {"FORD_AU", "FORDA", "Ford_EU", "fordz", "FORD"}) folder(std::string("list/") + name);
  CFileFindPro finder;
  ASSERT_EQ(finder.Find(path("list") + "/*.*"), 5);
  std::vector<std::string> names;
  for (int i = 0; i < finder.GetCount(); ++i) names.push_back(finder.GetAt(i));
  EXPECT_THAT(names, ElementsAre("FORD", "FORDA", "fordz", "FORD_AU", "Ford_EU"));
}

TEST(DescriptionLineCodePage, EightBitLinesFollowTheCurrentLanguage) {
  struct Case {
    int codePage;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {1251, "\xCF\xF3\xF1\xEA\r\n", "\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA"},  // Russian: "Пуск"
      {1250, "\x9Akoda\r\n", "\xC5\xA1koda"},                              // Czech: "škoda"
      {1252, "f\xFCr\r\n", "f\xC3\xBCr"},
      {0, "f\xFCr\r\n", "f\xC3\xBCr"},  // no language yet: Windows-1252
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetCurrentCodePage(c.codePage);
    EXPECT_EQ(FirstTextLineOf(c.bytes), c.expected);
  }
  // The code page is shared by the whole process; left set, it would change what later cases read
  // from 8-bit files.
  SetCurrentCodePage(0);
}

}  // namespace
}  // namespace torqwin::core::testing
