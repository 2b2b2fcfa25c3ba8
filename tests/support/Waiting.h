// Waiting for what a working program does soon (a frame, an answer from the local fake
// service, a file a child process writes). A wait ends on the state it waits for; its
// deadline is only a safety net that a broken program reaches, far beyond what a slow,
// loaded machine or a sanitizer build needs, and never a measure of speed. A test that
// must show that something does not happen asserts on state the program reports, not on
// a wait that ends quietly.
#ifndef TESTS_SUPPORT_WAITING_H
#define TESTS_SUPPORT_WAITING_H

#include <chrono>

namespace zutest {

/// Seconds of real time after which a wait gives up (the tests' child programs run
/// under "timeout 120" alike).
constexpr double SAFETY_NET_SECONDS = 120.0;
/// The same in milliseconds, for waits that count them.
constexpr int SAFETY_NET_MS = int(SAFETY_NET_SECONDS * 1000);

/// Calls turn() until done() holds, or until seconds of real time have passed. Returns
/// done()'s last answer.
template <class Done, class Turn>
bool waitUntil(Done&& done, Turn&& turn, double seconds = SAFETY_NET_SECONDS) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return done();
    turn();
  }
}

}  // namespace zutest

#endif
