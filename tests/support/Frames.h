// Waiting, frame by frame, for something a test expects: a page the client fetches, a
// record it posts. The wait is bounded by a deadline on the steady clock, not by a
// count of frames, so a slow build (ThreadSanitizer, a loaded machine) waits as long as
// the network needs; the deadline is the tests' one safety net (Waiting.h).
#ifndef TESTS_SUPPORT_FRAMES_H
#define TESTS_SUPPORT_FRAMES_H

#include "Waiting.h"

#include <functional>

namespace zutest {

/// Runs frame() until done() holds (checked before each frame) and returns true as
/// soon as it does. While a URL connection is under way it waits a moment before each
/// frame, so that the answer can arrive. Returns done() when frame() returns false (no
/// loop runs any more), and false when the deadline passes first.
bool framesUntil(const std::function<bool()>& done, const std::function<bool()>& frame,
                 double deadlineSeconds = SAFETY_NET_SECONDS);

}  // namespace zutest

#endif
