// The client's session: the game's identity towards the service, the session clock and
// the analytics of a run, the numbered settings, the headers and signatures every
// request needs, the post queue and the achievement buffer. One per process, created on
// first use. Main thread.
//
// Secrets: the application secret and the request digest are kept here and put only
// into digests and the "x-veltra-secret" field; the log masks both.
#ifndef VELTRA_SYSTEM_SESSION_VTPRIVATESESSION_H
#define VELTRA_SYSTEM_SESSION_VTPRIVATESESSION_H

#include <system/UI/ViewControllers/VTModalPopupObserver.h>
#include <system/UI/ViewControllers/VTModalViewDelegate.h>

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <platform/facebook.h>
#include <platform/runloop.h>
#include <ui/Geometry.h>
#include <platform/urlconnection.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VTAchievementBuffer;
class VTAsyncPostManager;
class VTModalPopupController;
class VTWorkaroundController;
class VTModalViewController;
class VTSessionFacebookObserver;
class VeltraSessionDelegate;

namespace ui {
class ViewController;
class Window;
}  // namespace ui

extern const char* const KVTFormFieldLatitude;    // "veltra-latitude"
extern const char* const KVTFormFieldLongitude;   // "veltra-longitude"
extern const char* const KVTFormFieldRememberMe;  // "_spring_security_remember_me"

/// The settings of the stand-ins for the phone's address book and location services
/// (io::Settings). Nothing leaves the machine unless its switch allows it.
extern const char* const KVTSettingContactsFile;  // "contacts_file": one e-mail address a line
extern const char* const KVTSettingSendContacts;  // "send_contacts": true lets forms send them
extern const char* const KVTSettingLocation;      // "location": "latitude,longitude" in degrees
extern const char* const KVTSettingSendLocation;  // "send_location": true lets forms send it

/// The tabs of the interface.
extern const char* const KVTTabProfile;       // "profiletab"
extern const char* const KVTTabLeaderboard;   // "leaderboardtab"
extern const char* const KVTTabAchievements;  // "achievementstab"
extern const char* const KVTTabChallenges;    // "challengestab"

/// Which dialog of the session is on screen (_dialogState). Its button sets it back to
/// none, but for the offline notice shown as such, whose state stays after it has gone.
enum VTDialogState {
  VTDialogStateNone = 0,
  VTDialogStateSplash = 1,                   ///< the small splash dialog
  VTDialogStateFullScreenSplash = 2,         ///< the full-screen splash
  VTDialogStateChallengeResult = 3,          ///< "view the results?", with connectivity
  VTDialogStateChallengeResultOffline = 4,   ///< "start again with a connection", without
};

class VTPrivateSession : public lang::Object,
                         public VTModalViewDelegate,
                         public VTModalPopupObserver,
                         public platform::FacebookSessionDelegate,
                         public platform::FacebookDialogDelegate {
 public:
  /// The session, created on first use: it reads the previous run's clock from the data
  /// store, starts the session clock (a repeating 60 s timer on the main run loop) and
  /// makes the achievement buffer. Needs the client's configuration (VTServiceConfig).
  static VTPrivateSession* sharedInstance();
  /// Stops the clock and lets the session, its post queue and buffer go. The client
  /// itself never calls it.
  static void releaseSharedInstance();
  /// Whether the session exists (asking for it would make it).
  static bool hasSharedInstance() { return sm_instance; }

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

  // ---- Forms ----------------------------------------------------------------------------

  /// "key=value" pairs joined by "&", keys and values percent-encoded; entries whose key
  /// is not text or whose value is neither text nor a number are skipped.
  std::string urlEncodedDictionary(const nlohmann::json* dictionary) const;
  /// Adds the location fields ("unavailable" without location services) and the
  /// remember-me field.
  void addCommonFieldsToFormModel(nlohmann::json* formModel) const;
  /// The query parameters of a URL text; null without any.
  nlohmann::json paramDictionaryFromUrlString(const std::string& urlString) const;
  /// Location services can be used: the location manager was started and the setting
  /// "send_location" allows the location to leave the machine.
  bool locationServicesAvailable() const;

  // ---- The interface's side (VTPrivateSessionInterface.cpp) -------------------------------

  /// Opens the interface on a tab (the facade's four activate operations): the status bar
  /// hides, the session's theme is selected; with an incoming URL pending and the tab
  /// "challengestab", the interface opens on that URL below the service base (its part
  /// after "//", when it has exactly one) and the URL is forgotten; otherwise on the tab.
  /// Then the location stand-in starts. Returns whether the interface is open.
  bool activateVeltraUIOnTabId(const std::string& tabId);
  bool activateMainUIOnTabId(const std::string& tabId) { return activateMainUIOnTabIdWithUrlString(tabId, std::nullopt); }
  /// Setting 2 "YES" turns to "NO"; then, unless the interface is open already, a
  /// navigation controller becomes the root controller and its view goes into the
  /// application's first window, and the post queue starts. The interface stays closed,
  /// after a failed check, without a window or without a theme whose four navigation
  /// bars each have a close button (a player could not leave it). Returns whether the
  /// interface is open.
  bool activateMainUIOnTabIdWithUrlString(const std::string& tabId, const std::optional<std::string>& urlString);
  /// The application's first window, or null when it has none.
  ui::Window* getTopApplicationWindow() const;
  /// Told when a Facebook change needs the shown page refreshed; borrowed (it clears
  /// itself before it goes).
  void setFacebookDelegate(VTSessionFacebookObserver* observer) { m_facebookDelegate = observer; }
  VTSessionFacebookObserver* _facebookDelegate() const { return m_facebookDelegate; }
  /// The root controller of the open interface (held), or null while it is closed.
  ui::ViewController* _rootViewController() const;
  void set_rootViewController(ui::ViewController* controller);
  /// Closes the interface: the root controller's view leaves its window and the
  /// controller goes after the current turn of the run loop, the dialog on screen goes
  /// the same way (as declined: a splash tells the game's delegate false, a challenge's
  /// result is posted in the background), the pending incoming URL is forgotten, the
  /// theme and fetch-queue singletons are released, and the game's delegate hears
  /// veltraUiDeactivated.
  void deactivateVeltraUI();
  /// With setting 3 "YES": nothing of the client may stay the window's delegate. The
  /// windows here have none; the keyboard focus, the one thing a window hands on, leaves
  /// with the views that give it up (ui::View::removeFromSuperview).
  void ensureNotTopWindowDelegate();

  // ---- Dialogs and popups (VTPrivateSessionDialogs.cpp) ---------------------------------

  /// The full-screen splash (the facade's displaySplashScreen); the game's delegate hears
  /// splashScreenFinishedWithActivateVeltra when it closes.
  void displaySplashScreen() { activateFullScreenSplashDialog(); }
  /// State 2: the theme's splash page for the device's orientation, full screen.
  void activateFullScreenSplashDialog();
  /// State 1: the theme's small splash dialog.
  void activateSplashDialog();
  /// A dialog of the session has left after buttonId: it goes, and the dialog state
  /// decides (1: "okbutton" opens the interface; 2: the game hears whether the splash
  /// was confirmed; 3: "button1" shows the result, any other goes on as 4; 4: the result
  /// is posted in the background and the game hears veltraUiDeactivated). The state is
  /// 0 afterwards, whatever it was.
  void modalViewControllerButtonPressedWithId(VTModalViewController* controller, const std::string& buttonId) override;
  /// A popup notice: the theme's popup page for title and body, shown over the first
  /// window for three seconds, through the workaround detour when setting 1 holds any
  /// value. A presenter set with setPopupPresenter shows it instead.
  void presentPopupNotificationWithTitleAndBody(const std::string& title, const std::string& body);
  /// Replaces the popup's showing by a call (for tests); an empty function restores it.
  void setPopupPresenter(std::function<void(const std::string& title, const std::string& body)> presenter);
  /// A popup of the session has begun to leave: it is let go.
  void modalPopupFinished(VTModalPopupController* popup) override;

  // ---- Challenge results (VTPrivateSessionDialogs.cpp) ----------------------------------

  /// The stored challenge's result: posted at once without the dialog; with it, the
  /// dialog of state 3 while the service host is reachable, else of state 4. Nothing
  /// happens, after a failed check, without a stored challenge.
  void postChallengeResultForLastChallengeWithVeltraDialog(double result, bool withVeltraDialog);
  /// The signed result address of the stored challenge: opened on "challengestab" with
  /// startUi, else posted through the post queue. The stored challenge stays.
  void postChallengeResultStartUi(double result, bool startUi);

  // ---- Facebook (VTPrivateSessionDialogs.cpp) --------------------------------------------

  /// Stores "fbpermission" = "NO", shows the Facebook login and remembers that the player
  /// was asked.
  void displayFacebookLoginDialog();
  /// Shows the permission dialog for "publish_stream" and remembers that the player was
  /// asked.
  void displayFacebookPermissionsDialog();
  /// Logs the Facebook session out; the page shown becomes the service's Facebook
  /// settings after a logout.
  void logoutFromFacebook();
  /// Resumes the Facebook session unless it is resumed; whether it is.
  bool attemptFacebookSession();
  void sessionDidLogin() override;
  void sessionDidNotLogin() override;
  void sessionDidLogout() override;
  void dialogDidSucceed() override;
  void dialogDidCancel() override;
  /// The player logged out of the service: the achievement buffer forgets its values.
  void userWasLoggedOut();
  /// The challenge-start request of a "veltra://startchallenge?challengeID=...&
  /// gameConfigID=..." link, after storing both values; the empty URL, after a failed
  /// check, when either is missing.
  platform::URL notifyStartChallengeWithUrlString(const std::string& urlString);
  /// The service base, "challenge_start?challengeID=" and the identifier; the empty URL
  /// when that is no valid URL.
  platform::URL startChallengeURLForChallengeId(const std::string& challengeId) const;
  /// The player confirmed the challenge: the interface closes and the game's delegate
  /// gets the stored game configuration.
  void notifyStartChallengeConfirmed();
  /// Starts the location stand-in once per process: the setting "location".
  void startLocationManager();
  /// The last location (latitude, longitude in degrees), when one is known.
  const std::optional<std::pair<double, double>>& _currentLocation() const { return m_currentLocation; }
  /// The e-mail addresses of the address book stand-in: the lines of the file the
  /// setting "contacts_file" names, when "send_contacts" allows it; none otherwise.
  std::vector<std::string> getArrayOfAddressBookEmailAddresses() const;

  // ---- Application forwards -------------------------------------------------------------

  bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  void applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription);
  /// A push while the application runs: without an open interface the popup notice
  /// "Incoming Challenge"; with one, the navigation controller's notice for the payload's
  /// "href" on "challengestab", its text the payload's "aps"."alert".
  void applicationDidReceiveRemoteNotification(const nlohmann::json& payload);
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
  VTModalViewController* _modalViewController() const { return m_modalViewController; }
  int _dialogState() const { return m_dialogState; }
  double _pendingResult() const { return m_pendingResult; }
  bool _facebookSessionResumed() const { return m_facebookSessionResumed; }
  bool _userWasAskedForFacebookInput() const { return m_userWasAskedForFacebookInput; }
  platform::FacebookSession* _facebookSession() const { return m_facebookSession.get(); }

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
  VTSessionFacebookObserver* m_facebookDelegate = nullptr;  // borrowed
  lang::Ptr<lang::Object> m_rootViewController;             // a ui::ViewController
  lang::Ptr<VTModalViewController> m_modalViewController;  // the session's dialog on screen
  int m_dialogState = VTDialogStateNone;
  double m_pendingResult = 0;                   // the challenge result the dialog waits with
  std::vector<lang::Ptr<VTModalPopupController>> m_popups;  // shown, until they leave
  std::vector<lang::Ptr<VTWorkaroundController>> m_detours;  // popups behind a detour, until they end
  std::unique_ptr<platform::FacebookSession> m_facebookSession;
  bool m_facebookSessionResumed = false;
  bool m_userWasAskedForFacebookInput = false;
  bool m_locationManagerStarted = false;
  std::optional<std::pair<double, double>> m_currentLocation;

  static lang::Ptr<VTPrivateSession> sm_instance;
};

#endif
