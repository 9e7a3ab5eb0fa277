// A diagnostic program ("MAKER.exe") that floods the real shell with request 20 through the real
// display channel: 20 id items whose values change on every request, sent again as soon as the
// previous one is answered. The benchmark counts the answered requests per second and the
// answers that carried the channel key (12), which flood_bench.sh presses (F10) while the flood
// runs: the shell must keep taking key presses under the flood.
//
// The shell starts it without arguments; the environment says where the results go:
// TORQWIN_FLOOD_OUT (Google Benchmark JSON) and TORQWIN_FLOOD_SECONDS (minimum time of the
// measured run, default 5). Lines for the script go to standard output ("flood: ...").
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/channel/display_channel_client.h"
#include "core/common/request_codes.h"
#include "live_request.h"  // tests/bench

namespace {

using torqwin::core::DisplayChannelClient;
namespace request = torqwin::core::request;

constexpr uint8_t kKeyChannel = 12;  // the live-data screen's channel button (3008)
constexpr int kItems = 20;
constexpr int kTableItems = 10;   // live-data items of the demo vehicle's table
constexpr int kAnswerMs = 10000;  // a request the shell leaves unanswered this long is a failure

DisplayChannelClient* g_client = nullptr;
int g_tick = 0;

void say(const std::string& line) {
  std::printf("flood: %s\n", line.c_str());
  std::fflush(stdout);
}

int64_t wallNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_ShellFlood(benchmark::State& state) {
  int64_t keys = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto payload = torqwin::bench::LiveIdRequest(kItems, ++g_tick, true, kTableItems);
    if (!g_client->Send(request::kLiveData, payload, 0, kAnswerMs) || g_client->Buffer().size() < 5) {
      state.SkipWithError("the shell did not answer request 20");
      break;
    }
    if (g_client->Buffer()[4] == kKeyChannel) {
      ++keys;
      // Wall-clock time, so that the script can set it against the moment it pressed the key.
      say("key 12 at " + std::to_string(wallNs()));
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["requests_per_s"] = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
  state.counters["keys_answered"] = static_cast<double>(keys);
}

}  // namespace

int main() {
  DisplayChannelClient client;
  std::string error;
  if (!client.Open(&error)) {
    std::fprintf(stderr, "flood: the shell's display channel is not open: %s\n", error.c_str());
    return 2;
  }
  g_client = &client;
  std::vector<uint8_t> start;
  for (const char* s : {"FLOOD", "1.01", "0"}) start.insert(start.end(), s, s + std::char_traits<char>::length(s) + 1);
  if (!client.Send(request::kStartOfDiagnosis, start, 0, kAnswerMs)) return 1;
  say("started");

  const char* out = std::getenv("TORQWIN_FLOOD_OUT");
  const char* secondsText = std::getenv("TORQWIN_FLOOD_SECONDS");
  double minSeconds = 5.0;
  if (secondsText != nullptr) std::from_chars(secondsText, secondsText + std::strlen(secondsText), minSeconds);
  std::string outArg = std::string("--benchmark_out=") + (out != nullptr ? out : "flood.json");
  std::string formatArg = "--benchmark_out_format=json";
  char name[] = "flood";
  char* argv[] = {name, outArg.data(), formatArg.data(), nullptr};
  int argc = 3;
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_ShellFlood", BM_ShellFlood)
      ->MinTime(minSeconds > 0 ? minSeconds : 5.0)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  say("done");

  const bool ended = client.Send(request::kEndOfDiagnosis, {}, 0, -1);  // the shell's notice waits for the user
  client.Close();
  say(ended ? "end of diagnosis" : "the shell has gone");
  return ended ? 0 : 1;
}
