// The session's side of the client's interface: opening and closing it, challenge
// starts, and the address-book and location stand-ins.

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSessionDelegate.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/VTAchievementBuffer.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <io/Settings.h>
#include <lang/Exception.h>
#include <platform/application.h>
#include <platform/files.h>
#include <ui/Application.h>
#include <ui/ViewController.h>
#include <ui/Window.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Tab ids passed to activateVeltraUIOnTabId and on to the global nav controller.
const char* const KVTTabProfile = "profiletab";
const char* const KVTTabLeaderboard = "leaderboardtab";
const char* const KVTTabAchievements = "achievementstab";
const char* const KVTTabChallenges = "challengestab";

// Names of the io::Settings entries read below: the contacts file path and its send switch, and
// the location text and its send switch.
const char* const KVTSettingContactsFile = "contacts_file";
const char* const KVTSettingSendContacts = "send_contacts";
const char* const KVTSettingLocation = "location";
const char* const KVTSettingSendLocation = "send_location";

namespace {

using json = nlohmann::json;

// The largest contacts file that is read (a larger one gives none), and the most
// addresses taken from it.
const size_t MAX_CONTACTS_BYTES = 256 * 1024;
const size_t MAX_CONTACTS = 2000;

// Copies the lang::String by data and length, so embedded zero bytes are kept.
std::string setting(const char* name) {
  const lang::String value = io::Settings::instance().getString(name);
  return std::string(value.data(), size_t(value.length()));
}

// A switch that lets something leave the machine: off unless set to a true value; a
// value that is no boolean is off, after a log line that names the setting.
bool allowed(const char* name) {
  try {
    return io::Settings::instance().getBoolean(name, false);
  } catch (const lang::Exception&) {
    VTLog("[VTPrivateSession] the setting %s is not true or false: taken as false", name);
    return false;
  }
}

// "latitude,longitude" in degrees, within their ranges.
bool parseLocation(const std::string& text, double& latitude, double& longitude) {
  // Both parts must be whole numbers for strtod. For example, "51.5,-0.12" is accepted. "1 ,2"
  // fails because a space is left after the 1, "1,2,3" fails because ",3" is left in the second
  // part, "91,0" fails the range check and "nan,0" fails isfinite.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  char* end = nullptr;
  latitude = std::strtod(a.c_str(), &end);
  if (a.empty() || *end) return false;
  longitude = std::strtod(b.c_str(), &end);
  if (b.empty() || *end) return false;
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
         std::fabs(longitude) <= 180.0;
}

std::string trimmed(const std::string& s) {
  // Only spaces, tabs and carriage returns are trimmed, so lines ending in CRLF give clean
  // addresses.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// ---- Opening and closing ---------------------------------------------------------------

bool VTPrivateSession::activateVeltraUIOnTabId(const std::string& tabId) {
  // The status bar is hidden on every open, including when the interface is already up.
  if (platform::Application* application = platform::Application::shared()) application->setStatusBarHidden(true);
  VTTheming::sharedInstance()->setCurrentTheme(m_currentTheme);
  bool open;
  // A push URL is only used when the Challenges tab is opened. For other tabs it stays pending
  // until a later Challenges open or deactivateVeltraUI clears it.
  if (!m_pendingIncomingUrlString.empty() && tabId == KVTTabChallenges) {
    const std::string& pending = m_pendingIncomingUrlString;
    std::string path = pending;
    const size_t slashes = pending.find("//");
    if (slashes != std::string::npos && pending.find("//", slashes + 2) == std::string::npos) path = pending.substr(slashes + 2);
    const VTServiceConfig* config = VTServiceConfig::current();
    const std::string start = (config ? config->serviceBase() : std::string()) + path;
    VTLog("[VTPrivateSession] started from a push notification with URL string %s", start.c_str());
    m_pendingIncomingUrlString.clear();
    open = activateMainUIOnTabIdWithUrlString(KVTTabChallenges, start);
  } else {
    open = activateMainUIOnTabId(tabId);
  }
  // The location manager starts with the first open and does nothing on later ones.
  startLocationManager();
  return open;
}

namespace {

// Whether the theme lets a player leave the interface: every navigation bar has its close
// button.
bool themeHasNavigationBars() {
  // All four navigation bar skins must list an item whose id equals KVTNavButtonClose. One bar
  // without a close button, or without an items array, fails the whole theme.
  VTTheming* theming = VTTheming::sharedInstance();
  for (const char* bar : {KVTNavBarSkinGlobalPortrait, KVTNavBarSkinGlobalLandscape, KVTNavBarSkinBasicPortrait,
                          KVTNavBarSkinBasicLandscape}) {
    const nlohmann::json skin = theming->getSkinDescription(bar);
    if (!skin.is_object() || !skin.contains("items") || !skin["items"].is_array()) return false;
    bool close = false;
    for (const nlohmann::json& item : skin["items"])
      if (item.is_object() && item.value("id", nlohmann::json()) == KVTNavButtonClose) close = true;
    if (!close) return false;
  }
  return true;
}

}  // namespace

bool VTPrivateSession::activateMainUIOnTabIdWithUrlString(const std::string& tabId,
                                                         const std::optional<std::string>& urlString) {
  // Each call first turns workaround setting 2 from "YES" to "NO", even when the interface is
  // already open.
  const std::string* avoid = valueForWorkaroundSetting(2);
  if (avoid && *avoid == "YES") activateVeltraSettingValue(2, "NO");
  // An open interface is reported as opened without building a second root.
  if (m_rootViewController) return true;

  // Without a window, or with a theme that gives no way out, the interface would be a
  // screen the player cannot leave: it stays closed.
  ui::Window* window = getTopApplicationWindow();
  if (!window) {
    VTCheckFailed("[VTPrivateSession] application must have at least one UIWindow before launching Veltra");
    return false;
  }
  if (!themeHasNavigationBars()) {
    VTCheckFailed("[VTPrivateSession] the theme %s has no navigation bars with a close button: the interface stays closed",
                  m_currentTheme.c_str());
    return false;
  }
  lang::Ptr<VTGlobalNavController> root = VTGlobalNavController::initWithDefaultTabIdAndUrlString(tabId, urlString);
  // The root is held in m_rootViewController, which other methods test to see whether the
  // interface is open. The post manager starts before the view is added to the window.
  m_rootViewController = root.ptr();
  startPostManager();
  window->addSubview(root->view());
  return true;
}

// The session always uses the platform's first window, so dialogs, popups and the interface all
// share it.
ui::Window* VTPrivateSession::getTopApplicationWindow() const { return ui::Window::firstWindow(); }

ui::ViewController* VTPrivateSession::_rootViewController() const {
  // Gives null when no root is held or when the held object is not a view controller.
  return dynamic_cast<ui::ViewController*>(m_rootViewController.ptr());
}

void VTPrivateSession::set_rootViewController(ui::ViewController* controller) { m_rootViewController = controller; }

void VTPrivateSession::deactivateVeltraUI() {
  // The root is copied before the member is cleared, so it outlives its removal until releaseLater
  // frees it. Calls made meanwhile already see the interface as closed.
  lang::Ptr<lang::Object> root = m_rootViewController;
  m_rootViewController = nullptr;
  if (ui::ViewController* controller = dynamic_cast<ui::ViewController*>(root.ptr())) {
    if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
    // The close may come from inside one of the controller's own calls.
    ui::releaseLater(root);
  }
  ensureNotTopWindowDelegate();
  if (m_modalViewController) {
    VTModalViewController::letGo(m_modalViewController);
    const int state = m_dialogState;
    m_dialogState = VTDialogStateNone;
    // The dialog goes unanswered, as if declined: the game learns that its splash has
    // gone, and a challenge's result is posted in the background instead of being lost.
    if (state == VTDialogStateFullScreenSplash && m_delegate) m_delegate->splashScreenFinishedWithActivateVeltra(false);
    if (state == VTDialogStateChallengeResult || state == VTDialogStateChallengeResultOffline)
      postChallengeResultStartUi(m_pendingResult, false);
  }
  // A push that arrived while the interface was open but was never used is dropped here.
  m_pendingIncomingUrlString.clear();
  VTTheming::releaseSharedInstance();
  VTFetchManager::releaseSharedInstance();
  // The delegate hears of the close only after the root, any dialog and the shared instances have
  // been let go.
  if (m_delegate) m_delegate->veltraUiDeactivated();
}

void VTPrivateSession::ensureNotTopWindowDelegate() {
  const std::string* clear = valueForWorkaroundSetting(3);
  if (!clear || *clear != "YES") return;
  // The platform's windows have no delegate that could be left pointing at the client.
}

void VTPrivateSession::userWasLoggedOut() {
  // On logout, achievements still buffered for the old player are dropped.
  if (m_achievementBuffer) m_achievementBuffer->clearBuffer();
}

// ---- Challenges ----------------------------------------------------------------------------

platform::URL VTPrivateSession::startChallengeURLForChallengeId(const std::string& challengeId) const {
  const VTServiceConfig* config = VTServiceConfig::current();
  // The challenge id is appended to the query as given.
  const std::string text = (config ? config->serviceBase() : std::string()) + "challenge_start?challengeID=" + challengeId;
  const platform::URL url(text);
  if (url.empty() || !config) VTCheckFailed("[VTPrivateSession] postChallengeStartedWithId didn't get a URL from %s", text.c_str());
  return url;
}

platform::URL VTPrivateSession::notifyStartChallengeWithUrlString(const std::string& urlString) {
  // Both challengeID and gameConfigID must be in the URL's query. They are stored only once the
  // start URL is built, so a failed call leaves the previous challenge in the store.
  const json params = paramDictionaryFromUrlString(urlString);
  const std::string* id = VTJSONText(params, "challengeID");
  const std::string* config = VTJSONText(params, "gameConfigID");
  if (!id || !config) {
    VTCheckFailed("no challenge ID or game config at startChallengeWithUrlString %s", urlString.c_str());
    return platform::URL();
  }
  const platform::URL url = startChallengeURLForChallengeId(*id);
  if (url.empty()) {
    VTCheckFailed("No challenge URL back from startChallengeURLForChallengeId:");
    return url;
  }
  // postChallengeResultStartUi later reads the stored challenge id, and
  // notifyStartChallengeConfirmed reads the stored game config.
  json& store = VTDataStore::sharedInstance()->dictionary();
  store[VTDataStoreKeyChallengeId] = *id;
  store[VTDataStoreKeyChallengeConfig] = *config;
  VTDataStore::sharedInstance()->writeToFile();
  return url;
}

void VTPrivateSession::notifyStartChallengeConfirmed() {
  // The interface closes before the game hears of the challenge, so the delegate gets
  // veltraUiDeactivated before challengeStartedWithGameConfig.
  deactivateVeltraUI();
  if (!m_delegate) return;
  const json& store = VTDataStore::sharedInstance()->dictionary();
  const auto config = store.find(VTDataStoreKeyChallengeConfig);
  if (config == store.end() || !config->is_string()) {
    VTCheckFailed("no game config stored at notifyStartChallengeConfirmed");
    return;
  }
  m_delegate->challengeStartedWithGameConfig(config->get<std::string>());
}

// ---- Location and contacts -----------------------------------------------------------------

void VTPrivateSession::startLocationManager() {
  if (m_locationManagerStarted) return;
  // The flag is set before the setting is read, so a missing or bad location is not read again
  // during the session.
  m_locationManagerStarted = true;
  const std::string text = setting(KVTSettingLocation);
  double latitude = 0, longitude = 0;
  if (text.empty()) return;
  if (parseLocation(text, latitude, longitude))
    m_currentLocation = std::make_pair(latitude, longitude);
  else
    VTLog("[VTPrivateSession] the setting %s is not \"latitude,longitude\": no location", KVTSettingLocation);
}

bool VTPrivateSession::locationServicesAvailable() const {
  // Location counts as available only after startLocationManager has run and the send switch is
  // true, even when no location was parsed.
  return m_locationManagerStarted && allowed(KVTSettingSendLocation);
}

// Returns nothing unless the send switch is true and a contacts file is named.
std::vector<std::string> VTPrivateSession::getArrayOfAddressBookEmailAddresses() const {
  std::vector<std::string> addresses;
  if (!allowed(KVTSettingSendContacts)) return addresses;
  const std::string path = setting(KVTSettingContactsFile);
  if (path.empty()) return addresses;
  std::string text;
  // The read is capped at MAX_CONTACTS_BYTES, and EFBIG marks a file that was larger.
  const platform::FileRead read = platform::readFile(path, MAX_CONTACTS_BYTES, text);
  if (read.error == EFBIG) {
    // Read in part, its last line could be an address cut short.
    VTLog("[VTPrivateSession] the contacts file of the setting %s is larger than %zu bytes: no contacts",
          KVTSettingContactsFile, MAX_CONTACTS_BYTES);
    return addresses;
  }
  if (!read) {
    VTLog("[VTPrivateSession] the contacts file of the setting %s cannot be read", KVTSettingContactsFile);
    return addresses;
  }
  // Each line is trimmed, and empty lines or lines holding a control character or DEL are skipped.
  // For example, "a@x\r\n\n b@y" gives "a@x" and "b@y". Reading stops after MAX_CONTACTS
  // addresses.
  size_t start = 0;
  while (start < text.size() && addresses.size() < MAX_CONTACTS) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    bool printable = !line.empty();
    for (char c : line)
      if ((unsigned char)c < 0x20 || c == 0x7F) printable = false;
    if (printable) addresses.push_back(line);
    start = end + 1;
  }
  return addresses;
}
