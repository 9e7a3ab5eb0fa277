// Screen model speed: a live-data refresh with unchanged keys (no file is opened) and a
// trouble-code table of 300 rows looked up in the database (opened for every request).
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/request_codes.h"
#include "core/screens/dtc_model.h"
#include "core/screens/fake_channel.h"  // tests/core/screens
#include "core/screens/live_data_model.h"
#include "live_request.h"    // tests/bench
#include "screen_fixture.h"  // tests/bench

using namespace torqwin;
using namespace torqwin::core;

namespace {

void BM_LiveDataValueRefresh(benchmark::State& state) {
  bench::VehicleDataFixture::Get();
  const int items = static_cast<int>(state.range(0));
  test::FakeChannel channel;
  MultiList list;
  list.SetPageCapacity(20);
  const TextDecoder decoder = [](std::string_view b) { return DecodeDatabaseText(b).value_or(std::string()); };
  LiveDataModel model(channel, list, decoder);
  // Two requests with the same keys and other values, written alternately.
  const std::vector<uint8_t> requests[2] = {bench::LiveIdRequest(items, 1), bench::LiveIdRequest(items, 2)};
  channel.Request(request::kLiveData, requests[0]);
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
  bench::VehicleDataFixture::Get();
  const std::vector<uint8_t> p = bench::TroubleCodeRequest();
  test::FakeChannel channel;
  MultiList list;
  DtcModel model(
      channel, list, [](std::string_view b) { return DecodeDatabaseText(b).value_or(std::string()); }, "");
  for (auto _ : state) {
    channel.Request(request::kTroubleCodes, p);
    model.LoadRequest();
    benchmark::DoNotOptimize(list.RowCount());
  }
  // Every row filled, and from the database (the code text is the record's, not the key's).
  if (list.RowCount() != bench::kTableRows || list.GetCellText(bench::kTableRows - 1, 0) != "P1299") {
    state.SkipWithError("not every row was looked up and filled");
  }
}
BENCHMARK(BM_TroubleCodes300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
