// A popup: one page description's element drawn by the skin its type names, sliding in
// at the bottom of the screen, staying three seconds and sliding out by itself. It takes
// no touches beyond its skinned view's and is not answered. Main thread only.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALPOPUPCONTROLLER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALPOPUPCONTROLLER_H

#include <system/ServerData/VTUIDescription.h>
#include <system/UI/ViewControllers/VTModalPopupObserver.h>

#include <lang/Ptr.h>
#include <ui/ViewController.h>

#include <string>

class VTSkinnedView;

class VTModalPopupController : public ui::ViewController {
 public:
  /// The seconds the popup stays fully shown between its entrance and its exit.
  static const double DISPLAY_SECONDS;

  /// A popup for page in parentView (borrowed); observer (borrowed) hears when it starts
  /// to leave. Null, after a failed check, when the page has no data.
  static lang::Ptr<VTModalPopupController> initWithUIDescriptionParentViewWorkaroundsObserver(VTUIDescription* page,
                                                                                             ui::View* parentView,
                                                                                             bool workarounds,
                                                                                             VTModalPopupObserver* observer);
  /// Its view leaves its superview.
  ~VTModalPopupController() override;

  /// Shows the popup and runs its whole life: entrance, three seconds, exit. Without an
  /// element type or a skin for it, nothing is shown and the observer hears the end in
  /// the next turn of the run loop.
  void loadView() override;
  void animationDidStopFinishedContext(const std::string& animationID, bool finished);
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  /// The popup's frame for an orientation (3 and 4 are landscape).
  static ui::Rect popupFrame(bool landscape);

  VTUIDescription* _currentUIDescription() const { return m_currentUIDescription; }
  ui::View* _parentView() const { return m_parentView; }
  bool _useWorkarounds() const { return m_useWorkarounds; }
  VTModalPopupObserver* _observer() const { return m_observer; }

 private:
  VTModalPopupController(VTUIDescription* page, ui::View* parentView, bool workarounds, VTModalPopupObserver* observer);

  lang::Ptr<VTUIDescription> m_currentUIDescription;
  ui::View* m_parentView;             // borrowed
  bool m_useWorkarounds;
  VTModalPopupObserver* m_observer;   // borrowed
  bool m_turned = false;              // shown with the device's transform

  void animate(const char* animationID);
};

#endif
