#ifndef FRAMEWORK_TOUCHEVENT_H
#define FRAMEWORK_TOUCHEVENT_H

#include <cstdint>

namespace framework {

/// One touch as the App sees it. A plain value, copied.
struct TouchEvent {
  /// The touch's identity: the platform's touch object as an opaque pointer-sized
  /// value, the same from the touch's begin to its end, never 0.
  std::uintptr_t id;
  /// Screen pixels, already mapped for the screen's current orientation.
  int x;
  int y;
};

}  // namespace framework

#endif
