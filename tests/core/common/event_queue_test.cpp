// The hand-over of worker events to the owner's thread: every event pushed before a close arrives
// once, in each producer's order; a closed queue takes nothing and wakes a waiting pause.
#include "core/common/event_queue.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using torqwin::core::EventQueue;
using namespace std::chrono_literals;

struct Event {
  int producer = 0;
  int sequence = 0;
};

TEST(EventQueueTest, ManyProducersOneConsumerLoseNothingAndKeepEachProducersOrder) {
  constexpr int kProducers = 6;
  constexpr int kEach = 2000;
  EventQueue<Event> queue;
  std::atomic<int> notified{0};
  queue.SetNotifier([&] { notified.fetch_add(1, std::memory_order_relaxed); });

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(queue.Push({p, i}));
    });
  }
  // The consumer drains while the producers push, as the user-interface thread does.
  std::vector<int> next(kProducers, 0);
  int received = 0;
  while (received < kProducers * kEach) {
    if (!queue.WaitForEvent(5s)) break;
    for (const Event& e : queue.TakeAll()) {
      ASSERT_GE(e.producer, 0);
      ASSERT_LT(e.producer, kProducers);
      EXPECT_EQ(e.sequence, next[static_cast<size_t>(e.producer)]) << "producer " << e.producer;
      next[static_cast<size_t>(e.producer)] = e.sequence + 1;
      ++received;
    }
  }
  for (std::thread& t : producers) t.join();
  EXPECT_EQ(received, kProducers * kEach);
  EXPECT_EQ(next, std::vector<int>(kProducers, kEach));
  EXPECT_TRUE(queue.TakeAll().empty());
  EXPECT_EQ(notified.load(), kProducers * kEach);  // one notification per queued event
}

TEST(EventQueueTest, ClosedQueueRefusesPushesKeepsWhatCameBeforeAndOpensAgain) {
  EventQueue<Event> queue;
  int notified = 0;
  queue.SetNotifier([&] { ++notified; });
  EXPECT_TRUE(queue.Push({0, 1}));
  queue.Close();
  EXPECT_FALSE(queue.Push({0, 2}));
  EXPECT_EQ(notified, 1);  // a refused event is not announced
  const std::vector<Event> before = queue.TakeAll();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].sequence, 1);

  EXPECT_FALSE(queue.Push({0, 3}));
  queue.Open();
  EXPECT_TRUE(queue.Push({0, 4}));
  EXPECT_EQ(notified, 2);
  queue.Clear();
  EXPECT_TRUE(queue.TakeAll().empty());
  EXPECT_FALSE(queue.WaitForEvent(0ms));
}

TEST(EventQueueTest, CloseWakesAWaitingPauseAndAnOpenQueueLetsItRunOut) {
  EventQueue<int> queue;
  EXPECT_FALSE(queue.WaitClosed(20ms));  // open: the pause runs its length
  EXPECT_TRUE(queue.Push(1));            // an event does not end the pause either
  EXPECT_FALSE(queue.WaitClosed(20ms));

  std::atomic<bool> woke{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread pausing([&] { woke = queue.WaitClosed(30s); });
  std::this_thread::sleep_for(50ms);
  queue.Close();
  pausing.join();
  EXPECT_TRUE(woke.load());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(queue.WaitClosed(0ms));
  EXPECT_EQ(queue.TakeAll(), std::vector<int>{1});
}

TEST(EventQueueTest, WaitForEventWakesOnAPushFromAnotherThread) {
  EventQueue<int> queue;
  EXPECT_FALSE(queue.WaitForEvent(20ms));
  std::thread producer([&] {
    std::this_thread::sleep_for(50ms);
    queue.Push(7);
  });
  EXPECT_TRUE(queue.WaitForEvent(30s));
  producer.join();
  EXPECT_EQ(queue.TakeAll(), std::vector<int>{7});
}

}  // namespace
