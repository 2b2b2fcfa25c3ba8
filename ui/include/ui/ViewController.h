#ifndef UI_VIEWCONTROLLER_H
#define UI_VIEWCONTROLLER_H

#include <ui/Responder.h>
#include <ui/View.h>

#include <lang/Ptr.h>

namespace ui {

/// The interface orientations, as the platform numbers them: 3 and 4 are landscape.
enum InterfaceOrientation {
  ORIENTATION_PORTRAIT = 1,
  ORIENTATION_PORTRAIT_UPSIDE_DOWN = 2,
  ORIENTATION_LANDSCAPE_RIGHT = 3,
  ORIENTATION_LANDSCAPE_LEFT = 4
};

inline bool isLandscape(int orientation) {
  return orientation == ORIENTATION_LANDSCAPE_RIGHT || orientation == ORIENTATION_LANDSCAPE_LEFT;
}

/// Owns one view (made by loadView on first need) and answers for it: the view's next
/// responder is its controller. A controller may present another one modally over the
/// window and dismiss it again. Ownership: the controller holds its view; whoever made
/// the controller holds the controller. Main thread only.
class ViewController : public Responder {
 public:
  /// The size of a view that loadView makes: the phone's screen, in points.
  static const float SCREEN_WIDTH;
  static const float SCREEN_HEIGHT;

  ViewController();
  ~ViewController() override;

  /// The view, made by loadView when there is none yet.
  View* view();
  bool isViewLoaded() const { return m_view != nullptr; }
  /// Replaces the view (the old one stays in its superview, but without this controller).
  void setView(View* view);
  /// Makes the view; by default a plain view of the screen's size. Overrides call setView.
  virtual void loadView();
  /// The view was let go.
  virtual void viewDidUnload() {}

  /// Whether the controller agrees to turn to orientation; portrait only by default.
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation);
  /// The interface turns to orientation over duration seconds.
  virtual void willRotateToInterfaceOrientation(int orientation, double duration) {}

  /// Shows controller's view over the whole window of this controller's view (sliding up
  /// from the bottom when animated) and holds the controller until it is dismissed.
  void presentModalViewController(ViewController* controller, bool animated);
  /// Takes the presented controller's view away (sliding down when animated) and lets the
  /// controller go once it is gone.
  void dismissModalViewController(bool animated);
  ViewController* modalViewController() const { return m_modal; }
  /// The controller that presented this one, or null.
  ViewController* parentViewController() const { return m_parent; }

  /// The view's superview.
  Responder* nextResponder() const override;

 protected:
  Window* responderWindow() const override;

 private:
  lang::Ptr<View> m_view;
  lang::Ptr<ViewController> m_modal;  // presented by this controller
  ViewController* m_parent = nullptr; // borrowed: it holds this one while presenting it
};

}  // namespace ui

#endif
