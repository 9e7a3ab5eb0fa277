// Vehicle database files: stored names, header checks, lookups, the text cache and the refusal
// of table names that leave the vehicle data folder.
#include "core/vehicledata/vehicle_db_file.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/common/message_box.h"
#include "core/state/session_values.h"
#include "core/vehicledata/vehicle_data_crypto.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/process.h"
#include "vd_test_support.h"

namespace torqwin::core::vehicledata::testing {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Installed by raw pointer through SetVehicleDataMessageBox, so an instance must live as long as
// opens that may report to it. The fixture sets the pointer back to null before and after each
// test.
class MockMessageBox : public IMessageBox {
 public:
  MOCK_METHOD(int, PopMessage, (const std::string&, const MessageBoxOptions&), (override));
};

// Lookup returns strings with their terminating NUL included, so expected values need it too:
// z("ab") has three characters. The NUL is added as a one-character std::string because appending
// the literal "\0" would add nothing.
std::string z(const std::string& s) { return s + std::string(1, '\0'); }

// A database of `count` records: key keyVec(i * 2 + 2), strings "code i", "text i".
DbDefinition sampleDefinition(uint32_t count) {
  DbDefinition definition;
  // Keys are even and ascending, which keeps the index sorted for bisection and leaves every odd
  // number free as an absent key. Record i has key 2 * i + 2, so 101 records span keys 2 to 202.
  for (uint32_t i = 0; i < count; ++i)
    definition.records.push_back({keyVec(i * 2 + 2), {z("code " + std::to_string(i)), z("text " + std::to_string(i))}});
  return definition;
}

// A failed build is recorded as a non-fatal failure with the writer's error text, and the caller
// goes on with an empty vector.
std::vector<uint8_t> build(const DbDefinition& definition) {
  std::string error;
  auto bytes = BuildVehicleDb(definition, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

// Changes deciphered header bytes of a built file.
template <typename Fn>
void patchHeader(std::vector<uint8_t>& file, Fn fn) {
  // The header is stored enciphered, so a byte can only be changed meaningfully between
  // deciphering and enciphering again. The file must hold at least kDbHeaderSize bytes. A failed
  // ASSERT leaves only this helper, with the file bytes unchanged, and the calling test continues.
  std::array<uint8_t, kDbHeaderSize> block;
  std::copy_n(file.begin(), kDbHeaderSize, block.begin());
  ASSERT_TRUE(DecipherDbHeader(block));
  fn(block);
  ASSERT_TRUE(EncipherDbHeader(block));
  std::copy(block.begin(), block.end(), file.begin());
}

// The directory part passes through unchanged, and upper and lower case spellings give the same
// stored name. "DB" and "db" become the ending "0000", while the mixed "Db" is transformed letter
// by letter like the rest of the name.
TEST(StoredNameTest, TransformsOnlyTheFileNameAndKeepsDatNames) {
  struct Case {
    const char* logical;
    const char* stored;
  } cases[] = {
      {"EN_DTC.DB", "tf_rze.0000"},
      {"en_dtc.db", "tf_rze.0000"},
      {"OBD2_CMD.DB", "gwr2_edr.0000"},
      {"C:\\SCAN\\EN_DS.DB", "C:\\SCAN\\tf_rl.0000"},
      {"/opt/scan/EUROPE/EN_DS.DB", "/opt/scan/EUROPE/tf_rl.0000"},
      {"Mixed.Db", "dobtr.rw"},
      {"DTC_EN.dat", "DTC_EN.dat"},
      {"TABLE.DAT", "TABLE.DAT"},
      {"/v/x.dat.d/EN_DTC.DB", "/v/x.dat.d/tf_rze.0000"},  // only the table's own name counts
  };
  for (const auto& c : cases) EXPECT_EQ(StoredName(c.logical), c.stored) << c.logical;
}

TEST_F(VehicleDataTest, LogicalNamesInEitherCaseOpenTheSameStoredFile) {
  put("tf_rze.0000", build(sampleDefinition(3)));
  for (const char* name : {"EN_DTC.DB", "en_dtc.db"}) {
    VehicleDbFile db;
    ASSERT_TRUE(db.OpenByName(name)) << name;
    EXPECT_THAT(db.Lookup(keyVec(4)), ElementsAre(z("code 1"), z("text 1")));
  }
  // With the language "EN" set by the fixture, the trouble code type leads to the same stored file
  // as EN_DTC.DB, the only file this test writes. Type 5 is no table and is refused.
  VehicleDbFile byType;
  ASSERT_TRUE(byType.OpenByType(VehicleDbFile::kTroubleCodes));
  EXPECT_FALSE(byType.OpenByType(5));
}

// The ending is compared by case: "DAT" is opened as an ordinary database with an enciphered
// header, "dat" goes to the keyed text reader. Identical bytes under both names show that the name
// alone decides.
TEST_F(VehicleDataTest, DatNamesKeepTheirNameAndOnlyLowerCaseDatIsAKeyedTextFile) {
  put("TABLE.DAT", build(sampleDefinition(2)));
  VehicleDbFile upper;
  ASSERT_TRUE(upper.OpenByName("TABLE.DAT"));
  EXPECT_FALSE(upper.TextFileMode());
  EXPECT_THAT(upper.Lookup(keyVec(2)), ElementsAre(z("code 0"), z("text 0")));

  // The same bytes under ".dat" are read as a keyed text file, which they are not.
  put("TABLE.dat", build(sampleDefinition(2)));
  VehicleDbFile lower;
  EXPECT_FALSE(lower.OpenByName("TABLE.dat"));
}

TEST_F(VehicleDataTest, HeaderErrorsFailTheOpenAndOnlyOpenByNameReportsThem) {
  auto good = build(sampleDefinition(2));
  auto wrongMagic = good;
  // Each variant spoils one thing, so each open stops at a different check: a changed magic byte
  // gives code 2, and a changed version byte, no longer the 1.01 the fixture expects, gives code
  // 3.
  patchHeader(wrongMagic, [](auto& h) { h[1] = 'X'; });
  auto wrongVersion = good;
  patchHeader(wrongVersion, [](auto& h) { h[10] = 0x02; });
  // The header is 32 bytes long; 31 is the longest file that is still too short, and gives code 9.
  const std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 31);
  struct Case {
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {{shortHeader, 9}, {wrongMagic, 2}, {wrongVersion, 3}};

  MockMessageBox box;
  SetVehicleDataMessageBox(&box);
  for (const auto& c : cases) {
    put("tf_rze.0000", c.bytes);
    // Expectations must be set before the open that triggers them. They are verified and cleared
    // after each half, so a report from OpenByType cannot be counted as the one OpenByName owes.
    EXPECT_CALL(box, PopMessage("DB Information Error, Error Code:" + std::to_string(c.code), _))
        .WillOnce([](const std::string&, const MessageBoxOptions& o) {
          EXPECT_EQ(o.buttonCount, 1);
          return 1;
        });
    VehicleDbFile byName;
    EXPECT_FALSE(byName.OpenByName("EN_DTC.DB"));
    EXPECT_EQ(byName.LastHeaderError(), c.code);
    ::testing::Mock::VerifyAndClearExpectations(&box);

    EXPECT_CALL(box, PopMessage(_, _)).Times(0);
    VehicleDbFile byType;
    EXPECT_FALSE(byType.OpenByType(VehicleDbFile::kTroubleCodes));
    // After a failed open the object can still be asked; it answers with an empty list.
    EXPECT_THAT(byType.Lookup(keyVec(2)), IsEmpty());
    ::testing::Mock::VerifyAndClearExpectations(&box);
  }
  // A missing file is not reported.
  remove("tf_rze.0000");
  EXPECT_CALL(box, PopMessage(_, _)).Times(0);
  VehicleDbFile missing;
  EXPECT_FALSE(missing.OpenByName("EN_DTC.DB"));
}

// The versions must be equal, not merely close or newer: stored 1.0101 is refused where 1.01 is
// expected, so the third and fourth decimals count as well.
TEST_F(VehicleDataTest, VersionMustMatchTheExpectedVersion) {
  struct Case {
    const char* stored;
    double expected;
    bool opens;
  } cases[] = {
      {"1.01", 1.01, true}, {"1.02", 1.01, false}, {"1.02", 1.02, true},
      {"2.5", 2.5, true},   {"1.01", 1.0, false},  {"1.0101", 1.01, false},
  };
  for (const auto& c : cases) {
    DbDefinition definition = sampleDefinition(1);
    definition.versionBytes = *DbVersionBytes(c.stored);
    put("tf_rze.0000", build(definition));
    SetExpectedDbVersion(c.expected);
    VehicleDbFile db;
    EXPECT_EQ(db.OpenByType(VehicleDbFile::kTroubleCodes), c.opens) << c.stored << " vs " << c.expected;
  }
  // The version is held in four bytes, here 00 01 01 00 for 1.01.
  const uint8_t bytes[4] = {0x00, 0x01, 0x01, 0x00};
  EXPECT_DOUBLE_EQ(DbVersionFromBytes(std::span<const uint8_t, 4>(bytes, 4)), 1.01);
}

// The two settings vary independently, so each TEST_P runs with and without the index in memory,
// and with the file held in memory or, at limit 0, read from disk. Results must be the same in all
// four combinations.
struct LookupMode {
  bool indexInMemory;
  uint64_t memoryLimit;
};

class LookupTest : public VehicleDataTest, public ::testing::WithParamInterface<LookupMode> {
 protected:
  // The braces fill Options by position, so the order here must follow the order of its members.
  VehicleDbFile::Options options() const { return {GetParam().indexInMemory, GetParam().memoryLimit}; }
};

TEST_P(LookupTest, FindsFirstLastAndMiddleKeysButNotKeysBetween) {
  put("tf_rze.0000", build(sampleDefinition(101)));
  VehicleDbFile db(options());
  ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
  EXPECT_EQ(db.HasIndexInMemory(), GetParam().indexInMemory);
  EXPECT_THAT(db.Lookup(keyVec(2)), ElementsAre(z("code 0"), z("text 0")));
  EXPECT_THAT(db.Lookup(keyVec(202)), ElementsAre(z("code 100"), z("text 100")));
  // Key 102 belongs to record 50, the middle of entries 0 to 100. The absent keys below lie before
  // the first key (0, 1), between neighbours (3, 101, 201) and after the last (203, 0xFFFFFFFF).
  EXPECT_THAT(db.Lookup(keyVec(102)), ElementsAre(z("code 50"), z("text 50")));
  for (uint32_t absent : {0u, 1u, 3u, 101u, 201u, 203u, 0xFFFFFFFFu})
    EXPECT_THAT(db.Lookup(keyVec(absent)), IsEmpty()) << absent;
  std::vector<uint8_t> shortKey = keyVec(2);
  // Five bytes instead of six: a key of the wrong length matches nothing, even though it is a
  // prefix of a stored key.
  shortKey.pop_back();
  EXPECT_THAT(db.Lookup(shortKey), IsEmpty());
  db.Close();
  EXPECT_THAT(db.Lookup(keyVec(2)), IsEmpty());
}

TEST_P(LookupTest, DamagedRecordsAndIndexesGiveEmptyLists) {
  // The last record's second string is cut by the end of the file.
  auto file = build(sampleDefinition(3));
  // This removes the final NUL of "text 2". The whole record is then refused, so the intact "code
  // 2" is not returned alone, while other records stay readable.
  file.pop_back();
  put("tf_rze.0000", file);
  {
    VehicleDbFile db(options());
    ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
    EXPECT_THAT(db.Lookup(keyVec(6)), IsEmpty());
    EXPECT_THAT(db.Lookup(keyVec(4)), ElementsAre(z("code 1"), z("text 1")));
  }
  // A count far beyond the file: the open succeeds without the index, lookups end at the
  // file's end.
  auto huge = build(sampleDefinition(3));
  // Header bytes 12 to 15 hold the record count. At 0xFFFFFFFF entries of 10 bytes the index would
  // need about 43 GB, so it is not loaded even when asked for. Bisection then starts near entry
  // 2147483647, far past the file's end, and must still work its way down to the three real
  // entries.
  patchHeader(huge, [](auto& h) { h[12] = h[13] = h[14] = h[15] = 0xFF; });
  put("tf_rze.0000", huge);
  {
    VehicleDbFile db(options());
    ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
    EXPECT_FALSE(db.HasIndexInMemory());
    EXPECT_THAT(db.Lookup(keyVec(4)), ElementsAre(z("code 1"), z("text 1")));
    EXPECT_THAT(db.Lookup(keyVec(5)), IsEmpty());
  }
  // A record offset past the end of the file, and the header alone.
  auto pastEnd = build(sampleDefinition(1));
  // Entry 0 starts behind the 32 header bytes with its 6 key bytes, so these four bytes are its
  // record offset. The key is still found, but its offset of 0xFFFFFFFF leads nowhere.
  for (int i = 0; i < 4; ++i) pastEnd[32 + 6 + i] = 0xFF;
  put("tf_rze.0000", pastEnd);
  {
    VehicleDbFile db(options());
    ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
    EXPECT_THAT(db.Lookup(keyVec(2)), IsEmpty());
  }
  // The header comes from the file with the huge count, so it promises entries although not one
  // index byte follows.
  put("tf_rze.0000", std::vector<uint8_t>(huge.begin(), huge.begin() + 32));
  {
    VehicleDbFile db(options());
    ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
    EXPECT_THAT(db.Lookup(keyVec(4)), IsEmpty());
  }
}

TEST_P(LookupTest, EntriesInIndexOrderForReadingAWholeTable) {
  put("tf_rze.0000", build(sampleDefinition(3)));
  VehicleDbFile db(options());
  ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
  ASSERT_EQ(db.EntryCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const auto entry = db.EntryAt(i);
    ASSERT_TRUE(entry.has_value()) << i;
    EXPECT_EQ(entry->key, keyVec(2 * i + 2)) << i;
    EXPECT_THAT(entry->strings, ElementsAre(z("code " + std::to_string(i)), z("text " + std::to_string(i))));
  }
  EXPECT_FALSE(db.EntryAt(3).has_value());
  db.Close();
  EXPECT_EQ(db.EntryCount(), 0u);
  EXPECT_FALSE(db.EntryAt(0).has_value());

  // A count beyond the file: entries end where the index does.
  auto huge = build(sampleDefinition(3));
  patchHeader(huge, [](auto& h) { h[12] = h[13] = h[14] = h[15] = 0xFF; });
  put("tf_rze.0000", huge);
  // The same object is opened again after Close, which must leave nothing behind that disturbs the
  // next open.
  ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
  EXPECT_TRUE(db.EntryAt(2).has_value());
  // This number is below the header's count of 0xFFFFFFFF, so the count check alone would let it
  // through; the end of the file has to refuse it.
  EXPECT_FALSE(db.EntryAt(0xFFFFFFF0u).has_value());
}

INSTANTIATE_TEST_SUITE_P(IndexAndStorage, LookupTest,
                         ::testing::Values(LookupMode{true, 16u << 20}, LookupMode{false, 16u << 20},
                                           LookupMode{true, 0}, LookupMode{false, 0}),
                         [](const auto& param) {
                           // GoogleTest requires unique names made of letters, digits and
                           // underscores. These come out as IndexInMemory, NoIndexInMemory,
                           // IndexOnDisk and NoIndexOnDisk.
                           return std::string(param.param.indexInMemory ? "Index" : "NoIndex") +
                                  (param.param.memoryLimit ? "InMemory" : "OnDisk");
                         });

// Index entry i of a built file (the key length is 6): 6 key bytes, then the record offset.
uint8_t* indexEntry(std::vector<uint8_t>& file, size_t i) { return file.data() + kDbHeaderSize + i * 10; }

TEST_P(LookupTest, DuplicateAndMisSortedKeysGiveTheEntryTheBisectionProbes) {
  // Four records, keys 2, 4, 6, 8 ("code 0" ... "code 3"). Bisection over entries 0 ... 3
  // probes entry (0 + 3) / 2 = 1 first.
  struct Case {
    const char* what;
    // The duplicate patch copies only the 6 key bytes, so entry 1 keeps its own offset and still
    // leads to "code 1". The mis-sorted patch swaps whole 10-byte entries, so each key keeps its
    // own record and key 6 leads to "code 2" from its new place.
    std::function<void(std::vector<uint8_t>&)> patch;
    uint32_t key;
    const char* expected;
  } cases[] = {
      // Entry 1 carries key 6 as entry 2 does: the first probe finds entry 1's record.
      {"duplicate", [](auto& f) { std::copy_n(indexEntry(f, 2), 6, indexEntry(f, 1)); }, 6, "code 1"},
      // Entries 1 and 2 swapped (keys 2, 6, 4, 8): key 6 is found at the first probe.
      {"mis-sorted", [](auto& f) { std::swap_ranges(indexEntry(f, 1), indexEntry(f, 2), indexEntry(f, 2)); }, 6,
       "code 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = build(sampleDefinition(4));
    c.patch(file);
    put("tf_rze.0000", file);
    VehicleDbFile db(options());
    ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
    const auto strings = db.Lookup(keyVec(c.key));
    ASSERT_FALSE(strings.empty());
    EXPECT_EQ(strings.front(), z(c.expected));
  }
}

TEST_F(VehicleDataTest, TableNamesThatLeaveTheFolderAreRefused) {
  // A valid table one level up and at the root of the temporary tree.
  const auto bytes = build(sampleDefinition(2));
  // "..\EN_DTC.DB" and "SUB\..\..\EN_DTC.DB" both resolve to this file. Since a valid table waits
  // there, a failed open shows that the name was refused and not that the file was absent.
  ASSERT_TRUE(
      platform::WriteFileAtomically(root_ + "SCAN/EUROPE/DEMO/tf_rze.0000", std::string(bytes.begin(), bytes.end())));
  ASSERT_TRUE(platform::CreateFolderPath(dir_ + "SUB"));
  put("SUB/tf_rze.0000", bytes);
  VehicleDbFile db;
  for (const char* name : {"..\\EN_DTC.DB", "../EN_DTC.DB", "SUB\\..\\..\\EN_DTC.DB", "/tmp/EN_DTC.DB", "\\EN_DTC.DB",
                           "C:\\EN_DTC.DB", ""}) {
    EXPECT_FALSE(db.OpenByName(name)) << name;
    EXPECT_FALSE(IsSafeTableName(name)) << name;
  }
  // A subfolder inside the data folder is allowed, with the backslash taken as separator, and the
  // earlier refusals leave the object usable.
  EXPECT_TRUE(db.OpenByName("SUB\\EN_DTC.DB"));
}

class TextCacheTest : public VehicleDataTest {
 protected:
  // Keys run from 0 to count - 1, and key 9999 comes last to keep the index sorted. Its record has
  // two strings, which LookupText does not accept as a text. A second call replaces the table.
  void writeTexts(uint32_t count) {
    DbDefinition definition;
    for (uint32_t i = 0; i < count; ++i) definition.records.push_back({keyVec(i), {z("label " + std::to_string(i))}});
    definition.records.push_back({keyVec(9999), {z("two"), z("strings")}});
    put("tf_zbz.0000", build(definition));  // EN_TXT.DB
  }
};

TEST_F(TextCacheTest, HoldsTheHundredMostRecentlyUsedTexts) {
  writeTexts(101);
  // This fills the cache with key 0 as the oldest. Using key 0 again makes key 1 the oldest, so
  // key 100 pushes out key 1 and not key 0.
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(LookupText(keyVec(i)), "label " + std::to_string(i));
  EXPECT_EQ(TextCacheSize(), 100u);
  EXPECT_EQ(LookupText(keyVec(0)), "label 0");      // now the most recently used
  EXPECT_EQ(LookupText(keyVec(100)), "label 100");  // the 101st evicts key 1
  EXPECT_EQ(TextCacheSize(), 100u);

  // With the file gone only cached keys still answer: a cached key opens no file.
  remove("tf_zbz.0000");
  EXPECT_EQ(LookupText(keyVec(0)), "label 0");
  EXPECT_EQ(LookupText(keyVec(100)), "label 100");
  EXPECT_EQ(LookupText(keyVec(2)), "label 2");
  EXPECT_EQ(LookupText(keyVec(1)), "");
}

TEST_F(TextCacheTest, RecordsWithOtherThanOneStringAndMissingKeysAreNotCached) {
  writeTexts(3);
  EXPECT_EQ(LookupText(keyVec(9999)), "");
  EXPECT_EQ(LookupText(keyVec(77)), "");
  EXPECT_EQ(TextCacheSize(), 0u);
  EXPECT_EQ(LookupText(keyVec(1)), "label 1");
  EXPECT_EQ(TextCacheSize(), 1u);
}

TEST_F(TextCacheTest, WideTextIsDecodedByTheDatabaseEncoding) {
  DbDefinition definition;
  definition.records.push_back({keyVec(1), {z("Пуск")}});              // UTF-8
  definition.records.push_back({keyVec(2), {z("\xCF\xF3\xF1\xEA")}});  // "Пуск" in CP1251
  put("tf_zbz.0000", build(definition));
  EXPECT_EQ(LookupTextWide(keyVec(1)), "Пуск");
  // Encoding 1 converts from the code page set below, while the fixture's encoding 0 took the
  // bytes as UTF-8. An encoding such as 7 gives an empty wide text, yet the narrow lookup still
  // returns the stored bytes.
  SetDbTextEncoding(1);
  SetDbCodePage(1251);
  EXPECT_EQ(LookupTextWide(keyVec(2)), "Пуск");
  SetDbTextEncoding(7);
  EXPECT_EQ(LookupTextWide(keyVec(2)), "");
  EXPECT_EQ(LookupText(keyVec(2)), "\xCF\xF3\xF1\xEA");
}

// A version mismatch fails the open with error 3 whichever side is newer; only the same
// version opens.
TEST_F(VehicleDataTest, OlderAndNewerDatabasesBothFailWithErrorThree) {
  const struct {
    const char* stored;
    int error;  // 0: opens
    const char* what;
  } cases[] = {
      {"1.00", 3, "older database"}, {"0.99", 3, "older database"}, {"1.01", 0, "same version"},
      {"1.02", 3, "newer database"}, {"2.00", 3, "newer database"},
  };
  MockMessageBox box;
  SetVehicleDataMessageBox(&box);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.stored + " where 1.01 is expected");
    DbDefinition definition = sampleDefinition(1);
    definition.versionBytes = *DbVersionBytes(c.stored);
    put("tf_rze.0000", build(definition));
    SetExpectedDbVersion(1.01);
    // The expected number of messages follows the case: one for a refused version, none for a
    // successful open, after which LastHeaderError is 0.
    EXPECT_CALL(box, PopMessage("DB Information Error, Error Code:3", _)).Times(c.error ? 1 : 0);
    VehicleDbFile db;
    EXPECT_EQ(db.OpenByName("EN_DTC.DB"), c.error == 0) << "opens only at the same version";
    EXPECT_EQ(db.LastHeaderError(), c.error) << "header error";
    ::testing::Mock::VerifyAndClearExpectations(&box);
  }
}

TEST_F(TextCacheTest, MissesShareOneOpenOfTheTableUntilTheFileChanges) {
  writeTexts(150);
  // The counter runs on through the whole process, so only differences from this starting value
  // mean anything.
  const size_t before = TextTableOpens();
  // Every key is asked for once, so all 150 lookups are misses, and more of them than the cache's
  // 100 places. They must still share one open.
  for (uint32_t i = 0; i < 150; ++i) ASSERT_EQ(LookupText(keyVec(i)), "label " + std::to_string(i));
  EXPECT_EQ(TextTableOpens(), before + 1) << "every miss opened the table again";

  // A software update replaces the table: the next miss reads the new file.
  DbDefinition updated;
  updated.records.push_back({keyVec(500), {z("new label")}});
  put("tf_zbz.0000", build(updated));
  EXPECT_EQ(LookupText(keyVec(500)), "new label");
  EXPECT_EQ(TextTableOpens(), before + 2);

  // Another language is another table.
  SetVehicleDataLanguage("DE");
  // Keys 500 and 501 were not looked up before, so the cache cannot answer for the table. No DE
  // table exists, and the failed attempt counts as an open too.
  EXPECT_EQ(LookupText(keyVec(501)), "");
  EXPECT_EQ(TextTableOpens(), before + 3);
  SetVehicleDataLanguage("EN");
}

// A table that is not there is looked for once per diagnostic program: later misses of the same
// program open nothing, the next program finds the table written meanwhile. A damaged table is
// opened again on every miss.
TEST_F(TextCacheTest, MissingTableIsLookedForOncePerDiagnosticProgram) {
  // The programs have already ended when they are used; they serve only as two distinct processes
  // for the session to hold, which is how the lookup tells one program from the next.
  std::shared_ptr<platform::Process> programs[2];
  for (auto& program : programs) {
    program = platform::Process::Start("/bin/true", {}, "");
    ASSERT_TRUE(program);
    program->WaitFor(20000);
  }
  // The session outlives the test, so a destructor clears its process even when an ASSERT returns
  // early.
  struct ProgramReset {
    ~ProgramReset() { CurrentSession().diagnosticProcess.reset(); }
  } reset;
  CurrentSession().diagnosticProcess = programs[0];
  const size_t before = TextTableOpens();
  EXPECT_EQ(LookupText(keyVec(1)), "");
  EXPECT_EQ(LookupText(keyVec(2)), "");
  EXPECT_EQ(TextTableOpens(), before + 1) << "every miss looked for the table again";
  writeTexts(3);
  // The table exists by now, but the earlier miss is remembered for this program, so the answer
  // stays empty and the counter stands still.
  EXPECT_EQ(LookupText(keyVec(1)), "") << "the same program looked again";
  EXPECT_EQ(TextTableOpens(), before + 1);

  CurrentSession().diagnosticProcess = programs[1];
  EXPECT_EQ(LookupText(keyVec(1)), "label 1");
  EXPECT_EQ(TextTableOpens(), before + 2);

  // The 64 bytes are long enough for a header but do not form a valid one. Only key 1 is cached,
  // so keys 2 and 3 both miss and each opens the file, taking the counter from before + 2 to
  // before + 4.
  put("tf_zbz.0000", std::vector<uint8_t>(64, 0x5A));
  EXPECT_EQ(LookupText(keyVec(2)), "");
  EXPECT_EQ(LookupText(keyVec(3)), "");
  EXPECT_EQ(TextTableOpens(), before + 4) << "a damaged table is opened on every miss";
}

TEST_P(LookupTest, LongRecordsAreReadWholeFromTheFile) {
  // Records far longer than one read of the file, in a table read on demand.
  DbDefinition definition;
  const std::string big(20000, 'b');
  definition.records.push_back({keyVec(1), {z("short"), z(big), z("tail")}});
  definition.records.push_back({keyVec(2), {z(std::string(60000, 'c'))}});
  put("tf_rze.0000", build(definition));
  VehicleDbFile db(options());
  ASSERT_TRUE(db.OpenByName("EN_DTC.DB"));
  EXPECT_THAT(db.Lookup(keyVec(1)), ElementsAre(z("short"), z(big), z("tail")));
  const auto second = db.Lookup(keyVec(2));
  ASSERT_EQ(second.size(), 1u);
  // 60000 characters and the terminating NUL.
  EXPECT_EQ(second[0].size(), 60001u);
}

}  // namespace
}  // namespace torqwin::core::vehicledata::testing
