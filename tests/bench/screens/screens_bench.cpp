// Screen model speed: a live-data refresh with unchanged keys (no file is opened) and a
// trouble-code table of 300 rows looked up in the database.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/screens/dtc_model.h"
#include "core/screens/fake_channel.h"  // tests/core/screens
#include "core/screens/live_data_model.h"
#include "core/settings/text_encoding.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/paths.h"

using namespace torqwin;
using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

namespace {

std::vector<uint8_t> liveKey(int n) { return {0, 1, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}; }
std::vector<uint8_t> codeKey(int n) { return {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}; }
std::string z(const std::string& s) { return s + std::string(1, '\0'); }

// A vehicle data folder with EN_DS.DB (300 items, units km/h, degree C and others) and
// EN_DTC.DB (300 codes).
struct Fixture {
  Fixture() {
    std::string tmpl = platform::GetTempFolder();
    platform::CreateFolderPath(tmpl);
    tmpl += "screenbench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    DbDefinition ds, dtc;
    const char* units[] = {"rpm", "km/h",
                           "\xC2\xB0"
                           "C",
                           "V", "%"};
    for (int i = 0; i < 300; ++i) {
      ds.records.push_back({liveKey(i), {z("Live data item " + std::to_string(i)), z(units[i % 5])}});
      dtc.records.push_back(
          {codeKey(i), {z("P" + std::to_string(1000 + i)), z("Description of trouble code " + std::to_string(i))}});
    }
    write("EN_DS.DB", ds);
    write("EN_DTC.DB", dtc);
    SetVehicleDataDirectory(dir);
    SetVehicleDataLanguage("EN");
    SetDbTextEncoding(0);
    SetDatabaseTextEncoding(0);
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

std::vector<uint8_t> liveRequest(int items, int tick) {
  // End paging off, key mode 0, the count; no table name.
  std::vector<uint8_t> p{0, 0, static_cast<uint8_t>(items >> 8), static_cast<uint8_t>(items), 0};
  for (char c : std::string("Engine data")) p.push_back(static_cast<uint8_t>(c));
  p.push_back(0);
  for (int i = 0; i < items; ++i) {
    const auto key = liveKey(i);
    p.insert(p.end(), key.begin(), key.end());
    const std::string value = std::to_string((i * 37 + tick * 11) % 5000) + "." + std::to_string(tick % 10);
    p.insert(p.end(), value.begin(), value.end());
    p.push_back(0);
  }
  return p;
}

void BM_LiveDataValueRefresh(benchmark::State& state) {
  fixture();
  const int items = static_cast<int>(state.range(0));
  test::FakeChannel channel;
  MultiList list;
  list.SetPageCapacity(20);
  const TextDecoder decoder = [](std::string_view b) { return DecodeDatabaseText(b).value_or(std::string()); };
  LiveDataModel model(channel, list, decoder);
  // Two requests with the same keys and other values, written alternately.
  const std::vector<uint8_t> requests[2] = {liveRequest(items, 1), liveRequest(items, 2)};
  channel.Request(kRequestLiveData, requests[0]);
  model.LoadRequest();  // the one full rebuild
  int n = 0;
  for (auto _ : state) {
    const auto& r = requests[++n % 2];
    std::memcpy(channel.bytes.data() + 4, r.data(), r.size());
    model.LoadRequest();
    benchmark::DoNotOptimize(channel.bytes[4]);
  }
  if (model.Rebuilt() || model.RowCount() != items || model.ChangedRows().empty()) {
    state.SkipWithError("the refresh did not update the values of every item");
  }
}
BENCHMARK(BM_LiveDataValueRefresh)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_TroubleCodes300(benchmark::State& state) {
  fixture();
  std::vector<uint8_t> p{0x01, 0x2C};  // 300
  for (char c : std::string("Engine")) p.push_back(static_cast<uint8_t>(c));
  p.push_back(0);
  for (int i = 0; i < 300; ++i) {
    const auto key = codeKey(i);
    p.insert(p.end(), key.begin(), key.end());
    for (char c : std::string("Stored")) p.push_back(static_cast<uint8_t>(c));
    p.push_back(0);
  }
  test::FakeChannel channel;
  MultiList list;
  DtcModel model(
      channel, list, [](std::string_view b) { return DecodeDatabaseText(b).value_or(std::string()); }, "");
  for (auto _ : state) {
    channel.Request(kRequestTroubleCodes, p);
    model.LoadRequest();
    benchmark::DoNotOptimize(list.RowCount());
  }
  if (list.RowCount() != 300) state.SkipWithError("not every row was drawn");
}
BENCHMARK(BM_TroubleCodes300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
