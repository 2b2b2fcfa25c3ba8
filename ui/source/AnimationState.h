// The open animation blocks, shared by ui::Animation and the views' setters.
#ifndef UI_SOURCE_ANIMATIONSTATE_H
#define UI_SOURCE_ANIMATIONSTATE_H

#include <ui/Animation.h>

#include <string>

namespace ui {
namespace detail {

struct AnimationBlock {
  std::string id;
  double duration = Animation::DEFAULT_DURATION;
  double delay = 0.0;
  int curve = Animation::EASE_IN_OUT;
  Animation::StopCallback callback;
};

/// The innermost open block while animations are on; null otherwise.
AnimationBlock* openBlock();
/// The animations' clock: the main run loop's, in seconds.
double animationNow();
/// The curve's progress at t in 0..1.
float curveProgress(int curve, double t);

}  // namespace detail
}  // namespace ui

#endif
