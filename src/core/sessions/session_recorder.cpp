/*
 * Turns session events into files on a writer thread, so the thread that reports an event does not
 * wait for the disk. OnSessionEvent filters, stamps and completes an event, Queue hands it over,
 * Run takes the queue in order, and Write appends each one to the current folder. The queue, the
 * busy and stop flags, the folder and the failure count are shared under mutex_; the open flag,
 * the VIN set and the last screen are used without it, on the caller's side.
 */
#include "core/sessions/session_recorder.h"

#include <chrono>
#include <ctime>

#include "core/sessions/session_file.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string FieldOf(const SessionEvent& event, std::string_view key) {
  for (const auto& [k, v] : event.fields)
    if (k == key) return v;
  return {};
}

}  // namespace

SessionRecorder::SessionRecorder(std::string programFolder, Clock clock)
    : programFolder_(std::move(programFolder)), clock_(clock ? std::move(clock) : Clock(&SystemNowMs)) {
  // The thread starts in the constructor body, when every member Run uses has been built.
  thread_ = std::thread([this] { Run(); });
}

SessionRecorder::~SessionRecorder() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the writer cannot miss the wake-up between testing its condition
    // and going to sleep.
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SessionRecorder::OnSessionEvent(SessionEvent event) {
  if (event.kind == SessionEventKind::None || (!open_ && event.kind != SessionEventKind::Start)) return;
  // Stamped before queuing, so a slow disk does not shift the recorded time.
  event.timeMs = clock_();
  switch (event.kind) {
    case SessionEventKind::None: return;
    case SessionEventKind::Start:
      if (open_) {
        // This End goes into the queue ahead of the new Start. The writer changes folder_ when it
        // reaches a Start, so the End still lands in the old session's file.
        SessionEvent end = MakeSessionEvent(SessionEventKind::End, 0, kSessionEndAbort, "a new diagnosis started");
        end.timeMs = event.timeMs;
        Queue(std::move(end));
      }
      vins_.clear();
      lastScreen_ = {};
      open_ = true;
      Queue(std::move(event));
      return;
    default: break;
  }
  switch (event.kind) {
    case SessionEventKind::Vin:
      if (!vins_.insert(event.text).second) return;
      break;
    case SessionEventKind::Codes:
      // The system of a trouble-code list: its title (the program names the module), else the
      // way the user came to it.
      if (event.detail.empty()) event.detail = event.text.empty() ? lastScreen_.detail : event.text;
      break;
    case SessionEventKind::Screen:
      // A screen refreshed (live data, a menu shown again) is the same screen: written once.
      if (event.request == lastScreen_.request && event.text == lastScreen_.text && event.detail == lastScreen_.detail)
        return;
      lastScreen_ = event;
      break;
    case SessionEventKind::End:
      lastScreen_ = {};
      open_ = false;
      break;
    default: break;
  }
  Queue(std::move(event));
}

void SessionRecorder::Queue(SessionEvent event) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(event));
  }
  wake_.notify_one();
}

void SessionRecorder::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string SessionRecorder::Folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

int SessionRecorder::FailedWrites() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void SessionRecorder::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) {
      if (stop_) return;
      continue;
    }
    SessionEvent event = std::move(queue_.front());
    queue_.pop_front();
    // The queue may already be empty while its last event is being written; busy_ keeps Flush
    // waiting until Write has returned.
    busy_ = true;
    lock.unlock();
    Write(event);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// Writer thread.
void SessionRecorder::Write(const SessionEvent& event) {
  std::string folder;
  if (event.kind == SessionEventKind::Start) {
    const std::time_t seconds = static_cast<std::time_t>(event.timeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::string vehicle = FieldOf(event, kSessionVehicle);
    if (vehicle.empty()) vehicle = FieldOf(event, kSessionMake);
    const std::string root = platform::JoinPath(programFolder_, kSessionsFolder);
    const std::string name = SessionFolderName(local, vehicle);
    folder = platform::JoinPath(root, name) + "/";
    // Two diagnoses of the same vehicle in one second get " (2)", " (3)", ...
    for (int n = 2; platform::PathExists(folder) && n < 1000; ++n)
      folder = platform::JoinPath(root, name + " (" + std::to_string(n) + ")") + "/";
    // Without a folder, each event of this session adds to failed_ until a later Start makes a
    // folder that works.
    if (!platform::CreateFolderPath(folder)) folder.clear();
    std::lock_guard lock(mutex_);
    folder_ = folder;
  } else {
    std::lock_guard lock(mutex_);
    folder = folder_;
  }
  const bool ok = !folder.empty() && platform::AppendAndSync(platform::JoinPath(folder, kSessionEventsFile),
                                                             EncodeSessionEvent(event) + "\n");
  if (!ok) {
    std::lock_guard lock(mutex_);
    ++failed_;
  }
}

}  // namespace torqwin::core
