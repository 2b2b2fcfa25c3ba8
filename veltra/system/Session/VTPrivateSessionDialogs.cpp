// The session's dialogs (the splash screens and the challenge results) with their
// states, its popup notices, the results of challenges, the Facebook session's flows,
// and the push that arrives while the game runs.

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/ServerData/VTNullPost.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VTSessionFacebookObserver.h>
#include <system/Session/VeltraSessionDelegate.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>
#include <system/UI/ViewControllers/VTModalPopupController.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/UI/ViewControllers/VTWorkaroundController.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/reachability.h>
#include <ui/Application.h>
#include <ui/ViewController.h>
#include <ui/Window.h>

#include <algorithm>
#include <cstdio>

namespace {

using json = nlohmann::json;

// The single permission asked for by displayFacebookPermissionsDialog.
const char* const FACEBOOK_PERMISSION = "publish_stream";

// Formats one double through snprintf into a 512-byte buffer, so longer output is cut off. With
// "%f", 2.5 gives "2.500000", six decimals, which is the exact text postChallengeResultStartUi
// sends and signs.
std::string printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The text stored under key in the data store, or "".
std::string storedText(const char* key) {
  // A missing key and a non-string value both give "", so callers test empty() for both.
  const json& store = VTDataStore::sharedInstance()->dictionary();
  const auto it = store.find(key);
  return it != store.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The data store is written to its file on every call, so each Facebook permission answer persists
// at once.
void storeText(const char* key, const std::string& value) {
  VTDataStore::sharedInstance()->dictionary()[key] = value;
  VTDataStore::sharedInstance()->writeToFile();
}

}  // namespace

// ---- Dialogs -------------------------------------------------------------------------------

namespace {

// Shows page as the session's dialog over the first window; null, after a failed check,
// when there is no window or the page cannot be shown.
lang::Ptr<VTModalViewController> showDialog(VTPrivateSession* session, VTUIDescription* page, bool fullScreen) {
  ui::Window* window = session->getTopApplicationWindow();
  if (!window) {
    VTCheckFailed("[VTPrivateSession] application must have at least one UIWindow before showing a dialog");
    return nullptr;
  }
  // Workarounds are always on for dialogs; only the full-screen flag varies between callers.
  lang::Ptr<VTModalViewController> dialog =
      VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(page, window, true, fullScreen);
  if (!dialog) return nullptr;
  // Setting the session as delegate is what routes every button press to
  // modalViewControllerButtonPressedWithId.
  dialog->setDelegate(session);
  return dialog;
}

}  // namespace

// The theme is set before the page is built so the splash uses the session's current theme. The
// state is set before the dialog is shown so the button handler can tell a full-screen splash from
// other dialogs.
void VTPrivateSession::activateFullScreenSplashDialog() {
  VTTheming::sharedInstance()->setCurrentTheme(m_currentTheme);
  m_dialogState = VTDialogStateFullScreenSplash;
  const int device = currentDeviceOrientation();
  lang::Ptr<VTUIDescription> page = VTTheming::sharedInstance()->uiDescriptionForFullScreenSplashAsLandscape(device == 3 || device == 4);
  m_modalViewController = showDialog(this, page, true);
  if (m_modalViewController) {
    m_modalViewController->loadView();
    return;
  }
  // A splash that cannot be shown is declined: the game does not wait for it.
  m_dialogState = VTDialogStateNone;
  if (m_delegate) m_delegate->splashScreenFinishedWithActivateVeltra(false);
}

// Unlike the full-screen splash, a failed splash only resets the state and tells the delegate
// nothing.
void VTPrivateSession::activateSplashDialog() {
  VTTheming::sharedInstance()->setCurrentTheme(m_currentTheme);
  m_dialogState = VTDialogStateSplash;
  m_modalViewController = showDialog(this, VTTheming::sharedInstance()->uiDescriptionForSplashDialog(), false);
  if (m_modalViewController)
    m_modalViewController->loadView();
  else
    m_dialogState = VTDialogStateNone;
}

// Only buttons from the dialog this session currently holds are acted on. The dialog is released
// first, so a handler below can show a new dialog into m_modalViewController without it being
// cleared afterwards.
void VTPrivateSession::modalViewControllerButtonPressedWithId(VTModalViewController* controller, const std::string& buttonId) {
  // Only the dialog on screen answers; one that was replaced has nothing to say.
  if (!controller || controller != m_modalViewController.ptr()) return;
  VTModalViewController::letGo(m_modalViewController);
  // With the interface closed, the window-delegate step of workaround setting 3 runs here, as it
  // does in deactivateVeltraUI.
  if (!m_rootViewController) ensureNotTopWindowDelegate();

  // The state is copied before it is reset, because the switch must act on the dialog that was
  // answered.
  const int state = m_dialogState;
  // The dialog has ended. The offline notice, when it was shown as such, keeps its state:
  // nothing acts on a stale state, as only the dialog on screen answers (above) and every
  // dialog sets its own state when it is shown.
  if (state != VTDialogStateChallengeResultOffline) m_dialogState = VTDialogStateNone;
  // For example, a ChallengeResult dialog answered with "button1" posts the result by opening the
  // Challenges tab. Any other id is handled as in the offline case: the result is posted in the
  // background and the delegate hears that the interface is down.
  switch (state) {
    case VTDialogStateNone:
      VTCheckFailed("[VTPrivateSession] idle dialog state at buttonPressedWithId");
      break;
    // Only "okbutton" opens the interface, on the profile tab; any other id ends the session
    // through sessionDeactivated.
    case VTDialogStateSplash:
      if (buttonId == "okbutton")
        activateVeltraUIOnTabId(KVTTabProfile);
      else
        sessionDeactivated();
      break;
    case VTDialogStateFullScreenSplash:
      if (m_delegate) m_delegate->splashScreenFinishedWithActivateVeltra(buttonId == "okbutton");
      break;
    case VTDialogStateChallengeResult:
      if (buttonId == "button1") {
        postChallengeResultStartUi(m_pendingResult, true);
        break;
      }
      // Not now: as without a connection.
      // fall through
    case VTDialogStateChallengeResultOffline:
      postChallengeResultStartUi(m_pendingResult, false);
      if (m_delegate) m_delegate->veltraUiDeactivated();
      break;
    default:
      break;
  }
}

// ---- Popups --------------------------------------------------------------------------------

void VTPrivateSession::presentPopupNotificationWithTitleAndBody(const std::string& title, const std::string& body) {
  if (m_popupPresenter) {
    m_popupPresenter(title, body);
    return;
  }
  VTTheming::sharedInstance()->setCurrentTheme(m_currentTheme);
  lang::Ptr<VTUIDescription> page = VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody(title, body);
  ui::Window* window = getTopApplicationWindow();
  if (!window) {
    VTCheckFailed("[VTPrivateSession] application must have at least one UIWindow before showing a popup");
    return;
  }
  // Whenever workaround setting 1 has any value, the popup is shown through a detour controller.
  // Finished detours are dropped before the new one is kept, so m_detours never holds more than
  // the finished ones plus those still on screen.
  if (valueForWorkaroundSetting(1)) {
    // The detour keeps itself until its popup has gone; the session lets go of those
    // still on screen when it ends.
    m_detours.erase(std::remove_if(m_detours.begin(), m_detours.end(),
                                   [](const lang::Ptr<VTWorkaroundController>& d) { return !d->inFlight(); }),
                    m_detours.end());
    lang::Ptr<VTWorkaroundController> detour =
        VTWorkaroundController::initWithParentViewUiDescriptionWorkaroundsObserver(window, page, true, this);
    if (!detour) return;
    m_detours.push_back(detour);
    detour->loadView();
    return;
  }
  // Ordinary popups stay in m_popups until modalPopupFinished removes them.
  lang::Ptr<VTModalPopupController> popup =
      VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(page, window, true, this);
  if (!popup) return;
  m_popups.push_back(popup);
  popup->loadView();
}

// An empty function brings the built-in popups back, because
// presentPopupNotificationWithTitleAndBody tests it as a boolean.
void VTPrivateSession::setPopupPresenter(std::function<void(const std::string&, const std::string&)> presenter) {
  m_popupPresenter = std::move(presenter);
}

// A popup not found in m_popups is ignored. The local reference keeps the controller alive after
// it is erased, and releaseLater frees it afterwards, since this call can come from inside the
// popup itself.
void VTPrivateSession::modalPopupFinished(VTModalPopupController* popup) {
  const auto it = std::find_if(m_popups.begin(), m_popups.end(),
                               [popup](const lang::Ptr<VTModalPopupController>& p) { return p.ptr() == popup; });
  if (it == m_popups.end()) return;
  lang::Ptr<VTModalPopupController> held = *it;
  m_popups.erase(it);
  ui::releaseLater(held.ptr());
}

// ---- Challenge results ---------------------------------------------------------------------

void VTPrivateSession::postChallengeResultForLastChallengeWithVeltraDialog(double result, bool withVeltraDialog) {
  // A result can only be posted against a challenge stored by notifyStartChallengeWithUrlString.
  if (storedText(VTDataStoreKeyChallengeId).empty()) {
    VTCheckFailed("[VTPrivateSession] postChallengeResultForLastChallenge no saved challenge ID");
    return;
  }
  // The result is kept because the dialog's answer, or a later deactivateVeltraUI, posts it.
  m_pendingResult = result;
  if (!withVeltraDialog) {
    postChallengeResultStartUi(m_pendingResult, false);
    return;
  }
  VTTheming* theming = VTTheming::sharedInstance();
  theming->setCurrentTheme(m_currentTheme);
  lang::Ptr<VTUIDescription> page;
  // Reachability picks the dialog. When the network can be reached, a Yes/No question is shown;
  // when it cannot, a one-button notice is shown, and its OK still posts in the background.
  if (platform::Reachability::shared().currentReachabilityStatus() != platform::NetworkStatus::NotReachable) {
    m_dialogState = VTDialogStateChallengeResult;
    page = theming->uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2(
        "Challenge Results", "You have completed a challenge. Would you like to view the results?", "Yes", "No");
  } else {
    m_dialogState = VTDialogStateChallengeResultOffline;
    page = theming->uiDescriptionForOneButtonDialogWithTitleBodyButton1(
        "Challenge Results",
        "Thank you for completing the challenge. Please start this game again when you have an Internet connection in "
        "order to post your results.",
        "OK");
  }
  m_modalViewController = showDialog(this, page, false);
  if (m_modalViewController) {
    m_modalViewController->loadView();
    return;
  }
  // Without a dialog the result still goes, in the background.
  m_dialogState = VTDialogStateNone;
  postChallengeResultStartUi(m_pendingResult, false);
}

// Builds the result URL. For example, with challenge id "42" and result 3.5 it is the service base
// + KVTEndpointChallengeResult + "?challengeID=42&result=3.500000&sig=", followed by the signature
// of "3.500000", the same text that is sent.
void VTPrivateSession::postChallengeResultStartUi(double result, bool startUi) {
  const std::string challengeId = storedText(VTDataStoreKeyChallengeId);
  const VTServiceConfig* config = VTServiceConfig::current();
  if (challengeId.empty() || !config) {
    VTCheckFailed("[VTPrivateSession] no saved challenge ID on postChallengeResult");
    return;
  }
  const std::string valueText = printed("%f", result);
  const std::string text = config->serviceBase() + KVTEndpointChallengeResult + "?challengeID=" + challengeId +
                           "&result=" + valueText + "&sig=" + signatureForValueText(valueText);
  // With startUi, the URL becomes the Challenges tab's start page.
  if (startUi) {
    activateMainUIOnTabIdWithUrlString(KVTTabChallenges, text);
    return;
  }
  const platform::URL url(text);
  if (url.empty()) {
    VTCheckFailed("[VTPrivateSession] postChallengeResult didn't get a URL from %s", text.c_str());
    return;
  }
  // The post manager is started on demand, so a background post works while the interface is
  // closed.
  startPostManager();
  if (m_postManager) m_postManager->scheduleDataForPost(lang::Ptr<VTNullPost>(new VTNullPost(url)));
}

// ---- Facebook ------------------------------------------------------------------------------

void VTPrivateSession::displayFacebookLoginDialog() {
  // "NO" is stored before login so that sessionDidLogin asks for the permission next. The asked
  // flag makes the end of the flow refresh the page.
  storeText(VTDataStoreKeyFBPermission, "NO");
  if (m_facebookSession) m_facebookSession->showLoginDialog();
  m_userWasAskedForFacebookInput = true;
}

void VTPrivateSession::displayFacebookPermissionsDialog() {
  // The session is the dialog's delegate, so the answer arrives at dialogDidSucceed or
  // dialogDidCancel.
  if (m_facebookSession) m_facebookSession->showPermissionDialog(FACEBOOK_PERMISSION, this);
  m_userWasAskedForFacebookInput = true;
}

// After logout, the delegate reloads the Facebook settings page with logout=1 when a config
// exists.
void VTPrivateSession::logoutFromFacebook() {
  if (m_facebookSession) m_facebookSession->logout();
  const VTServiceConfig* config = VTServiceConfig::current();
  if (m_facebookDelegate && config)
    m_facebookDelegate->facebookSessionRequiredPageRefreshWithUrl(config->serviceBase() + "facebook_settings.vuid?logout=1");
}

bool VTPrivateSession::attemptFacebookSession() {
  // Resuming is tried on each call until it succeeds once. After that, true is returned without
  // asking the Facebook session again.
  if (!m_facebookSessionResumed && m_facebookSession) m_facebookSessionResumed = m_facebookSession->resume();
  return m_facebookSessionResumed;
}

namespace {

// The page refresh that ends a question the player was asked.
void refreshAfterQuestion(bool& asked, VTSessionFacebookObserver* observer) {
  // The refresh happens at most once per question, because the flag is cleared before the observer
  // is told.
  if (!asked) return;
  asked = false;
  if (observer) observer->facebookSessionRequiredPageRefresh();
}

}  // namespace

void VTPrivateSession::sessionDidLogin() {
  const std::string permission = storedText(VTDataStoreKeyFBPermission);
  // A stored "NO" or no stored answer leads straight on to the permission dialog. The asked flag
  // stays set, so the page refreshes only once that dialog is answered.
  if (permission.empty() || permission == "NO")
    displayFacebookPermissionsDialog();
  else
    refreshAfterQuestion(m_userWasAskedForFacebookInput, m_facebookDelegate);
}

void VTPrivateSession::sessionDidNotLogin() { refreshAfterQuestion(m_userWasAskedForFacebookInput, m_facebookDelegate); }

// A logout always refreshes the page, whether or not the player was asked anything.
void VTPrivateSession::sessionDidLogout() {
  if (m_facebookDelegate) m_facebookDelegate->facebookSessionRequiredPageRefresh();
}

void VTPrivateSession::dialogDidSucceed() {
  storeText(VTDataStoreKeyFBPermission, "YES");
  refreshAfterQuestion(m_userWasAskedForFacebookInput, m_facebookDelegate);
}

void VTPrivateSession::dialogDidCancel() {
  storeText(VTDataStoreKeyFBPermission, "NO");
  refreshAfterQuestion(m_userWasAskedForFacebookInput, m_facebookDelegate);
}

// ---- A push while the game runs ------------------------------------------------------------

void VTPrivateSession::applicationDidReceiveRemoteNotification(const json& payload) {
  VTLog("[VTPrivateSession] didReceiveRemoteNotification %s", VTDumpJSON(payload).c_str());
  VTGlobalNavController* nav = dynamic_cast<VTGlobalNavController*>(_rootViewController());
  // With the interface closed, only a generic popup is shown and the payload's link is not used.
  if (!m_rootViewController) {
    presentPopupNotificationWithTitleAndBody("Incoming Challenge", "Please open Veltra for more information");
    return;
  }
  // A root that is not a global nav controller ignores the push.
  if (!nav) return;
  const std::string* href = VTJSONText(payload, "href");
  const json* aps = VTJSONMember(payload, "aps");
  const std::string* alert = aps ? VTJSONText(*aps, "alert") : nullptr;
  if (!href || !alert) {
    VTCheckFailed("[VTPrivateSession] need a url and message in the incoming push in didReceiveRemoteNotification [%s][%s]",
                  href ? href->c_str() : "", alert ? alert->c_str() : "");
    return;
  }
  const VTServiceConfig* config = VTServiceConfig::current();
  // The notice opens the service base + href on the Challenges tab; without a config, href alone
  // is used.
  nav->displayIncomingPushNoticeWithUrlStringOnTab(*alert, (config ? config->serviceBase() : std::string()) + *href,
                                                   KVTTabChallenges);
}
