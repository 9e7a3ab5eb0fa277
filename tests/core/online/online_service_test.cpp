// The online service against the demo server on 127.0.0.1: answers are handed to the owner's
// thread only, a cancelled group hears nothing, a silent server never holds a cancel or the
// shutdown, and no request runs on the thread marked as the user-interface thread.
#include "core/online/online_service.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "online_test_support.h"

namespace torqwin::core {
namespace {

using test::DemoServer;

// The owner's side: closures the worker posts wait here until the test's thread runs them.
class OwnerQueue {
 public:
  OnlineService::Post post() {
    return [this](std::function<void()> f) {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(f));
    };
  }
  // Runs what has been posted until `done` holds or `ms` pass; true when it held.
  template <typename Done>
  bool runUntil(Done done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::deque<std::function<void()>> ready;
      {
        std::lock_guard lock(mutex_);
        ready.swap(queue_);
      }
      for (auto& f : ready) f();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

class OnlineServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.port(), 0) << "the demo server did not start";
    MarkUserInterfaceThread();  // this test's thread plays the user-interface thread
  }
  DemoServer server_;
  OwnerQueue owner_;
};

TEST_F(OnlineServiceTest, AnswersComeOnTheOwnersThreadAndNoCallRunsThere) {
  const int64_t before = ServerCallsOnUserInterfaceThread();
  OnlineService service(owner_.post());
  const int group = OnlineService::NewGroup();
  std::optional<SoftListsAnswer> lists;
  std::optional<SoftDetailsAnswer> details;
  std::optional<ClientCheckAnswer> check;
  std::thread::id answeredOn;
  service.SoftLists(group, server_.config(), "SN", "EN", {1, 2}, [&](SoftListsAnswer a) {
    answeredOn = std::this_thread::get_id();
    lists = std::move(a);
  });
  service.SoftDetails(group, server_.config(), "102", [&](SoftDetailsAnswer a) { details = std::move(a); });
  service.ClientCheck(group, server_.config(), "SN", "EN", [&](ClientCheckAnswer a) { check = std::move(a); });
  EXPECT_TRUE(service.Pending(group));
  ASSERT_TRUE(owner_.runUntil([&] { return lists && details && check; }));
  EXPECT_FALSE(service.Pending(group));
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  ASSERT_EQ(lists->records.size(), 5u);  // three of iType 1, then two of iType 2
  EXPECT_EQ(lists->records[3].SoftwareCode, "IMMO");
  // The first text starts at its first line feed.
  EXPECT_EQ(details->first, "\nFirst release for Korsa vehicles.");
  EXPECT_EQ(details->second, "Engine, transmission and body electronics of every Korsa model from 2012.");
  EXPECT_TRUE(check->configured);
  EXPECT_EQ(check->own.Version, "9.0");
  EXPECT_EQ(check->content,
            "The software store installs makes without an outside archiver.\nThe client updates itself.");
  EXPECT_EQ(ServerCallsOnUserInterfaceThread(), before);

  // The same request made on this thread is counted: the check can fail.
  ServerApi(server_.config()).GetSoftList("SN", "EN", 1);
  EXPECT_EQ(ServerCallsOnUserInterfaceThread(), before + 1);
}

TEST_F(OnlineServiceTest, ACancelledGroupHearsNothingAndOtherGroupsGoOn) {
  OnlineService service(owner_.post());
  const int left = OnlineService::NewGroup();
  const int kept = OnlineService::NewGroup();
  bool leftAnswered = false;
  bool keptAnswered = false;
  service.SoftLists(left, server_.config(), "SN", "EN", {1}, [&](SoftListsAnswer) { leftAnswered = true; });
  service.SoftLists(kept, server_.config(), "SN", "EN", {1}, [&](SoftListsAnswer) { keptAnswered = true; });
  // Cancelled after the answer may already have been posted: it is still never handed over.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  service.Cancel(left);
  EXPECT_FALSE(service.Pending(left));
  ASSERT_TRUE(owner_.runUntil([&] { return keptAnswered; }));
  owner_.runUntil([] { return false; }, 200);
  EXPECT_FALSE(leftAnswered);
}

TEST_F(OnlineServiceTest, ASilentServerHoldsNeitherACancelNorTheShutdown) {
  server_.setFaults(R"({"api":"hang"})");
  ServerConfig config = server_.config();
  config.answerTimeoutMs = 60000;  // only the cancel can end the call
  OnlineService service(owner_.post());
  const int group = OnlineService::NewGroup();
  bool answered = false;
  service.ClientCheck(group, config, "SN", "EN", [&](ClientCheckAnswer) { answered = true; });
  ASSERT_TRUE(owner_.runUntil([&] { return !server_.requests().empty(); }));
  // The window leaves the screen: the call is dropped, and a new one of another group is served
  // once the silent one has ended.
  service.Cancel(group);
  server_.setFaults("{}");
  bool next = false;
  service.SoftLists(OnlineService::NewGroup(), server_.config(), "SN", "EN", {1},
                    [&](SoftListsAnswer a) { next = a.records.size() == 3; });
  ASSERT_TRUE(owner_.runUntil([&] { return next; }, 5000));
  EXPECT_FALSE(answered);

  // Closing with a call in a silent server: the worker ends within the two seconds.
  server_.setFaults(R"({"api":"hang"})");
  service.SoftLists(group, config, "SN", "EN", {1}, [&](SoftListsAnswer) { answered = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(service.Shutdown(OnlineService::kShutdownLimit));
  owner_.runUntil([] { return false; }, 200);
  EXPECT_FALSE(answered);
  // Nothing is queued after the shutdown.
  service.SoftLists(group, server_.config(), "SN", "EN", {1}, [&](SoftListsAnswer) { answered = true; });
  EXPECT_FALSE(service.Pending(group));
}

TEST_F(OnlineServiceTest, ARefusedSerialNumberSendsNothingAndSaysWhy) {
  OnlineService service(owner_.post());
  std::optional<SoftListsAnswer> lists;
  service.SoftLists(OnlineService::NewGroup(), server_.config(), "SN&iType=4", "EN", {1, 2},
                    [&](SoftListsAnswer a) { lists = std::move(a); });
  ASSERT_TRUE(owner_.runUntil([&] { return lists.has_value(); }));
  EXPECT_TRUE(lists->records.empty());
  EXPECT_NE(lists->error.find("The serial number holds a character"), std::string::npos) << lists->error;
  EXPECT_TRUE(server_.requests().empty());
}

TEST(DetailsFirstText, CutAtTheFirstLineFeed) {
  EXPECT_EQ(DetailsFirstText("Title\nline 1\nline 2"), "\nline 1\nline 2");
  EXPECT_EQ(DetailsFirstText("no feed"), "no feed");
  EXPECT_EQ(DetailsFirstText(""), "");
  EXPECT_EQ(DetailsFirstText("\n"), "\n");
}

}  // namespace
}  // namespace torqwin::core
