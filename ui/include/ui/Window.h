#ifndef UI_WINDOW_H
#define UI_WINDOW_H

#include <ui/View.h>

#include <map>
#include <memory>
#include <vector>

namespace ui {

class Renderer;

/// The root of a view tree on the screen. Its coordinates are points of the portrait
/// screen (320 x 480 on the phone the pages are laid out for), whatever the orientation
/// of the rendering context it is drawn into.
///
/// The application shell owns it and drives it:
/// - each frame, after the game's own drawing and before the context presents,
///   drawFrame(renderer), also while the game's frame loop is stopped;
/// - each touch, in portrait screen points, through touchBegan, touchMoved, touchEnded
///   and touchCancelled; a touch that no view of the window takes (touchBegan returns
///   false) is the game's;
/// - the main run loop's turns, which run the animations' ends and the interface's
///   timers.
///
/// Main thread only.
class Window : public View {
 public:
  explicit Window(const Rect& frame);
  ~Window() override;

  /// The windows alive, in the order they were made. The first is the application's
  /// first window, which the social client lays its views into.
  static const std::vector<Window*>& windows();
  static Window* firstWindow();

  /// Records the drawing of every visible view that asked for it, then draws the whole
  /// tree, back to front, with what every view shows now.
  void drawFrame(Renderer& renderer);
  /// Only the first half of drawFrame: every visible view that asked to be drawn runs
  /// its drawRect now. For tests that check what drawing did without a screen.
  void displayIfNeededTree();

  /// A finger comes down at point: the deepest visible view that takes touches there
  /// gets it (and all later events of the same identifier). Returns false, keeping
  /// nothing, when no view but the window is there.
  bool touchBegan(long identifier, Point point);
  /// The later events of a finger; false when the identifier is not one the window
  /// tracks.
  bool touchMoved(long identifier, Point point);
  bool touchEnded(long identifier, Point point);
  bool touchCancelled(long identifier, Point point);
  /// Touches under way. For tests.
  size_t activeTouchCount() const { return m_touches.size(); }

  /// The responder that has the keyboard focus, or null.
  Responder* firstResponder() const { return m_firstResponder; }

 protected:
  Window* responderWindow() const override { return const_cast<Window*>(this); }

 private:
  friend class Responder;
  friend class View;

  struct TrackedTouch {
    std::unique_ptr<Touch> touch;
    lang::Ptr<View> view;  // held while the touch lasts
  };

  Responder* m_firstResponder = nullptr;  // borrowed; a responder that goes clears it
  std::map<long, TrackedTouch> m_touches;

  bool deliver(long identifier, Point point, Touch::Phase phase);
  void drawView(Renderer& renderer, View* view, const AffineTransform& toWindow, float alpha);
};

}  // namespace ui

#endif
