// The main run loop on a virtual clock: timers, work for the next turn, sources.

#include <platform/runloop.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// The main run loop is one object shared by every test, so each test empties it with reset on both
// ends and drives it from m_time instead of real time.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().reset();
    loop().setClock([this] { return m_time; });
  }
  void TearDown() override {
    loop().reset();
    // Both clocks are handed back; TheWallClockIsTheSystemsDateUnlessSet shows that a null wall
    // clock reads the system's date again.
    loop().setClock(nullptr);
    loop().setWallClock(nullptr);
  }
  static platform::RunLoop& loop() { return platform::RunLoop::main(); }
  // Moves virtual time forward, then turns the loop once, so everything due by the new time runs
  // in that single turn.
  void advance(double seconds) {
    m_time += seconds;
    loop().runDue();
  }
  // Starts away from zero so the start shows in fire dates: a 3-second timer is due at 103.
  double m_time = 100.0;
};

TEST_F(RunLoopTest, OneShotTimerFiresOnceAtItsDate) {
  int fired = 0;
  auto timer = loop().scheduleTimer(3.0, false, [&] { ++fired; });
  EXPECT_DOUBLE_EQ(timer->fireDate(), 103.0);
  advance(2.999);
  EXPECT_EQ(fired, 0);
  // The clock now reads exactly 103, and the timer fires once the clock has reached its date.
  advance(0.001);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
  advance(10);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(loop().timerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerFallsBehindAndFiresOnce) {
  std::vector<double> at;
  auto timer = loop().scheduleTimer(60.0, true, [&] { at.push_back(m_time); });
  advance(60);
  advance(60);
  advance(250);  // four periods late: one call, then the next period after now
  EXPECT_EQ(at, (std::vector<double>{160, 220, 470}));
  // Fire dates stay on the grid 100 + 60k: a call at 470 makes the next date 520, not 530.
  EXPECT_DOUBLE_EQ(timer->fireDate(), 520.0);
  timer->invalidate();
  advance(120);
  EXPECT_EQ(at.size(), 3u);
}

TEST_F(RunLoopTest, TimerMayInvalidateItselfAndOthers) {
  int a = 0, b = 0;
  std::shared_ptr<platform::Timer> second;
  auto first = loop().scheduleTimer(1.0, true, [&] {
    ++a;
    second->invalidate();
  });
  second = loop().scheduleTimer(1.0, true, [&] { ++b; });
  // Both timers are due at 101; here first runs first and invalidates second before its call, so b
  // stays 0.
  advance(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  first->invalidate();
  advance(1);
  EXPECT_EQ(a, 1);
}

TEST_F(RunLoopTest, DueTimersRunEarliestFirst) {
  std::string order;
  loop().scheduleTimer(2.0, false, [&] { order += "b"; });
  loop().scheduleTimer(1.0, false, [&] { order += "a"; });
  loop().scheduleTimer(3.0, false, [&] { order += "c"; });
  advance(5);
  // Timers made out of order and all due by 105 run by fire date within one turn.
  EXPECT_EQ(order, "abc");
}

TEST_F(RunLoopTest, WorkQueuedDuringATurnWaitsForTheNext) {
  std::string order;
  loop().performLater([&] {
    order += "1";
    loop().performLater([&] { order += "3"; });
  });
  loop().performLater([&] { order += "2"; });
  loop().runDue();
  // The inner performLater was queued during this turn, so only 1 and 2 have run.
  EXPECT_EQ(order, "12");
  loop().runDue();
  EXPECT_EQ(order, "123");
}

TEST_F(RunLoopTest, SourcesArePolledEachTurnAndMayRemoveThemselves) {
  struct Counting : platform::RunLoop::Source {
    int polls = 0;
    bool leave = false;
    void poll() override {
      ++polls;
      if (leave) platform::RunLoop::main().removeSource(this);
    }
  } source;
  loop().addSource(&source);
  loop().runDue();
  loop().runDue();
  EXPECT_EQ(source.polls, 2);
  source.leave = true;
  // This poll still counts, and the source then removes itself, so the next turn polls nothing: 3
  // polls in all.
  loop().runDue();
  loop().runDue();
  EXPECT_EQ(source.polls, 3);
}

TEST_F(RunLoopTest, TheWallClockIsTheSystemsDateUnlessSet) {
  const double before = double(std::time(nullptr));
  const double read = loop().wallTime();
  const double after = double(std::time(nullptr));
  EXPECT_GE(read, before);
  EXPECT_LT(read, after + 1);
  loop().setWallClock([] { return 1e9; });
  EXPECT_EQ(loop().wallTime(), 1e9);
  EXPECT_EQ(loop().now(), 100.0);  // the loop's own clock is apart
  loop().setWallClock(nullptr);
  EXPECT_GE(loop().wallTime(), after);
}

TEST_F(RunLoopTest, RunUntilStopsWhenDoneOrOutOfTime) {
  int turns = 0;
  // The predicate is asked once per turn, and runUntil answers true when it first holds, on the
  // third.
  EXPECT_TRUE(loop().runUntil([&] { return ++turns == 3; }, 5.0));
  EXPECT_EQ(turns, 3);
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0.02));
}

}  // namespace
