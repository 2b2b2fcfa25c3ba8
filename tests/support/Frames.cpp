/*
 * Runs frames through waitUntil from Waiting.h, pausing 2 ms before a frame while any URL
 * connection is active, until done() holds, frame() returns false, or the deadline passes.
 */
#include "Frames.h"

#include <platform/urlconnection.h>

#include <chrono>
#include <thread>

namespace zutest {

bool framesUntil(const std::function<bool()>& done, const std::function<bool()>& frame, double deadlineSeconds) {
  bool running = true;
  const bool reached = waitUntil([&] { return !running || done(); },
                                 [&] {
                                   if (platform::URLConnection::activeCount() > 0)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                   running = frame();
                                 },
                                 deadlineSeconds);
  // waitUntil also ends when frame() returned false, so done() is asked once more to tell a
  // stopped loop from a met condition.
  return reached && done();
}

}  // namespace zutest
