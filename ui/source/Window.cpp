// The window: recording and drawing the tree each frame, and handing touches to views.

#include <ui/Window.h>

#include <ui/Renderer.h>

#include <algorithm>

namespace ui {

namespace {

// The list is allocated on the heap and never freed, so windows destroyed during static
// destruction can still unregister.
std::vector<Window*>& windowList() {
  static std::vector<Window*>* list = new std::vector<Window*>;
  return *list;
}

// Hidden subtrees are not recorded at all. Each visible view is recorded before its subviews.
void displayTree(View* view) {
  if (view->isHidden()) return;
  view->displayIfNeeded();
  // A copy: drawing may add or remove subviews (a view sizing itself to its text).
  const std::vector<lang::Ptr<View>> subviews = view->subviews();
  for (const lang::Ptr<View>& sub : subviews) displayTree(sub);
}

}  // namespace

// Every window registers itself here and unregisters in its destructor. View's destructor walks
// this list.
Window::Window(const Rect& frame) : View(frame) { windowList().push_back(this); }

Window::~Window() {
  std::vector<Window*>& list = windowList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_firstResponder = nullptr;
}

const std::vector<Window*>& Window::windows() { return windowList(); }

Window* Window::firstWindow() { return windowList().empty() ? nullptr : windowList().front(); }

void Window::displayIfNeededTree() { displayTree(this); }

void Window::drawFrame(Renderer& renderer) {
  // Recording happens before any drawing, so the pass below draws from current display lists.
  displayIfNeededTree();
  renderer.begin(bounds().size);
  drawView(renderer, this, AffineTransform(), 1.f);
  renderer.end();
}

void Window::drawView(Renderer& renderer, View* view, const AffineTransform& superToWindow, float alpha) {
  if (view->isHidden()) return;
  // Opacity multiplies down the tree using shown alpha, so 0.5 under 0.5 gives 0.25. A zero result
  // skips the whole subtree.
  const float a = alpha * view->presentationAlpha();
  if (!(a > 0.f)) return;
  const AffineTransform content = view->contentMap().then(superToWindow);
  const AffineTransform subviews = view->subviewMap().then(superToWindow);
  // The background fills the bounds at the shown size, in the same space the subviews use.
  if (!view->backgroundColor().isClear()) {
    const Size shown = view->presentationBoundsSize();
    renderer.fillRect(subviews, Rect(view->bounds().origin.x, view->bounds().origin.y, shown.width, shown.height),
                      view->backgroundColor(), a);
  }
  // Content goes through contentMap, so a recording made at another size is stretched to the shown
  // size.
  renderer.draw(view->displayList(), content, a);
  const bool clip = view->clipsToBounds();
  // The clip is pushed after the view's own drawing, so clipsToBounds limits only its subviews.
  if (clip) {
    const Size shown = view->presentationBoundsSize();
    renderer.pushClip(subviews, Rect(view->bounds().origin.x, view->bounds().origin.y, shown.width, shown.height));
  }
  for (const lang::Ptr<View>& sub : view->subviews()) drawView(renderer, sub, subviews, a);
  if (clip) renderer.popClip();
}

bool Window::touchBegan(long identifier, Point point) {
  auto old = m_touches.find(identifier);
  // A begin that reuses a live identifier first cancels the old touch at its last location.
  if (old != m_touches.end()) deliver(identifier, old->second.touch->locationInView(nullptr), Touch::CANCELLED);
  View* hit = hitTest(point);
  // Touches that land on nothing, or only on the window itself, are not tracked, and false is
  // returned.
  if (!hit || hit == this) return false;
  TrackedTouch& tracked = m_touches[identifier];
  tracked.view = hit;
  tracked.touch.reset(new Touch(identifier, this, hit, point));
  // This holder keeps the hit view alive while touchesBegan runs.
  lang::Ptr<View> held = hit;
  const TouchList touches{tracked.touch.get()};
  hit->touchesBegan(touches);
  return true;
}

bool Window::deliver(long identifier, Point point, Touch::Phase phase) {
  auto it = m_touches.find(identifier);
  // Unknown identifiers are not handled and return false.
  if (it == m_touches.end()) return false;
  // The entry leaves the map before an ending is delivered, so that a handler that
  // starts a new touch of the same identifier does not find this one.
  TrackedTouch tracked;
  TrackedTouch* t = &it->second;
  if (phase == Touch::ENDED || phase == Touch::CANCELLED) {
    tracked = std::move(it->second);
    m_touches.erase(it);
    t = &tracked;
  }
  // The view is held for as long as its handler runs.
  lang::Ptr<View> view = t->view;
  Touch* touch = t->touch.get();
  touch->setPhase(phase);
  touch->setLocation(point);
  const TouchList touches{touch};
  switch (phase) {
    case Touch::MOVED:
      view->touchesMoved(touches);
      break;
    case Touch::ENDED:
      view->touchesEnded(touches);
      break;
    case Touch::CANCELLED:
      view->touchesCancelled(touches);
      break;
    // Begins never arrive here; touchBegan delivers them.
    default:
      break;
  }
  return true;
}

bool Window::touchMoved(long identifier, Point point) { return deliver(identifier, point, Touch::MOVED); }
bool Window::touchEnded(long identifier, Point point) { return deliver(identifier, point, Touch::ENDED); }
bool Window::touchCancelled(long identifier, Point point) { return deliver(identifier, point, Touch::CANCELLED); }

}  // namespace ui
