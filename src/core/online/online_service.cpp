#include "core/online/online_service.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/log/comm_log.h"

namespace torqwin::core {

std::string DetailsFirstText(const std::string& text) {
  const size_t feed = text.find('\n');
  return feed == std::string::npos ? text : text.substr(feed);
}

ClientCheckAnswer CheckClient(ServerApi& api, std::string_view serialNumber, std::string_view languageCode) {
  ClientCheckAnswer answer;
  answer.configured = api.Configured();
  answer.own.Version = "0";
  if (!answer.configured) return answer;
  answer.own = api.GetOwnSoftware(serialNumber, languageCode, 4);
  answer.error = api.LastError();
  if (!answer.own.SoftwareUploadid.empty()) answer.content = api.GetSoftInfo2(answer.own.SoftwareUploadid);
  return answer;
}

struct OnlineService::Shared {
  struct Job {
    int group = 0;
    ServerConfig config;
    Work work;
    std::atomic<bool> cancelled{false};
  };

  Post post;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::shared_ptr<Job>> live;  // queued, running or waiting to be handed over
  std::thread worker;
  bool running = false;  // the worker takes calls; it ends when the queue is empty
  bool stopping = false;

  void Forget(const std::shared_ptr<Job>& job) { live.erase(std::remove(live.begin(), live.end(), job), live.end()); }

  // Takes the queued calls in order and ends when none is left (so no thread, and none of the
  // thread state libcurl and OpenSSL keep, outlives the work).
  static void Run(const std::shared_ptr<Shared>& self) {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::lock_guard lock(self->mutex);
        if (self->stopping || self->queue.empty()) {
          self->running = false;
          self->changed.notify_all();
          return;
        }
        job = std::move(self->queue.front());
        self->queue.pop_front();
      }
      if (job->cancelled.load(std::memory_order_acquire)) continue;
      std::function<void()> deliver;
      {
        ServerApi api(job->config);
        api.SetCancelFlag(&job->cancelled);
        deliver = job->work(api);
      }
      {
        std::lock_guard lock(self->mutex);
        if (self->stopping || job->cancelled.load(std::memory_order_acquire)) continue;
      }
      // Handed over on the owner's thread, and only when the group was not cancelled meanwhile.
      std::weak_ptr<Shared> weak = self;
      self->post([weak, job, deliver = std::move(deliver)] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        {
          std::lock_guard lock(shared->mutex);
          shared->Forget(job);
          if (job->cancelled.load(std::memory_order_acquire) || shared->stopping) return;
        }
        deliver();
      });
    }
  }
};

OnlineService::OnlineService(Post post) : shared_(std::make_shared<Shared>()) { shared_->post = std::move(post); }

OnlineService::~OnlineService() { Shutdown(kShutdownLimit); }

int OnlineService::NewGroup() {
  static std::atomic<int> next{1};
  return next.fetch_add(1);
}

void OnlineService::Queue(int group, ServerConfig config, Work work) {
  auto job = std::make_shared<Shared::Job>();
  job->group = group;
  job->config = std::move(config);
  job->work = std::move(work);
  std::lock_guard lock(shared_->mutex);
  if (shared_->stopping) return;
  shared_->queue.push_back(job);
  shared_->live.push_back(job);
  if (!shared_->running) {
    // The last worker has left its loop (it takes no lock any more): joined, and a new one started.
    if (shared_->worker.joinable()) shared_->worker.join();
    shared_->running = true;
    shared_->worker = std::thread(&Shared::Run, shared_);
  }
}

void OnlineService::SoftLists(int group, ServerConfig config, std::string serialNumber, std::string languageCode,
                              std::vector<int> iTypes, std::function<void(SoftListsAnswer)> done) {
  Queue(group, std::move(config),
        [serial = std::move(serialNumber), language = std::move(languageCode), iTypes = std::move(iTypes),
         done = std::move(done)](ServerApi& api) -> std::function<void()> {
          SoftListsAnswer answer;
          for (const int iType : iTypes) {
            std::vector<SoftwareRecord> list = api.GetSoftList(serial, language, iType);
            if (list.empty() && !api.LastError().empty() && answer.error.empty()) answer.error = api.LastError();
            answer.records.insert(answer.records.end(), std::make_move_iterator(list.begin()),
                                  std::make_move_iterator(list.end()));
          }
          if (!answer.error.empty()) WriteCommLog("online: software list: " + answer.error);
          return [done, answer = std::move(answer)]() mutable { done(std::move(answer)); };
        });
}

void OnlineService::SoftDetails(int group, ServerConfig config, std::string softwareUploadid,
                                std::function<void(SoftDetailsAnswer)> done) {
  Queue(group, std::move(config),
        [id = std::move(softwareUploadid), done = std::move(done)](ServerApi& api) -> std::function<void()> {
          SoftDetailsAnswer answer;
          answer.first = DetailsFirstText(api.GetSoftInfo1(id));
          if (!api.LastError().empty()) answer.error = api.LastError();
          answer.second = api.GetSoftInfo2(id);
          if (answer.error.empty()) answer.error = api.LastError();
          return [done, answer = std::move(answer)]() mutable { done(std::move(answer)); };
        });
}

void OnlineService::ClientCheck(int group, ServerConfig config, std::string serialNumber, std::string languageCode,
                                std::function<void(ClientCheckAnswer)> done) {
  Queue(group, std::move(config),
        [serial = std::move(serialNumber), language = std::move(languageCode),
         done = std::move(done)](ServerApi& api) -> std::function<void()> {
          ClientCheckAnswer answer = CheckClient(api, serial, language);
          if (!answer.error.empty()) WriteCommLog("online: client update check: " + answer.error);
          return [done, answer = std::move(answer)]() mutable { done(std::move(answer)); };
        });
}

void OnlineService::Cancel(int group) {
  std::lock_guard lock(shared_->mutex);
  for (const auto& job : shared_->live)
    if (job->group == group) job->cancelled.store(true, std::memory_order_release);
  shared_->live.erase(std::remove_if(shared_->live.begin(), shared_->live.end(),
                                     [group](const auto& job) { return job->group == group; }),
                      shared_->live.end());
  std::erase_if(shared_->queue, [group](const auto& job) { return job->group == group; });
}

bool OnlineService::Pending(int group) const {
  std::lock_guard lock(shared_->mutex);
  return std::any_of(shared_->live.begin(), shared_->live.end(),
                     [group](const auto& job) { return job->group == group && !job->cancelled.load(); });
}

bool OnlineService::Idle() const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->running;
}

bool OnlineService::Shutdown(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  for (const auto& job : shared_->live) job->cancelled.store(true, std::memory_order_release);
  shared_->live.clear();
  shared_->queue.clear();
  shared_->changed.notify_all();
  if (!shared_->worker.joinable()) return true;
  const bool ended = shared_->changed.wait_for(lock, limit, [this] { return !shared_->running; });
  std::thread worker = std::move(shared_->worker);
  lock.unlock();
  if (ended) {
    worker.join();
  } else {
    // Still inside a request of a server that does not answer: it owns what it uses (the shared
    // state) and hands nothing over, so it may end on its own.
    WriteCommLog("online: the server call did not end in time; it is left to end on its own");
    worker.detach();
  }
  return ended;
}

}  // namespace torqwin::core
