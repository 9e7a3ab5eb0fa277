// The storage layer: packages, packed files, the container index and their damaged forms.
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"
#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/text_codec.h"
#include "vd_test_support.h"

namespace torqwin::core::vehicledata::testing {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

std::vector<uint8_t> keyedFile(const std::string& text) {
  KeyedTextDefinition definition;
  definition.languageLetters = "EN";
  definition.entries = {{key6(1), platform::Utf8ToUtf16Le(text)}};
  return *BuildKeyedTextFile(definition, nullptr);
}

class StorageTest : public VehicleDataTest {
 protected:
  std::vector<uint8_t> readAll(const std::string& name, bool allowIndex = true) {
    CPackFile f;
    if (!f.Open(dir_ + name, allowIndex)) return {};
    std::vector<uint8_t> out(static_cast<size_t>(f.Size()));
    EXPECT_EQ(f.Read(out.data(), out.size()), out.size());
    return out;
  }
  void putPackage(const std::string& language, const std::vector<NamedBytes>& members) {
    put(PackageFileName("DATA" + language), *BuildPackage(members, nullptr));
  }
  std::string keyedText(const std::string& name) {
    KeyedTextReader reader;
    if (!reader.LoadKeyedFile(dir_ + name)) return "(not loaded)";
    return reader.FindKeyedText(key6(1)).value_or("(no text)");
  }
};

TEST_F(StorageTest, PackageNamesAreStoredThroughTheNameTable) {
  EXPECT_EQ(PackageFileName("DATA"), "gmfm");
  EXPECT_EQ(PackageFileName("DATAEN"), "gmfmpo");
  EXPECT_EQ(PackageFileName("DATA0z"), "gmfm9H");
  EXPECT_EQ(PackageFileName(PackageFileName("DATAEN")), "DATAEN");
}

TEST_F(StorageTest, MembersAreFoundInTheLanguagePackageElseTheCommonOne) {
  putPackage("EN", {{"FIRST.dat", bytesOf("first")}, {"Freeze_EN.dat", keyedFile("from package")}});
  EXPECT_EQ(readAll("FIRST.DAT"), bytesOf("first"));
  EXPECT_EQ(keyedText("FREEZE_EN.dat"), "from package");
  // Only the first package that opens is searched.
  putPackage("", {{"COMMON.dat", bytesOf("common")}});
  EXPECT_TRUE(readAll("COMMON.dat").empty());
  remove(PackageFileName("DATAEN"));
  EXPECT_EQ(readAll("COMMON.dat"), bytesOf("common"));
  // A plain file beside the packages is found when no package holds it.
  put("PLAIN.dat", bytesOf("plain"));
  EXPECT_EQ(readAll("PLAIN.dat"), bytesOf("plain"));
}

TEST_F(StorageTest, DamagedPackagesGiveNotFound) {
  auto package = *BuildPackage({{"A.dat", bytesOf("aaaa")}, {"B.dat", bytesOf("bbbb")}}, nullptr);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut in the directory", std::vector<uint8_t>(package.begin(), package.begin() + 1040)},
      {"three bytes", std::vector<uint8_t>(package.begin(), package.begin() + 3)},
  };
  for (const auto& c : cases) {
    put(PackageFileName("DATAEN"), c.bytes);
    EXPECT_TRUE(readAll("B.dat").empty()) << c.what;
  }
  // A count of 0xFFFFFFFF, and a member that runs past the end of the package.
  std::vector<uint8_t> clear(package.size());
  for (size_t i = 0; i < package.size(); ++i) clear[i] = kPackageContentTable[package[i]];
  auto withCount = clear;
  withCount[0] = withCount[1] = withCount[2] = withCount[3] = 0xFF;
  auto overrun = clear;
  overrun[4 + 1036 + 1028] = 0xFF;  // B.dat's size
  overrun[4 + 1036 + 1029] = 0xFF;
  for (auto* damaged : {&withCount, &overrun}) {
    for (auto& b : *damaged) b = kPackageContentTableInverse[b];
    put(PackageFileName("DATAEN"), *damaged);
  }
  put(PackageFileName("DATAEN"), withCount);
  EXPECT_EQ(readAll("B.dat"), bytesOf("bbbb"));
  put(PackageFileName("DATAEN"), overrun);
  CPackFile f;
  ASSERT_TRUE(f.Open(dir_ + "B.dat", false));
  EXPECT_EQ(f.Size(), 4u);  // cut to what the package holds
}

TEST_F(StorageTest, PackedReadsStartMidBlockAndRepeatFromTheCache) {
  const auto plain = counting(1000);
  put("DATA.BIN", BuildPackedFile(plain));
  CPackFile f;
  ASSERT_TRUE(f.Open(dir_ + "data.bin", false));
  EXPECT_TRUE(f.IsPacked());
  EXPECT_EQ(f.Size(), 1000u);

  auto readAt = [&](uint64_t at, size_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_TRUE(f.Seek(at));
    out.resize(f.Read(out.data(), n));
    return out;
  };
  auto expected = [&](size_t at, size_t n) {
    return std::vector<uint8_t>(plain.begin() + at, plain.begin() + std::min(at + n, plain.size()));
  };
  EXPECT_EQ(readAt(37, 50), expected(37, 50));
  EXPECT_EQ(f.PackedDiskReads(), 1u);
  EXPECT_EQ(readAt(37, 50), expected(37, 50));
  EXPECT_EQ(readAt(40, 10), expected(40, 10));
  EXPECT_EQ(f.PackedDiskReads(), 1u);
  // Partly cached: the rest is read from the disk.
  EXPECT_EQ(readAt(80, 30), expected(80, 30));
  EXPECT_EQ(f.PackedDiskReads(), 2u);
  // Three runs are kept, replaced oldest first.
  EXPECT_EQ(readAt(500, 4), expected(500, 4));
  EXPECT_EQ(readAt(700, 4), expected(700, 4));
  EXPECT_EQ(f.PackedDiskReads(), 4u);
  EXPECT_EQ(readAt(40, 10), expected(40, 10));
  EXPECT_EQ(f.PackedDiskReads(), 5u);
  // The end of the file.
  EXPECT_EQ(readAt(995, 40), expected(995, 40));
  EXPECT_FALSE(f.Seek(1001));
}

TEST_F(StorageTest, PackedFilesWithAnUnknownCipherOrAShortHeaderGiveNothing) {
  auto packed = BuildPackedFile(keyedFile("secret"));
  put("OK_EN.dat", packed);
  EXPECT_EQ(keyedText("OK_EN.dat"), "secret");
  auto otherCipher = packed;
  otherCipher[38] = 2;
  put("ODD_EN.dat", otherCipher);
  EXPECT_EQ(keyedText("ODD_EN.dat"), "(not loaded)");
  put("SHORT_EN.dat", std::vector<uint8_t>(packed.begin(), packed.begin() + 45));
  EXPECT_TRUE(readAll("SHORT_EN.dat").empty());
  // A plain size larger than the cipher text is cut to it.
  auto claimed = packed;
  claimed[50 + 3] = 0x7F;
  put("BIG_EN.dat", claimed);
  CPackFile f;
  ASSERT_TRUE(f.Open(dir_ + "BIG_EN.dat", false));
  EXPECT_EQ(f.Size(), (packed.size() - 64));
}

class ContainerTest : public StorageTest {
 protected:
  // 40 members named M00_EN.dat ... M39_EN.dat (mixed case), each a keyed file.
  void writeContainer(const std::string& indexName, bool packed) {
    std::vector<NamedBytes> members;
    for (int i = 39; i >= 0; --i) {
      char name[16];
      std::snprintf(name, sizeof name, i % 2 ? "m%02d_EN.dat" : "M%02d_en.DAT", i);
      members.push_back({name, keyedFile("member " + std::to_string(i))});
    }
    auto build = BuildContainer("PACK0001.cab", members, packed, nullptr);
    ASSERT_TRUE(build);
    put(indexName, build->index);
    put("PACK0001.cab", build->container);
  }
};

TEST_F(ContainerTest, EveryMemberIsFoundByBisection) {
  for (bool packed : {false, true}) {
    writeContainer("0000_EN.cab", packed);
    for (int i = 0; i < 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "M%02d_EN.dat", i);
      EXPECT_EQ(keyedText(name), "member " + std::to_string(i)) << name << (packed ? " packed" : "");
    }
    EXPECT_EQ(keyedText("M40_EN.dat"), "(not loaded)");
    EXPECT_EQ(keyedText("A_EN.dat"), "(not loaded)");
    EXPECT_TRUE(readAll("M03_EN.dat", false).empty());  // only with the index allowed
  }
}

TEST_F(ContainerTest, LanguageIndexFallsBackToTheCommonIndex) {
  writeContainer("0000.cab", false);
  EXPECT_EQ(keyedText("M07_EN.dat"), "member 7");
  // Through the database reader too.
  VehicleDbFile db;
  ASSERT_TRUE(db.OpenByName("M08_EN.dat"));
  EXPECT_EQ(db.Lookup(keyVec(1)), std::vector<std::string>{"member 8"});
  // A name without a language suffix uses the common index directly.
  auto build = BuildContainer("C.cab", {{"PLAIN.bin", bytesOf("xyz")}}, false, nullptr);
  put("0000.cab", build->index);
  put("C.cab", build->container);
  EXPECT_EQ(readAll("plain.bin"), bytesOf("xyz"));
}

TEST_F(ContainerTest, DamagedIndexesGiveNotFound) {
  writeContainer("0000_EN.cab", false);
  auto index = *BuildContainer("PACK0001.cab", {{"A_EN.dat", keyedFile("a")}}, false, nullptr);
  // Records out of order, a record cut short, a container name that climbs out of the folder,
  // a base offset and a size past the container's end.
  std::vector<ContainerIndexRecord> records;
  for (const char* n : {"Z_EN.dat", "B_EN.dat", "A_EN.dat"}) records.push_back({n, "PACK0001.cab", 0, 10});
  put("0000_EN.cab", BuildContainerIndex(records));
  EXPECT_EQ(keyedText("Z_EN.dat"), "(not loaded)");
  put("0000_EN.cab", std::vector<uint8_t>(index.index.begin(), index.index.begin() + 100));
  EXPECT_EQ(keyedText("A_EN.dat"), "(not loaded)");
  put("0000_EN.cab", BuildContainerIndex({{"A_EN.dat", "..\\PACK0001.cab", 0, 10}}));
  EXPECT_EQ(keyedText("A_EN.dat"), "(not loaded)");
  put("0000_EN.cab", BuildContainerIndex({{"A_EN.dat", "PACK0001.cab", 0xFFFFFF00u, 0xFFFFFFFFu}}));
  EXPECT_EQ(keyedText("A_EN.dat"), "(not loaded)");
  put("0000_EN.cab", BuildContainerIndex({{"A_EN.dat", "PACK0001.cab", 10, 0xFFFFFFFFu}}));
  CPackFile f;
  ASSERT_TRUE(f.Open(dir_ + "A_EN.dat", true));
  EXPECT_TRUE(f.FromContainer());
  EXPECT_LT(f.Size(), 0xFFFFFFFFu);
}

// Files held in memory are found as on the disk (names without regard to case, "\\" or "/"
// between folders), in containers and packages alike, and while they are in use the disk is
// not read; without them the disk is read again.
TEST_F(ContainerTest, FilesHeldInMemoryAreReadAsFromTheDiskAndTheDiskIsNotRead) {
  struct MemoryInUse {
    explicit MemoryInUse(const MemoryFiles& files) { SetMemoryFiles(&files); }
    ~MemoryInUse() { SetMemoryFiles(nullptr); }
  };
  put("PLAIN.dat", bytesOf("on disk"));
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed container" : "plain container");
    auto build = BuildContainer("PACK0001.cab", {{"M07_EN.dat", keyedFile("member 7")}}, packed, nullptr);
    ASSERT_TRUE(build);
    MemoryFiles files;
    files.Put(dir_ + "0000_en.CAB", build->index);
    std::string container = dir_ + "pack0001.cab";
    std::replace(container.begin(), container.end(), '/', '\\');
    files.Put(container, build->container);
    files.Put(dir_ + PackageFileName("DATAEN"), *BuildPackage({{"FIRST.dat", bytesOf("first")}}, nullptr));
    const MemoryInUse inUse(files);
    EXPECT_EQ(keyedText("m07_en.dat"), "member 7");
    EXPECT_EQ(readAll("First.dat"), bytesOf("first"));
    EXPECT_TRUE(readAll("PLAIN.dat").empty()) << "the disk was read";
    files.Remove(dir_ + "0000_EN.cab");
    EXPECT_EQ(keyedText("M07_EN.dat"), "(not loaded)");
  }
  EXPECT_EQ(readAll("PLAIN.dat"), bytesOf("on disk"));
  EXPECT_EQ(keyedText("M07_EN.dat"), "(not loaded)");
}

// Three runs stay cached: reading again anywhere inside any of them costs no disk read; a
// fourth run replaces the oldest only.
TEST_F(StorageTest, RereadsWithinTheThreeCachedRunsReadNothingFromTheDisk) {
  const auto plain = counting(4000);
  put("RUNS.BIN", BuildPackedFile(plain));
  CPackFile f;
  ASSERT_TRUE(f.Open(dir_ + "RUNS.BIN", false));
  auto readAt = [&](uint64_t at, size_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_TRUE(f.Seek(at));
    out.resize(f.Read(out.data(), n));
    EXPECT_EQ(out,
              std::vector<uint8_t>(plain.begin() + static_cast<long>(at), plain.begin() + static_cast<long>(at + n)))
        << "bytes at " << at;
  };
  readAt(100, 20);
  readAt(1000, 20);
  readAt(2000, 20);
  ASSERT_EQ(f.PackedDiskReads(), 3u);
  readAt(100, 20);
  readAt(1005, 10);
  readAt(2000, 20);
  readAt(104, 8);
  EXPECT_EQ(f.PackedDiskReads(), 3u) << "rereads within the three cached runs read nothing from the disk";

  readAt(3000, 20);  // a fourth run replaces the oldest (at 100)
  EXPECT_EQ(f.PackedDiskReads(), 4u);
  readAt(1000, 20);
  readAt(2000, 20);
  readAt(3000, 20);
  EXPECT_EQ(f.PackedDiskReads(), 4u) << "the two younger runs and the new one stay cached";
  readAt(100, 20);
  EXPECT_EQ(f.PackedDiskReads(), 5u) << "the oldest run was the one replaced";
}

// A member whose size exceeds its base offset in the container: positions inside the member
// that equal other members' offsets must still come from the member itself, cached or not.
TEST_F(ContainerTest, MemberLargerThanItsBaseOffsetReadsItsOwnBytesTwice) {
  const auto first = counting(40);  // the second member starts at 40, not a block boundary
  std::vector<uint8_t> second(700);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(255 - i * 13 % 251);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed container" : "plain container");
    auto build = BuildContainer("PACK0002.cab", {{"A_EN.dat", first}, {"B_EN.dat", second}}, packed, nullptr);
    ASSERT_TRUE(build);
    put("0000_EN.cab", build->index);
    put("PACK0002.cab", build->container);
    CPackFile f;
    ASSERT_TRUE(f.Open(dir_ + "B_EN.dat", true));
    ASSERT_TRUE(f.FromContainer());
    ASSERT_EQ(f.Size(), second.size());
    const struct {
      uint64_t at;
      size_t n;
    } reads[] = {{0, 50}, {30, 100}, {40, 60}, {0, 50}, {45, 200}, {40, 60}, {600, 100}, {0, 700}};
    for (const auto& r : reads) {
      std::vector<uint8_t> out(r.n);
      ASSERT_TRUE(f.Seek(r.at));
      ASSERT_EQ(f.Read(out.data(), r.n), r.n) << "read of " << r.n << " at " << r.at;
      EXPECT_EQ(out, std::vector<uint8_t>(second.begin() + static_cast<long>(r.at),
                                          second.begin() + static_cast<long>(r.at + r.n)))
          << "the second member's bytes at " << r.at << ", length " << r.n;
    }
  }
}

}  // namespace
}  // namespace torqwin::core::vehicledata::testing
