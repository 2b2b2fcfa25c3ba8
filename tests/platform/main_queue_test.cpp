// The main-thread queue: work from other threads runs on the main thread, each asker
// waits for its own work, and closing releases everyone.

#include <platform/main_queue.h>

#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using platform::MainQueue;

// The asker blocks in performAndWait until this thread, serving the queue, has run its work.
TEST(MainQueue, WorkFromAnotherThreadRunsOnTheMainThreadAndTheAskerWaits) {
  auto queue = std::make_shared<MainQueue>();
  std::thread::id ranOn;
  std::atomic<bool> returned{false};
  std::thread asker([&] {
    EXPECT_FALSE(queue->isMainThread());
    EXPECT_TRUE(queue->performAndWait([&] { ranOn = std::this_thread::get_id(); }));
    returned = true;
  });
  // The work ran on the serving thread, not on the asker, and isMainThread is false on the asker
  // but true here.
  ASSERT_TRUE(queue->waitAndServeOne(zutest::SAFETY_NET_MS));
  asker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(std::this_thread::get_id(), ranOn);
  EXPECT_TRUE(queue->isMainThread());
}

// Called on the main thread, performAndWait runs the work inline and queues nothing. After close
// it returns false and the work does not run.
TEST(MainQueue, OnTheMainThreadWorkRunsAtOnce) {
  MainQueue queue;
  int runs = 0;
  EXPECT_TRUE(queue.performAndWait([&] { ++runs; }));
  EXPECT_EQ(1, runs);
  EXPECT_FALSE(queue.hasWork());
  queue.close();
  EXPECT_FALSE(queue.performAndWait([&] { ++runs; }));
  EXPECT_EQ(1, runs);
}

TEST(MainQueue, CloseReleasesWaitersAndRefusesNewWork) {
  auto queue = std::make_shared<MainQueue>();
  std::atomic<int> refused{0};
  std::vector<std::thread> askers;
  for (int i = 0; i < 3; ++i)
    askers.emplace_back([&] {
      // The work must never run, so each asker can only count a refusal.
      if (!queue->performAndWait([] { ADD_FAILURE() << "dropped work ran"; })) ++refused;
    });
  // Wait until all three are queued, then close without serving.
  for (int tries = 0; tries < 5000; ++tries) {
    if (queue->hasWork()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue->close();
  for (auto& t : askers) t.join();
  EXPECT_EQ(3, refused);
  EXPECT_TRUE(queue->isClosed());
  EXPECT_FALSE(queue->serveOne());
  EXPECT_FALSE(queue->waitAndServeOne(-1));  // closed: never waits
}

// The exception thrown by the work propagates out of serveOne on the serving thread, while
// performAndWait on the asker still returns true.
TEST(MainQueue, AnExceptionGoesToTheServerAndStillReleasesTheAsker) {
  auto queue = std::make_shared<MainQueue>();
  std::atomic<bool> result{false};
  std::thread asker([&] { result = queue->performAndWait([] { throw std::runtime_error("work failed"); }); });
  // waitForWork only waits until work is queued; serveOne then runs it.
  ASSERT_TRUE(queue->waitForWork(zutest::SAFETY_NET_MS));
  EXPECT_THROW(queue->serveOne(), std::runtime_error);
  asker.join();
  EXPECT_TRUE(result);
}

TEST(MainQueue, WakeHandlerHearsArrivals) {
  auto queue = std::make_shared<MainQueue>();
  std::atomic<int> wakes{0};
  // The handler is called once, when the asker's work arrives.
  queue->setWakeHandler([&] { ++wakes; });
  std::thread asker([&] { queue->performAndWait([] {}); });
  ASSERT_TRUE(queue->waitAndServeOne(zutest::SAFETY_NET_MS));
  asker.join();
  EXPECT_EQ(1, wakes);
}

TEST(MainQueue, WaitTimesOutWithoutWork) {
  MainQueue queue;
  // With nothing queued, waitForWork(5) returns false after its timeout, and waitAndServeOne(0)
  // returns false at once.
  EXPECT_FALSE(queue.waitForWork(5));
  EXPECT_FALSE(queue.waitAndServeOne(0));
}

}  // namespace
