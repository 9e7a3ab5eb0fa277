// EventQueue: how a worker thread hands its events to the owner's thread (the user-interface
// thread). Any thread pushes; the owner takes everything queued so far, oldest first, when the
// notifier has scheduled a drain, or waits for an event where there is no event loop (tools and
// tests). The notifier runs on the pushing thread after each queued event, outside the lock: it
// must only schedule the drain on the owner's thread.
//
// Closing the queue ends a run: nothing pushed after Close is queued (the owner hears nothing
// more from that run), and whoever waits in WaitClosed wakes at once. Open starts the next run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace torqwin::core {

template <typename Event>
class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void SetNotifier(std::function<void()> notifier) {
    std::lock_guard lock(mutex_);
    notifier_ = std::move(notifier);
  }

  // Queues `event` and calls the notifier; false (and nothing queued) once the queue is closed.
  bool Push(Event event) {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      events_.push_back(std::move(event));
      notify = notifier_;
    }
    changed_.notify_all();
    if (notify) notify();
    return true;
  }

  // The events queued since the last call, oldest first.
  std::vector<Event> TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<Event> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
  }

  // Waits until an event is queued or `timeout` passes. True when one is queued.
  bool WaitForEvent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !events_.empty(); });
  }

  // Refuses every later push and wakes WaitClosed; what is queued stays until taken or cleared.
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }
  // Takes pushes again (the next run).
  void Open() {
    std::lock_guard lock(mutex_);
    closed_ = false;
  }
  // Waits until the queue is closed or `timeout` passes (a worker's pause that a stop cuts
  // short). True when it is closed.
  bool WaitClosed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return closed_; });
  }

  // Drops what is queued.
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  std::function<void()> notifier_;
  bool closed_ = false;
};

}  // namespace torqwin::core
