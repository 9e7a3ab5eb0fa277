// Vehicle database speed: lookups with the index in memory, the cached text lookup's hit and
// miss paths, a full open of a 20,000-entry file, and the open of a 15 MB table the way it is
// done now (header and index) against reading the whole file (how files up to 16 MiB were
// opened before).
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

using namespace torqwin;
using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

namespace {

constexpr uint32_t kEntries = 20000;
constexpr uint32_t kLargeEntries = 120000;

std::vector<uint8_t> keyOf(uint32_t n) {
  return {0,
          1,
          static_cast<uint8_t>(n >> 24),
          static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
}

// A vehicle data folder with EN_DS.DB and EN_TXT.DB of 20,000 entries each.
struct Fixture {
  Fixture() {
    std::string tmpl = platform::GetTempFolder();
    platform::CreateFolderPath(tmpl);
    tmpl += "vdbench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    DbDefinition ds;
    DbDefinition txt;
    for (uint32_t i = 0; i < kEntries; ++i) {
      const std::string n = std::to_string(i);
      ds.records.push_back(
          {keyOf(i * 2), {"Live data item " + n + std::string(1, '\0'), "unit" + std::string(1, '\0')}});
      txt.records.push_back({keyOf(i * 2), {"General text " + n + std::string(1, '\0')}});
    }
    write("EN_DS.DB", ds);
    write("EN_TXT.DB", txt);
    // About 15 MB: 120,000 records of one 110-byte text.
    DbDefinition large;
    const std::string filler(100, 'x');
    for (uint32_t i = 0; i < kLargeEntries; ++i)
      large.records.push_back({keyOf(i), {filler + std::to_string(1'000'000'000u + i) + std::string(1, '\0')}});
    write("EN_DTC.DB", large);
    SetVehicleDataDirectory(dir);
    SetVehicleDataLanguage("EN");
    CPackFile::SetStorageLanguage("EN");
  }
  ~Fixture() { platform::DeleteFolderTree(dir); }
  void write(const std::string& logical, const DbDefinition& definition) {
    const auto bytes = BuildVehicleDb(definition, nullptr);
    platform::WriteFileAtomically(dir + StoredName(logical), std::string(bytes->begin(), bytes->end()));
  }
  std::string dir;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// 1,000,000 lookups of random keys (3 of 4 present) per iteration.
void BM_LookupIndexInMemory(benchmark::State& state) {
  fixture();
  VehicleDbFile db;
  if (!db.OpenByName("EN_DS.DB") || !db.HasIndexInMemory()) {
    state.SkipWithError("open failed");
    return;
  }
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> keys;
  for (int i = 0; i < 4096; ++i) {
    const uint32_t entry = static_cast<uint32_t>(rng() % kEntries) * 2;
    keys.push_back(keyOf(rng() % 4 ? entry : entry + 1));  // odd keys are absent
  }
  constexpr int kLookups = 1'000'000;
  size_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      auto strings = db.Lookup(keys[static_cast<size_t>(i) & 4095]);
      found += !strings.empty();
      benchmark::DoNotOptimize(strings);
    }
  }
  state.counters["lookups/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLookups, benchmark::Counter::kIsRate);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LookupIndexInMemory)->Unit(benchmark::kMillisecond);

// LookupText when every key is in the cache (100 keys, all hits).
void BM_LookupTextCachedHit(benchmark::State& state) {
  fixture();
  ClearTextCache();
  std::vector<std::vector<uint8_t>> keys;
  for (uint32_t i = 0; i < 100; ++i) keys.push_back(keyOf(i * 2));
  for (const auto& k : keys)
    if (LookupText(k).empty()) {
      state.SkipWithError("text missing");
      return;
    }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LookupText(keys[i++ % keys.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupTextCachedHit);

// One full open: stored-name transform, file read, header decipher and index load.
void BM_OpenDatabase(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    VehicleDbFile db;
    if (!db.OpenByName("EN_DS.DB")) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(db.HasIndexInMemory());
  }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond);

// Open of the 15 MB table and one lookup in it. Argument 0: header and index only, records read
// on demand (the reader's default); 1: the whole file read at open.
void BM_OpenLargeTable(benchmark::State& state) {
  fixture();
  VehicleDbFile::Options options;
  if (state.range(0) == 1) options.memoryLimitBytes = 16u << 20;
  const auto key = keyOf(kLargeEntries / 3);
  for (auto _ : state) {
    VehicleDbFile db(options);
    if (!db.OpenByName("EN_DTC.DB") || db.Lookup(key).size() != 1) {
      state.SkipWithError("open or lookup failed");
      return;
    }
  }
  const uint64_t size = platform::StampOf(platform::ResolvePath(fixture().dir + StoredName("EN_DTC.DB")))
                            .value_or(platform::FileStamp{})
                            .size;
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_OpenLargeTable)->ArgName("whole_file")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// LookupText when the key is not cached: 200 keys in turn through a cache of 100 entries, so
// every lookup misses and searches the general text table (which stays open).
void BM_LookupTextMiss(benchmark::State& state) {
  fixture();
  ClearTextCache();
  std::vector<std::vector<uint8_t>> keys;
  for (uint32_t i = 0; i < 200; ++i) keys.push_back(keyOf(i * 2));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LookupText(keys[i++ % keys.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupTextMiss);

}  // namespace

BENCHMARK_MAIN();
