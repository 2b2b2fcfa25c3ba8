#include "Frames.h"

#include <platform/urlconnection.h>

#include <chrono>
#include <thread>

namespace zutest {

bool framesUntil(const std::function<bool()>& done, const std::function<bool()>& frame, double deadlineSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (platform::URLConnection::activeCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!frame()) return done();
  }
  return true;
}

}  // namespace zutest
