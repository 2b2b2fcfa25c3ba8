// The client's session: the game's identity towards the service, the session clock and
// the analytics of a run, the numbered settings, the headers and signatures every
// request needs, the post queue and the achievement buffer. One per process, created on
// first use. Main thread.
//
// Secrets: the application secret and the request digest are kept here and put only
// into digests and the "x-veltra-secret" field; the log masks both.
#ifndef VELTRA_SYSTEM_SESSION_VTPRIVATESESSION_H
#define VELTRA_SYSTEM_SESSION_VTPRIVATESESSION_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <platform/runloop.h>
#include <ui/Geometry.h>
#include <platform/urlconnection.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

class VTAchievementBuffer;
class VTAsyncPostManager;
class VeltraSessionDelegate;

extern const char* const KVTFormFieldLatitude;    // "veltra-latitude"
extern const char* const KVTFormFieldLongitude;   // "veltra-longitude"
extern const char* const KVTFormFieldRememberMe;  // "_spring_security_remember_me"

class VTPrivateSession : public lang::Object {
 public:
  /// The session, created on first use: it reads the previous run's clock from the data
  /// store, starts the session clock (a repeating 60 s timer on the main run loop) and
  /// makes the achievement buffer. Needs the client's configuration (VTServiceConfig).
  static VTPrivateSession* sharedInstance();
  /// Stops the clock and lets the session, its post queue and buffer go. The client
  /// itself never calls it.
  static void releaseSharedInstance();

  /// Starts the session for the game: identity, version, theme; the first-run mark; push
  /// registration (not available on this platform: logged); the post queue.
  void sessionActivatedWithAppIDDelegateVersionThemeSecretKey(const std::string& appId, VeltraSessionDelegate* delegate,
                                                              double version, const std::string& theme,
                                                              const std::string& secretKey);

  // ---- Headers and signatures -----------------------------------------------------------

  /// Sets the service's fields on a request to the service's own origin (scheme, host
  /// and port of the service base); a request anywhere else gets none of them.
  void addHeadersToURLRequest(platform::URLRequest* request);
  /// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
  static std::string hexHashForString(const std::string& text);
  /// The "x-veltra-secret" value: the digest of the device, the identity and the two
  /// fixed texts. Computed when first needed and again after the identity changes.
  const std::string& requestDigest();
  /// The "sig" of a value text ("%f" of a score or result, "%d" of an achievement).
  std::string signatureForValueText(const std::string& valueText) const;

  // ---- Numbered settings ----------------------------------------------------------------

  /// The stored value of a numbered setting, or null.
  const std::string* valueForWorkaroundSetting(int number) const;
  /// Stores a setting; setting 2 set to "NO" restarts the post queue.
  void activateVeltraSettingValue(int number, const std::string& value);
  void lockToOrientation(int orientation) { m_deviceOrientationLock = orientation; }
  /// The lock when it is not 0, else the device's orientation (a desktop never turns: 1,
  /// portrait).
  int currentDeviceOrientation() const;
  /// 3 or 4 when the device orientation is 3 or 4, else 1.
  int currentInterfaceOrientation() const;
  /// What the interface's views turn by to follow the device: for orientation 3 a quarter
  /// turn by +pi/2, for 4 by -pi/2, each then moved by (-80, 80) points, so that a
  /// 480 x 320 view centred at (240, 160) covers the 320 x 480 window; identity otherwise.
  ui::AffineTransform workaroundTransformForCurrentDeviceOrientation() const;
  /// The system's major version is 2.
  bool is2dotXOSVersion() const;

  // ---- Clock and analytics --------------------------------------------------------------

  void everyMinuteMethod();
  void clockSessionMinutes(int minutes);
  void postAnalyticData();

  // ---- Posts ----------------------------------------------------------------------------

  /// Makes and starts the post queue when there is none.
  void startPostManager();
  /// The player reached the sign-in: look for the cookie again, retry and start posting.
  void uiHasBeenActivated();
  void postDeviceTokenWithSuccess(const std::string* token, bool success);
  void postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId, bool lowestValFirst);
  void postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                            const std::string& description, bool alwaysPopup);
  /// Shows a popup notice through the presenter the client's interface installs; nothing
  /// is shown while none is installed.
  void presentPopupNotificationWithTitleAndBody(const std::string& title, const std::string& body);
  void setPopupPresenter(std::function<void(const std::string& title, const std::string& body)> presenter);

  // ---- Forms ----------------------------------------------------------------------------

  /// "key=value" pairs joined by "&", keys and values percent-encoded; entries whose key
  /// is not text or whose value is neither text nor a number are skipped.
  std::string urlEncodedDictionary(const nlohmann::json* dictionary) const;
  /// Adds the location fields ("unavailable" without location services) and the
  /// remember-me field.
  void addCommonFieldsToFormModel(nlohmann::json* formModel) const;
  /// The query parameters of a URL text; null without any.
  nlohmann::json paramDictionaryFromUrlString(const std::string& urlString) const;
  /// Location services can be used (a location manager exists and they are enabled).
  bool locationServicesAvailable() const { return false; }

  // ---- Application forwards -------------------------------------------------------------

  bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  void applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription);
  bool appWasStartedFromPendingChallenge() const { return m_pendingIncomingUrlString.size() > 1; }
  void TEST_deleteVeltraUserData();
  void sessionDeactivated() {}
  void willRotateToInterfaceOrientationDuration(int orientation, double duration) {}

  // ---- Fields ---------------------------------------------------------------------------

  int _lastSessionMinutes() const { return m_lastSessionMinutes; }
  int _minsSinceLastSession() const { return m_minsSinceLastSession; }
  const std::string& _appId() const { return m_appId; }
  double _version() const { return m_version; }
  VTAsyncPostManager* _postManager() const { return m_postManager; }
  VeltraSessionDelegate* _delegate() const { return m_delegate; }
  const std::string& _pendingIncomingUrlString() const { return m_pendingIncomingUrlString; }
  const std::string& _currentTheme() const { return m_currentTheme; }
  int _deviceOrientationLock() const { return m_deviceOrientationLock; }
  VTAchievementBuffer* _achievementBuffer() const { return m_achievementBuffer; }
  int _currentSessionMinutes() const { return m_currentSessionMinutes; }
  bool _analyticsHaveBeenPosted() const { return m_analyticsHaveBeenPosted; }

 private:
  VTPrivateSession();
  ~VTPrivateSession() override;

  int m_lastSessionMinutes = 0;     // the previous run's length
  int m_minsSinceLastSession = -1;  // since the previous run's last tick; -1 unknown
  std::string m_appId;
  double m_version = 0;
  lang::Ptr<VTAsyncPostManager> m_postManager;
  VeltraSessionDelegate* m_delegate = nullptr;  // borrowed
  std::string m_secret;                         // the request digest; "" until computed
  std::string m_secretKey;                      // the application secret
  std::string m_pendingIncomingUrlString;
  std::string m_currentTheme;
  int m_deviceOrientationLock = 0;              // 0: follow the device
  lang::Ptr<VTAchievementBuffer> m_achievementBuffer;
  std::shared_ptr<platform::Timer> m_everyMinuteTimer;
  int m_currentSessionMinutes = 0;
  bool m_analyticsHaveBeenPosted = false;
  std::map<int, std::string> m_veltraWorkaroundSettings;
  std::function<void(const std::string&, const std::string&)> m_popupPresenter;

  static lang::Ptr<VTPrivateSession> sm_instance;
};

#endif
