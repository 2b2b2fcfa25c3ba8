// Modal dialogs: entrance in two steps, the dimming, a button's exit.

#include <system/UI/ViewControllers/VTModalViewController.h>

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTLog.h>

#include <platform/runloop.h>
#include <ui/Animation.h>
#include <ui/Application.h>

using json = nlohmann::json;

// Stored as m_pendingButtonId by endCancelled and reported through the same delegate call as a
// real button.
const char* const KVTModalButtonCancelled = "cancel";

namespace {

bool deviceIsLandscape() { return ui::isLandscape(VTPrivateSession::sharedInstance()->currentDeviceOrientation()); }

// The 320 x 480 screen, swapped to 480 x 320 in landscape.
ui::Rect screenRect(bool landscape) { return landscape ? ui::Rect(0, 0, 480, 320) : ui::Rect(0, 0, 320, 480); }

}  // namespace

ui::Rect VTModalViewController::dialogFrame(bool landscape, bool workarounds, bool fullScreen) {
  // Full screen ignores workarounds and takes the whole screen for the orientation.
  if (fullScreen) return screenRect(landscape);
  if (!landscape) return ui::Rect(20, 20, 280, 280);
  // The 280 x 280 dialog sits 20 from the top; landscape x 180 leaves 20 on the right of 480, and
  // with workarounds x 100 centers it, since (480 - 280) / 2 = 100.
  return workarounds ? ui::Rect(100, 20, 280, 280) : ui::Rect(180, 20, 280, 280);
}

lang::Ptr<VTModalViewController> VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(
    VTUIDescription* page, ui::View* parentView, bool workarounds, bool fullScreen) {
  if (!page || !page->dataAvailable()) {
    VTCheckFailed("[VTModalViewController] can't start the modal view controller without a complete UI description");
    return nullptr;
  }
  return new VTModalViewController(page, parentView, workarounds, fullScreen);
}

VTModalViewController::VTModalViewController(VTUIDescription* page, ui::View* parentView, bool workarounds,
                                             bool fullScreen)
    : m_currentUIDescription(page), m_parentView(parentView), m_useWorkarounds(workarounds), m_isFullScreen(fullScreen) {}

VTModalViewController::~VTModalViewController() {
  if (m_skinnedView) {
    // The delegate is cleared first, so no later press from the skinned view reaches this
    // controller as it is destroyed.
    m_skinnedView->setDelegate(nullptr);
    m_skinnedView->removeFromSuperview();
  }
  if (isViewLoaded()) view()->removeFromSuperview();
}

void VTModalViewController::loadView() {
  const bool landscape = deviceIsLandscape();
  // The controller's view holds the black dimming view and, over it, the dialog: were the
  // dialog inside the faded black view, it would fade with it and show at 40 %.
  lang::Ptr<ui::View> container = new ui::View(screenRect(landscape));
  // Both the container and the dim view stretch with their superview, so they keep covering it
  // when it resizes.
  container->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
  container->setOpaque(false);
  setView(container);
  m_dimView = new ui::View(container->bounds());
  m_dimView->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
  m_dimView->setBackgroundColor(ui::Color::black());
  m_dimView->setOpaque(false);
  // Invisible until step_2 fades it to 0.4 as the dialog settles.
  m_dimView->setAlpha(0.f);
  container->addSubview(m_dimView);

  const json* element = m_currentUIDescription->flatUIElement();
  const std::string type =
      element && element->contains("type") && (*element)["type"].is_string() ? (*element)["type"].get<std::string>() : "";
  if (type.empty()) {
    VTCheckFailed("[VTModalViewController] no element type specified in UI description for modal view");
    // The container is not yet in the parent here, so this failure leaves nothing on the screen.
    return endCancelled();
  }
  const json skin = VTTheming::sharedInstance()->getSkinDescription(type);
  if (skin.is_null()) {
    VTCheckFailed("[VTModalViewController] no skin description for element type");
    return endCancelled();
  }

  // This frame ignores workarounds; the workaround branches below replace it.
  m_skinnedView = new VTSkinnedView(*element, skin, dialogFrame(landscape, false, m_isFullScreen), nullptr, false);
  // The container joins the parent only once the skin is known, so failed loads never put a dim
  // view there.
  if (m_parentView) m_parentView->addSubview(container);
  container->addSubview(m_skinnedView);
  m_skinnedView->setOpaque(true);
  m_skinnedView->setAlpha(0.2f);

  const ui::AffineTransform device = VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation();
  if (m_useWorkarounds && landscape) {
    // The controller's view turns with the device, and the dialog inside it with it: the
    // dialog turned once more would lie across the player's screen.
    m_skinnedView->setFrame(dialogFrame(true, true, m_isFullScreen));
    // Only the container gets the device transform; the dialog's own transform stays a plain
    // scale, so the identity that step_2 sets still leaves it turned with the device.
    container->setTransform(device);
    m_skinnedView->setTransform(ui::AffineTransform::scale(0.2f, 0.2f));
  } else if (m_useWorkarounds) {
    m_skinnedView->setFrame(dialogFrame(false, true, m_isFullScreen));
    m_skinnedView->setTransform(ui::AffineTransform::scale(0.2f, 0.2f));
  } else {
    m_skinnedView->setTransform(ui::AffineTransform::scale(0.2f, 0.2f));
  }
  m_skinnedView->setDelegate(this);
  animate("step_1", 0.0);
}

// A dialog that cannot be drawn must not leave a dim view that takes every touch: nothing
// is shown, and the owner hears a button that is not "button1" once the creator's call
// has returned.
void VTModalViewController::endCancelled() {
  if (isViewLoaded()) view()->removeFromSuperview();
  // Marks the dialog as leaving, so any later press is ignored.
  m_leaving = true;
  m_pendingButtonId = KVTModalButtonCancelled;
  lang::Ptr<VTModalViewController> self(this);
  platform::RunLoop::main().performLater([self]() {
    // The button id is read when the deferred call runs, and the captured pointer keeps the
    // controller alive until then.
    if (self->m_delegate) self->m_delegate->modalViewControllerButtonPressedWithId(self, self->m_pendingButtonId);
  });
}

void VTModalViewController::letGo(lang::Ptr<VTModalViewController>& holder) {
  if (!holder) return;
  // The local reference keeps the dialog alive while the holder is cleared and its view is taken
  // off the screen.
  lang::Ptr<VTModalViewController> dialog = holder;
  holder = nullptr;
  dialog->setDelegate(nullptr);
  if (dialog->isViewLoaded()) dialog->view()->removeFromSuperview();
  ui::releaseLater(lang::Ptr<lang::Object>(dialog.ptr()));
}

void VTModalViewController::animate(const char* animationID, double delay) {
  // The animation's end holds the controller: its callback never reaches a released one.
  lang::Ptr<VTModalViewController> self(this);
  ui::Animation::beginAnimations(animationID);
  ui::Animation::setAnimationDelay(delay);
  ui::Animation::setAnimationDidStopCallback(
      [self](const std::string& id, bool finished) { self->animationDidStopFinishedContext(id, finished); });
  const std::string step = animationID;
  // Step values: step_1 grows the dialog from 0.2 to 1.1 at half alpha, step_2 settles it at scale
  // 1 with alpha 1 and the dim at 0.4, and buttonpress doubles the current scale, so 1 becomes 2,
  // while both fade to 0.
  if (step == "step_1") {
    m_skinnedView->setTransform(ui::AffineTransform::scale(1.1f, 1.1f));
    m_skinnedView->setAlpha(0.5f);
  } else if (step == "step_2") {
    m_skinnedView->setTransform(ui::AffineTransform());
    m_skinnedView->setAlpha(1.f);
    m_dimView->setAlpha(0.4f);
  } else if (step == "buttonpress") {
    m_skinnedView->setTransform(m_skinnedView->transform().scaled(2.f, 2.f));
    m_skinnedView->setAlpha(0.f);
    m_dimView->setAlpha(0.f);
  }
  ui::Animation::commitAnimations();
}

void VTModalViewController::animationDidStopFinishedContext(const std::string& animationID, bool) {
  if (animationID == "step_1") {
    // A press during the entrance starts "buttonpress" first; skipping step_2 keeps it from
    // restoring alpha 1 and the dim at 0.4 over the exit.
    if (!m_leaving) animate("step_2", 0.0);
  } else if (animationID == "buttonpress") {
    // Holds the controller through the call, since the delegate lets it go there.
    lang::Ptr<VTModalViewController> self(this);
    if (m_delegate) m_delegate->modalViewControllerButtonPressedWithId(this, m_pendingButtonId);
  }
}

void VTModalViewController::skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView*, const std::string& buttonId,
                                                                           const std::string&, const std::string&) {
  if (m_leaving) return;  // the first press acts; the rest arrive while it leaves
  m_leaving = true;
  m_pendingButtonId = buttonId;
  animate("buttonpress", 0.0);
}

void VTModalViewController::willRotateToInterfaceOrientation(int orientation, double) {
  const bool landscape = ui::isLandscape(orientation);
  // Rotation always uses the frame without workarounds, whatever loadView chose.
  if (m_skinnedView) m_skinnedView->setFrame(dialogFrame(landscape, false, m_isFullScreen));
  if (isViewLoaded()) {
    const ui::Rect r = screenRect(landscape);
    const ui::Rect f = view()->frame();
    // The container keeps its origin and takes the new screen size, for example 480 x 320 on
    // turning to landscape.
    view()->setFrame(ui::Rect(f.origin.x, f.origin.y, r.size.width, r.size.height));
  }
}

bool VTModalViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return VTTheming::sharedInstance()->shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}
