/*
 * Keeps a stack of open animation blocks: beginAnimations pushes one and commitAnimations pops
 * one. The setters change only the innermost block and do nothing when none is open. Committing
 * schedules a one-shot timer on the main run loop for delay plus duration, which calls the block's
 * stop callback with its id and true. Views' setters reach the open block through openBlock, which
 * returns null while animations are disabled, though blocks still open and commit.
 */
#include <ui/Animation.h>

#include "AnimationState.h"

#include <platform/runloop.h>

#include <vector>

namespace ui {

const double Animation::DEFAULT_DURATION = 0.2;

namespace {

struct State {
  std::vector<detail::AnimationBlock> open;
  bool enabled = true;
};

State& state() {
  static State* s = new State;
  return *s;
}

}  // namespace

namespace detail {

AnimationBlock* openBlock() {
  State& s = state();
  return s.enabled && !s.open.empty() ? &s.open.back() : nullptr;
}

double animationNow() { return platform::RunLoop::main().now(); }

float curveProgress(int curve, double t) {
  // Non-positive and NaN t give 0. The default case is smoothstep, 3t² - 2t³, so t = 0.25 gives
  // 0.15625.
  if (!(t > 0.0)) return 0.f;
  if (t >= 1.0) return 1.f;
  switch (curve) {
    case Animation::LINEAR:
      return float(t);
    case Animation::EASE_IN:
      return float(t * t);
    case Animation::EASE_OUT:
      return float(t * (2.0 - t));
    default:
      return float(t * t * (3.0 - 2.0 * t));
  }
}

}  // namespace detail

void Animation::beginAnimations(const std::string& animationID) {
  detail::AnimationBlock block;
  block.id = animationID;
  state().open.push_back(std::move(block));
}

void Animation::setAnimationDuration(double seconds) {
  // Negative and NaN durations become 0, and the delay setter below does the same.
  if (!state().open.empty()) state().open.back().duration = seconds > 0.0 ? seconds : 0.0;
}

void Animation::setAnimationDelay(double seconds) {
  if (!state().open.empty()) state().open.back().delay = seconds > 0.0 ? seconds : 0.0;
}

void Animation::setAnimationCurve(Curve curve) {
  if (!state().open.empty()) state().open.back().curve = curve;
}

void Animation::setAnimationDidStopCallback(StopCallback callback) {
  if (!state().open.empty()) state().open.back().callback = std::move(callback);
}

void Animation::commitAnimations() {
  State& s = state();
  if (s.open.empty()) return;
  // The id and callback are copied out because the block itself is gone once this returns. The
  // timer reports finished as true once delay plus duration have passed.
  detail::AnimationBlock block = std::move(s.open.back());
  s.open.pop_back();
  const std::string id = block.id;
  Animation::StopCallback callback = std::move(block.callback);
  platform::RunLoop::main().scheduleTimer(block.delay + block.duration, false, [id, callback]() {
    if (callback) callback(id, true);
  });
}

void Animation::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }
bool Animation::areAnimationsEnabled() { return state().enabled; }

}  // namespace ui
