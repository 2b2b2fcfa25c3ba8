#ifndef UI_VIEW_H
#define UI_VIEW_H

#include <ui/Color.h>
#include <ui/DisplayList.h>
#include <ui/Geometry.h>
#include <ui/Responder.h>

#include <lang/Ptr.h>

#include <vector>

namespace ui {

class Canvas;
class ViewController;
class Window;

/// A rectangle of the interface: it draws itself, holds subviews drawn over it in order,
/// and takes part in touch handling.
///
/// Geometry, as the platform's views have it: bounds are the view's own coordinates
/// (their origin is the point shown at the top-left corner, their size the view's size);
/// the centre places the middle of the bounds in the superview's coordinates; the
/// transform turns and scales the view about its centre; the frame is the upright
/// rectangle the transformed view covers in the superview (set it only while the
/// transform is the identity, as the platform asks).
///
/// Drawing is recorded: setNeedsDisplay asks for drawRect to run once before the next
/// frame, into the view's display list, and every frame replays the list. Side effects of
/// drawRect (queueing an image fetch) therefore happen once per request, not per frame.
///
/// Ownership: a superview holds its subviews (lang::Ptr); the superview and the window
/// are borrowed. Main thread only.
class View : public Responder {
 public:
  /// How a view follows its superview's size changes; a bit set.
  enum Autoresizing {
    RESIZE_NONE = 0,
    FLEXIBLE_LEFT_MARGIN = 1,
    FLEXIBLE_WIDTH = 2,
    FLEXIBLE_RIGHT_MARGIN = 4,
    FLEXIBLE_TOP_MARGIN = 8,
    FLEXIBLE_HEIGHT = 16,
    FLEXIBLE_BOTTOM_MARGIN = 32
  };

  View();
  explicit View(const Rect& frame);
  ~View() override;

  // ---- Geometry (model values: what was last set) -------------------------------------

  Rect frame() const;
  void setFrame(const Rect& frame);
  const Rect& bounds() const { return m_bounds; }
  void setBounds(const Rect& bounds);
  Point center() const { return m_center; }
  void setCenter(Point center);
  const AffineTransform& transform() const { return m_transform; }
  void setTransform(const AffineTransform& transform);
  float alpha() const { return m_alpha; }
  /// Held within 0 to 1.
  void setAlpha(float alpha);

  bool isHidden() const { return m_hidden; }
  void setHidden(bool hidden);
  const Color& backgroundColor() const { return m_backgroundColor; }
  /// Filled over the bounds before drawRect's drawing; clear by default.
  void setBackgroundColor(const Color& color);
  /// A hint for the drawing, kept only.
  bool isOpaque() const { return m_opaque; }
  void setOpaque(bool opaque) { m_opaque = opaque; }
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  /// How the view follows its superview's size changes (Autoresizing bits).
  void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
  /// A view that ignores touches is passed over by hit testing, with its subviews.
  bool isUserInteractionEnabled() const { return m_userInteraction; }
  void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }
  /// Whether a size change draws the content again (labels, text fields) rather than
  /// stretching what was drawn to the new size, as views do by default.
  void setRedrawsOnResize(bool on) { m_redrawOnResize = on; }
  /// Whether subviews are cut at the bounds; false by default.
  bool clipsToBounds() const { return m_clipsToBounds; }
  void setClipsToBounds(bool clips) { m_clipsToBounds = clips; }

  // ---- What is shown now (animations in flight included) -------------------------------

  Point presentationCenter() const;
  Size presentationBoundsSize() const;
  AffineTransform presentationTransform() const;
  float presentationAlpha() const;
  Rect presentationFrame() const;
  /// Whether some property of the view is being animated now.
  bool isAnimating() const;

  // ---- Hierarchy --------------------------------------------------------------------

  View* superview() const { return m_superview; }
  const std::vector<lang::Ptr<View>>& subviews() const { return m_subviews; }
  /// The window the view is in, or null.
  Window* window() const;
  /// Adds view on top of the subviews, taking it from its old superview first.
  void addSubview(View* view);
  void insertSubviewAt(View* view, size_t index);
  void insertSubviewBelow(View* view, View* sibling);
  /// Leaves the superview, which lets go of the view (it goes unless someone else holds
  /// it: callers that still use it hold it). A focused text field inside gives up the
  /// focus.
  void removeFromSuperview();
  void bringSubviewToFront(View* view);
  /// This view or the first descendant (depth first, in order) with the tag.
  View* viewWithTag(int tag);
  bool isDescendantOf(const View* view) const;

  // ---- Drawing ----------------------------------------------------------------------

  /// Asks for drawRect before the next frame.
  void setNeedsDisplay();
  bool needsDisplay() const { return m_needsDisplay; }
  /// Draws the view's content in its bounds' coordinates; rect is the bounds. Nothing by
  /// default.
  virtual void drawRect(Canvas& canvas, const Rect& rect);
  /// Runs drawRect now into the display list, when a redraw was asked for. The window
  /// calls it for every view before it draws a frame.
  void displayIfNeeded();
  const DisplayList& displayList() const { return m_displayList; }

  /// The size that fits the view's content within size; the current size by default.
  virtual Size sizeThatFits(Size size) const;
  /// Resizes the bounds to sizeThatFits of the current size, keeping the frame's origin.
  void sizeToFit();

  // ---- Touches and coordinates --------------------------------------------------------

  /// The deepest visible, touchable view under point (in this view's coordinates), the
  /// subviews on top first; null when the point is outside or the view takes no touches.
  virtual View* hitTest(Point point);
  /// Whether point (own coordinates) lies in the bounds.
  virtual bool pointInside(Point point) const;
  /// From this view's coordinates into view's (the window's for null), and back.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  /// This view's coordinates to the window's, by the model values.
  AffineTransform transformToWindow() const;

  Responder* nextResponder() const override;

 protected:
  Window* responderWindow() const override { return window(); }
  /// Called after the view's size changed, before its subviews follow.
  virtual void boundsSizeDidChange() {}
  /// Asks to be drawn again before every frame (a spinner) or not.
  void setRedrawsEveryFrame(bool on) { m_redrawsEveryFrame = on; }

 private:
  friend class ViewController;
  friend class Window;
  friend class Animation;

  template <class T>
  struct Track {
    T from{}, to{};
    double begin = 0, duration = 0;
    int curve = 0;
    bool active = false;
  };

  Rect m_bounds;
  Point m_center;
  AffineTransform m_transform;
  float m_alpha = 1.f;
  bool m_hidden = false;
  Color m_backgroundColor = Color::clear();
  bool m_opaque = true;
  int m_tag = 0;
  unsigned m_autoresizingMask = RESIZE_NONE;
  bool m_userInteraction = true;
  bool m_clipsToBounds = false;
  bool m_needsDisplay = true;
  bool m_redrawsEveryFrame = false;
  bool m_redrawOnResize = false;
  Rect m_recordedBounds;                     // the bounds when the display list was drawn

  View* m_superview = nullptr;               // borrowed: it holds this view
  std::vector<lang::Ptr<View>> m_subviews;   // drawn in order, the last on top
  ViewController* m_viewController = nullptr;  // borrowed: the controller holds its view
  DisplayList m_displayList;

  mutable Track<Point> m_centerTrack;
  mutable Track<Size> m_sizeTrack;
  mutable Track<AffineTransform> m_transformTrack;
  mutable Track<float> m_alphaTrack;

  void setBoundsSize(Size size);
  void resizeSubviews(Size oldSize);
  // Maps of what is shown now into the superview: of the subviews' coordinates, and of
  // the display list's (stretched from the bounds it was drawn at to those shown).
  AffineTransform subviewMap() const;
  // The model values' map of the subviews' coordinates into the superview.
  AffineTransform modelMap() const;
  AffineTransform contentMap() const;
  void willLeaveWindow();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
};

}  // namespace ui

#endif
