// The trouble-code lookup and the dictionary over the demo program folder: the demo make's
// tables in English, French, Russian and Japanese, the second make's English and German tables
// and the shell's language files.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "core/lookup/dictionary.h"
#include "core/lookup/text_fold.h"
#include "core/lookup/trouble_code_lookup.h"
#include "core/settings/settings_store.h"
#include "core/vehicledata/vehicle_data_context.h"

namespace torqwin::core {
namespace {

// The tests in this suite only query the index, so one copy is loaded for all of them. The
// settings store has to outlive the load because the options hand over a pointer to it.
class TroubleCodeLookupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    settings_ = new SettingsStore();
    ASSERT_TRUE(settings_->Load(std::string(TORQWIN_DEMO_DIR) + "Config.xml"));
    index_ = new TroubleCodeIndex();
    TroubleCodeIndex::Options options;
    options.programFolder = TORQWIN_DEMO_DIR;
    options.settings = settings_;
    index_->Load(options);
  }
  static void TearDownTestSuite() {
    // The index is deleted before the settings whose pointer it was loaded with.
    delete index_;
    delete settings_;
  }

  // "<make name>/<language>/<code>" of every match.
  static std::vector<std::string> found(const std::string& query) {
    std::vector<std::string> out;
    // The limit of 100 lies above the 63 codes of the demo folder, so no match can be cut off
    // here.
    for (const auto& r : index_->Search(query, 100)) out.push_back(r.makeName + "/" + r.language + "/" + r.code);
    return out;
  }

  static SettingsStore* settings_;
  static TroubleCodeIndex* index_;
};
SettingsStore* TroubleCodeLookupTest::settings_ = nullptr;
TroubleCodeIndex* TroubleCodeLookupTest::index_ = nullptr;

TEST_F(TroubleCodeLookupTest, ReadsEveryTableOfEveryInstalledMakeAndLanguage) {
  std::vector<std::string> tables;
  for (const auto& t : index_->Tables()) tables.push_back(t.make + "/" + t.language + "/" + std::to_string(t.codes));
  // Sorted so that the order in which the tables were found does not decide the result.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"ALDEN/DE/3", "ALDEN/EN/4", "DEMO/EN/14", "DEMO/FR/14", "DEMO/JP/14",
                                              "DEMO/RU/14"}));
  // 3 + 4 + 4 x 14 = 63: a code counts once per table, so the same code in four languages counts
  // four times.
  EXPECT_EQ(index_->Size(), 63u);
  // The process-wide vehicle data values are those of before the load.
  EXPECT_EQ(GetVehicleDataDirectory(), "");
  EXPECT_EQ(GetVehicleDataLanguage(), "EN");
}

TEST_F(TroubleCodeLookupTest, SearchTable) {
  // The expected lists are written in sorted order because the results are sorted before the
  // comparison. They hold the make's display name ("Demo car"), not the short name the table list
  // uses ("DEMO").
  const std::vector<std::string> p0101 = {"Alden/DE/P0101",    "Alden/EN/P0101",    "Demo car/EN/P0101",
                                          "Demo car/FR/P0101", "Demo car/JP/P0101", "Demo car/RU/P0101"};
  const std::vector<std::string> c0035 = {"Alden/EN/C0035", "Demo car/EN/C0035", "Demo car/FR/C0035",
                                          "Demo car/JP/C0035", "Demo car/RU/C0035"};
  struct Case {
    const char* query;
    std::vector<std::string> expected;
  };
  // A full code matches in either case and with blanks around it. Four bare digits leave the
  // letter open: "0101" finds P0101 and "0035" finds C0035. In "MISFIRE cylinder 1" it is the "1"
  // that leaves only P0301 of the four misfire rows.
  const Case cases[] = {
      {"P0101", p0101},
      {"p0101", p0101},
      {"0101", p0101},
      {"  P0101 ", p0101},
      {"C0035", c0035},
      {"0035", c0035},
      {"U0100", {"Demo car/EN/U0100", "Demo car/FR/U0100", "Demo car/JP/U0100", "Demo car/RU/U0100"}},
      {"P1234", {"Alden/DE/P1234", "Alden/EN/P1234"}},
      // Words of the description, without regard to case; every word must occur.
      {"misfire", {"Alden/EN/P0300", "Demo car/EN/P0300", "Demo car/EN/P0301", "Demo car/EN/P0302"}},
      {"MISFIRE cylinder 1", {"Demo car/EN/P0301"}},
      {"zylinder", {"Alden/DE/P0300"}},
      {"KRAFTSTOFFPUMPENRELAIS", {"Alden/DE/P1234"}},
      {"cylindre", {"Demo car/FR/P0301", "Demo car/FR/P0302"}},
      {"ПРОПУСКИ цилиндре", {"Demo car/RU/P0301", "Demo car/RU/P0302"}},
      {"\u5931\u706B", {"Demo car/JP/P0300", "Demo car/JP/P0301", "Demo car/JP/P0302"}},  // 失火
      // Codes no make knows, a word no description holds, nothing typed.
      {"P9999", {}},
      {"9999", {}},
      {"B1234", {}},
      {"transmission", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = found(c.query);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << "query \"" << c.query << "\"";
  }
}

TEST_F(TroubleCodeLookupTest, RowsCarryTheDescriptionAndTheLimitIsKept) {
  const auto rows = index_->Search("U0100", 10);
  ASSERT_EQ(rows.size(), 4u);
  // Keyed by language so that the row order does not matter. A missing language would read as an
  // empty text and fail the comparison below.
  std::map<std::string, std::string> byLanguage;
  for (const auto& row : rows) {
    EXPECT_EQ(row.make, "DEMO");
    byLanguage[row.language] = row.description;
  }
  EXPECT_EQ(byLanguage["EN"], "Lost communication with engine control module");
  EXPECT_EQ(byLanguage["RU"], "Потеря связи с блоком управления двигателем");

  bool truncated = false;
  // "misfire" has four matches. A limit of 3 drops one and sets the flag; a limit of 4 holds them
  // all, so merely reaching the limit does not count as truncated. The second call also has to
  // reset the flag, which is still true from the first.
  EXPECT_EQ(index_->Search("misfire", 3, &truncated).size(), 3u);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(index_->Search("misfire", 4, &truncated).size(), 4u);
  EXPECT_FALSE(truncated);
}

TEST(TroubleCodeQueryTest, CodeFormsAndWords) {
  struct Case {
    const char* query;
    TroubleCodeQuery::Kind kind;
    const char* code;
  };
  // A code is an accepted letter and exactly four characters, where hexadecimal letters count too
  // ("u0a1f"), and it comes back in capitals. One character more or less, or a letter such as X,
  // turns the query into words. Words and invalid queries leave the code empty.
  const Case cases[] = {
      {"P0101", TroubleCodeQuery::Kind::Code, "P0101"}, {"p0101", TroubleCodeQuery::Kind::Code, "P0101"},
      {"u0a1f", TroubleCodeQuery::Kind::Code, "U0A1F"}, {"0101", TroubleCodeQuery::Kind::Digits, "0101"},
      {"P010", TroubleCodeQuery::Kind::Words, ""},      {"P01011", TroubleCodeQuery::Kind::Words, ""},
      {"X0101", TroubleCodeQuery::Kind::Words, ""},     {"010", TroubleCodeQuery::Kind::Words, ""},
      {"air flow", TroubleCodeQuery::Kind::Words, ""},  {"", TroubleCodeQuery::Kind::Invalid, ""},
  };
  for (const Case& c : cases) {
    const TroubleCodeQuery q = ParseTroubleCodeQuery(c.query);
    EXPECT_EQ(q.kind, c.kind) << c.query;
    EXPECT_EQ(q.code, c.code) << c.query;
  }
}

TEST(TextFoldTest, CapitalsOfTheCommonScriptsBecomeSmall) {
  EXPECT_EQ(FoldCase("ÖLSERVICE Straße"), "ölservice straße");
  EXPECT_EQ(FoldCase("ÀÉÎ ŁŚŹ ΑΒΓ ДВИГАТЕЛЬ Ёж"), "àéî łśź αβγ двигатель ёж");
  // 0xFF does not occur in UTF-8, and 0xC3 opens a two-byte letter whose second byte is missing
  // here, so folding has to cope with a text that ends in the middle of a letter.
  EXPECT_EQ(FoldCase("\xFF\xC3"), "\xFF\xC3");  // invalid bytes stay as they are
  // Runs of blanks and tabs separate words without producing empty ones.
  EXPECT_EQ(FoldedWords("  Air \t FLOW "), (std::vector<std::string>{"air", "flow"}));
}

class DictionaryTest : public ::testing::Test {
 protected:
  // If nothing was loaded, the fatal check makes googletest skip the test body.
  void SetUp() override { ASSERT_GT(dictionary_.Load(TORQWIN_DEMO_DIR, "EN"), 0u); }

  // "<id>:<EN text>|<DE text>" of the first matches.
  std::vector<std::string> found(const std::string& term, size_t limit = 3) const {
    const auto& languages = dictionary_.Languages();
    // The texts of a row run parallel to the language list. Without German the search ends at the
    // list's end, so the index equals the list's size and the check in the loop puts "?" in its
    // place.
    const size_t de = static_cast<size_t>(std::find(languages.begin(), languages.end(), "DE") - languages.begin());
    std::vector<std::string> out;
    for (const auto& r : dictionary_.Search(term, limit)) {
      char id[16];
      std::snprintf(id, sizeof id, "%08X", r.id);
      out.push_back(std::string(id) + ":" + r.texts[0] + "|" + (de < r.texts.size() ? r.texts[de] : "?"));
    }
    return out;
  }

  Dictionary dictionary_;
};

TEST_F(DictionaryTest, EveryInstalledLanguageSideBySide) {
  // The chosen language first, then the program folder's others in discovery order.
  EXPECT_EQ(dictionary_.Languages(),
            (std::vector<std::string>{"EN", "CZ", "DE", "FR", "IT", "JP", "PL", "PT", "RU", "SP", "TR"}));
  Dictionary russian;
  russian.Load(TORQWIN_DEMO_DIR, "RU");
  EXPECT_EQ(russian.Languages(),
            (std::vector<std::string>{"RU", "CZ", "DE", "EN", "FR", "IT", "JP", "PL", "PT", "SP", "TR"}));
  // A Russian word finds the text in every language.
  const auto rows = russian.Search("Руководство", 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 0x10090007u);
  // The indexes follow the order checked above for Russian: RU 0, CZ 1, DE 2, EN 3, FR 4, IT 5, JP
  // 6.
  EXPECT_EQ(rows[0].texts[3], "Manual");
  EXPECT_EQ(rows[0].texts[6], "\u30DE\u30CB\u30E5\u30A2\u30EB");  // マニュアル
}

TEST_F(DictionaryTest, SearchTable) {
  struct Case {
    const char* term;
    std::vector<std::string> firstMatches;
  };
  const Case cases[] = {
      // A text equal to the term comes first, from whichever language holds it.
      {"Manual", {"10090007:Manual|Handbuch"}},
      {"handbuch", {"10090007:Manual|Handbuch"}},
      {"WÖRTERBUCH", {"10090006:Dictionary|Wörterbuch"}},
      {"DTC query", {"10090003:DTC query|Fehlercode-Abfrage"}},
      {"xyzzy", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // With a limit of 1 each case tests the ranking as well as the match.
    const auto got = found(c.term, 1);
    EXPECT_EQ(got, c.firstMatches) << "term \"" << c.term << "\"";
  }
  // Texts that only hold the term follow the equal ones.
  const auto rows = dictionary_.Search("manual", 50);
  // More than one row proves that partial matches are listed too, which gives the check of the
  // first row its meaning.
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 0x10090007u);
}

}  // namespace
}  // namespace torqwin::core
