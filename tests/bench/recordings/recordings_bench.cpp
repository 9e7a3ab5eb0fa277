// Replay speed: one frame of a 1,000-frame, 20-channel recording (the value cells and every
// row's graph point), a full pass over all frames, and reading the recording file. A replay
// shows 10 frames a second, so one frame must cost well under 10 ms to stay below 10 % of a core.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "core/recordings/recording_file.h"
#include "core/screens/multi_list.h"
#include "core/screens/replay_model.h"

using namespace torqwin::core;

namespace {

CDSRecord makeRecording(int channels, int frames) {
  CDSRecord r;
  for (int c = 0; c < channels; ++c) r.AddChannel("Channel " + std::to_string(c), "km/h");
  std::vector<std::string> values(static_cast<size_t>(channels));
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) values[static_cast<size_t>(c)] = std::to_string((f * 7 + c * 13) % 500) + ".5";
    r.AddFrame(values);
  }
  return r;
}

void BM_ReplayFrame(benchmark::State& state) {
  const CDSRecord record = makeRecording(20, 1000);
  MultiList list;
  ReplayModel replay(list);
  replay.SetGraphGeometry(1000, 560);
  replay.SetUp(record, {"Name", "Value", "Unit"});
  replay.Start();
  for (auto _ : state) {
    if (!replay.Tick()) {
      replay.TogglePause();
      replay.Tick();
    }
    benchmark::DoNotOptimize(replay.Title());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayFrame);

void BM_ReplaySetUp(benchmark::State& state) {
  const CDSRecord record = makeRecording(20, 1000);
  MultiList list;
  ReplayModel replay(list);
  for (auto _ : state) replay.SetUp(record, {"Name", "Value", "Unit"});
}
BENCHMARK(BM_ReplaySetUp)->Unit(benchmark::kMillisecond);

void BM_ReadRecording(benchmark::State& state) {
  const std::string bytes = makeRecording(20, 1000).Encode();
  for (auto _ : state) {
    CDSRecord r;
    benchmark::DoNotOptimize(r.Decode(bytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
