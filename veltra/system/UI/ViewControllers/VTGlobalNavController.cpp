// The navigation controller: launch, the navigation page and its bars, the page stack
// with its slides, tabs, the sign-in clock, keyboard and rotation, failed pages, push
// notices and Facebook refreshes. Links, forms and the photo upload are in
// VTGlobalNavControllerLinks.cpp.

#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/cookies.h>
#include <platform/reachability.h>
#include <platform/runloop.h>
#include <platform/textinput.h>
#include <ui/Animation.h>
#include <ui/Application.h>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;

// Bar skins are chosen in pairs by useNavBarWithPortraitSkinLandscapeSkin: the global pair is used
// once the interface is activated, the basic pair for the splash and logout states.
const char* const KVTNavBarSkinGlobalPortrait = "globalnav_portrait";
const char* const KVTNavBarSkinGlobalLandscape = "globalnav_landscape";
const char* const KVTNavBarSkinBasicPortrait = "basicnav_portrait";
const char* const KVTNavBarSkinBasicLandscape = "basicnav_landscape";
// Page names are appended to serviceBase() to form full page addresses; "logout" has no suffix,
// unlike the other two.
const char* const KVTNavPageGlobalNav = "globalnav.vuid";
const char* const KVTNavPageSplash = "splash.vuid";
const char* const KVTNavPageLogout = "logout";
// Button ids from the bar skins, compared in skinnedViewButtonPressedWithIdItemTypeThemeUrl; the
// back id is also the item that setBackButtonDisabledLazy disables.
const char* const KVTNavButtonBack = "backbutton";
const char* const KVTNavButtonClose = "closebutton";

// isFirstSignInToday treats a stored sign-in as current while its age is at most this value.
const double VTGlobalNavController::SIGN_IN_LIFETIME = 43200.0;
// Subtracted from the run loop's wall time both when the sign-in is stored and when its age is
// measured, so both sides share one scale; changing it shifts the age of every sign-in already on
// disk.
const double VTGlobalNavController::REFERENCE_DATE_1970 = 978307200.0;

namespace {

// One animation context name serves every page slide; stale slide ends are told apart by the
// transition counter, not by this name.
const char* const INCOMING_VIEW = "incomingview";
// Priority of a page record that pageForURL or the Facebook refresh makes fresh.
const int PAGE_PRIORITY = 10;
// loadUiDescription queues the navigation page with NAV_PAGE_PRIORITY the first time and with this
// value when it already holds the record.
const int NAV_PAGE_REFETCH_PRIORITY = 400;
const int NAV_PAGE_PRIORITY = 1;
// Delay after a logout before the fetch manager is told to start fetching again.
const double START_FETCHING_DELAY = 0.1;
// Pages are square, 320 by 320; in landscape they sit at x 160, right of the 160-wide landscape
// bar; in portrait the bar sits below them, from y 320.
const float PAGE_SIDE = 320.f;

}  // namespace

// ---- Making and ending ----------------------------------------------------------------------

lang::Ptr<VTGlobalNavController> VTGlobalNavController::initWithDefaultTabIdAndUrlString(
    const std::string& defaultTabId, const std::optional<std::string>& urlString) {
  return new VTGlobalNavController(defaultTabId, urlString);
}

lang::Ptr<VTGlobalNavController> VTGlobalNavController::initWithDefaultTabId(const std::string& defaultTabId) {
  return initWithDefaultTabIdAndUrlString(defaultTabId, std::nullopt);
}

VTGlobalNavController::VTGlobalNavController(const std::string& defaultTabId, const std::optional<std::string>& urlString)
    : m_defaultTabId(defaultTabId), m_launchUrlString(urlString) {
  // Only preallocates; the URL stack can still grow past 25 entries.
  m_viewUrlStack.reserve(25);
  // Keyed apart from the controller's other observations, which loadView replaces: the
  // bars show the online status of every change for as long as the controller lives.
  platform::NotificationCenter::defaultCenter().addObserver(
      &m_reachabilityObserver, platform::Reachability::CHANGED_NOTIFICATION,
      [this](const platform::Notification&) { redrawBars(); });
  // The destructor gives this back only if the session still points at this controller.
  VTPrivateSession::sharedInstance()->setFacebookDelegate(this);
}

VTGlobalNavController::~VTGlobalNavController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Drops every observation keyed by this controller: fetches, table links and keyboard.
  center.removeObserver(this);
  center.removeObserver(&m_reachabilityObserver);
  // Another controller that has since become the delegate keeps it.
  if (VTPrivateSession::hasSharedInstance() && VTPrivateSession::sharedInstance()->_facebookDelegate() == this)
    VTPrivateSession::sharedInstance()->setFacebookDelegate(nullptr);
  // Both timers' blocks use this controller, so they must not fire after it is gone.
  if (m_startFetchingTimer) m_startFetchingTimer->invalidate();
  if (m_clearUnderlayTimer) m_clearUnderlayTimer->invalidate();
  // The bars and both page controllers outlive this controller only through pending releases, so
  // they must stop calling back into it.
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) bar->setDelegate(nullptr);
  for (VTGenericTableViewController* page : {m_primaryViewController.ptr(), m_incomingViewController.ptr()})
    if (page) page->willDealloc();
  // The picker's delegate is cleared before dismissal so no picker callback reaches a controller
  // being destroyed.
  if (m_imagePickerUnderlay) {
    if (ui::ImagePickerController* picker = dynamic_cast<ui::ImagePickerController*>(m_imagePickerUnderlay->modalViewController()))
      picker->setDelegate(nullptr);
    m_imagePickerUnderlay->dismissModalViewController(false);
  }
  VTModalViewController::letGo(m_modalViewController);
  if (isViewLoaded()) view()->removeFromSuperview();
}

// Without a service configuration the base is empty, and every page address is then the bare page
// name.
std::string VTGlobalNavController::serviceBase() const {
  const VTServiceConfig* config = VTServiceConfig::current();
  return config ? config->serviceBase() : std::string();
}

bool VTGlobalNavController::deviceIsLandscape() const {
  return ui::isLandscape(VTPrivateSession::sharedInstance()->currentDeviceOrientation());
}

// Reuses the fetch manager's record when it is a page description; otherwise returns a new,
// unfetched page with PAGE_PRIORITY, which is not queued here: the page controller queues it when
// it finds no data.
lang::Ptr<VTUIDescription> VTGlobalNavController::pageForURL(const platform::URL& url) const {
  if (VTUIDescription* page = dynamic_cast<VTUIDescription*>(VTFetchManager::sharedInstance()->serverDataForURL(url)))
    return page;
  return new VTUIDescription(url, PAGE_PRIORITY, 0);
}

void VTGlobalNavController::observeFetchesOf(const platform::URL& url) {
  // An empty URL is ignored, so the launch path never observes an empty name.
  if (url.empty()) return;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a second call for the same address from adding a second handler.
  center.removeObserver(this, url.absoluteString());
  center.addObserver(this, url.absoluteString(), [this](const platform::Notification& n) {
    // Only posts whose object is the fetch manager saved in loadView reach
    // fetchUpdateNotification; others with the same name are dropped.
    if (n.object == m_fetchManager) fetchUpdateNotification(n);
  });
}

// ---- Loading ---------------------------------------------------------------------------------

void VTGlobalNavController::loadView() {
  const bool landscape = deviceIsLandscape();
  // The root is sized for the orientation at load time: 480 by 320 in landscape, 320 by 480 in
  // portrait; willRotateToInterfaceOrientation swaps these later.
  const ui::Rect bounds = landscape ? ui::Rect(0, 0, 480, 320) : ui::Rect(0, 0, 320, 480);
  lang::Ptr<ui::View> root = new ui::View(bounds);
  root->setBounds(bounds);
  root->setCenter(bounds.center());
  root->setTransform(VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation());
  root->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
  if (const std::optional<ui::Color> background = VTTheming::sharedInstance()->getMasterConfigTableBackgroundColour())
    root->setBackgroundColor(*background);
  setView(root);

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Clears earlier observations so a second loadView, after viewDidUnload, does not register the
  // handlers twice; the reachability observation survives because it is keyed on its own member.
  center.removeObserver(this);
  m_fetchManager = VTFetchManager::sharedInstance();
  // The navigation page's address is known from the start: its updates are what this
  // controller acts on, with the waiting challenge start's (observed when it is asked for).
  observeFetchesOf(platform::URL(serviceBase() + KVTNavPageGlobalNav));
  center.addObserver(this, KVTNotificationTableLink, [this](const platform::Notification& n) { listItemSelectedNotification(n); });
  center.addObserver(this, KVTNotificationKeyboardWillAppear,
                     [this](const platform::Notification& n) { keyboardWillAppearNotification(n); });
  center.addObserver(this, KVTNotificationKeyboardWillDisappear,
                     [this](const platform::Notification& n) { keyboardWillDisappearNotification(n); });

  const bool reachable =
      platform::Reachability::shared().currentReachabilityStatus() != platform::NetworkStatus::NotReachable;
  platform::URL first;
  bool onDefaultTab = false;
  // The splash path needs all three: no sign-in within SIGN_IN_LIFETIME, no launch link, and a
  // network; it leaves m_uiHasBeenActivated false and does not load the navigation page.
  if (isFirstSignInToday() && !m_launchUrlString && reachable) {
    useNavBarWithPortraitSkinLandscapeSkin(KVTNavBarSkinBasicPortrait, KVTNavBarSkinBasicLandscape);
    first = platform::URL(serviceBase() + KVTNavPageSplash);
  } else {
    m_uiHasBeenActivated = true;
    useNavBarWithPortraitSkinLandscapeSkin(KVTNavBarSkinGlobalPortrait, KVTNavBarSkinGlobalLandscape);
    VTFetchManager::sharedInstance()->attemptToPrefetchTabs();
    if (m_launchUrlString) {
      // The launch link is used once: it is reset here, so a reload after viewDidUnload starts on
      // the default tab.
      first = urlForLink(*m_launchUrlString);
      m_launchUrlString.reset();
    }
    // A launch link that resolves to no address also falls back to the default tab.
    if (first.empty()) {
      first = platform::URL(defaultTabUrlString());
      onDefaultTab = true;
    }
    loadUiDescription();
  }
  // Only a landing on the default tab marks it selected; a launch link leaves the selected tab as
  // it was.
  if (onDefaultTab) m_selectedTabId = m_defaultTabId;
  observeFetchesOf(first);
  // The push clears m_isFirstPageOfSession, which is why the flag is set only after it.
  pushViewOnTabAnimation(pageForURL(first), m_defaultTabId, VTNavAnimationNone);
  // While this holds, a failure of this first page closes the interface instead of going back (see
  // genericTableViewControllerFailedToLoadPage).
  m_isFirstPageOfSession = true;
}

void VTGlobalNavController::viewDidUnload() {
  // The navigation page record in m_currentUIDescription is kept, so the next loadUiDescription
  // requeues it rather than looking it up again.
  dropNavBars();
  setPrimaryViewControllerNil();
  if (m_incomingViewController) {
    m_incomingViewController->willDealloc();
    if (m_incomingViewController->isViewLoaded()) m_incomingViewController->view()->removeFromSuperview();
    // The release is deferred because the page controller may still be on the call stack.
    ui::releaseLater(lang::Ptr<lang::Object>(m_incomingViewController.ptr()));
    m_incomingViewController = nullptr;
  }
  VTModalViewController::letGo(m_modalViewController);
}

void VTGlobalNavController::loadUiDescription() {
  VTFetchManager* manager = VTFetchManager::sharedInstance();
  // A record already held is only queued again with the refetch priority; whether it shows in the
  // bars then depends on the fetch update.
  if (m_currentUIDescription) {
    manager->queueServerDataForFetchWithPriorityAndSubPriority(m_currentUIDescription, NAV_PAGE_REFETCH_PRIORITY, 0);
    return;
  }
  m_currentUIDescription = pageForURL(platform::URL(serviceBase() + KVTNavPageGlobalNav));
  // A navigation page found in the cache is shown at once, not only after a fetch.
  if (m_currentUIDescription->dataAvailable()) showNavPageInBars();
  // A cached page whose cache control is not mutable is not fetched again.
  if (m_currentUIDescription->dataAvailable() && !m_currentUIDescription->isCacheControlMutable()) return;
  manager->queueServerDataForFetchWithPriorityAndSubPriority(m_currentUIDescription, NAV_PAGE_PRIORITY, 0);
}

void VTGlobalNavController::fetchUpdateNotification(const platform::Notification& notification) {
  // Holds the controller for the whole handler, since a confirmed challenge can deactivate the
  // interface and let the controller go.
  lang::Ptr<VTGlobalNavController> self(this);
  const json& info = notification.userInfo;
  const platform::URL navPage(serviceBase() + KVTNavPageGlobalNav);
  platform::URL url;
  if (const std::string* address = VTJSONText(info, "url"))
    url = platform::URL(*address);
  else {
    VTCheckFailed("[VTGenericTableViewController] fetchUpdateNotification with no URL");
    // An update without an address is treated as one for the navigation page, after the check
    // failure is logged.
    url = navPage;
  }
  const json* statusValue = VTJSONMember(info, "status");
  // A missing or non-numeric status becomes -1, which matches no fetch status below.
  const int status = statusValue && statusValue->is_number() ? VTJSONInt(*statusValue) : -1;

  if (!m_startChallengeUrl.empty() && url == m_startChallengeUrl) {
    // The wait is one-shot: it ends with the first update for the address, whether or not that
    // update confirms.
    m_startChallengeUrl = platform::URL();
    VTFetchManager* manager = VTFetchManager::sharedInstance();
    VTAbstractServerData* record = manager->serverDataForURL(url);
    // Only a challenge page that arrived with a success counts as the player's
    // confirmation: after a success nothing of the address stays queued, while a "gone"
    // answer leaves its request queued, and a failed fetch caches nothing (its page then
    // shows the no-connection dialog).
    if (status == VTFetchURLCached && manager->statusForURL(url) == VTFetchURLCached && record && record->dataAvailable()) {
      VTPrivateSession::sharedInstance()->notifyStartChallengeConfirmed();
      return;
    }
  }

  // Every other update of the navigation page is ignored; a cached one replaces the held record
  // with the manager's and redraws both bars.
  if (url == navPage && status == VTFetchURLCached) {
    if (VTUIDescription* page = dynamic_cast<VTUIDescription*>(VTFetchManager::sharedInstance()->serverDataForURL(url))) {
      m_currentUIDescription = page;
      showNavPageInBars();
    }
  }
}

void VTGlobalNavController::showNavPageInBars() {
  // A missing or dataless page gives the bars an empty element, which clears what they show.
  const json* element =
      m_currentUIDescription && m_currentUIDescription->dataAvailable() ? m_currentUIDescription->flatUIElement() : nullptr;
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) {
      bar->updateWithUIElementFormModelShouldCache(element ? *element : json(), nullptr, true);
      bar->setNeedsDisplay();
    }
}

// ---- Pages ------------------------------------------------------------------------------------

ui::Rect VTGlobalNavController::rectForBeforeAnimation(int animation) const {
  const bool landscape = deviceIsLandscape();
  // Worked values: portrait FromBelow starts at (0, 320), just below the page area; landscape
  // FromLeft starts at (−160, 0); any other animation starts a page width to the right. None and
  // Back start in place, since a page coming back is put under the page shown.
  const float left = landscape ? 160.f : 0.f;
  switch (animation) {
    case VTNavAnimationNone:
    case VTNavAnimationBack:
      return ui::Rect(left, 0, PAGE_SIDE, PAGE_SIDE);
    case VTNavAnimationFromBelow:
      return ui::Rect(left, PAGE_SIDE, PAGE_SIDE, PAGE_SIDE);
    case VTNavAnimationFromLeft:
      return ui::Rect(left - PAGE_SIDE, 0, PAGE_SIDE, PAGE_SIDE);
    default:
      return ui::Rect(left + PAGE_SIDE, 0, PAGE_SIDE, PAGE_SIDE);
  }
}

ui::Rect VTGlobalNavController::rectForAfterAnimation(int animation) const {
  const float left = deviceIsLandscape() ? 160.f : 0.f;
  // For Back this is where the outgoing page ends: portrait (320, 0), off the right edge.
  if (animation == VTNavAnimationBack) return ui::Rect(left + PAGE_SIDE, 0, PAGE_SIDE, PAGE_SIDE);  // the page going out
  return ui::Rect(left, 0, PAGE_SIDE, PAGE_SIDE);
}

ui::Rect VTGlobalNavController::pageFrame() const { return pageFrameFor(deviceIsLandscape()); }

ui::Rect VTGlobalNavController::pageFrameFor(bool landscape) const {
  const float left = landscape ? 160.f : 0.f;
  // With the keyboard in, the page is the full square.
  if (!m_keyboardIsOut) return ui::Rect(left, 0, PAGE_SIDE, PAGE_SIDE);
  // The part of the page area above the keyboard: the phone's keyboard leaves 265 points
  // in portrait and 159 in landscape; a physical keyboard covers nothing.
  const float screenHeight = landscape ? 320.f : 480.f;
  const float above = screenHeight - platform::TextInput::shared().keyboardHeight(landscape);
  // Example: portrait with a 215-point keyboard gives 480 − 215 = 265; a keyboard height of 0
  // gives 480, clamped to 320; a height above the screen gives 0.
  return ui::Rect(left, 0, PAGE_SIDE, std::max(0.f, std::min(PAGE_SIDE, above)));
}

void VTGlobalNavController::pushViewOnTabAnimation(VTUIDescription* page, const std::string& tabId, int animation) {
  pushViewOnTabAnimationNoStackPush(page, tabId, animation, false);
}

// The tab id is not used here; the selected tab is set by the callers.
void VTGlobalNavController::pushViewOnTabAnimationNoStackPush(VTUIDescription* page, const std::string&, int animation,
                                                              bool noStackPush) {
  if (!page) {
    VTCheckFailed("[VTGlobalNavController] no ui description on pushView:");
    return;
  }
  lang::Ptr<VTGlobalNavController> self(this);
  // Keeps the page alive for the whole push, even if its only other owner is a page controller let
  // go below.
  lang::Ptr<VTUIDescription> held(page);
  // Any push ends the first-page state, so later failures go back instead of closing.
  m_isFirstPageOfSession = false;
  ui::View* root = view();

  // With noStackPush the new address replaces the top entry: [A, B] with B' becomes [A, B'].
  if (noStackPush && !m_viewUrlStack.empty()) m_viewUrlStack.pop_back();
  m_viewUrlStack.push_back(page->_url());
  // Before activation (splash or logout) the back button stays enabled even at the root, because
  // pressing it there closes the interface.
  if (m_uiHasBeenActivated && m_viewUrlStack.size() == 1)
    setBackButtonDisabledLazy(true, true);
  else
    setBackButtonDisabledLazy(false, false);

  // One form model per absolute address, kept across pushes so a revisited page shows what was
  // typed; only a tab change or a logout clears the heap.
  lang::Ptr<VTFormModel>& formModel = m_formModelHeap[page->_url().absoluteString()];
  if (!formModel) formModel = new VTFormModel;

  // Only one page may be incoming at a time; the transition counter below makes the old slide's
  // end a no-op.
  if (m_incomingViewController) {
    // Overtaken before its slide ended: its slide's end is stale from now on.
    m_incomingViewController->willDealloc();
    if (m_incomingViewController->isViewLoaded()) m_incomingViewController->view()->removeFromSuperview();
    ui::releaseLater(lang::Ptr<lang::Object>(m_incomingViewController.ptr()));
    m_incomingViewController = nullptr;
  }
  lang::Ptr<VTGenericTableViewController> incoming =
      VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(page, formModel, this);
  if (!incoming) {
    VTCheckFailed("[VTGlobalNavController] couldn't get a new tableController");
    return;
  }
  m_incomingViewController = incoming;
  ui::View* incomingView = incoming->view();
  incomingView->setBounds(ui::Rect(0, 0, PAGE_SIDE, PAGE_SIDE));
  // Placed at its start position before any animation begins.
  incomingView->setFrame(rectForBeforeAnimation(animation));

  // Each push gets a new number; only the slide whose number is still current may promote its
  // page.
  const unsigned transition = ++m_transition;
  // The captured pointer keeps the controller alive until the slide ends.
  auto stop = [self, transition](const std::string& id, bool finished) {
    self->animationDidStopFinishedContext(id, finished, transition);
  };
  ui::View* shown = m_primaryViewController && m_primaryViewController->isViewLoaded() ? m_primaryViewController->view() : nullptr;
  if (animation == VTNavAnimationBack) {
    // The incoming page goes directly under the shown page when that page is in the root,
    // otherwise to the back of the root; the bars are raised above both either way.
    if (shown && shown->superview() == root)
      root->insertSubviewBelow(incomingView, shown);
    else
      root->insertSubviewAt(incomingView, 0);
    if (m_portraitNavBarView) root->bringSubviewToFront(m_portraitNavBarView);
    if (m_landscapeNavBarView) root->bringSubviewToFront(m_landscapeNavBarView);
    ui::Animation::beginAnimations(INCOMING_VIEW);
    ui::Animation::setAnimationDidStopCallback(stop);
    // On Back only the outgoing page moves; the incoming one is already in place underneath.
    if (shown) shown->setFrame(rectForAfterAnimation(VTNavAnimationBack));
    ui::Animation::commitAnimations();
    return;
  }
  root->addSubview(incomingView);
  if (m_portraitNavBarView) root->bringSubviewToFront(m_portraitNavBarView);
  if (m_landscapeNavBarView) root->bringSubviewToFront(m_landscapeNavBarView);
  // Without animation the swap happens at once, and no stop callback is involved.
  if (animation == VTNavAnimationNone) {
    incomingView->setFrame(rectForAfterAnimation(animation));
    setPrimaryViewControllerNil();
    m_primaryViewController = m_incomingViewController;
    m_incomingViewController = nullptr;
    // A page that arrives while the keyboard is out is shrunk at once to the area above it.
    if (m_keyboardIsOut) m_primaryViewController->view()->setFrame(pageFrame());
    return;
  }
  ui::Animation::beginAnimations(INCOMING_VIEW);
  ui::Animation::setAnimationDidStopCallback(stop);
  incomingView->setFrame(rectForAfterAnimation(animation));
  ui::Animation::commitAnimations();
}

void VTGlobalNavController::animationDidStopFinishedContext(const std::string&, bool, unsigned transition) {
  // A slide overtaken by a later push, or whose incoming page was dropped, changes nothing.
  if (transition != m_transition || !m_incomingViewController) return;  // a later push took over
  // Without a page shown (a slide back after the pages were let go) the incoming page
  // still becomes the one shown.
  setPrimaryViewControllerNil();
  m_primaryViewController = m_incomingViewController;
  m_incomingViewController = nullptr;
  // The keyboard may have come out during the slide; the new page gets the shortened frame.
  if (m_keyboardIsOut && m_primaryViewController->isViewLoaded()) m_primaryViewController->view()->setFrame(pageFrame());
  m_primaryViewController->flashScrollIndicators();
}

// The member is cleared before the old page is taken down, so calls made meanwhile see no page
// shown; its release waits for the next turn.
void VTGlobalNavController::setPrimaryViewControllerNil() {
  if (!m_primaryViewController) return;
  lang::Ptr<VTGenericTableViewController> page = m_primaryViewController;
  m_primaryViewController = nullptr;
  if (page->isViewLoaded()) page->view()->removeFromSuperview();
  page->willDealloc();
  ui::releaseLater(lang::Ptr<lang::Object>(page.ptr()));
}

void VTGlobalNavController::popViewWithAnimation(int animation) {
  // At the root nothing happens, including for a back press after activation.
  if (m_viewUrlStack.size() < 2) return;
  m_viewUrlStack.pop_back();
  if (m_uiHasBeenActivated && m_viewUrlStack.size() == 1) setBackButtonDisabledLazy(true, true);
  // The entry below becomes the page to show. Example: [A, B, C] loses C, B is read and also
  // popped, and the push adds it back, giving [A, B].
  const platform::URL url = m_viewUrlStack.back();
  lang::Ptr<VTUIDescription> page = pageForURL(url);
  m_viewUrlStack.pop_back();
  pushViewOnTabAnimation(page, "", animation);
}

// ---- Bars ---------------------------------------------------------------------------------------

void VTGlobalNavController::dropNavBars() {
  // Bars lose their delegate before leaving the view so pending presses cannot reach this
  // controller.
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) {
      bar->setDelegate(nullptr);
      bar->removeFromSuperview();
    }
  m_portraitNavBarView = nullptr;
  m_landscapeNavBarView = nullptr;
}

void VTGlobalNavController::useNavBarWithPortraitSkinLandscapeSkin(const std::string& portraitSkin,
                                                                   const std::string& landscapeSkin) {
  // The bars are rebuilt from scratch, losing any badge or disabled state, which callers set again
  // afterwards.
  dropNavBars();
  m_portraitSkin = json();
  m_landscapeSkin = json();
  VTTheming* theming = VTTheming::sharedInstance();
  m_portraitSkin = theming->getSkinDescription(portraitSkin);
  m_landscapeSkin = theming->getSkinDescription(landscapeSkin);
  // The navigation page data is shown only if it is already available; a later fetch update fills
  // the bars in.
  const json* element =
      m_currentUIDescription && m_currentUIDescription->dataAvailable() ? m_currentUIDescription->flatUIElement() : nullptr;
  const json data = element ? *element : json();
  // The landscape bar is the 160-wide left strip; the portrait bar is the 160-high strip below the
  // 320 page area.
  m_landscapeNavBarView = new VTSkinnedView(data, m_landscapeSkin, ui::Rect(0, 0, 160, 320), nullptr, true);
  m_portraitNavBarView = new VTSkinnedView(data, m_portraitSkin, ui::Rect(0, 320, 320, 160), nullptr, true);
  for (VTSkinnedView* bar : {m_landscapeNavBarView.ptr(), m_portraitNavBarView.ptr()}) {
    bar->set_badgesEnabled(true);
    bar->setDelegate(this);
    // The default tab starts pressed whatever tab was selected before.
    bar->setDepressedButton(m_defaultTabId);
  }
  view()->addSubview(m_portraitNavBarView);
  view()->addSubview(m_landscapeNavBarView);
  const bool landscape = deviceIsLandscape();
  // Both bars stay in the view; the orientation only chooses which is visible.
  m_portraitNavBarView->setHidden(landscape);
  m_landscapeNavBarView->setHidden(!landscape);
}

void VTGlobalNavController::redrawBars() {
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) bar->setNeedsDisplay();
  if (isViewLoaded()) view()->setNeedsDisplay();
}

void VTGlobalNavController::closeInterface() {
  // Holds the controller because deactivating the interface may let it go during this call.
  lang::Ptr<VTGlobalNavController> self(this);
  VTPrivateSession::sharedInstance()->deactivateVeltraUI();
}

void VTGlobalNavController::skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView*, const std::string& buttonId,
                                                                           const std::string& itemType,
                                                                           const std::string&) {
  // Ignores every press while a tab is opening on the next turn.
  if (m_backgroundThreadRunning) return;
  lang::Ptr<VTGlobalNavController> self(this);
  if (itemType != KVTUIDescElementTypeTab) {
    if (buttonId == KVTNavButtonBack) {
      // Before activation, back at the root closes the interface; after activation at the root the
      // pop does nothing.
      if (m_viewUrlStack.size() > 1 || m_uiHasBeenActivated)
        popViewWithAnimation(VTNavAnimationBack);
      else
        closeInterface();
    } else if (buttonId == KVTNavButtonClose) {
      closeInterface();
    }
    return;
  }
  // The selected tab pressed at its own root does nothing; pressed deeper, it reopens the tab's
  // first page.
  if (buttonId == m_selectedTabId && m_viewUrlStack.size() < 2) return;
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) {
      bar->setDepressedButton(buttonId);
      bar->setNeedsDisplay();
    }
  m_selectedTabId = buttonId;
  // A new tab starts with an empty stack and fresh form models.
  m_viewUrlStack.clear();
  m_formModelHeap.clear();
  // The page opens one turn later; presses of the bar until then are ignored.
  m_backgroundThreadRunning = true;
  const std::string tab = buttonId;
  platform::RunLoop::main().performLater([self, tab]() { self->doOpenUrlOnTab(tab); });
}

void VTGlobalNavController::doOpenUrlOnTab(const std::string& tabId) {
  lang::Ptr<VTGlobalNavController> self(this);
  // The tab's link comes from the bar skin matching the current orientation.
  const json href = skinObjectForKeyInItemIdForPortrait("href", tabId, !deviceIsLandscape());
  if (!href.is_string()) {
    VTCheckFailed("[VTGlobalNavController] didn't get a string on doOpenUrlOnTab");
    // The busy flag is cleared on every exit, or the bars would ignore presses for good.
    m_backgroundThreadRunning = false;
    return;
  }
  const platform::URL url = urlForLink(href.get<std::string>());
  if (!url.empty())
    pushViewOnTabAnimation(pageForURL(url), tabId, deviceIsLandscape() ? VTNavAnimationFromLeft : VTNavAnimationFromBelow);
  m_backgroundThreadRunning = false;
}

void VTGlobalNavController::setBackButtonDisabledLazy(bool disabled, bool lazy) {
  // An empty item name means no button is disabled.
  const std::string item = disabled ? KVTNavButtonBack : "";
  // The lazy check looks only at the portrait bar, which gets the same item as the landscape one.
  if (lazy && m_portraitNavBarView && m_portraitNavBarView->disabledItem() == item) return;
  for (VTSkinnedView* bar : {m_portraitNavBarView.ptr(), m_landscapeNavBarView.ptr()})
    if (bar) {
      bar->setDisabledItem(item);
      bar->setNeedsDisplay();
    }
}

// ---- Navigation states --------------------------------------------------------------------------

void VTGlobalNavController::activateGlobalNavUiAsGuest(bool guest) {
  lang::Ptr<VTGlobalNavController> self(this);
  setPrimaryViewControllerNil();
  m_viewUrlStack.clear();
  useNavBarWithPortraitSkinLandscapeSkin(KVTNavBarSkinGlobalPortrait, KVTNavBarSkinGlobalLandscape);
  m_selectedTabId = m_defaultTabId;
  // This push still sees the old activation flag, so the back button is set again at the end.
  pushViewOnTabAnimation(pageForURL(platform::URL(defaultTabUrlString())), m_defaultTabId, VTNavAnimationNone);
  m_uiHasBeenActivated = true;
  // Only a signed-in player has the time recorded, so a guest still gets the splash at the next
  // launch.
  if (!guest) clockSignIn();
  // The non-lazy call redraws the disabled back button whatever the push decided.
  setBackButtonDisabledLazy(true, false);
}

void VTGlobalNavController::activateBasicNavUi() {
  lang::Ptr<VTGlobalNavController> self(this);
  setPrimaryViewControllerNil();
  m_viewUrlStack.clear();
  // What the player typed into the forms and the service's sign-in go with the logout.
  m_formModelHeap.clear();
  // The service's cookies go first, so the logout page is fetched without the old sign-in.
  platform::CookieStore::shared().deleteCookiesForURL(platform::URL(serviceBase()));
  VTFetchManager* manager = VTFetchManager::sharedInstance();
  manager->clearData();
  manager->stopFetching();
  VTPrivateSession::sharedInstance()->userWasLoggedOut();
  useNavBarWithPortraitSkinLandscapeSkin(KVTNavBarSkinBasicPortrait, KVTNavBarSkinBasicLandscape);
  manager->clearData();
  // No tab is selected, so any tab press opens that tab.
  m_selectedTabId.clear();
  pushViewOnTabAnimation(pageForURL(platform::URL(serviceBase() + KVTNavPageLogout)), m_defaultTabId, VTNavAnimationNone);
  m_uiHasBeenActivated = false;
  // With no stored sign-in, the next launch counts as the first sign-in of the day and shows the
  // splash.
  clearSignIn();
  // Enabled at the root of the logout page, back closes the interface.
  setBackButtonDisabledLazy(false, false);
  if (m_startFetchingTimer) m_startFetchingTimer->invalidate();
  m_startFetchingTimer = platform::RunLoop::main().scheduleTimer(START_FETCHING_DELAY, false, [this]() {
    // The member is cleared before the work, so the timer is not invalidated again afterwards.
    m_startFetchingTimer.reset();
    startFetchingTimerMethod();
  });
}

void VTGlobalNavController::startFetchingTimerMethod() {
  // The check avoids creating a fetch manager that does not exist yet.
  if (VTFetchManager::hasSharedInstance()) VTFetchManager::sharedInstance()->startFetching();
}

void VTGlobalNavController::clockSignIn() {
  VTDataStore* store = VTDataStore::sharedInstance();
  // Stored as a number in the same scale that isFirstSignInToday measures.
  store->dictionary()[KVTDataStoreKeySignIn] = platform::RunLoop::main().wallTime() - REFERENCE_DATE_1970;
  store->writeToFile();
}

void VTGlobalNavController::clearSignIn() {
  VTDataStore* store = VTDataStore::sharedInstance();
  store->dictionary().erase(KVTDataStoreKeySignIn);
  store->writeToFile();
}

bool VTGlobalNavController::isFirstSignInToday() {
  const json& store = VTDataStore::sharedInstance()->dictionary();
  const auto signIn = store.find(KVTDataStoreKeySignIn);
  // A missing or non-numeric sign-in counts as the first of the day.
  if (signIn == store.end() || !signIn->is_number()) return true;
  const double age = platform::RunLoop::main().wallTime() - REFERENCE_DATE_1970 - signIn->get<double>();
  // Example: an age of 50000 exceeds 43200, so this is the first sign-in; a negative age, after
  // the clock went back, counts as current.
  return !(age <= SIGN_IN_LIFETIME);  // a time that is no number counts as too old
}

// ---- Tab addresses ------------------------------------------------------------------------------

const json* VTGlobalNavController::skinItemForIdInPortrait(const std::string& itemId, bool portrait) {
  // Both skins must be objects, even though only one is read.
  if (!m_portraitSkin.is_object() || !m_landscapeSkin.is_object()) {
    VTCheckFailed("[VTGlobalNavController] need both skins set in skinItemForId");
    return nullptr;
  }
  const json& skin = portrait ? m_portraitSkin : m_landscapeSkin;
  const json* items = VTJSONMember(skin, "items");
  if (!items || !items->is_array()) {
    VTCheckFailed("[VTGlobalNavController] no items in skin");
    return nullptr;
  }
  // The first item whose "id" matches wins; the pointer refers into the member skin and is valid
  // only until the skins are replaced.
  for (const json& item : *items)
    if (const std::string* id = VTJSONText(item, "id"); id && *id == itemId) return &item;
  return nullptr;
}

json VTGlobalNavController::skinObjectForKeyInItemIdForPortrait(const std::string& key, const std::string& itemId,
                                                                 bool portrait) {
  const json* item = skinItemForIdInPortrait(itemId, portrait);
  // A missing item or key gives a null value, which callers treat as no link.
  if (!item || !item->contains(key)) return json();
  return (*item)[key];
}

std::string VTGlobalNavController::tabUrlStringForTabId(const std::string& tabId) {
  const json href = skinObjectForKeyInItemIdForPortrait("href", tabId, !deviceIsLandscape());
  if (!href.is_string()) {
    VTCheckFailed("[VTGlobalNavController] tabUrlStringForTabId got no string for ID %s", tabId.c_str());
    return std::string();
  }
  // The skin's link is resolved like any other link, so a relative or special link gets the same
  // handling.
  return urlForLink(href.get<std::string>()).absoluteString();
}

std::string VTGlobalNavController::defaultTabUrlString() {
  // Without a default tab id the address is empty, and loadView then pushes an empty page address.
  if (m_defaultTabId.empty()) {
    VTCheckFailed("[VTGlobalNavController] no default tab ID set in defaultTabUrlString");
    return std::string();
  }
  return tabUrlStringForTabId(m_defaultTabId);
}

// ---- Keyboard and rotation -------------------------------------------------------------------------

void VTGlobalNavController::keyboardWillAppearNotification(const platform::Notification& notification) {
  // The flag is set even without a page, so the next page gets the shortened frame.
  m_keyboardIsOut = true;
  if (!m_primaryViewController) return;
  m_primaryViewController->view()->setFrame(pageFrame());
  const json& info = notification.userInfo;
  const json* row = VTJSONMember(info, "row");
  const json* section = VTJSONMember(info, "section");
  // Scrolls the edited row into view only when the notice gives both its row and its section as
  // numbers.
  if (row && row->is_number() && section && section->is_number()) {
    const ui::IndexPath path(VTJSONInt(*section), VTJSONInt(*row));
    m_primaryViewController->tableView()->scrollToRowAtIndexPathAtScrollPosition(path, ui::TableView::SCROLL_POSITION_NONE,
                                                                                 true);
  }
}

void VTGlobalNavController::keyboardWillDisappearNotification(const platform::Notification&) {
  m_keyboardIsOut = false;
  if (m_primaryViewController) m_primaryViewController->view()->setFrame(pageFrame());
}

void VTGlobalNavController::willRotateToInterfaceOrientation(int orientation, double duration) {
  // The orientation passed in decides the frames, not the one reported by the session.
  const bool landscape = ui::isLandscape(orientation);
  ui::View* root = view();
  const ui::Rect bounds = landscape ? ui::Rect(0, 0, 480, 320) : ui::Rect(0, 0, 320, 480);
  root->setBounds(bounds);
  root->setCenter(bounds.center());
  root->setTransform(VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation());
  if (m_portraitNavBarView) m_portraitNavBarView->setHidden(landscape);
  if (m_landscapeNavBarView) m_landscapeNavBarView->setHidden(!landscape);
  redrawBars();
  if (m_primaryViewController) {
    // The page frame follows the new orientation and still allows for the keyboard.
    m_primaryViewController->view()->setFrame(pageFrameFor(landscape));
    m_primaryViewController->willRotateToInterfaceOrientation(orientation, duration);
    m_primaryViewController->view()->setNeedsDisplay();
  }
}

bool VTGlobalNavController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return VTTheming::sharedInstance()->shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

// ---- Failures, notices, refreshes -------------------------------------------------------------------

void VTGlobalNavController::genericTableViewControllerFailedToLoadPage(VTGenericTableViewController*) {
  // Only the first page of a session closes the interface on failure; any later failed page is
  // left by going back.
  if (m_isFirstPageOfSession)
    closeInterface();
  else
    popViewWithAnimation(VTNavAnimationBack);
}

void VTGlobalNavController::displayIncomingPushNoticeWithUrlStringOnTab(const std::string& notice,
                                                                       const std::string& urlString,
                                                                       const std::string& tabId) {
  // All three parameters are required; nothing is stored otherwise.
  if (notice.empty() || urlString.empty() || tabId.empty()) {
    VTCheckFailed("[VTGlobalNavController] need to have all params on displayIncomingPushNotice %s %s %s", notice.c_str(),
                  urlString.c_str(), tabId.c_str());
    return;
  }
  m_pendingTabId = tabId;
  m_pendingUrlString = urlString;
  // A notice replaces any dialog already up.
  VTModalViewController::letGo(m_modalViewController);
  m_modalViewController = VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(
      VTTheming::sharedInstance()->uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2("Incoming Notification",
                                                                                              notice, "OK", "Cancel"),
      view(), false, false);
  // Without a dialog the pending link stays stored until the next notice or button press.
  if (!m_modalViewController) return;
  m_modalViewController->setDelegate(this);
  m_modalViewController->loadView();
}

void VTGlobalNavController::modalViewControllerButtonPressedWithId(VTModalViewController* controller,
                                                                   const std::string& buttonId) {
  lang::Ptr<VTGlobalNavController> self(this);
  // Only "button1" follows the pending link, pushing it from below; every other button just
  // dismisses.
  if (buttonId == "button1" && !m_pendingUrlString.empty()) {
    const platform::URL url = urlForLink(m_pendingUrlString);
    if (!url.empty()) pushViewOnTabAnimation(pageForURL(url), m_pendingTabId, VTNavAnimationFromBelow);
  }
  m_pendingTabId.clear();
  m_pendingUrlString.clear();
  // A press from a dialog that was already replaced does not close the current one.
  if (controller == m_modalViewController) VTModalViewController::letGo(m_modalViewController);
}

void VTGlobalNavController::facebookSessionRequiredPageRefreshWithUrl(const std::string& urlString) {
  if (!m_primaryViewController) return;
  const platform::URL url = urlForLink(urlString);
  if (url.empty()) return;
  // A new record, not the cached one, so the page is fetched again; clearing the cache keeps
  // pageForURL from returning stale data later.
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url, PAGE_PRIORITY, 0);
  VTFetchManager::sharedInstance()->clearUrlFromCache(url);
  // Replaces the top of the stack, so back still leads to the page before it.
  pushViewOnTabAnimationNoStackPush(page, "", VTNavAnimationNone, true);
}

void VTGlobalNavController::facebookSessionRequiredPageRefresh() {
  if (!m_primaryViewController || !m_primaryViewController->_currentUIDescription()) return;
  // Refreshes the page shown, using its absolute address.
  facebookSessionRequiredPageRefreshWithUrl(m_primaryViewController->_currentUIDescription()->_url().absoluteString());
}
