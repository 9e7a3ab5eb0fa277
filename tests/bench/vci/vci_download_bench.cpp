// Time to write a 64 KiB "LINK.bin" into page 8 of the simulated VCI over a pseudo-terminal,
// through the real Link.so, and how much of it the shell's own process spends on the CPU (framing,
// polling the library, the library's reads and writes). The rest is the line and the 10 ms pause
// after every chunk.
#include <benchmark/benchmark.h>
#include <string>
#include <time.h>

#include "core/vci/vci_test_support.h"

namespace {

using namespace torqwin;

double processCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double wallMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Arguments: idle poll pause of the receiver (µs, 0 = busy polling), pause after each chunk (ms).
void BM_DownloadLinkBin64KiB(benchmark::State& state) {
  const auto idlePollUs = static_cast<uint32_t>(state.range(0));
  const auto chunkPauseMs = static_cast<uint32_t>(state.range(1));
  test::ProgramFolder folder;
  test::SimProcess sim({"--pty"});
  if (!sim.ok()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  folder.pointLinkAt(sim);
  std::string image(64 * 1024, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 31 + 7);
  folder.write("LINK.bin", image);

  core::LinkOptions options;
  options.idlePollUs = idlePollUs;
  core::ConfigureLink(options);
  core::ResetLink();
  core::VciTimings timings;
  timings.chunkPauseMs = chunkPauseMs;
  core::VciCommands commands(timings);
  commands.SetCapabilityWord(core::kCapabilityLongOffsets);

  double cpuTotal = 0, wallTotal = 0;
  for (auto _ : state) {
    const double cpu0 = processCpuMs(), wall0 = wallMs();
    if (!commands.DownloadPage(core::kLinkPage)) {
      state.SkipWithError("download failed");
      break;
    }
    cpuTotal += processCpuMs() - cpu0;
    wallTotal += wallMs() - wall0;
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["wall_ms"] = wallTotal / n;
    state.counters["shell_cpu_ms"] = cpuTotal / n;
    state.counters["shell_cpu_share_pct"] = 100.0 * cpuTotal / wallTotal;
    state.counters["pauses_ms"] = 256.0 * chunkPauseMs;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
  core::ResetLink();
  core::ConfigureLink({});
}

BENCHMARK(BM_DownloadLinkBin64KiB)
    ->ArgNames({"idle_us", "pause_ms"})
    ->Args({200, 10})  // as shipped
    ->Args({0, 10})    // busy polling of the library
    ->Args({200, 0})   // without the chunk pauses: the line and the shell alone
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
