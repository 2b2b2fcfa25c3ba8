#ifndef UI_SCROLLVIEW_H
#define UI_SCROLLVIEW_H

#include <platform/runloop.h>
#include <ui/View.h>

#include <memory>

namespace ui {

/// A view whose content is larger than itself and is dragged up and down under it.
///
/// The content lies in the view's own coordinates, from (0, 0) to contentSize; the content
/// offset is the content point shown at the view's top-left corner (the bounds' origin).
/// A vertical drag moves the content with the finger, held within the ends (offset 0 to
/// content height minus the view's height, never below 0): there is no bounce and no
/// momentum. Subviews are clipped to the bounds. While dragging, and for a moment after a
/// flash, a scroll indicator shows on the right which part of the content is in view.
///
/// A touch that moves less than DRAG_SLOP points stays a tap: subclasses see it through
/// tapAt, and the highlight hooks around it. Times are the main run loop's clock.
/// Main thread only.
class ScrollView : public View {
 public:
  enum IndicatorStyle { INDICATOR_BLACK, INDICATOR_WHITE };

  /// Points a finger moves before a touch becomes a drag.
  static const float DRAG_SLOP;
  /// Seconds the indicator stays after a flash or a drag.
  static const double INDICATOR_LINGER;
  /// Seconds an animated scroll takes.
  static const double SCROLL_DURATION;

  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;

  const Size& contentSize() const { return m_contentSize; }
  /// Sets the content's size; the offset is held within the new ends.
  void setContentSize(const Size& size);
  Point contentOffset() const { return bounds().origin; }
  /// Shows offset at the top-left corner, at once or sliding there over
  /// SCROLL_DURATION. The offset is held within the ends.
  void setContentOffset(Point offset, bool animated);
  /// The largest vertical offset: content height minus the view's height, 0 at least.
  float maxOffsetY() const;
  /// Scrolls as little as needed (animated or not) to show rect (content coordinates);
  /// a rect taller than the view shows its top.
  void scrollRectToVisible(const Rect& rect, bool animated);

  /// The indicator's colour: half-transparent black (the default) or white.
  void setIndicatorStyle(IndicatorStyle style);
  /// Shows the indicator for INDICATOR_LINGER seconds (when the content is taller than
  /// the view).
  void flashScrollIndicators();
  /// The indicator view, for tests: visible while its alpha is above 0.
  View* verticalScrollIndicator() const { return m_indicator; }

  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void touchesCancelled(const TouchList& touches) override;

 protected:
  /// The content moved (by a drag, a scroll or a change of size); subclasses lay out
  /// what came into view.
  virtual void contentOffsetDidChange() {}
  /// A touch came down at point (content coordinates) / it became a drag or ended
  /// without tapping / it was lifted without dragging.
  virtual void touchDownAt(Point point) {}
  virtual void touchAbandoned() {}
  virtual void tapAt(Point point) {}
  /// The finger followed is gone (lifted or cancelled), after the hooks above.
  virtual void touchFinished() {}
  void boundsSizeDidChange() override;

 private:
  Size m_contentSize;
  lang::Ptr<View> m_indicator;  // a subview kept on top of the content

  long m_touch = -1;            // the finger followed, -1 for none
  Point m_touchStart;           // in the window: the content moves under the finger
  float m_offsetAtStart = 0.f;
  bool m_dragging = false;

  std::shared_ptr<platform::Timer> m_scrollTimer;  // an animated scroll's steps
  std::shared_ptr<platform::Timer> m_hideTimer;    // the indicator's end
  float m_scrollFrom = 0.f, m_scrollTo = 0.f;
  double m_scrollBegin = 0.0;

  void setOffsetY(float y);
  void stopScrollAnimation();
  void updateIndicator();
  void showIndicator(double linger);
};

}  // namespace ui

#endif
