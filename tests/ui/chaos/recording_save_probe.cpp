// Records live data with the shell's recorder and saves the recording, again and again, into
// the recordings folder of a program folder, as the live-data screen does when Record is
// pressed off: the recording file first, then its record appended to the index. Each save
// is reported on stdout as "saved N". The chaos test kills this process at any moment.
// Usage: recording_save_probe <program folder>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/recordings/live_recorder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: recording_save_probe <program folder>\n");
    return 2;
  }
  using namespace torqwin::core;
  // The same start time for every recording: each save makes its own file name next to the
  // ones already there, as the shell does within one second.
  LiveRecorder recorder(
      argv[1],
      [] {
        return RecordingContext{"Chaos Motors", "EN", "Diagnostic screens->Live data"};
      },
      nullptr, {}, [] { return std::time_t{1765000000}; });
  const std::vector<ILiveRecorder::Signal> channels{{"Engine speed", "rpm"},
                                                    {"Vehicle speed", "km/h"},
                                                    {"Oil temperature",
                                                     "\xC2\xB0"
                                                     "C"},
                                                    {"Battery", "V"}};
  for (int saves = 1;; ++saves) {
    if (!recorder.Start(channels)) return 1;
    // A long recording, near the budget, so that its save takes a while.
    for (int frame = 0;; ++frame) {
      const std::string n = std::to_string(frame);
      if (!recorder.WriteFrame({"1" + n, "2" + n, "3" + n, "4" + n})) break;
    }
    recorder.Stop();
    if (recorder.LastFile().empty()) {
      std::fprintf(stderr, "recording_save_probe: %s\n", recorder.LastError().c_str());
      return 1;
    }
    std::printf("saved %d\n", saves);
    std::fflush(stdout);
  }
}
