// Threads, recursive mutexes and the microsecond clock.
#include <lang/Exception.h>
#include <lang/Functor.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/System.h>
#include <lang/Thread.h>
#include <lang/ThreadInterruptedException.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

namespace {

// Upper bounds on waits only catch a call that hangs: the tests share the machine
// with other work (sanitizers, parallel suites), so anything tighter would be flaky.
constexpr std::int64_t kHang = 20000000;  // microseconds

// Binds a member function without arguments of T on obj, the way the engine's users
// start their threads.
template <class T>
lang::Ptr<lang::Thread> startThread(T* obj, void (T::*method)()) {
  return new lang::Thread(lang::Functor(new lang::Func1<void, void (T::*)(), T*>(method, obj)));
}

struct Flag {
  std::atomic<int> runs{0};
  void run() { ++runs; }
};

TEST(Thread, ReturningAtOnceIsJoinedByTheLastRelease) {
  Flag f;
  {
    lang::Ptr<lang::Thread> t = startThread(&f, &Flag::run);
  }
  // The release joined the thread, so the work has run, exactly once.
  EXPECT_EQ(f.runs, 1);
}

struct Interrupted {
  std::atomic<bool> reachedAfterThrow{false};
  std::atomic<bool> started{false};
  void run() {
    started = true;
    lang::throwError(lang::ThreadInterruptedException(lang::Format("stop")));
    reachedAfterThrow = true;
  }
};

TEST(Thread, ThreadInterruptedExceptionEndsTheThreadQuietly) {
  Interrupted w;
  {
    lang::Ptr<lang::Thread> t = startThread(&w, &Interrupted::run);
  }
  EXPECT_TRUE(w.started);
  EXPECT_FALSE(w.reachedAfterThrow);
}

// The shape of the audio output's refill thread: the owner holds a mutex while the
// worker should run; the worker polls it with tryLock every 10 ms and returns once it
// gets it.
struct Poller {
  lang::Mutex running;
  std::atomic<int> passes{0};
  void run() {
    while (!running.tryLock()) {
      ++passes;
      lang::Thread::sleep(10);
    }
    running.unlock();
  }
};

TEST(Thread, OwnerStopsWorkerThroughAMutexAndTheReleaseJoins) {
  Poller p;
  p.running.lock();
  lang::Ptr<lang::Thread> t = startThread(&p, &Poller::run);
  while (p.passes < 3) lang::Thread::sleep(1);
  p.running.unlock();
  const std::int64_t before = lang::System::currentTimeMicros();
  t = nullptr;  // joins
  EXPECT_LT(lang::System::currentTimeMicros() - before, kHang);
  EXPECT_GE(p.passes, 3);
}

TEST(Thread, EachThreadRunsItsOwnCloneOfTheCall) {
  Flag a, b;
  lang::Functor fa(new lang::Func1<void, void (Flag::*)(), Flag*>(&Flag::run, &a));
  {
    lang::Ptr<lang::Thread> t1 = new lang::Thread(fa);
    lang::Ptr<lang::Thread> t2 = new lang::Thread(fa);
    lang::Ptr<lang::Thread> t3 = startThread(&b, &Flag::run);
  }
  EXPECT_EQ(a.runs, 2);
  EXPECT_EQ(b.runs, 1);
}

TEST(Thread, RefusedPriorityChangeIsIgnored) {
  Poller p;
  p.running.lock();
  lang::Ptr<lang::Thread> t = startThread(&p, &Poller::run);
  const int before = t->priority();
  // The audio output's raise by five. Under the default time-sharing policy Linux
  // refuses it; the thread keeps its priority and runs on.
  t->setPriority(before + 5);
  const int after = t->priority();
  EXPECT_TRUE(after == before || after == before + 5) << after;
  while (p.passes < 2) lang::Thread::sleep(1);
  p.running.unlock();
  t = nullptr;
}

// -- Mutex --------------------------------------------------------------------------

struct TryLocker {
  lang::Mutex* mutex = nullptr;
  bool got = false;
  void run() {
    got = mutex->tryLock();
    if (got) mutex->unlock();
  }
};

// tryLock from a second thread, which is joined before its answer is read.
bool tryLockElsewhere(lang::Mutex& m) {
  TryLocker probe;
  probe.mutex = &m;
  startThread(&probe, &TryLocker::run);  // the temporary Ptr joins at the end of the statement
  return probe.got;
}

TEST(Mutex, RecursiveLockIsHeldUntilTheLastUnlock) {
  lang::Mutex m;
  m.lock();
  m.lock();
  EXPECT_FALSE(tryLockElsewhere(m));
  m.unlock();
  EXPECT_FALSE(tryLockElsewhere(m));
  m.unlock();
  EXPECT_TRUE(tryLockElsewhere(m));
}

TEST(Mutex, TryLockByTheHolderSucceedsAndCounts) {
  lang::Mutex m;
  ASSERT_TRUE(m.tryLock());
  ASSERT_TRUE(m.tryLock());
  m.unlock();
  EXPECT_FALSE(tryLockElsewhere(m));
  m.unlock();
  EXPECT_TRUE(tryLockElsewhere(m));
}

TEST(Mutex, CopiesShareOneLock) {
  lang::Mutex m;
  lang::Mutex copy(m);
  copy.lock();
  EXPECT_FALSE(tryLockElsewhere(m));
  copy.unlock();
  EXPECT_TRUE(tryLockElsewhere(m));
}

struct Counter {
  lang::Mutex mutex;
  long value = 0;  // guarded by mutex, deliberately not atomic
  void run() {
    for (int i = 0; i < 20000; ++i) {
      mutex.lock();
      mutex.lock();  // the nested take of a function that calls another under the lock
      ++value;
      mutex.unlock();
      mutex.unlock();
    }
  }
};

TEST(Mutex, ExcludesOtherThreads) {
  Counter c;
  {
    lang::Ptr<lang::Thread> a = startThread(&c, &Counter::run);
    lang::Ptr<lang::Thread> b = startThread(&c, &Counter::run);
    c.run();
  }
  EXPECT_EQ(c.value, 3 * 20000);
}

// -- Clock and sleep ---------------------------------------------------------------

TEST(Clock, CountsMicrosecondsSince1970) {
  const std::int64_t before = std::int64_t(std::time(nullptr));
  const std::int64_t us = lang::System::currentTimeMicros();
  const std::int64_t after = std::int64_t(std::time(nullptr));
  // std::time reads the kernel's coarse clock, which lags the precise one by up to a
  // tick: just after a second begins it can still give the second before.
  EXPECT_GE(us / 1000000, before);
  EXPECT_LE(us / 1000000, after + 1);
}

TEST(Clock, SleepLastsAtLeastItsLength) {
  struct Case {
    unsigned int ms;
  };
  // 0 returns at once; 1500 is slept in pieces of at most one second.
  for (const Case& c : {Case{0}, Case{10}, Case{1500}}) {
    const std::int64_t t0 = lang::System::currentTimeMicros();
    lang::Thread::sleep(c.ms);
    const std::int64_t dt = lang::System::currentTimeMicros() - t0;
    EXPECT_GE(dt, std::int64_t(c.ms) * 1000) << c.ms;
    EXPECT_LT(dt, std::int64_t(c.ms) * 1000 + kHang) << c.ms;
  }
}

TEST(Clock, YieldReturns) {
  const std::int64_t t0 = lang::System::currentTimeMicros();
  for (int i = 0; i < 100; ++i) lang::Thread::yield();
  EXPECT_LT(lang::System::currentTimeMicros() - t0, kHang);
}

}  // namespace
