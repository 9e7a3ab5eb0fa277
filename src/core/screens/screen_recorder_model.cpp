/*
 * Starts, steers and ends the separate screen recorder program, and lists the recordings in its
 * folder. Record launches the program, and PollWindow must then be called until its window appears
 * and accepts the start message; only after that do Pause and Resume act. Commands travel as
 * messages to the window found by its title, while `process_` is used to wait for the program and,
 * if need be, terminate it. Record and Stop both end a running recorder through
 * CloseScreenRecorder.
 */
#include "core/screens/screen_recorder_model.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "core/texts/res_api.h"
#include "platform/message_window.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Never negative: a deadline already passed gives 0, which the callers use as "do not wait".
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<int64_t>(0, left));
}

bool EndsWithGif(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".gif";
}

}  // namespace

// One deadline covers the messages and the waits: with a bound of 3000 and an answer after 200 ms,
// about 2800 ms are left for the program to end. A bound of 0 or less asks no window. The result
// is true only when the windows went away and the process ended without being terminated;
// `process` is empty afterwards in both cases.
bool CloseScreenRecorder(std::shared_ptr<platform::Process>& process, int boundMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, boundMs));
  bool obeyed = true;
  // Every window of that title is asked until none is left; a window that does not answer
  // within the bound is not asked again.
  while (platform::FindWindow(kRecorderWindow)) {
    const int left = RemainingMs(deadline);
    auto window = left > 0 ? platform::MessageClient::Connect(kRecorderWindow) : nullptr;
    if (!window || !window->Send(kRecorderMessage, kRecorderStop, 0, left)) {
      // The window may have closed between the search and the message, which still counts as
      // obeyed.
      obeyed = !platform::FindWindow(kRecorderWindow);
      break;
    }
    // Answered: the recorder closes its window as it ends; wait for that before asking again.
    if (process) {
      process->WaitFor(RemainingMs(deadline));
    } else {
      while (platform::FindWindow(kRecorderWindow) && RemainingMs(deadline) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  if (process) {
    // Also reached when no window was found, as with a program still starting up. Once the
    // deadline has passed the wait is 0, and a process still running is terminated at once.
    if (!process->WaitFor(std::min(RemainingMs(deadline), 1000))) {
      obeyed = false;
      process->Terminate();
      process->WaitFor(500);
    }
    process.reset();
  }
  return obeyed;
}

ScreenRecorderModel::ScreenRecorderModel(std::string programFolder, std::shared_ptr<platform::Process>& process)
    : programFolder_(std::move(programFolder)), process_(process) {}

std::string ScreenRecorderModel::ProgramPath() const { return platform::ResolvePath(kRecorderProgram, programFolder_); }

bool ScreenRecorderModel::ProgramExists() const {
  std::error_code ec;
  return fs::is_regular_file(ProgramPath(), ec);
}

std::string ScreenRecorderModel::MissingProgramMessage() const {
  return TextOr(kTextMissingProgram, "Please confirm if there is this file:") + "\n" + programFolder_ + "\n" +
         "tools/DataRecord/ScreenRecorder.exe";
}

// Ends the previous recorder before launching a new one, so that the window PollWindow finds by
// title is not an old one that was still closing. When the launch fails, the state stays Idle.
bool ScreenRecorderModel::Record(int64_t nowSeconds) {
  start_ = nowSeconds;
  CloseScreenRecorder(process_);
  state_ = RecorderState::Idle;
  const std::string path = ProgramPath();
  std::string error;
  auto started = platform::Process::Start(path, {}, fs::path(path).parent_path().string(), &error);
  if (!started) return false;
  process_ = std::move(started);
  state_ = RecorderState::Starting;
  return true;
}

// Meant to be called repeatedly with the time since Record. Outside Starting it sends nothing and
// answers from the state alone.
ScreenRecorderModel::Poll ScreenRecorderModel::PollWindow(int elapsedMs) {
  if (state_ != RecorderState::Starting) return state_ == RecorderState::Idle ? Poll::Missing : Poll::Found;
  // A window that exists but does not yet answer counts as not ready, so the start message is
  // tried again on the next call.
  if (platform::FindWindow(kRecorderWindow) && Send(kRecorderStart)) {
    state_ = RecorderState::Recording;
    return Poll::Found;
  }
  if (elapsedMs < kRecorderWindowWaitMs) return Poll::Waiting;
  // Gives up waiting but keeps `process_`, so the next Record or Stop can still end the program.
  state_ = RecorderState::Idle;
  return Poll::Missing;
}

// Connects anew for each message, so no handle outlives a recorder window that has closed. It can
// hold up the caller while it waits up to 1000 ms for the answer.
bool ScreenRecorderModel::Send(int64_t code) {
  auto window = platform::MessageClient::Connect(kRecorderWindow);
  return window && window->Send(kRecorderMessage, code, 0, 1000).has_value();
}

void ScreenRecorderModel::Pause() {
  // Only a running recording can be paused; a second press, or one before PollWindow has started
  // the recording, sends nothing.
  if (state_ != RecorderState::Recording) return;
  Send(kRecorderPause);
  state_ = RecorderState::Paused;
}

void ScreenRecorderModel::Resume() {
  if (state_ != RecorderState::Paused) return;
  Send(kRecorderContinue);
  state_ = RecorderState::Recording;
}

bool ScreenRecorderModel::Stop() {
  state_ = RecorderState::Idle;
  return CloseScreenRecorder(process_);
}

// The qualifier is needed: inside the class the plain name would find this member instead of the
// free function.
bool ScreenRecorderModel::SegmentDue(int64_t nowSeconds) const { return core::SegmentDue(state_, start_, nowSeconds); }

std::vector<std::string> ListScreenRecordings(const std::string& programFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string folder = platform::ResolvePath("SCREENRECORD", programFolder);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // Drops the four characters of the extension, which ScreenRecordingPath adds again. A file
    // named just ".gif" is left out, as its name would be empty.
    if (EndsWithGif(file) && it->is_regular_file(ec)) names.push_back(file.substr(0, file.size() - 4));
  }
  // Descending order, so names that begin with a year-first date would list the latest first.
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

std::string ScreenRecordingPath(const std::string& programFolder, const std::string& name) {
  return platform::ResolvePath("SCREENRECORD", programFolder) + "/" + name + ".gif";
}

}  // namespace torqwin::core
