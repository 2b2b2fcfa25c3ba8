/*
 * Manages one root view per controller and presents or dismisses a single modal controller at a
 * time. It creates a default view the size of the screen on first access. A modal is shown by
 * adding its view to the window and, when animated, sliding it up from below inside an animation
 * block; dismissal slides it down and removes it when the animation stops. setView and both
 * destructors keep the view's back pointer to its controller in step, and m_modal and m_parent
 * link presenter and presented, so dismissal may be asked of either side.
 */
#include <ui/ViewController.h>

#include <ui/Animation.h>
#include <ui/Window.h>

namespace ui {

const float ViewController::SCREEN_WIDTH = 320.f;
const float ViewController::SCREEN_HEIGHT = 480.f;

ViewController::ViewController() {}

ViewController::~ViewController() {
  if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
  if (m_modal) m_modal->m_parent = nullptr;
}

View* ViewController::view() {
  // The view is loaded lazily on first access, so calling view() always returns a loaded view
  // unless loadView leaves it unset.
  if (!m_view) loadView();
  return m_view;
}

void ViewController::setView(View* view) {
  if (m_view == view) return;
  if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
  m_view = view;
  if (m_view) m_view->m_viewController = this;
}

void ViewController::loadView() { setView(new View(Rect(0.f, 0.f, SCREEN_WIDTH, SCREEN_HEIGHT))); }

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return orientation == ORIENTATION_PORTRAIT;
}

// The responder chain continues from the controller to its view's superview.
Responder* ViewController::nextResponder() const { return m_view ? m_view->superview() : nullptr; }

Window* ViewController::responderWindow() const { return m_view ? m_view->window() : nullptr; }

void ViewController::presentModalViewController(ViewController* controller, bool animated) {
  // A second modal is refused while one is shown, and presenting needs this controller's view to
  // be in a window.
  if (!controller || m_modal) return;
  Window* window = view()->window();
  if (!window) return;
  m_modal = controller;
  controller->m_parent = this;
  View* modalView = controller->view();
  const Rect screen = window->bounds();
  // When animated, the view starts exactly one screen height below and slides to the screen inside
  // the block.
  modalView->setFrame(animated ? screen.offsetBy(0.f, screen.size.height) : screen);
  window->addSubview(modalView);
  if (animated) {
    Animation::beginAnimations("presentModal");
    Animation::setAnimationDuration(0.3);
    modalView->setFrame(screen);
    Animation::commitAnimations();
  }
}

void ViewController::dismissModalViewController(bool animated) {
  if (!m_modal) {
    // Asked of the presented controller itself: its presenter dismisses it.
    if (m_parent) m_parent->dismissModalViewController(animated);
    return;
  }
  // This local holder keeps the modal controller alive after m_modal releases it.
  lang::Ptr<ViewController> modal = m_modal;
  m_modal = nullptr;
  modal->m_parent = nullptr;
  View* modalView = modal->view();
  // Without animation, or when the view is already detached, it is removed at once.
  if (!animated || !modalView->superview()) {
    modalView->removeFromSuperview();
    return;
  }
  Animation::beginAnimations("dismissModal");
  Animation::setAnimationDuration(0.3);
  Animation::setAnimationDidStopCallback([modal](const std::string&, bool) {
    // The controller is held by this call until its view has slid away.
    if (modal->isViewLoaded()) modal->view()->removeFromSuperview();
  });
  const Rect f = modalView->frame();
  // The view slides down by its superview's height, then the stop callback removes it.
  modalView->setFrame(f.offsetBy(0.f, modalView->superview()->bounds().size.height));
  Animation::commitAnimations();
}

}  // namespace ui
