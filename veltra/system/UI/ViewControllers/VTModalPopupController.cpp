// Popups: entrance, three seconds on the screen, exit.

#include <system/UI/ViewControllers/VTModalPopupController.h>

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTLog.h>

#include <platform/runloop.h>
#include <ui/Animation.h>

using json = nlohmann::json;

// Used as the delay of step_3, so the popup rests at full size and alpha for this long before
// step_4 and the slide-out.
const double VTModalPopupController::DISPLAY_SECONDS = 3.0;

ui::Rect VTModalPopupController::popupFrame(bool landscape) {
  // Both frames are 300 x 50 at the screen's bottom: the portrait one ends at y 480 on a 320 x 480
  // screen, and the landscape one ends at x 480 and y 320.
  return landscape ? ui::Rect(180, 270, 300, 50) : ui::Rect(20, 430, 300, 50);
}

lang::Ptr<VTModalPopupController> VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(
    VTUIDescription* page, ui::View* parentView, bool workarounds, VTModalPopupObserver* observer) {
  if (!page || !page->dataAvailable()) {
    VTCheckFailed("[VTModalPopupController] can't start the modal view controller without a complete UI description");
    return nullptr;
  }
  return new VTModalPopupController(page, parentView, workarounds, observer);
}

VTModalPopupController::VTModalPopupController(VTUIDescription* page, ui::View* parentView, bool workarounds,
                                               VTModalPopupObserver* observer)
    : m_currentUIDescription(page), m_parentView(parentView), m_useWorkarounds(workarounds), m_observer(observer) {}

VTModalPopupController::~VTModalPopupController() {
  if (isViewLoaded()) view()->removeFromSuperview();
}

void VTModalPopupController::loadView() {
  const int device = VTPrivateSession::sharedInstance()->currentDeviceOrientation();
  const json* element = m_currentUIDescription->flatUIElement();
  // The type is empty when the element is null, has no "type" key, or holds a non-string there.
  const std::string type =
      element && element->contains("type") && (*element)["type"].is_string() ? (*element)["type"].get<std::string>() : "";
  json skin;
  // When the type is empty, skin stays null, so the single test below covers both failures.
  if (type.empty())
    VTCheckFailed("[VTModalPopupController] no element type specified in UI description for modal view");
  else if ((skin = VTTheming::sharedInstance()->getSkinDescription(type)).is_null())
    VTCheckFailed("[VTModalPopupController] no skin description for element type");
  if (skin.is_null()) {
    // Nothing to show: the observer still hears the end, once the creator's call has
    // returned, so that it lets the popup go.
    setView(new ui::View(ui::Rect(0, 0, 0, 0)));
    // The captured pointer keeps the controller alive until the observer has been told, even if
    // the creator drops its own reference meanwhile.
    lang::Ptr<VTModalPopupController> self(this);
    platform::RunLoop::main().performLater([self]() {
      if (self->m_observer) self->m_observer->modalPopupFinished(self);
    });
    return;
  }

  // Reaching here means the type was non-empty, which requires a non-null element.
  lang::Ptr<VTSkinnedView> popup = new VTSkinnedView(*element, skin, popupFrame(ui::isLandscape(device)), nullptr, false);
  setView(popup);
  if (m_parentView) m_parentView->addSubview(popup);
  popup->setOpaque(true);
  popup->setAlpha(0.2f);
  // Without workarounds the view only shrinks; with workarounds in orientation 3 or 4 it gets a
  // turned frame and the device transform scaled to 0.2; otherwise it keeps full scale in the
  // portrait frame.
  if (!m_useWorkarounds) {
    popup->setTransform(ui::AffineTransform::scale(0.2f, 0.2f));
  } else if (device == 3 || device == 4) {
    m_turned = true;
    popup->setFrame(device == 3 ? ui::Rect(-45, 225, 300, 50) : ui::Rect(225, 45, 300, 50));
    popup->setTransform(VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation().scaled(0.2f, 0.2f));
  } else {
    popup->setFrame(popupFrame(false));
  }
  animate("step_1");
}

void VTModalPopupController::animate(const char* animationID) {
  const std::string step = animationID;
  // Identity without workarounds, so step_2 settles the popup at either plain scale 1 or the
  // device transform.
  const ui::AffineTransform device =
      m_useWorkarounds ? VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation()
                       : ui::AffineTransform();
  ui::View* popup = view();
  lang::Ptr<VTModalPopupController> self(this);  // held until each step's end
  ui::Animation::beginAnimations(animationID);
  ui::Animation::setAnimationDidStopCallback(
      [self](const std::string& id, bool finished) { self->animationDidStopFinishedContext(id, finished); });
  if (step == "step_1") {
    popup->setTransform(device.scaled(1.1f, 1.1f));
    popup->setAlpha(0.5f);
  } else if (step == "step_2") {
    popup->setTransform(device);
    popup->setAlpha(1.f);
  } else if (step == "step_3") {
    ui::Animation::setAnimationDelay(DISPLAY_SECONDS);
    // The change from 1 to 0.99 is too small to see; this step exists for its delay, and its end
    // starts step_4.
    popup->setAlpha(0.99f);
  } else if (step == "step_4") {
    popup->setAlpha(1.f);
  } else if (step == "step_5") {
    popup->setAlpha(1.f);
    const ui::Point c = popup->center();
    // Moving 60 points down takes the popup below the screen: in the portrait frame the center at
    // y 455 goes to 515, past 480.
    popup->setCenter(ui::Point(c.x, c.y + 60.f));
  }
  ui::Animation::commitAnimations();
  // The observer hears the end as the slide-out starts, not when it ends; the animation callback
  // still holds the controller until then.
  if (step == "step_5" && m_observer) m_observer->modalPopupFinished(this);
}

void VTModalPopupController::animationDidStopFinishedContext(const std::string& animationID, bool) {
  // Each step's end starts the next; step_5's end starts nothing, which closes the chain.
  if (animationID == "step_1")
    animate("step_2");
  else if (animationID == "step_2")
    animate("step_3");
  else if (animationID == "step_3")
    animate("step_4");
  else if (animationID == "step_4")
    animate("step_5");
}

void VTModalPopupController::willRotateToInterfaceOrientation(int orientation, double) {
  // Only the frame changes on rotation; any transform set on the popup stays.
  if (isViewLoaded()) view()->setFrame(popupFrame(ui::isLandscape(orientation)));
}

bool VTModalPopupController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return VTTheming::sharedInstance()->shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}
