/*
 * Carries touches and tracks the first responder. Each touch method passes touches to the next
 * responder unless overridden. A window holds at most one first responder, which changes only when
 * the current one resigns.
 */
#include <ui/Responder.h>

#include <ui/View.h>
#include <ui/Window.h>

namespace ui {

Touch::Touch(long identifier, Window* window, View* view, Point location)
    : m_identifier(identifier), m_window(window), m_view(view), m_location(location) {}

Point Touch::locationInView(const View* view) const {
  // A null view gets the stored location unconverted.
  if (!view) return m_location;
  return view->convertPointFromView(m_location, nullptr);
}

void Responder::touchesBegan(const TouchList& touches) {
  if (Responder* next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const TouchList& touches) {
  if (Responder* next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const TouchList& touches) {
  if (Responder* next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const TouchList& touches) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touches);
}

bool Responder::becomeFirstResponder() {
  Window* window = responderWindow();
  if (!window || !canBecomeFirstResponder()) return false;
  if (window->m_firstResponder == this) return true;
  // The current first responder may refuse to resign, which keeps it in place and fails this call.
  if (window->m_firstResponder && !window->m_firstResponder->resignFirstResponder()) return false;
  window->m_firstResponder = this;
  return true;
}

bool Responder::resignFirstResponder() {
  Window* window = responderWindow();
  if (window && window->m_firstResponder == this) window->m_firstResponder = nullptr;
  // Resigning always succeeds, even when this is not the first responder.
  return true;
}

bool Responder::isFirstResponder() const {
  const Window* window = responderWindow();
  return window && window->m_firstResponder == this;
}

}  // namespace ui
