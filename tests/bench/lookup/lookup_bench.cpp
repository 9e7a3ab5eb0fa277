// The trouble-code lookup over the demo program folder, as the program runs it: reading the
// trouble-code tables of every installed make and language (the catalogue scan per language
// included), then searching them by code and by word; and the dictionary's load and search.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "core/lookup/dictionary.h"
#include "core/lookup/trouble_code_lookup.h"
#include "core/settings/settings_store.h"

namespace {

using namespace torqwin;

core::SettingsStore& demoSettings() {
  static core::SettingsStore* settings = [] {
    auto* s = new core::SettingsStore();
    if (!s->Load(std::string(TORQWIN_DEMO_DIR) + "Config.xml")) std::abort();
    return s;
  }();
  return *settings;
}

core::TroubleCodeIndex::Options demoOptions() {
  core::TroubleCodeIndex::Options options;
  options.programFolder = TORQWIN_DEMO_DIR;
  options.settings = &demoSettings();
  return options;
}

// Start of the program to its first answer: every table read, then one search.
void BM_TroubleCodeLoadAndSearch(benchmark::State& state) {
  for (auto _ : state) {
    core::TroubleCodeIndex index;
    index.Load(demoOptions());
    auto rows = index.Search("P0101", 1000);
    if (rows.size() != 3) state.SkipWithError("the demo folder does not give three P0101 rows");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_TroubleCodeLoadAndSearch)->Unit(benchmark::kMillisecond);

// A search while typing, over the tables in memory.
void BM_TroubleCodeSearch(benchmark::State& state) {
  core::TroubleCodeIndex index;
  index.Load(demoOptions());
  for (auto _ : state) {
    auto byCode = index.Search("0101", 1000);
    auto byWord = index.Search("misfire cylinder", 1000);
    benchmark::DoNotOptimize(byCode);
    benchmark::DoNotOptimize(byWord);
  }
}
BENCHMARK(BM_TroubleCodeSearch)->Unit(benchmark::kMicrosecond);

void BM_DictionaryLoadAndSearch(benchmark::State& state) {
  for (auto _ : state) {
    core::Dictionary dictionary;
    dictionary.Load(TORQWIN_DEMO_DIR, "EN");
    auto rows = dictionary.Search("manual", 500);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_DictionaryLoadAndSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
