// The main run loop.

#include <platform/runloop.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <time.h>

namespace platform {

namespace {

// Seconds on the steady clock as a double; only differences between two readings mean anything.
// runUntil reads this directly, so a clock set with setClock never moves its deadline.
double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds and nanoseconds of the realtime clock joined into one double; used only while no wall
// clock has been set.
double systemWallSeconds() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop;  // lives for the process; sources may outlive main()
  return *loop;
}

// Timer fire dates are set and compared with this value, so an injected clock decides when timers
// fire.
double RunLoop::now() const { return m_clock ? m_clock() : monotonicSeconds(); }

void RunLoop::setClock(std::function<double()> clock) { m_clock = std::move(clock); }

double RunLoop::wallTime() const { return m_wallClock ? m_wallClock() : systemWallSeconds(); }

void RunLoop::setWallClock(std::function<double()> clock) { m_wallClock = std::move(clock); }

// A negative delay counts as zero, and a timer with no positive delay never repeats, so the
// catch-up step in runDue never divides by a zero interval. For example, seconds -2 gives an
// interval of 0 and one firing on the next turn.
std::shared_ptr<Timer> RunLoop::scheduleTimer(double seconds, bool repeats, std::function<void()> call) {
  auto timer = std::make_shared<Timer>();
  timer->m_call = std::move(call);
  timer->m_interval = std::max(0.0, seconds);
  timer->m_repeats = repeats && seconds > 0;
  timer->m_fireDate = now() + timer->m_interval;
  m_timers.push_back(timer);
  return timer;
}

void RunLoop::performLater(std::function<void()> call) { m_later.push_back(std::move(call)); }

void RunLoop::addSource(Source* source) {
  // Adding a source twice has no effect, so it is polled once per turn.
  if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void RunLoop::removeSource(Source* source) {
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void RunLoop::runDue() {
  // Work queued by this turn's calls waits for the next turn.
  std::vector<std::function<void()>> later;
  later.swap(m_later);
  for (auto& call : later) call();

  // A source may remove itself or another while it delivers.
  const std::vector<Source*> sources = m_sources;
  for (Source* source : sources)
    if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end()) source->poll();

  // The time is read once, after the sources have polled. The due list is built before any call
  // runs, so a timer scheduled by a call in this turn fires on a later turn at the earliest.
  const double time = now();
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const std::shared_ptr<Timer>& t) { return !t->m_valid; }),
                 m_timers.end());
  std::vector<std::shared_ptr<Timer>> due;
  for (const auto& timer : m_timers)
    if (timer->m_fireDate <= time) due.push_back(timer);
  std::stable_sort(due.begin(), due.end(),
                   [](const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) { return a->m_fireDate < b->m_fireDate; });
  for (const auto& timer : due) {
    if (!timer->m_valid) continue;  // invalidated by an earlier call of this turn
    if (timer->m_repeats) {
      // Missed firings fold into one call, and the next date lands strictly after the time. With
      // interval 1, fire date 10 and time 12.5: behind = floor(2.5) + 1 = 3, so the next date is
      // 13. At time exactly 10 it becomes 11.
      const double behind = std::floor((time - timer->m_fireDate) / timer->m_interval) + 1;
      timer->m_fireDate += behind * timer->m_interval;
    } else {
      timer->m_valid = false;
    }
    // The call may invalidate this or other timers, or schedule new ones.
    std::function<void()> call = timer->m_call;
    call();
  }
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const std::shared_ptr<Timer>& t) { return !t->m_valid; }),
                 m_timers.end());
}

// At least one turn runs before done is checked, even for zero seconds. Returns true once done
// holds, and false when the monotonic deadline passes first.
bool RunLoop::runUntil(const std::function<bool()>& done, double seconds) {
  const double deadline = monotonicSeconds() + seconds;
  for (;;) {
    runDue();
    if (done()) return true;
    if (monotonicSeconds() >= deadline) return false;
    // Queued later work means the loop turns again at once, without waiting.
    if (!m_later.empty()) continue;
    Source* busy = nullptr;
    // If several sources are busy, the last one in order is the one waited on, for up to 5 ms.
    for (Source* source : m_sources)
      if (source->busy()) busy = source;
    if (busy)
      busy->wait(5);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RunLoop::reset() {
  // Marking the timers invalid lets holders of the returned pointers see them as dead. Sources
  // stay registered.
  for (auto& timer : m_timers) timer->m_valid = false;
  m_timers.clear();
  m_later.clear();
}

// Only valid timers count; invalid ones may stay in the list until the next runDue removes them.
size_t RunLoop::timerCount() const {
  return size_t(std::count_if(m_timers.begin(), m_timers.end(), [](const std::shared_ptr<Timer>& t) { return t->m_valid; }));
}

}  // namespace platform
