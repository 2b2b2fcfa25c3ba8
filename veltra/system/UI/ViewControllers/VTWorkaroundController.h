// The detour before a popup when the session's workaround setting 1 is on: an invisible
// one-point view turned with the device is shown for 0.2 s, then the popup is shown with
// workarounds. The controller keeps itself from its loadView until its popup reports the
// end. Main thread only.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTWORKAROUNDCONTROLLER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTWORKAROUNDCONTROLLER_H

#include <system/ServerData/VTUIDescription.h>
#include <system/UI/ViewControllers/VTModalPopupController.h>
#include <system/UI/ViewControllers/VTModalPopupObserver.h>

#include <lang/Ptr.h>
#include <ui/ViewController.h>

class VTWorkaroundController : public ui::ViewController, public VTModalPopupObserver {
 public:
  /// The seconds the detour view stays before the popup is shown.
  static const double DETOUR_SECONDS;

  /// parentView and observer are borrowed; the observer is stored only.
  static lang::Ptr<VTWorkaroundController> initWithParentViewUiDescriptionWorkaroundsObserver(
      ui::View* parentView, VTUIDescription* popupUiDescription, bool workarounds, VTModalPopupObserver* observer);
  /// Its view leaves its superview.
  ~VTWorkaroundController() override;

  void loadView() override;
  /// The detour's end: its view goes and the popup comes, with workarounds and this
  /// controller as its observer.
  void clearWorkaroundViewTimerMethod();
  /// Lets the popup and this controller go after the current turn of the run loop.
  void modalPopupFinished(VTModalPopupController* popup) override;
  /// True from loadView until the popup has ended (or none could be made).
  bool inFlight() const { return m_selfHold; }
  /// The holder of the detour ends before it: the detour stops keeping itself and its
  /// popup, and the popup, which its animations may still hold, reports to no one.
  void abandon();
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  ui::View* _parentView() const { return m_parentView; }
  VTUIDescription* _popupUiDescription() const { return m_popupUiDescription; }
  bool _workarounds() const { return m_workarounds; }
  VTModalPopupObserver* _observer() const { return m_observer; }
  VTModalPopupController* _popupController() const { return m_popupController; }

 private:
  VTWorkaroundController(ui::View* parentView, VTUIDescription* page, bool workarounds, VTModalPopupObserver* observer);

  ui::View* m_parentView;               // borrowed
  lang::Ptr<VTUIDescription> m_popupUiDescription;
  bool m_workarounds;                   // stored only
  VTModalPopupObserver* m_observer;     // stored only
  lang::Ptr<VTModalPopupController> m_popupController;
  lang::Ptr<VTWorkaroundController> m_selfHold;  // from loadView to the popup's end
};

#endif
