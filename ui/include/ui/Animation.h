#ifndef UI_ANIMATION_H
#define UI_ANIMATION_H

#include <functional>
#include <string>

namespace ui {

/// Named property animations of views, in blocks, as the platform's view animations:
///
///   ui::Animation::beginAnimations("step_1");
///   ui::Animation::setAnimationDidStopCallback([p](const std::string& id, bool finished) { ... });
///   view->setTransform(ui::AffineTransform::scale(1.1f, 1.1f));
///   view->setAlpha(0.5f);
///   ui::Animation::commitAnimations();
///
/// Inside an open block, a view's frame, bounds, centre, transform and alpha change at
/// once (the view reports the new value), while what is drawn moves from the value shown
/// at that moment to the new one over the block's duration, after its delay; until then
/// the old value is shown. Time is the main run loop's clock (platform::RunLoop), so tests
/// move it with a virtual clock. The stop callback runs from a run-loop timer when the
/// block's delay and duration have passed, always with finished true; it is never called
/// from inside commitAnimations. Main thread only.
class Animation {
 public:
  enum Curve { EASE_IN_OUT, EASE_IN, EASE_OUT, LINEAR };
  using StopCallback = std::function<void(const std::string& animationID, bool finished)>;

  /// The duration of a block that sets none, in seconds.
  static const double DEFAULT_DURATION;

  /// Opens a block (blocks nest; each commit closes the innermost).
  static void beginAnimations(const std::string& animationID);
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(Curve curve);
  static void setAnimationDidStopCallback(StopCallback callback);
  /// Closes the innermost block and starts it. Without an open block, nothing happens.
  static void commitAnimations();

  /// While off, changes inside blocks apply at once, as outside them (the stop callbacks
  /// still run). On by default.
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
};

}  // namespace ui

#endif
