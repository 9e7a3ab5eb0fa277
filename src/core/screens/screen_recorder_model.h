// The screen recorder screen (493) and the screen-recording playback (494) without their
// widgets. The recorder is an outside program ("tools/DataRecord/ScreenRecorder.exe" in the
// program folder) that owns the window "ScreenRecorder" and obeys message 0x86F1 (0 start,
// 1 pause, 2 continue, 3 stop and close); its recordings are the ".gif" files of "SCREENRECORD/".
//
// Every wait is bounded: the recorder's window is looked for in steps the screen's timer drives,
// and closing a recorder gives up asking after a bound and ends the process. The process handle
// is the process-wide one that the exit sequence closes as well. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torqwin::platform {
class Process;
}

namespace torqwin::core {

inline constexpr int64_t kRecorderMessage = 0x86F1;
inline constexpr int64_t kRecorderStart = 0;
inline constexpr int64_t kRecorderPause = 1;
inline constexpr int64_t kRecorderContinue = 2;
inline constexpr int64_t kRecorderStop = 3;
inline constexpr const char* kRecorderWindow = "ScreenRecorder";
inline constexpr const char* kRecorderProgram = "tools\\DataRecord\\ScreenRecorder.exe";
// How long the recorder's window is waited for after its start (in timer steps, nothing waits
// for it): a Qt program on a busy machine can take some seconds to open its window.
inline constexpr int kRecorderWindowWaitMs = 5000;
// How long closing a recorder may take before its process is ended.
inline constexpr int kRecorderCloseBoundMs = 3000;
// A recording is split when it has run for more than this.
inline constexpr int64_t kRecorderSegmentSeconds = 3600;

inline constexpr uint32_t kTextMissingProgram = 0x1000091A;
inline constexpr uint32_t kTextPlaybackEmpty = 0x20000173;

// Asks every "ScreenRecorder" window to stop and close, then ends `process` (when set) if it has
// not ended by itself, and clears it; all within `boundMs`. True when the recorder obeyed (its
// window closed and its process, if any, ended by itself).
bool CloseScreenRecorder(std::shared_ptr<platform::Process>& process, int boundMs = kRecorderCloseBoundMs);

enum class RecorderState { Idle, Starting, Recording, Paused };

// The segmenting tick's rule: a recording (not paused) that has run for more than an hour.
inline bool SegmentDue(RecorderState state, int64_t startSeconds, int64_t nowSeconds) {
  return state == RecorderState::Recording && nowSeconds - startSeconds > kRecorderSegmentSeconds;
}

class ScreenRecorderModel {
 public:
  ScreenRecorderModel(std::string programFolder, std::shared_ptr<platform::Process>& process);

  // Program folder + "tools/DataRecord/ScreenRecorder.exe".
  std::string ProgramPath() const;
  bool ProgramExists() const;
  // The message when the recorder cannot be started or its window does not come: text
  // 0x1000091A, the program folder and the program's path below it, one per line.
  std::string MissingProgramMessage() const;

  RecorderState State() const { return state_; }
  int64_t StartTime() const { return start_; }

  // Record: closes a running recorder, starts the program (state Starting). False when it
  // cannot be started.
  bool Record(int64_t nowSeconds);
  enum class Poll { Waiting, Found, Missing };
  // One waiting step, `elapsedMs` after record: Found sends start (state Recording); Missing
  // once the wait is over (state Idle; the process stays for the next record, stop or exit).
  Poll PollWindow(int elapsedMs);
  void Pause();
  void Resume();
  // Stop: asks the recorder to stop and close (bounded), ends its process; state Idle.
  bool Stop();
  // The segmenting tick: true when a recording (not paused) has run for more than an hour.
  bool SegmentDue(int64_t nowSeconds) const;

 private:
  bool Send(int64_t code);

  std::string programFolder_;
  std::shared_ptr<platform::Process>& process_;
  RecorderState state_ = RecorderState::Idle;
  int64_t start_ = 0;
};

// The recordings of "SCREENRECORD/": each ".gif" file's name without that ending, newest
// (greatest name) first.
std::vector<std::string> ListScreenRecordings(const std::string& programFolder);
// Program folder + "SCREENRECORD/" + name + ".gif".
std::string ScreenRecordingPath(const std::string& programFolder, const std::string& name);

// The playback's place in the list: previous and next stay in range.
struct PlaybackCursor {
  int row = 0;
  int count = 0;
  bool HasPrevious() const { return row > 0; }
  bool HasNext() const { return row + 1 < count; }
  bool Previous() { return HasPrevious() ? (--row, true) : false; }
  bool Next() { return HasNext() ? (++row, true) : false; }
};

}  // namespace torqwin::core
