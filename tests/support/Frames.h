// Waiting, frame by frame, for something a test expects: a page the client fetches, a
// record it posts. The wait is bounded by a deadline on the steady clock, not by a
// count of frames, so a slow build (ThreadSanitizer, a loaded machine) waits as long as
// the network needs; the deadline is a safety net only, far beyond any normal wait.
#ifndef TESTS_SUPPORT_FRAMES_H
#define TESTS_SUPPORT_FRAMES_H

#include <functional>

namespace zutest {

/// The safety net of framesUntil, in seconds.
constexpr double FRAMES_DEADLINE_SECONDS = 120.0;

/// Runs frame() until done() holds (checked before each frame) and returns true as
/// soon as it does. While a URL connection is under way it waits a moment before each
/// frame, so that the answer can arrive. Returns done() when frame() returns false (no
/// loop runs any more), and false when the deadline passes first.
bool framesUntil(const std::function<bool()>& done, const std::function<bool()>& frame,
                 double deadlineSeconds = FRAMES_DEADLINE_SECONDS);

}  // namespace zutest

#endif
