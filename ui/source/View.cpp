// Views: geometry with animated presentation values, the hierarchy, recorded drawing,
// autoresizing and hit testing.

#include <ui/View.h>

#include <ui/Canvas.h>
#include <ui/ViewController.h>
#include <ui/Window.h>

#include "AnimationState.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Linear blend: k = 0 gives a and k = 1 gives b, so mix(10, 30, 0.25) = 15. The overloads below
// apply it to each component, so points, sizes and transforms blend field by field.
float mix(float a, float b, float k) { return a + (b - a) * k; }
Point mix(Point a, Point b, float k) { return Point(mix(a.x, b.x, k), mix(a.y, b.y, k)); }
Size mix(Size a, Size b, float k) { return Size(mix(a.width, b.width, k), mix(a.height, b.height, k)); }
// Each of the six coefficients is blended on its own, so the matrices in between are componentwise
// averages rather than, for example, interpolated angles.
AffineTransform mix(const AffineTransform& a, const AffineTransform& b, float k) {
  return AffineTransform(mix(a.a, b.a, k), mix(a.b, b.b, k), mix(a.c, b.c, k), mix(a.d, b.d, k), mix(a.tx, b.tx, k),
                         mix(a.ty, b.ty, k));
}

// What a track shows now over the model value.
template <class T, class Tr>
T present(Tr& track, const T& model) {
  // An inactive track shows the model value directly.
  if (!track.active) return model;
  const double now = detail::animationNow();
  // Reading a track past its end time also switches it off, so the const getters that call this
  // retire finished tracks as a side effect.
  if (now >= track.begin + track.duration) {
    track.active = false;
    return model;
  }
  // During a block's delay the track's start value is held, not the model value, because begin
  // lies in the future.
  if (now <= track.begin) return track.from;
  // The elapsed fraction here lies strictly between 0 and 1 and is then shaped by the curve. For
  // example, begin 2.0, duration 0.5 and now 2.25 give 0.5 before the curve.
  return mix(track.from, track.to, detail::curveProgress(track.curve, (now - track.begin) / track.duration));
}

// Starts a track from what is shown now to value inside an open block; outside one, a
// change ends the track and shows the value at once.
template <class T, class Tr>
void retarget(Tr& track, const T& shown, const T& value) {
  // Only an open block with a positive duration animates. A zero or NaN duration fails the negated
  // test and takes the immediate path.
  detail::AnimationBlock* block = detail::openBlock();
  if (!block || !(block->duration > 0.0)) {
    track.active = false;
    return;
  }
  // The track starts from the value shown now, not the old model value, so a change made
  // mid-animation continues from where the view appears to be.
  track.from = shown;
  track.to = value;
  track.begin = detail::animationNow() + block->delay;
  track.duration = block->duration;
  track.curve = block->curve;
  track.active = true;
}

// Spreads delta over the flexible parts of one axis, in proportion to their sizes (evenly
// when they are all 0).
void spread(float delta, float& lead, bool leadFlex, float& size, bool sizeFlex, float& trail, bool trailFlex) {
  // The flexible parts are counted first so that, when all of them are 0, delta can be split
  // evenly between them.
  const int count = int(leadFlex) + int(sizeFlex) + int(trailFlex);
  if (count == 0 || delta == 0.f) return;
  // Magnitudes are used, so a negative margin still weighs by its size.
  const float total = (leadFlex ? std::fabs(lead) : 0.f) + (sizeFlex ? std::fabs(size) : 0.f) +
                      (trailFlex ? std::fabs(trail) : 0.f);
  // With delta 30, lead 10 flexible, size 20 flexible and trail fixed, the total is 30, so lead
  // gains 10 and size gains 20. With lead and size both 0, each gains 15.
  auto share = [&](float part) { return total > 0.f ? delta * std::fabs(part) / total : delta / float(count); };
  // Every share is computed before any part changes, so later shares do not see earlier updates.
  const float dl = leadFlex ? share(lead) : 0.f, ds = sizeFlex ? share(size) : 0.f, dt = trailFlex ? share(trail) : 0.f;
  lead += dl;
  size += ds;
  trail += dt;
}

}  // namespace

View::View() {}

// The frame is stored as a center plus a bounds size, so it goes through setFrame. A rect that
// reports isNull leaves the default geometry.
View::View(const Rect& frame) { setFrame(frame); }

// Every registered window whose first responder is this view forgets it, so no window keeps a
// pointer to a destroyed view.
View::~View() {
  for (Window* w : Window::windows())
    if (w->m_firstResponder == this) w->m_firstResponder = nullptr;
  // Subviews may still be held elsewhere. Clearing their back pointer keeps them from reaching
  // this destroyed view through superview().
  for (lang::Ptr<View>& sub : m_subviews) sub->m_superview = nullptr;
}

// ---- Geometry ----------------------------------------------------------------------

Rect View::frame() const {
  // The frame is built from model values: a bounds-sized rect centered on the origin, put through
  // the transform, then moved to the center. With the identity transform, a 100x40 size and center
  // (60,30) give (10,10,100,40).
  const Rect local(-m_bounds.size.width * 0.5f, -m_bounds.size.height * 0.5f, m_bounds.size.width, m_bounds.size.height);
  return m_transform.apply(local).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& frame) {
  if (frame.isNull()) return;
  setCenter(frame.center());
  setBoundsSize(frame.size);
}

// The origin is set outright, with no animation track. Only the size goes through setBoundsSize.
void View::setBounds(const Rect& bounds) {
  if (bounds.isNull()) return;
  if (m_bounds.origin != bounds.origin) {
    m_bounds.origin = bounds.origin;
  }
  setBoundsSize(bounds.size);
}

// The old size is captured before assignment because resizeSubviews lays subviews out from the
// change between the two sizes.
void View::setBoundsSize(Size size) {
  const Size old = m_bounds.size;
  if (old == size) return;
  // The shown size is read before m_bounds.size changes. When no track is active, reading it
  // afterwards would start the animation at the new size.
  retarget(m_sizeTrack, presentationBoundsSize(), size);
  m_bounds.size = size;
  if (m_redrawOnResize) setNeedsDisplay();
  boundsSizeDidChange();
  resizeSubviews(old);
}

void View::setCenter(Point center) {
  if (m_center == center) return;
  // As with the size, the shown center is taken before the model value changes, so an animation
  // starts from where the view appears.
  retarget(m_centerTrack, presentationCenter(), center);
  m_center = center;
}

void View::setTransform(const AffineTransform& transform) {
  if (m_transform == transform) return;
  retarget(m_transformTrack, presentationTransform(), transform);
  m_transform = transform;
}

void View::setAlpha(float alpha) {
  // The value is clamped to [0,1], and the negated test also sends NaN to 0. For example, 1.7
  // becomes 1 and -0.2 becomes 0.
  if (!(alpha > 0.f)) alpha = 0.f;
  if (alpha > 1.f) alpha = 1.f;
  if (m_alpha == alpha) return;
  retarget(m_alphaTrack, presentationAlpha(), alpha);
  m_alpha = alpha;
}

void View::setHidden(bool hidden) {
  // Only a change from visible to hidden resigns focus held inside this subtree. Unhiding resigns
  // nothing.
  if (hidden && !m_hidden) willLeaveWindow();  // a hidden text field keeps no focus
  m_hidden = hidden;
}

void View::setBackgroundColor(const Color& color) { m_backgroundColor = color; }

// For each subview with any flag set, each axis is split into leading margin, size and trailing
// margin against the old bounds size, and the change is spread over the flexible parts. For
// example, old width 320 and new 480 with x 20, width 280 and only width flexible give width 440.
void View::resizeSubviews(Size old) {
  const float dw = m_bounds.size.width - old.width, dh = m_bounds.size.height - old.height;
  for (size_t i = 0; i < m_subviews.size(); ++i) {
    View* sub = m_subviews[i];
    const unsigned mask = sub->m_autoresizingMask;
    if (mask == RESIZE_NONE) continue;
    Rect f = sub->frame();
    float left = f.origin.x, width = f.size.width, right = old.width - f.maxX();
    float top = f.origin.y, height = f.size.height, bottom = old.height - f.maxY();
    spread(dw, left, mask & FLEXIBLE_LEFT_MARGIN, width, mask & FLEXIBLE_WIDTH, right, mask & FLEXIBLE_RIGHT_MARGIN);
    spread(dh, top, mask & FLEXIBLE_TOP_MARGIN, height, mask & FLEXIBLE_HEIGHT, bottom, mask & FLEXIBLE_BOTTOM_MARGIN);
    // Width and height are clamped at zero after shrinking; the margins are not.
    sub->setFrame(Rect(left, top, std::max(width, 0.f), std::max(height, 0.f)));
  }
}

Point View::presentationCenter() const { return present(m_centerTrack, m_center); }
Size View::presentationBoundsSize() const { return present(m_sizeTrack, m_bounds.size); }
AffineTransform View::presentationTransform() const { return present(m_transformTrack, m_transform); }
float View::presentationAlpha() const { return present(m_alphaTrack, m_alpha); }

// This is built like frame() but from presentation values, so during an animation it reports where
// the view appears.
Rect View::presentationFrame() const {
  const Size s = presentationBoundsSize();
  const Point c = presentationCenter();
  return presentationTransform().apply(Rect(-s.width * 0.5f, -s.height * 0.5f, s.width, s.height)).offsetBy(c.x, c.y);
}

// Reading every presentation value first retires any finished tracks, so the active flags tested
// below are current.
bool View::isAnimating() const {
  presentationCenter();
  presentationBoundsSize();
  presentationTransform();
  presentationAlpha();
  return m_centerTrack.active || m_sizeTrack.active || m_transformTrack.active || m_alphaTrack.active;
}

// Maps this view's bounds coordinates into its superview's using shown values: the bounds center
// moves to the origin, is transformed, then placed at the shown center. For example, bounds origin
// 0, size 100x40, center (60,30) and the identity send (0,0) to (10,10).
AffineTransform View::subviewMap() const {
  const Size s = presentationBoundsSize();
  const Point c = presentationCenter();
  return AffineTransform::translation(-(m_bounds.origin.x + s.width * 0.5f), -(m_bounds.origin.y + s.height * 0.5f))
      .then(presentationTransform())
      .then(AffineTransform::translation(c.x, c.y));
}

// Maps the recording, made at m_recordedBounds, into the superview. If the shown size differs from
// the recorded one, the recording is stretched: 100 recorded wide and 150 shown gives sx 1.5. A
// zero recorded dimension keeps scale 1.
AffineTransform View::contentMap() const {
  const Size shown = presentationBoundsSize();
  const Rect& drawn = m_recordedBounds;
  const float sx = drawn.size.width > 0.f ? shown.width / drawn.size.width : 1.f;
  const float sy = drawn.size.height > 0.f ? shown.height / drawn.size.height : 1.f;
  return AffineTransform::translation(-drawn.origin.x, -drawn.origin.y)
      .then(AffineTransform::scale(sx, sy))
      .then(AffineTransform::translation(m_bounds.origin.x, m_bounds.origin.y))
      .then(subviewMap());
}

// ---- Hierarchy ---------------------------------------------------------------------

Window* View::window() const {
  // Climbs to the root. The view is in a window only when that root is a Window.
  const View* v = this;
  while (v->m_superview) v = v->m_superview;
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

// size_t(-1) is the largest index, which insertSubviewAt clamps so that the view is appended.
void View::addSubview(View* view) { insertSubviewAt(view, size_t(-1)); }

void View::insertSubviewAt(View* view, size_t index) {
  // Null, the view itself and any ancestor of this view are refused, since inserting them would
  // make a cycle.
  if (!view || view == this || isDescendantOf(view)) return;
  lang::Ptr<View> held(view);  // it may be leaving another superview
  if (view->m_superview) {
    // A move within the same superview keeps focus. A move to another superview first resigns
    // focus held in the moving subtree.
    if (view->m_superview != this) view->willLeaveWindow();
    std::vector<lang::Ptr<View>>& old = view->m_superview->m_subviews;
    old.erase(std::find(old.begin(), old.end(), held));
    view->m_superview = nullptr;
  }
  // Any index past the end appends.
  if (index > m_subviews.size()) index = m_subviews.size();
  m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), held);
  view->m_superview = this;
}

void View::insertSubviewBelow(View* view, View* sibling) {
  auto it = std::find(m_subviews.begin(), m_subviews.end(), lang::Ptr<View>(sibling));
  // An unknown sibling, null included, falls back to appending.
  if (it == m_subviews.end()) return addSubview(view);
  const size_t index = size_t(it - m_subviews.begin());
  // When the view is already below the sibling, removing it moves the sibling down one.
  const bool before = view && view->m_superview == this &&
                      std::find(m_subviews.begin(), it, lang::Ptr<View>(view)) != it;
  // For example, with [A, V, S] and V below S at index 2, removing V leaves S at 1, so V is
  // inserted at 1 and the order stays [A, V, S].
  insertSubviewAt(view, before ? index - 1 : index);
}

void View::removeFromSuperview() {
  if (!m_superview) return;
  lang::Ptr<View> self(this);  // the superview's reference may be the last
  // Focus is resigned while the view can still reach its window; after unlinking, window() would
  // find no window.
  willLeaveWindow();
  std::vector<lang::Ptr<View>>& list = m_superview->m_subviews;
  list.erase(std::find(list.begin(), list.end(), self));
  m_superview = nullptr;
}

// The window's first responder is resigned only when it is a view that is this view or inside this
// subtree. Responders that are not views are left alone.
void View::willLeaveWindow() {
  Window* w = window();
  if (!w) return;
  Responder* focused = w->firstResponder();
  View* focusedView = dynamic_cast<View*>(focused);
  if (focusedView && (focusedView == this || focusedView->isDescendantOf(this))) focused->resignFirstResponder();
}

// The view moves to the end of the list, which is drawn last and hit-tested first.
void View::bringSubviewToFront(View* view) {
  auto it = std::find(m_subviews.begin(), m_subviews.end(), lang::Ptr<View>(view));
  if (it == m_subviews.end()) return;
  lang::Ptr<View> held = *it;
  m_subviews.erase(it);
  m_subviews.push_back(held);
}

// Depth-first search, this view before its subviews and earlier subviews first; the first match
// wins.
View* View::viewWithTag(int tag) {
  if (m_tag == tag) return this;
  for (lang::Ptr<View>& sub : m_subviews)
    if (View* found = sub->viewWithTag(tag)) return found;
  return nullptr;
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->m_superview)
    if (v == view) return true;
  return false;
}

// ---- Drawing -----------------------------------------------------------------------

void View::setNeedsDisplay() { m_needsDisplay = true; }

void View::drawRect(Canvas&, const Rect&) {}

void View::displayIfNeeded() {
  // A view flagged with m_redrawsEveryFrame is recorded again on every frame, whether or not
  // display was asked for.
  if (!m_needsDisplay && !m_redrawsEveryFrame) return;
  m_needsDisplay = false;  // a drawRect that asks again is drawn again next frame
  lang::Ptr<View> self(this);  // drawRect may let go of the view's last holder
  // Each recording replaces the previous display list completely.
  m_displayList.clear();
  {
    Canvas canvas(m_displayList);
    drawRect(canvas, m_bounds);
  }
  // Drawn in the bounds the drawing left (drawRect may size the view to its content).
  m_recordedBounds = m_bounds;
}

Size View::sizeThatFits(Size) const { return m_bounds.size; }

// The top-left corner is kept and only the size changes, so the center moves. For example, frame
// (10,10,100,40) fitted to 60x20 moves the center from (60,30) to (40,20).
void View::sizeToFit() {
  const Rect f = frame();
  const Size s = sizeThatFits(m_bounds.size);
  setFrame(Rect(f.origin.x, f.origin.y, s.width, s.height));
}

// ---- Touches and coordinates ---------------------------------------------------------

View* View::hitTest(Point point) {
  // Hidden or non-interactive views, and views whose model alpha is below 0.01, take no touches,
  // and neither does anything inside them.
  if (m_hidden || !m_userInteraction || m_alpha < 0.01f) return nullptr;
  if (!pointInside(point)) return nullptr;
  // Subviews are walked back to front, so the topmost one that claims the point wins.
  for (size_t i = m_subviews.size(); i-- > 0;) {
    View* sub = m_subviews[i];
    // The point is converted with model geometry rather than presentation values, so a touch goes
    // where a view will end up, not where it appears mid-animation.
    const Point inSub = sub->modelMap().inverted().apply(point);
    if (View* hit = sub->hitTest(inSub)) return hit;
  }
  // When no subview claims the point, this view takes the touch.
  return this;
}

bool View::pointInside(Point point) const { return m_bounds.contains(point); }

// Same as subviewMap but built from model values.
AffineTransform View::modelMap() const {
  return AffineTransform::translation(-(m_bounds.origin.x + m_bounds.size.width * 0.5f),
                                      -(m_bounds.origin.y + m_bounds.size.height * 0.5f))
      .then(m_transform)
      .then(AffineTransform::translation(m_center.x, m_center.y));
}

// A tree outside any window maps into its root's own coordinates.
AffineTransform View::transformToWindow() const {
  // A Window root includes its own map. Any other root's own coordinates serve as the window
  // space.
  if (!m_superview) return dynamic_cast<const Window*>(this) ? modelMap() : AffineTransform();
  return modelMap().then(m_superview->transformToWindow());
}

Point View::convertPointToView(Point point, const View* view) const {
  const Point inWindow = transformToWindow().apply(point);
  // A null target view means window coordinates.
  return view ? view->transformToWindow().inverted().apply(inWindow) : inWindow;
}

Point View::convertPointFromView(Point point, const View* view) const {
  const Point inWindow = view ? view->transformToWindow().apply(point) : point;
  return transformToWindow().inverted().apply(inWindow);
}

// A controller attached to the view answers before the superview.
Responder* View::nextResponder() const {
  if (m_viewController) return m_viewController;
  return m_superview;
}

}  // namespace ui
