#ifndef UI_RESPONDER_H
#define UI_RESPONDER_H

#include <ui/Geometry.h>

#include <lang/Object.h>

#include <vector>

namespace ui {

class View;
class Window;

/// One finger on the screen, from its touch-down to its lift. The window makes it and
/// owns it; responders borrow it during a call.
class Touch {
 public:
  enum Phase { BEGAN, MOVED, ENDED, CANCELLED };

  Touch(long identifier, Window* window, View* view, Point location);

  /// The platform's identifier of the finger.
  long identifier() const { return m_identifier; }
  Phase phase() const { return m_phase; }
  /// The view the touch began on; it gets every later event of the touch.
  View* view() const { return m_view; }
  Window* window() const { return m_window; }
  /// The location in view's coordinates (in the window's for null).
  Point locationInView(const View* view) const;

  void setPhase(Phase phase) { m_phase = phase; }
  void setLocation(Point location) { m_location = location; }

 private:
  long m_identifier;
  Phase m_phase = BEGAN;
  Window* m_window;  // borrowed: the window owns the touch
  View* m_view;      // borrowed; the window holds it while the touch lasts
  Point m_location;  // in the window
};

using TouchList = std::vector<Touch*>;

/// What takes part in handing touches on: views, view controllers and the window. An
/// event that a responder does not handle goes to its next responder (the default of
/// every touch method), and ends where there is none.
class Responder : public lang::Object {
 public:
  /// A view's controller (when it is the controller's view) or else its superview; a
  /// controller's view's superview; nothing for the window.
  virtual Responder* nextResponder() const { return nullptr; }

  virtual void touchesBegan(const TouchList& touches);
  virtual void touchesMoved(const TouchList& touches);
  virtual void touchesEnded(const TouchList& touches);
  virtual void touchesCancelled(const TouchList& touches);

  /// Whether the responder can take the keyboard focus (text fields can).
  virtual bool canBecomeFirstResponder() const { return false; }
  /// Takes the focus in the window of the responder (resigning the holder first); false
  /// when it cannot or when the holder refuses to resign.
  virtual bool becomeFirstResponder();
  /// Gives the focus up; true when this responder no longer has it.
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

 protected:
  /// The window the responder lives in, for the focus; null when it is in none.
  virtual Window* responderWindow() const { return nullptr; }
};

}  // namespace ui

#endif
