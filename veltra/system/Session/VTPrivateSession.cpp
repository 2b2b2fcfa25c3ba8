// The client's session.

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/ServerData/VTAnalyticData.h>
#include <system/ServerData/VTDeviceToken.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/UI/ViewControllers/VTModalPopupController.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/UI/ViewControllers/VTWorkaroundController.h>
#include <system/VTAchievementBuffer.h>
#include <system/VTConfig.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <lang/Math.h>
#include <platform/device.h>
#include <platform/log.h>
#include <platform/runloop.h>

#include <openssl/evp.h>

#include <cstdio>

const char* const KVTFormFieldLatitude = "veltra-latitude";
const char* const KVTFormFieldLongitude = "veltra-longitude";
const char* const KVTFormFieldRememberMe = "_spring_security_remember_me";

namespace {

using json = nlohmann::json;

// Only ASCII letters change, so bytes of multi-byte UTF-8 characters pass through untouched;
// "AbC1" becomes "abc1".
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The format must take exactly one double; output longer than 511 characters is cut off. For
// example, printed("%4.4f", 1.5) gives "1.5000".
std::string printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

lang::Ptr<VTPrivateSession> VTPrivateSession::sm_instance;

// The session is made on first request; the constructor reads the data store, writes the clock and
// starts the minute timer.
VTPrivateSession* VTPrivateSession::sharedInstance() {
  if (!sm_instance) sm_instance = new VTPrivateSession();
  return sm_instance;
}

// Only the static holder is cleared; the next sharedInstance builds a fresh session that reads the
// store again.
void VTPrivateSession::releaseSharedInstance() { sm_instance = nullptr; }

VTPrivateSession::VTPrivateSession() {
  // Without a configuration there is no Facebook session, and addHeadersToURLRequest then never
  // adds the Facebook fields.
  if (const VTServiceConfig* config = VTServiceConfig::current())
    m_facebookSession.reset(new platform::FacebookSession(config->facebookKey, config->serviceBase() + KVTEndpointFacebookActivate, this));
  const json& store = VTDataStore::sharedInstance()->dictionary();
  const auto minutes = store.find(VTDataStoreKeyCurrentSessionMinutes);
  // The previous run's minute count is taken only when it is stored as a number.
  if (minutes != store.end() && minutes->is_number()) m_lastSessionMinutes = VTJSONInt(*minutes);
  const auto last = store.find(VTDataStoreKeyLastSessionInterval);
  if (last != store.end() && last->is_number())
    m_minsSinceLastSession = lang::Math::saturateToInt((platform::RunLoop::main().wallTime() - last->get<double>()) / 60.0);

  // This must follow the two reads above, because it overwrites the stored minutes with 0 and the
  // stamp with the current time. Minute 0 posts no analytics.
  clockSessionMinutes(0);
  // The callback captures this, so the destructor invalidates the timer before the session's
  // members go.
  m_everyMinuteTimer = platform::RunLoop::main().scheduleTimer(VTConfig::SESSION_CLOCK_INTERVAL, true, [this] { everyMinuteMethod(); });
  m_achievementBuffer = new VTAchievementBuffer();
}

VTPrivateSession::~VTPrivateSession() {
  // Stops the minute callback, which would otherwise run on a destroyed session.
  if (m_everyMinuteTimer) m_everyMinuteTimer->invalidate();
  // Popups and the dialog may outlive their holder in their animations' hands.
  for (const lang::Ptr<VTModalPopupController>& popup : m_popups) popup->setObserver(nullptr);
  for (const lang::Ptr<VTWorkaroundController>& detour : m_detours) detour->abandon();
  if (m_modalViewController) m_modalViewController->setDelegate(nullptr);
}

void VTPrivateSession::sessionActivatedWithAppIDDelegateVersionThemeSecretKey(const std::string& appId, VeltraSessionDelegate* delegate,
                                                                              double version, const std::string& theme,
                                                                              const std::string& secretKey) {
  m_delegate = delegate;
  m_appId = appId;
  m_version = version;
  m_secretKey = secretKey;
  // Clearing m_secret makes requestDigest compute the digest again from the new appId and
  // secretKey on its next call.
  m_secret.clear();  // the digest covers the identity: made again for the new one
  // From here on, the log masks the application secret.
  platform::addLogSecret(secretKey);

  VTLog("*** appId %s version %f theme %s veltra %s ***", appId.c_str(), version, theme.c_str(), VTConfig::CLIENT_VERSION);
  m_currentTheme = theme;

  json& store = VTDataStore::sharedInstance()->dictionary();
  // The first-run mark is written only when it is absent and the launch did not bring a pending
  // incoming URL.
  if (!store.contains(VTDataStoreKeyFirstRun) && m_pendingIncomingUrlString.empty()) {
    store[VTDataStoreKeyFirstRun] = "YES";
    VTDataStore::sharedInstance()->writeToFile();
  }

  VTLog("[VTPrivateSession] registerForRemoteNotificationTypes not supported on this device");
  startPostManager();
}

// ---- Headers and signatures ---------------------------------------------------------------

std::string VTPrivateSession::hexHashForString(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // MD5 yields 16 bytes, so the result is 32 hexadecimal digits.
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static const char* const HEX = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first, so byte 0xA7 becomes "A7".
    hex += HEX[digest[i] >> 4];
    hex += HEX[digest[i] & 15];
  }
  return hex;
}

const std::string& VTPrivateSession::requestDigest() {
  if (m_secret.empty()) {
    const VTServiceConfig* config = VTServiceConfig::current();
    // The order is device identifier, appId, secret key, product name, key text; without a
    // configuration the last two add nothing.
    const std::string joined = platform::device().uniqueIdentifier + m_appId + m_secretKey +
                               (config ? config->productName + config->keyText : std::string());
    // Both the input and the hex are lower-cased, so input case does not change the digest and the
    // result is 32 lower-case digits.
    m_secret = lower(hexHashForString(lower(joined)));
    // The finished digest is masked in the log like the secret key.
    platform::addLogSecret(m_secret);
  }
  return m_secret;
}

std::string VTPrivateSession::signatureForValueText(const std::string& valueText) const {
  const VTServiceConfig* config = VTServiceConfig::current();
  // This uses the digest's recipe with valueText in place of the device identifier. Nothing is
  // cached: each call hashes again.
  const std::string joined = valueText + m_appId + m_secretKey + (config ? config->productName + config->keyText : std::string());
  return lower(hexHashForString(lower(joined)));
}

void VTPrivateSession::addHeadersToURLRequest(platform::URLRequest* request) {
  if (!request) {
    VTCheckFailed("[VTPrivateSession] no request supplied to addHeadersToURLRequest");
    return;
  }
  // The identity, the digest and the cookies are the service's: no other host sees them.
  const VTServiceConfig* config = VTServiceConfig::current();
  // Origins compare scheme, host and port, so a request to another port of the same host gets no
  // fields. Without a configuration no request gets them.
  if (!config || request->url.origin() != platform::URL(config->serviceBase()).origin()) return;
  request->setValueForHTTPHeaderField(m_appId, "x-veltra-appid");
  request->setValueForHTTPHeaderField(platform::device().uniqueIdentifier, "x-veltra-udid");
  request->setValueForHTTPHeaderField(requestDigest(), "x-veltra-secret");
  // Four decimals always: version 1.2 is sent as "1.2000".
  request->setValueForHTTPHeaderField(printed("%4.4f", m_version), "x-veltra-appversion");
  request->setValueForHTTPHeaderField(VTConfig::CLIENT_VERSION, "x-veltra-veltraversion");
  // The Facebook key and secret are added only after a resume, and only while the session reports
  // itself connected.
  if (m_facebookSessionResumed && m_facebookSession && m_facebookSession->isConnected()) {
    request->setValueForHTTPHeaderField(m_facebookSession->sessionKey(), "x-veltra-fbkey");
    request->setValueForHTTPHeaderField(m_facebookSession->sessionSecret(), "x-veltra-fbsecret");
  }
}

// ---- Numbered settings --------------------------------------------------------------------

const std::string* VTPrivateSession::valueForWorkaroundSetting(int number) const {
  const auto it = m_veltraWorkaroundSettings.find(number);
  // Null when the number was never stored; the pointer stays valid while the entry stays in the
  // map, since std::map insertions do not move elements.
  return it == m_veltraWorkaroundSettings.end() ? nullptr : &it->second;
}

void VTPrivateSession::activateVeltraSettingValue(int number, const std::string& value) {
  m_veltraWorkaroundSettings[number] = value;
  // Nothing restarts when no post manager exists yet.
  if (number == 2 && value == "NO" && m_postManager) m_postManager->startPosting();
}

int VTPrivateSession::currentDeviceOrientation() const {
  // A lock of 0 means follow the device, which here always answers 1.
  return m_deviceOrientationLock != 0 ? m_deviceOrientationLock : 1;
}

int VTPrivateSession::currentInterfaceOrientation() const {
  const int device = currentDeviceOrientation();
  // Only 3 and 4 pass through; any other value, 2 for example, becomes 1.
  return device == 3 || device == 4 ? device : 1;
}

ui::AffineTransform VTPrivateSession::workaroundTransformForCurrentDeviceOrientation() const {
  const float quarter = 3.14159265f / 2.f;
  // Orientations other than 3 and 4, including 2, get the identity transform.
  switch (currentDeviceOrientation()) {
    case 3:
      return ui::AffineTransform::rotation(quarter).then(ui::AffineTransform::translation(-80.f, 80.f));
    case 4:
      return ui::AffineTransform::rotation(-quarter).then(ui::AffineTransform::translation(-80.f, 80.f));
    default:
      return ui::AffineTransform();
  }
}

bool VTPrivateSession::is2dotXOSVersion() const {
  const std::string& version = platform::device().systemVersion;
  // The text before the first "." is compared; with no "." the whole string is used. "2.2.1" and
  // "2" count, "12.0" does not.
  return version.substr(0, version.find('.')) == "2";
}

// ---- Clock and analytics ------------------------------------------------------------------

void VTPrivateSession::everyMinuteMethod() {
  // The count still advances while setting 2 is "YES"; only the analytics and the store write are
  // skipped.
  ++m_currentSessionMinutes;
  const std::string* avoid = valueForWorkaroundSetting(2);
  if (avoid && *avoid == "YES") return;
  clockSessionMinutes(m_currentSessionMinutes);
}

void VTPrivateSession::clockSessionMinutes(int minutes) {
  // Analytics go out once per session, on the first call with a positive count. The flag is set
  // even when postAnalyticData failed its check.
  if (!m_analyticsHaveBeenPosted && minutes > 0) {
    postAnalyticData();
    m_analyticsHaveBeenPosted = true;
  }
  json& store = VTDataStore::sharedInstance()->dictionary();
  store[VTDataStoreKeyCurrentSessionMinutes] = minutes;
  // The next run's constructor reads this stamp to work out the minutes since the last session.
  store[VTDataStoreKeyLastSessionInterval] = platform::RunLoop::main().wallTime();
  VTDataStore::sharedInstance()->writeToFile();
}

void VTPrivateSession::postAnalyticData() {
  // The queue is made first, so analytics can go out before the session is activated, as long as a
  // configuration exists.
  startPostManager();
  const VTServiceConfig* config = VTServiceConfig::current();
  if (!m_postManager || !config) {
    VTCheckFailed("[VTPrivateSession] no post manager in postAnalyticData");
    return;
  }
  lang::Ptr<VTAnalyticData> analytics = new VTAnalyticData();
  analytics->populateWithCurrentData();
  analytics->set_url(platform::URL(config->serviceBase() + KVTEndpointAnalytics));
  m_postManager->scheduleDataForPost(analytics);
}

// ---- Posts --------------------------------------------------------------------------------

void VTPrivateSession::startPostManager() {
  // Without a configuration no manager is made; each caller checks m_postManager afterwards.
  if (m_postManager || !VTServiceConfig::current()) return;
  m_postManager = new VTAsyncPostManager();
  m_postManager->startPosting();
}

void VTPrivateSession::uiHasBeenActivated() {
  startPostManager();
  if (!m_postManager) return;
  // The order matters: the cookie is looked for before the stored posts are retried, and posting
  // starts after that.
  m_postManager->searchStorageForCookie();
  m_postManager->retryAllPosts();
  m_postManager->startPosting();
}

void VTPrivateSession::postDeviceTokenWithSuccess(const std::string* token, bool success) {
  startPostManager();
  const VTServiceConfig* config = VTServiceConfig::current();
  if (!m_postManager || !config) {
    VTCheckFailed("[VTPrivateSession] no post manager in postDeviceToken");
    return;
  }
  // A null token is treated as a failure, so it posts to the push-off endpoint with an empty
  // record.
  if (success && token) {
    lang::Ptr<VTDeviceToken> record = new VTDeviceToken(token);
    record->set_url(platform::URL(config->serviceBase() + KVTEndpointDeviceToken));
    VTLog("[VTPrivateSession] posting for push with url %s", record->_url().absoluteString().c_str());
    m_postManager->scheduleDataForPost(record);
  } else {
    lang::Ptr<VTDeviceToken> record = new VTDeviceToken(nullptr);
    record->set_url(platform::URL(config->serviceBase() + KVTEndpointPushOff));
    VTLog("[VTPrivateSession] posting for push turned off with %s", record->_url().absoluteString().c_str());
    m_postManager->scheduleDataForPost(record);
  }
}

void VTPrivateSession::postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId,
                                                                         bool lowestValFirst) {
  // An empty identifier never reaches the achievement buffer.
  if (leaderboardId.empty()) {
    VTCheckFailed("[VTPrivateSession] no leaderboard ID supplied in postLeaderboardResult:");
    return;
  }
  m_achievementBuffer->postLeaderboardResultForLeaderboardIdLowestValFirst(value, leaderboardId, lowestValFirst);
}

void VTPrivateSession::postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                                          const std::string& description, bool alwaysPopup) {
  if (achievementId.empty()) {
    VTCheckFailed("[VTPrivateSession] no achievement ID supplied in postAchievement:");
    return;
  }
  m_achievementBuffer->postAchievementWasObtainedWithDescriptionAlwaysPopup(achievementId, obtained, description, alwaysPopup);
}

// ---- Forms --------------------------------------------------------------------------------

std::string VTPrivateSession::urlEncodedDictionary(const json* dictionary) const {
  // Null or non-object input gives the empty string.
  if (!dictionary || !dictionary->is_object()) {
    VTCheckFailed("[VTPrivateSession] no dictionary in urlEncodedDictionary");
    return std::string();
  }
  std::string encoded;
  for (auto it = dictionary->begin(); it != dictionary->end(); ++it) {
    std::string value;
    // Keys come in the order the object iterates, which is sorted by key for the default
    // nlohmann::json. Booleans, nulls, arrays and objects are skipped.
    if (it.value().is_string())
      value = it.value().get<std::string>();
    else if (it.value().is_number())
      value = printed("%f", double(float(it.value().get<double>())));
    else
      continue;
    // The separator goes only between written pairs, so skipped entries leave no stray "&".
    if (!encoded.empty()) encoded += "&";
    // Every reserved byte is escaped, "&", "=" and "+" too: a value cannot add a field.
    encoded += platform::URL::percentEncode(it.key()) + "=" + platform::URL::percentEncode(value);
  }
  return encoded;
}

void VTPrivateSession::addCommonFieldsToFormModel(json* formModel) const {
  if (!formModel) return;
  // Any non-object value is discarded and replaced by an empty object before the fields are added.
  if (!formModel->is_object()) *formModel = json::object();
  // Coordinates are rounded through float, so a latitude of 51.50735 is stored as about 51.507351.
  if (locationServicesAvailable() && m_currentLocation) {
    (*formModel)[KVTFormFieldLatitude] = double(float(m_currentLocation->first));
    (*formModel)[KVTFormFieldLongitude] = double(float(m_currentLocation->second));
  } else {
    (*formModel)[KVTFormFieldLatitude] = "unavailable";
    (*formModel)[KVTFormFieldLongitude] = "unavailable";
  }
  (*formModel)[KVTFormFieldRememberMe] = "true";
}

json VTPrivateSession::paramDictionaryFromUrlString(const std::string& urlString) const {
  const size_t question = urlString.find('?');
  // A text without "?" gives null, not an empty object.
  if (question == std::string::npos) return json();
  json params = json::object();
  const std::string query = urlString.substr(question + 1);
  size_t start = 0;
  // Using <= keeps the last part after the final "&". "a=1&b=2=3&c" gives {"a":"1"}. Values are
  // not percent-decoded, and a later duplicate key overwrites an earlier one.
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    const std::string part = query.substr(start, amp - start);
    const size_t eq = part.find('=');
    // Exactly one "=" makes a pair; no "=" gives no value to store, more than one is skipped.
    if (eq != std::string::npos && part.find('=', eq + 1) == std::string::npos) params[part.substr(0, eq)] = part.substr(eq + 1);
    start = amp + 1;
  }
  // A query that yields no pair also gives null, like a text without a query.
  return params.empty() ? json() : params;
}

// ---- Application forwards -----------------------------------------------------------------

bool VTPrivateSession::applicationDidFinishLaunchingWithOptions(const json& launchOptions) {
  VTLog("[VTPrivateSession] didFinishLaunchingWithOptions 02: %s", VTDumpJSON(launchOptions).c_str());
  // Options that are not an object are ignored, and launching still reports success.
  if (!launchOptions.is_object()) return true;
  if (const json* remote = VTJSONMember(launchOptions, "UIApplicationLaunchOptionsRemoteNotificationKey")) {
    if (const std::string* href = VTJSONText(*remote, "href"))
      m_pendingIncomingUrlString = *href;
    else
      VTCheckFailed("[VTPrivateSession] didn't get an incoming href for the push");
  }
  // The launch URL is checked after the push href, so it replaces the href when both are present.
  if (const std::string* url = VTJSONText(launchOptions, "UIApplicationLaunchOptionsURLKey")) {
    const platform::URL launchURL(*url);
    // An unparseable launch URL leaves any href taken from the push in place.
    if (!launchURL.empty()) m_pendingIncomingUrlString = launchURL.absoluteString();
  }
  return true;
}

void VTPrivateSession::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
  VTLog("[VTPrivateSession] didRegisterForRemoteNotificationsWithDeviceToken (%zu bytes)", deviceToken.size());
  postDeviceTokenWithSuccess(&deviceToken, true);
}

void VTPrivateSession::applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription) {
  VTLog("[VTPrivateSession] didFailToRegisterForRemoteNotificationsWithError %s", errorDescription.c_str());
  // A failed registration posts the push-off record, as postDeviceTokenWithSuccess routes a null
  // token.
  postDeviceTokenWithSuccess(nullptr, false);
}

void VTPrivateSession::TEST_deleteVeltraUserData() {
  // Every stored key is dropped, the first-run mark and the session clock included, and the empty
  // store is written at once.
  VTDataStore::sharedInstance()->dictionary() = json::object();
  VTDataStore::sharedInstance()->writeToFile();
}
