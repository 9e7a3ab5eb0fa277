// What recording a diagnosis costs. On the user-interface thread an event is only built, stamped
// and queued (the writer thread encodes and writes it): the screen event the dispatcher sends
// after every screen request, and a trouble-code list of 300 rows. The writer's own cost per
// event (JSON line, append, sync to the disk) is measured apart; it never waits on the UI.
#include <benchmark/benchmark.h>
#include <memory>
#include <stdlib.h>
#include <string>

#include "core/common/request_codes.h"
#include "core/sessions/session_file.h"
#include "core/sessions/session_recorder.h"
#include "core/state/session_event.h"
#include "core/state/session_values.h"
#include "platform/paths.h"

using namespace torqwin;
using namespace torqwin::core;

namespace {

std::string TempHome() {
  std::string tmpl = "/tmp/torqwin-bench-sessions-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) return "/tmp/";
  return tmpl + "/";
}

// A recorder installed as the shell installs it, with a session open.
struct Installed {
  Installed() : home(TempHome()) {
    recorder = std::make_shared<SessionRecorder>(home);
    CurrentSession().session = recorder;
    SessionEvent start;
    start.kind = SessionEventKind::Start;
    start.fields = {{kSessionMake, "DEMO"}, {kSessionVehicle, "Demo Motors"}};
    NotifySession(CurrentSession(), start);
  }
  ~Installed() {
    NotifySession(CurrentSession(),
                  MakeSessionEvent(SessionEventKind::End, core::request::kEndOfDiagnosis, kSessionEndNormal));
    CurrentSession().session.reset();
    recorder.reset();
    platform::DeleteFolderTree(home);
  }
  std::string home;
  std::shared_ptr<SessionRecorder> recorder;
};

// The writer is given time to catch up outside the measured part, so the queue stays short.
void CatchUp(benchmark::State& state, SessionRecorder& recorder, int64_t n) {
  if (n % 256 != 0) return;
  state.PauseTiming();
  recorder.Flush();
  state.ResumeTiming();
}

void BM_SessionScreenEvent(benchmark::State& state) {
  Installed installed;
  // Two screens in turn, so that every event is a new screen and is queued (a screen refreshed
  // with the same title and trail is dropped at once, which would measure nothing).
  const std::string titles[2] = {"Live Data", "Trouble codes"};
  const std::string trail = "Engine control module->Diagnostic screens->Live data: four items";
  int64_t n = 0;
  for (auto _ : state) {
    NotifySession(CurrentSession(),
                  MakeSessionEvent(SessionEventKind::Screen, core::request::kLiveData, titles[n % 2], trail));
    CatchUp(state, *installed.recorder, ++n);
  }
  state.SetItemsProcessed(state.iterations());
}
// A fixed count: the writer syncs every event to the disk, and the catching up is not timed.
BENCHMARK(BM_SessionScreenEvent)->Iterations(20000);

void BM_SessionCodesEvent300(benchmark::State& state) {
  Installed installed;
  std::vector<SessionCode> codes;
  for (int i = 0; i < 300; ++i)
    codes.push_back({"P0" + std::to_string(100 + i), "Mass air flow circuit range", "Stored"});
  int64_t n = 0;
  for (auto _ : state) {
    SessionEvent e = MakeSessionEvent(SessionEventKind::Codes, core::request::kTroubleCodes, "Engine control module");
    e.codes = codes;  // the model copies its rows into the event
    NotifySession(CurrentSession(), std::move(e));
    NotifySession(CurrentSession(),
                  MakeSessionEvent(SessionEventKind::Screen, core::request::kTroubleCodes, "Trouble codes", "Engine"));
    CatchUp(state, *installed.recorder, ++n);
  }
}
BENCHMARK(BM_SessionCodesEvent300)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SessionWriteOneEvent(benchmark::State& state) {
  const std::string home = TempHome();
  const std::string file = home + kSessionEventsFile;
  SessionEvent e = MakeSessionEvent(SessionEventKind::Screen, core::request::kLiveData, "Live Data",
                                    "Engine control module->Live data");
  for (auto _ : state) platform::AppendAndSync(file, EncodeSessionEvent(e) + "\n");
  platform::DeleteFolderTree(home);
}
BENCHMARK(BM_SessionWriteOneEvent)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
