// The main-thread queue: see main_queue.h.

#include <platform/main_queue.h>

#include <chrono>

namespace platform {

struct MainQueue::Request {
  std::function<void()> work;
  enum State { WAITING, RUNNING, DONE, DROPPED } state = WAITING;
};

// The thread that constructs the queue is recorded as its main thread.
MainQueue::MainQueue() : m_mainThread(std::this_thread::get_id()) {}

MainQueue::~MainQueue() { close(); }

bool MainQueue::performAndWait(std::function<void()> work) {
  // On the main thread the work runs at once: queuing it and waiting would block the only thread
  // that serves the queue.
  if (isMainThread()) {
    if (isClosed()) return false;
    work();
    return true;
  }

  auto request = std::make_shared<Request>();
  request->work = std::move(work);
  std::unique_lock<std::mutex> lock(m_mutex);
  // A closed queue takes nothing, and the work is destroyed without running.
  if (m_closed) return false;
  m_waiting.push_back(request);
  m_arrived.notify_all();
  // The wake handler is called with m_mutex held. It must not call back into this queue's locking
  // methods, or the non-recursive mutex deadlocks.
  if (m_wake) m_wake();
  // A request that the main thread has started runs to its end even if the queue
  // closes meanwhile: close drops only what is still waiting.
  m_finished.wait(lock, [&] { return request->state == Request::DONE || request->state == Request::DROPPED; });
  // False only when close dropped the request before the main thread took it.
  return request->state == Request::DONE;
}

bool MainQueue::serveOne() {
  std::shared_ptr<Request> request;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_waiting.empty()) return false;
    request = m_waiting.front();
    m_waiting.pop_front();
    // RUNNING is set under the lock and the request has already left m_waiting, so close cannot
    // mark it DROPPED.
    request->state = Request::RUNNING;
  }

  // Whatever way the work ends, its thread is released.
  struct Release {
    MainQueue& queue;
    Request& request;
    // This runs even when the work throws. Without it, the waiting thread would never be woken.
    ~Release() {
      std::lock_guard<std::mutex> lock(queue.m_mutex);
      request.state = Request::DONE;
      queue.m_finished.notify_all();
    }
  } release{*this, *request};
  request->work();
  return true;
}

bool MainQueue::waitForWork(int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto ready = [&] { return m_closed || !m_waiting.empty(); };
  if (timeoutMs < 0)
    m_arrived.wait(lock, ready);
  else
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  // The state is read again after the wait, so a timeout or a wake by close gives false.
  return !m_closed && !m_waiting.empty();
}

bool MainQueue::waitAndServeOne(int timeoutMs) { return waitForWork(timeoutMs) && serveOne(); }

bool MainQueue::hasWork() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_closed && !m_waiting.empty();
}

void MainQueue::setWakeHandler(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_wake = std::move(wake);
}

void MainQueue::close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_closed) return;
  m_closed = true;
  for (auto& request : m_waiting) request->state = Request::DROPPED;
  m_waiting.clear();
  // The handler is dropped so that nothing queued later can call it.
  m_wake = nullptr;
  m_arrived.notify_all();
  // Threads whose requests were just dropped wake and return false from performAndWait.
  m_finished.notify_all();
}

bool MainQueue::isClosed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closed;
}

}  // namespace platform
