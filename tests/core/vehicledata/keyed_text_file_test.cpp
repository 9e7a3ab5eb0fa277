// Keyed text files: the validity check, text length limits, lookups and the text-file mode of
// the database reader.
#include "core/vehicledata/keyed_text_file.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/text_codec.h"
#include "vd_test_support.h"

namespace torqwin::core::vehicledata::testing {
namespace {

// Builds small keyed text files in memory, stores them in the test folder and checks which ones
// load and which texts a lookup then returns. Definitions become bytes through BuildKeyedTextFile,
// some tests patch those bytes to damage them, and KeyedTextReader or VehicleDbFile reads the
// result. Texts are stored as UTF-16LE; VehicleDbFile returns them in the encoding chosen with
// SetDbTextEncoding and SetDbCodePage, which is state held outside the reader.
KeyedEntry entry(uint32_t n, const std::string& utf8) { return {key6(n), platform::Utf8ToUtf16Le(utf8)}; }

// A failed build is recorded as a test failure and gives an empty vector, so the calling test runs
// on without touching an empty optional.
std::vector<uint8_t> buildKeyed(const KeyedTextDefinition& definition) {
  std::string error;
  auto bytes = BuildKeyedTextFile(definition, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

// Keys 1, 5 and 9 leave gaps, so a test can ask for absent keys before, between and after the
// stored ones. The language is given as a number, as letters or, with nullopt and an empty string,
// not at all.
KeyedTextDefinition sample(int32_t kind, uint32_t version, std::optional<uint32_t> number, std::string letters) {
  KeyedTextDefinition definition;
  definition.kind = kind;
  definition.version = version;
  definition.languageNumber = number;
  definition.languageLetters = std::move(letters);
  definition.entries = {entry(1, "one"), entry(5, "five"), entry(9, "nine")};
  return definition;
}

class KeyedTextTest : public VehicleDataTest {
 protected:
  // Uses a new reader for each call because a reader does not read a path again once it has loaded
  // it, and the case tables write different bytes under the same name.
  bool load(const std::string& name, const std::vector<uint8_t>& bytes) {
    put(name, bytes);
    KeyedTextReader reader;
    return reader.LoadKeyedFile(dir_ + name);
  }
};

// For kind 1 the suffix of the name must agree with the stored language, given as a number (1 for
// EN, 14 for AR) or as letters, and a name without a suffix needs a file without a language. Kind
// 1 also needs version 100 exactly, so 99 and 101 fail, though DATRES_EN.DAT loads with 99. Kind 2
// loads with version 99 and language FR under an EN name, so neither stops it.
TEST_F(KeyedTextTest, ValidityCheckOfKindVersionAndLanguage) {
  struct Case {
    const char* name;
    int32_t kind;
    uint32_t version;
    std::optional<uint32_t> number;
    const char* letters;
    bool loads;
  } cases[] = {
      {"DTC_EN.dat", 1, 100, 1u, "", true},
      {"DTC_EN.dat", 1, 100, std::nullopt, "EN", true},
      {"dtc_en.dat", 3, 100, std::nullopt, "en", true},
      {"DTC_EN.dat", 1, 100, std::nullopt, "FR", false},
      {"DTC_EN.dat", 6, 100, 10u, "", false},
      {"DTC_FR.dat", 6, 100, 10u, "", true},
      {"DTC_AR.DAT", 1, 100, 14u, "", true},
      {"DTC.dat", 1, 100, std::nullopt, "", true},
      {"DTC.dat", 1, 100, std::nullopt, "EN", false},
      {"DATRES_EN.DAT", 1, 99, 1u, "", true},
      {"DTC_EN.dat", 1, 99, 1u, "", false},
      {"DTC_EN.dat", 1, 101, 1u, "", false},
      {"DTC_EN.dat", 2, 99, std::nullopt, "FR", true},
      {"DTC_EN.txt", 1, 7, std::nullopt, "FR", true},  // only ".DAT" names are checked
  };
  for (const auto& c : cases)
    EXPECT_EQ(load(c.name, buildKeyed(sample(c.kind, c.version, c.number, c.letters))), c.loads)
        << c.name << " kind " << c.kind << " version " << c.version;
}

TEST_F(KeyedTextTest, DamagedHeadersAndCountsFailTheLoad) {
  const auto good = buildKeyed(sample(1, 100, 1u, ""));
  auto badMagic = good;
  badMagic[0] = 'X';
  auto zeroCount = sample(1, 100, 1u, "");
  zeroCount.entries.clear();
  auto allOnes = sample(1, 100, 1u, "");
  allOnes.countOverride = 0xFFFFFFFFu;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"63-byte header", std::vector<uint8_t>(good.begin(), good.begin() + 63)},
      {"28-byte file", std::vector<uint8_t>(good.begin(), good.begin() + 28)},
      {"empty file", {}},
      {"wrong magic", badMagic},
      {"count 0", buildKeyed(zeroCount)},
      {"count 0xFFFFFFFF", buildKeyed(allOnes)},
  };
  for (const auto& c : cases) EXPECT_FALSE(load("DTC_EN.dat", c.bytes)) << c.what;
  // Without the ".DAT" check a short header still has no record count.
  EXPECT_FALSE(load("DTC_EN.bin", std::vector<uint8_t>(good.begin(), good.begin() + 28)));
}

TEST_F(KeyedTextTest, TextsOfOneTo2047UnitsAreFound) {
  KeyedTextDefinition definition = sample(1, 100, 1u, "");
  definition.entries.clear();
  // Sizes are in bytes, two to a unit. One byte holds no whole unit, so it is not found; 4095
  // bytes are 2047 units with the odd byte dropped; 4096 bytes are 2048 units, one over the limit.
  const struct {
    size_t bytes;
    bool found;
  } lengths[] = {{0, false},   {1, false},   {2, true},     {3, true},
                 {4094, true}, {4095, true}, {4096, false}, {4097, false}};
  for (uint32_t i = 0; i < std::size(lengths); ++i) {
    std::string text;
    // Alternating 'a' and zero gives UTF-16LE letters, each of which comes back as one byte, so
    // the size found must be half the stored size.
    for (size_t b = 0; b < lengths[i].bytes; ++b) text.push_back(b % 2 ? '\0' : 'a');
    definition.entries.push_back({key6(i), text});
  }
  put("DTC_EN.dat", buildKeyed(definition));
  KeyedTextReader reader;
  ASSERT_TRUE(reader.LoadKeyedFile(dir_ + "DTC_EN.dat"));
  for (uint32_t i = 0; i < std::size(lengths); ++i) {
    const auto text = reader.FindKeyedText(key6(i));
    ASSERT_EQ(text.has_value(), lengths[i].found) << lengths[i].bytes << " bytes";
    if (text) {
      EXPECT_EQ(text->size(), lengths[i].bytes / 2);
    }
  }
}

TEST_F(KeyedTextTest, FindsFirstAndLastKeysAndLoadsASamePathOnce) {
  put("DTC_EN.dat", buildKeyed(sample(1, 100, 1u, "")));
  KeyedTextReader reader;
  EXPECT_FALSE(reader.FindKeyedText(key6(1)));
  ASSERT_TRUE(reader.LoadKeyedFile(dir_ + "DTC_EN.dat"));
  EXPECT_EQ(reader.FindKeyedText(key6(1)), "one");
  EXPECT_EQ(reader.FindKeyedText(key6(9)), "nine");
  EXPECT_EQ(reader.FindKeyedText(key6(5)), "five");
  for (uint32_t absent : {0u, 2u, 6u, 10u}) EXPECT_FALSE(reader.FindKeyedText(key6(absent)));

  // The same path again is not read again: the changed file is not seen.
  put("DTC_EN.dat", buildKeyed(sample(2, 1, 77u, "")));
  EXPECT_TRUE(reader.LoadKeyedFile(dir_ + "DTC_EN.dat"));
  EXPECT_EQ(reader.FindKeyedText(key6(9)), "nine");
  // A load that failed is not reported as a success the second time.
  KeyedTextReader other;
  EXPECT_FALSE(other.LoadKeyedFile(dir_ + "MISSING_EN.dat"));
  EXPECT_FALSE(other.LoadKeyedFile(dir_ + "MISSING_EN.dat"));
}

TEST_F(KeyedTextTest, OffsetsAndCountsBeyondTheFileGiveNotFound) {
  auto definition = sample(1, 100, 1u, "");
  // The header claims 1000 index entries of 18 bytes, far more than the file holds, yet the load
  // succeeds; it is the lookups that must report nothing found.
  definition.countOverride = 1000;
  auto bytes = buildKeyed(definition);
  bytes[64 + 18] = 0xF0;  // the second text offset far past the end
  put("DTC_EN.dat", bytes);
  KeyedTextReader reader;
  ASSERT_TRUE(reader.LoadKeyedFile(dir_ + "DTC_EN.dat"));
  EXPECT_FALSE(reader.FindKeyedText(key6(5)));
  EXPECT_FALSE(reader.FindKeyedText(key6(0)));
}

TEST_F(KeyedTextTest, DatabaseReaderServesDatTablesInTheDatabaseEncoding) {
  KeyedTextDefinition definition = sample(1, 100, std::nullopt, "EN");
  definition.entries.push_back(entry(20, "Давление"));
  put("DEMO_EN.dat", buildKeyed(definition));
  VehicleDbFile db;
  ASSERT_TRUE(db.OpenByName("DEMO_EN.dat"));
  EXPECT_TRUE(db.TextFileMode());
  EXPECT_EQ(db.Lookup(keyVec(20)), std::vector<std::string>{"Давление"});
  EXPECT_TRUE(db.Lookup(std::vector<uint8_t>{0, 0, 0, 0, 0}).empty());
  // The file stays open while the encoding changes, and the same record now comes back as eight
  // CP1251 bytes, one for each letter: the conversion belongs to the lookup, not to opening.
  SetDbTextEncoding(1);
  SetDbCodePage(1251);
  EXPECT_EQ(db.Lookup(keyVec(20)), std::vector<std::string>{"\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5"});
  EXPECT_EQ(db.Lookup(keyVec(1)), std::vector<std::string>{"one"});
  EXPECT_FALSE(db.OpenByName("NONE_EN.dat"));
}

TEST(KeyedNarrowTextTest, NarrowTextIsCutAtACharacterBoundary) {
  SetDbTextEncoding(0);
  // In UTF-8 'é' takes two bytes: 2046 + 2 is over 2047, so the whole letter is dropped and 2046
  // bytes remain, while 'b' fits exactly.
  const std::string text(2046, 'a');
  EXPECT_EQ(ToDbEncoding(text + "é", 2047).size(), 2046u);
  EXPECT_EQ(ToDbEncoding(text + "b", 2047).size(), 2047u);
  SetDbTextEncoding(1);
  SetDbCodePage(1251);
  EXPECT_EQ(ToDbEncoding("Ж€漢", 2047), "\xC6\x88?");
  // This test has no fixture, so it puts the encoding back itself for the tests that follow.
  SetDbTextEncoding(0);
}

TEST_F(KeyedTextTest, DuplicateAndMisSortedKeysGiveTheEntryTheBisectionProbes) {
  // Keys 1, 5, 9, 13; the search runs low = 0, high = 3 and probes entry 1 first. Index entry i
  // stands at 64 + 18 * i: text offset, text length, then the 6 key bytes.
  auto definition = sample(1, 100, 1u, "");
  definition.entries.push_back(entry(13, "thirteen"));
  const auto keyAt = [](std::vector<uint8_t>& f, size_t i) { return f.data() + 64 + 18 * i + 8; };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> patch;
    uint32_t key;
    const char* expected;
  } cases[] = {
      // Entry 1 carries key 9 as entry 2 does: the first probe finds entry 1's text.
      {"duplicate", [&](auto& f) { std::copy_n(keyAt(f, 2), 6, keyAt(f, 1)); }, 9, "five"},
      // Entries 1 and 2 swapped (keys 1, 9, 5, 13): key 9 is found at the first probe.
      {"mis-sorted", [&](auto& f) { std::swap_ranges(keyAt(f, 1) - 8, keyAt(f, 1) + 10, keyAt(f, 2) - 8); }, 9, "nine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = buildKeyed(definition);
    // Patching the built bytes sets the index order directly, whatever the builder writes.
    // Swapping whole 18-byte entries moves each text offset with its key, whereas the duplicate
    // case copies the key alone and leaves entry 1 its own text.
    c.patch(bytes);
    put("DTC_EN.dat", bytes);
    KeyedTextReader reader;
    ASSERT_TRUE(reader.LoadKeyedFile(dir_ + "DTC_EN.dat"));
    EXPECT_EQ(reader.FindKeyedText(key6(c.key)), c.expected);
  }
}

TEST_F(KeyedTextTest, TextFileModeIsDecidedByTheTablesOwnName) {
  // A program folder below a folder whose name holds ".dat".
  const std::string folder = root_ + "old.dat/EN/";
  ASSERT_TRUE(platform::CreateFolderPath(folder));
  SetVehicleDataDirectory(folder);
  DbDefinition table;
  // The explicit length 5 keeps the closing zero byte in the string; the binary table returns it
  // with the text, unlike the keyed file's "five".
  table.records.push_back({{0, 0, 0, 0, 0, 2}, {std::string("code\0", 5)}});
  auto db = BuildVehicleDb(table, nullptr);
  ASSERT_TRUE(db);
  // The database goes to disk under its StoredName, while the .dat file keeps its plain name;
  // OpenByName takes the plain name for both.
  ASSERT_TRUE(platform::WriteFileAtomically(folder + StoredName("EN_DTC.DB"), std::string(db->begin(), db->end())));
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "DTC_EN.dat", [&] {
    const auto k = buildKeyed(sample(1, 100, 1u, ""));
    return std::string(k.begin(), k.end());
  }()));

  VehicleDbFile binary;
  ASSERT_TRUE(binary.OpenByName("EN_DTC.DB"));
  EXPECT_FALSE(binary.TextFileMode());
  EXPECT_EQ(binary.Lookup(key6(2)), std::vector<std::string>{std::string("code\0", 5)});
  VehicleDbFile keyed;
  ASSERT_TRUE(keyed.OpenByName("DTC_EN.dat"));
  EXPECT_TRUE(keyed.TextFileMode());
  EXPECT_EQ(keyed.Lookup(key6(5)), std::vector<std::string>{"five"});
}

}  // namespace
}  // namespace torqwin::core::vehicledata::testing
