#ifndef PLATFORM_MAIN_QUEUE_H
#define PLATFORM_MAIN_QUEUE_H

// The queue through which other threads run work on the main thread and wait for it
// ("perform on the main thread and wait until done"). The application owns one and
// serves it from its loop; the thread that created the queue is the main thread.
//
// Held by std::shared_ptr, so a thread that is about to ask keeps the queue alive even
// when the application goes. Once closed, the queue runs nothing more: what is waiting
// is dropped and every caller, waiting or new, returns false at once. So no thread stays
// blocked on a queue that nobody will serve again.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class MainQueue {
 public:
  /// The calling thread becomes the main thread.
  MainQueue();
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  /// Whether the calling thread is the main thread.
  bool isMainThread() const { return std::this_thread::get_id() == m_mainThread; }

  /// Runs work on the main thread and returns once it has run (true), or once the queue
  /// was closed before it ran (false). Called on the main thread itself, it runs the
  /// work at once. An exception leaving work goes to whoever served it on the main
  /// thread; the waiting thread returns true all the same.
  bool performAndWait(std::function<void()> work);

  /// Main thread: runs the oldest waiting work, if any; returns whether it ran one.
  bool serveOne();
  /// Main thread: waits up to timeoutMs milliseconds (a negative value: for ever) for
  /// work to arrive, then runs it; returns whether it ran one. Returns false at once
  /// when the queue is closed.
  bool waitAndServeOne(int timeoutMs);
  /// Main thread: waits up to timeoutMs milliseconds (negative: for ever) until work
  /// is waiting or the queue is closed, without running anything; returns whether work
  /// is waiting.
  bool waitForWork(int timeoutMs);
  /// Whether work is waiting.
  bool hasWork() const;

  /// Called, under the queue's lock and on the asking thread, whenever work arrives:
  /// a back end whose main thread sleeps somewhere else (in the window system's event
  /// wait) wakes it there. It must not call back into the queue. Set it before other
  /// threads use the queue.
  void setWakeHandler(std::function<void()> wake);

  /// Drops what is waiting, releases every waiting thread with false and refuses all
  /// later work. Closing again does nothing.
  void close();
  bool isClosed() const;

 private:
  struct Request;

  const std::thread::id m_mainThread;
  mutable std::mutex m_mutex;
  std::condition_variable m_arrived;                // work arrived, or the queue closed
  std::condition_variable m_finished;               // some request finished or was dropped
  std::deque<std::shared_ptr<Request>> m_waiting;   // oldest first
  std::function<void()> m_wake;
  bool m_closed = false;
};

}  // namespace platform

#endif
