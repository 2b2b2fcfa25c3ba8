/*
 * Shows a popup after a short detour: loadView puts a 1 x 1 invisible view carrying the device's
 * workaround transform into the parent view, and a timer DETOUR_SECONDS later removes it, then
 * creates and shows a VTModalPopupController with workarounds on, observing it itself. The
 * controller holds itself from loadView until the popup finishes, the popup cannot be created, or
 * abandon drops the hold.
 */
#include <system/UI/ViewControllers/VTWorkaroundController.h>

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>

#include <platform/runloop.h>
#include <ui/Application.h>

const double VTWorkaroundController::DETOUR_SECONDS = 0.2;

lang::Ptr<VTWorkaroundController> VTWorkaroundController::initWithParentViewUiDescriptionWorkaroundsObserver(
    ui::View* parentView, VTUIDescription* popupUiDescription, bool workarounds, VTModalPopupObserver* observer) {
  return new VTWorkaroundController(parentView, popupUiDescription, workarounds, observer);
}

VTWorkaroundController::VTWorkaroundController(ui::View* parentView, VTUIDescription* page, bool workarounds,
                                               VTModalPopupObserver* observer)
    : m_parentView(parentView), m_popupUiDescription(page), m_workarounds(workarounds), m_observer(observer) {}

VTWorkaroundController::~VTWorkaroundController() {
  if (isViewLoaded()) view()->removeFromSuperview();
}

void VTWorkaroundController::loadView() {
  // Without this hold the controller could be freed once the timer has fired, while the popup
  // still calls it as its observer.
  m_selfHold = this;
  lang::Ptr<ui::View> detour = new ui::View(ui::Rect(10, 10, 1, 1));
  detour->setAlpha(0.f);
  detour->setUserInteractionEnabled(false);
  detour->setTransform(VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation());
  setView(detour);
  if (m_parentView) m_parentView->addSubview(detour);
  detour->setNeedsDisplay();
  lang::Ptr<VTWorkaroundController> self(this);
  platform::RunLoop::main().scheduleTimer(DETOUR_SECONDS, false, [self]() { self->clearWorkaroundViewTimerMethod(); });
}

void VTWorkaroundController::clearWorkaroundViewTimerMethod() {
  if (isViewLoaded()) view()->removeFromSuperview();
  m_popupController =
      VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(m_popupUiDescription, m_parentView, true, this);
  if (m_popupController) {
    m_popupController->loadView();
  } else {
    ui::releaseLater(lang::Ptr<lang::Object>(m_selfHold.ptr()));
    m_selfHold = nullptr;
  }
}

void VTWorkaroundController::modalPopupFinished(VTModalPopupController*) {
  // This runs inside the popup's own call, so both releases wait for the run loop rather than
  // freeing objects still in use.
  ui::releaseLater(lang::Ptr<lang::Object>(m_popupController.ptr()));
  m_popupController = nullptr;
  ui::releaseLater(lang::Ptr<lang::Object>(m_selfHold.ptr()));
  m_selfHold = nullptr;
}

void VTWorkaroundController::abandon() {
  if (m_popupController) m_popupController->setObserver(nullptr);
  m_popupController = nullptr;
  // Unlike the other ends, both holds drop at once here.
  m_selfHold = nullptr;
}

bool VTWorkaroundController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return VTTheming::sharedInstance()->shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}
