#ifndef PLATFORM_RUNLOOP_H
#define PLATFORM_RUNLOOP_H

// The main run loop: work that waits for a later turn, timers, and the sources (network
// transfers, reachability) whose events are delivered on the main thread.
//
// The application's frame loop calls runDue() once per frame; a program without frames,
// or a test, calls runUntil(). Time is read from the loop's clock: a monotonic clock in
// seconds, or, in tests, a virtual clock that the test moves itself, so timers of minutes
// fire without waiting. Beside it is the wall clock, the one source of dates (seconds
// since 1970) for everything the program stores or compares with a stored date; tests
// may set it too, to meet a date's boundary exactly.
//
// Everything here belongs to the main thread: schedule, invalidate and run only there.

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class RunLoop;

/// A one-shot or repeating timer. The run loop holds it until it is invalidated or, for
/// a one-shot timer, until it has fired; a holder of the handle may invalidate it at any
/// time (also from inside its own call).
class Timer {
 public:
  /// Stops the timer for good; its call is never made again. Safe to repeat.
  void invalidate() { m_valid = false; }
  bool isValid() const { return m_valid; }
  /// When it fires next, in seconds of the loop's clock.
  double fireDate() const { return m_fireDate; }
  /// Seconds between firings; 0 for a one-shot timer.
  double interval() const { return m_repeats ? m_interval : 0.0; }

 private:
  friend class RunLoop;
  std::function<void()> m_call;
  double m_fireDate = 0;
  double m_interval = 0;
  bool m_repeats = false;
  bool m_valid = true;
};

class RunLoop {
 public:
  /// Something whose events the loop delivers: each turn calls poll(), which makes the
  /// calls for whatever is ready and must not block.
  class Source {
   public:
    virtual ~Source() = default;
    /// Delivers what is ready, without blocking.
    virtual void poll() = 0;
    /// Whether the source waits for something (a transfer under way); runUntil then
    /// waits in wait() rather than sleeping.
    virtual bool busy() const { return false; }
    /// Blocks for at most ms milliseconds or until the source has something to deliver.
    virtual void wait(int ms) {}
  };

  /// The main thread's run loop.
  static RunLoop& main();

  /// Seconds on the loop's clock.
  double now() const;
  /// Replaces the clock (seconds, never decreasing); an empty function restores the
  /// monotonic clock. For tests.
  void setClock(std::function<double()> clock);

  /// Seconds since 1 January 1970 (UTC) on the wall clock: time stamps of records, the
  /// sign-in time, cookies' expiry. Unlike now(), it may jump when the system's date is
  /// set.
  double wallTime() const;
  /// Replaces the wall clock; an empty function restores the system's. For tests.
  void setWallClock(std::function<double()> clock);

  /// Schedules call for the first turn that runs seconds or more from now, and then
  /// every seconds when repeats (a repeating timer needs seconds above 0; with 0 it fires
  /// once). A repeating timer that falls behind fires once and is rescheduled after the
  /// current time, as a clock would.
  std::shared_ptr<Timer> scheduleTimer(double seconds, bool repeats, std::function<void()> call);

  /// Runs call in the next turn of the loop, after the work queued before it.
  void performLater(std::function<void()> call);

  /// Adds a source; it stays borrowed and must be removed before it goes.
  void addSource(Source* source);
  void removeSource(Source* source);

  /// One turn: the work queued for this turn (not work queued while it runs), then each
  /// source's poll(), then every timer due at the current time, earliest first. The
  /// call the frame loop makes once per frame.
  void runDue();

  /// Turns until done() answers true (checked after each turn) or seconds of real time
  /// have passed; between turns it waits on a busy source, or sleeps for a moment.
  /// Returns done()'s last answer.
  bool runUntil(const std::function<bool()>& done, double seconds);

  /// Drops every timer and all queued work (sources stay). For tests.
  void reset();

  /// Timers that are scheduled and valid. For tests.
  size_t timerCount() const;

 private:
  RunLoop() = default;

  std::function<double()> m_clock;                    // empty: monotonic clock
  std::function<double()> m_wallClock;                // empty: the system's date
  std::vector<std::shared_ptr<Timer>> m_timers;       // scheduled, in no order
  std::vector<std::function<void()>> m_later;         // work for the next turn
  std::vector<Source*> m_sources;                     // borrowed
};

}  // namespace platform

#endif
