#ifndef UI_ACTIVITYINDICATORVIEW_H
#define UI_ACTIVITYINDICATORVIEW_H

#include <ui/View.h>

namespace ui {

/// The large white spinner: twelve spokes around the centre of its bounds, the brightest
/// one stepping round once a second (on the run loop's clock) while it spins. Stopped, it
/// hides itself.
class ActivityIndicatorView : public View {
 public:
  /// The large spinner's side, in points.
  static const float LARGE_SIZE;

  /// A large white spinner of LARGE_SIZE at the origin, stopped.
  ActivityIndicatorView();

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return m_spinning; }

  Size sizeThatFits(Size size) const override { return Size(LARGE_SIZE, LARGE_SIZE); }
  void drawRect(Canvas& canvas, const Rect& rect) override;

 private:
  bool m_spinning = false;
};

}  // namespace ui

#endif
