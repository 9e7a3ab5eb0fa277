// The recorder of the running diagnosis: the observer the shell installs in the diagnosis's
// state (SessionValues::session). On the user-interface thread it only stamps an event and
// queues it; its writer thread turns each event into one JSON line and appends it to the
// session's "events.jsonl", waiting until the line is on the disk before the next one, so a
// crash or a power cut loses at most the event being written.
//
// A Start event opens a new session folder (a session still open is ended as an abort first);
// End closes it; events outside a session are dropped. A VIN is written once per session, and a
// screen refreshed with the same title and trail (live data, an actuator test) once until
// another screen comes. A trouble-code list without a system gets its title (the program names
// the module in it), else the navigation trail of the last screen (the way the user came to it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/state/session_event.h"

namespace torqwin::core {

class SessionRecorder : public ISessionObserver {
 public:
  // Milliseconds since 1970 (UTC); the default is the system clock.
  using Clock = std::function<int64_t()>;
  explicit SessionRecorder(std::string programFolder, Clock clock = {});
  ~SessionRecorder() override;  // writes what is queued, then ends the thread
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  void OnSessionEvent(SessionEvent event) override;

  // A session is open (between Start and End).
  bool Open() const { return open_; }
  // Blocks until every queued event is written (tests, and before a report of the session).
  void Flush();
  // The folder of the open session, else of the last one; empty before the first. Complete once
  // Flush returned (the writer picks the name).
  std::string Folder() const;
  // Events that could not be written (a full disk, a folder that cannot be made).
  int FailedWrites() const;

 private:
  void Queue(SessionEvent event);
  void Run();
  void Write(const SessionEvent& event);

  std::string programFolder_;
  Clock clock_;
  bool open_ = false;
  SessionEvent lastScreen_;
  std::set<std::string> vins_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<SessionEvent> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::string folder_;  // writer thread, read under mutex_
  int failed_ = 0;
  std::thread thread_;
};

}  // namespace torqwin::core
