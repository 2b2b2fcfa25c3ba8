// The social client as the game sees it: class methods only, each taking the private
// session (created on first use) and forwarding to it. Texts are UTF-8.
//
// The client runs only with its deployment settings (VTServiceConfig) and a valid
// identity from the game; without them each method does nothing, after one log line
// that names what is missing. The game goes on either way. Main thread.
#ifndef VELTRA_SYSTEM_SESSION_VELTRASESSION_H
#define VELTRA_SYSTEM_SESSION_VELTRASESSION_H

#include <nlohmann/json.hpp>

#include <string>

class VeltraSessionDelegate;

class VeltraSession {
 public:
  /// Starts the session with the game's identity: appId is decimal digits, secretKey 30
  /// lower-case letters and digits. The delegate is borrowed for the process.
  static void initWithAppIDDelegateVersionThemeSecretKey(const std::string& appId, VeltraSessionDelegate* delegate,
                                                         double version, const std::string& theme,
                                                         const std::string& secretKey);
  /// Posts a leaderboard value when it beats the best one posted (lower values better
  /// when lowestValFirst). Values that are not finite numbers are refused.
  static void postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId,
                                                                  bool lowestValFirst);
  /// Posts an achievement's state when it changed, and shows its popup when obtained.
  static void postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                                   const std::string& description, bool alwaysPopup);
  /// Stores a numbered setting (1, 2, 3) with the text "YES" or "NO".
  static void activateVeltraSettingValue(int number, const std::string& value);
  static void lockToOrientation(int orientation);
  static bool appWasStartedFromPendingChallenge();
  static void TEST_deleteVeltraUserData();
  static void closeVeltraSession();
  static void postLoginAnalytics() {}
  static void willRotateToInterfaceOrientationDuration(int orientation, double duration);

  /// Forwards for the host application's delegate. launchOptions may hold
  /// "UIApplicationLaunchOptionsRemoteNotificationKey" (a push payload object) and
  /// "UIApplicationLaunchOptionsURLKey" (a URL text).
  static bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  static void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  static void applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription);

  /// Forgets a refused identity, so that a test can start again.
  static void resetForTesting();
};

#endif
