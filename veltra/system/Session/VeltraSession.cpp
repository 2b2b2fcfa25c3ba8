// The facade.

#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSession.h>
#include <system/VTLog.h>

#include <cmath>

namespace {

// Exposes the social client to the game as static calls. Each call looks up the private session
// through session() and forwards to it, or does nothing (or returns a neutral value) when the
// client is disabled. The client is disabled when VTServiceConfig::current() returns null, or when
// initWithAppIDDelegateVersionThemeSecretKey refused the game's identity. That refusal is kept in
// s_identityRefused for the process and cleared only by resetForTesting.
bool s_identityRefused = false;

// The session, or null while the client is disabled.
VTPrivateSession* session() {
  // The refusal is checked first, so the settings are not consulted once the identity has been
  // refused. A null configuration means current() has already logged why.
  if (s_identityRefused || !VTServiceConfig::current()) return nullptr;
  return VTPrivateSession::sharedInstance();
}

bool validAppId(const std::string& appId) {
  // At most 32 ASCII digits: "0123" passes, while "12a" and "" do not.
  return !appId.empty() && appId.size() <= 32 && appId.find_first_not_of("0123456789") == std::string::npos;
}

bool validSecret(const std::string& secret) {
  // Exactly 30 characters, all lower-case ASCII letters or digits, so any upper-case letter is
  // refused.
  return secret.size() == 30 && secret.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
}

}  // namespace

void VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(const std::string& appId, VeltraSessionDelegate* delegate,
                                                               double version, const std::string& theme,
                                                               const std::string& secretKey) {
  // A missing configuration returns without marking the identity refused, since current() has
  // already logged the reason.
  if (!VTServiceConfig::current()) return;
  // When both values are bad, the log names only the application identifier, because that is the
  // condition tested first.
  if (!validAppId(appId) || !validSecret(secretKey)) {
    s_identityRefused = true;
    VTLog("[VeltraSession] the social client is disabled: %s",
          !validAppId(appId) ? "the application identifier is not decimal digits"
                             : "the application secret is not 30 lower-case letters and digits");
    return;
  }
  session()->sessionActivatedWithAppIDDelegateVersionThemeSecretKey(appId, delegate, version, theme, secretKey);
}

void VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId,
                                                                       bool lowestValFirst) {
  VTPrivateSession* s = session();
  if (!s) return;
  // Infinity and NaN are stopped here, with the leaderboard identifier in the log line, before
  // they reach the session.
  if (!std::isfinite(value)) {
    VTLog("[VTPrivateSession] postLeaderboardResult refused a value that is not a finite number for %s", leaderboardId.c_str());
    return;
  }
  s->postLeaderboardResultForLeaderboardIdLowestValFirst(value, leaderboardId, lowestValFirst);
}

void VeltraSession::postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                                        const std::string& description, bool alwaysPopup) {
  if (VTPrivateSession* s = session()) s->postAchievementWasObtainedWithDescriptionAlwaysPopup(achievementId, obtained, description, alwaysPopup);
}

void VeltraSession::activateVeltraSettingValue(int number, const std::string& value) {
  if (VTPrivateSession* s = session()) s->activateVeltraSettingValue(number, value);
}

void VeltraSession::lockToOrientation(int orientation) {
  if (VTPrivateSession* s = session()) s->lockToOrientation(orientation);
}

bool VeltraSession::appWasStartedFromPendingChallenge() {
  VTPrivateSession* s = session();
  // False when the client is disabled.
  return s && s->appWasStartedFromPendingChallenge();
}

void VeltraSession::TEST_deleteVeltraUserData() {
  if (VTPrivateSession* s = session()) s->TEST_deleteVeltraUserData();
}

void VeltraSession::closeVeltraSession() {
  if (VTPrivateSession* s = session()) s->sessionDeactivated();
}

void VeltraSession::willRotateToInterfaceOrientationDuration(int orientation, double duration) {
  if (VTPrivateSession* s = session()) s->willRotateToInterfaceOrientationDuration(orientation, duration);
}

bool VeltraSession::applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
  if (VTPrivateSession* s = session()) return s->applicationDidFinishLaunchingWithOptions(launchOptions);
  // With the client disabled, this returns true for the host application's launch.
  return true;
}

void VeltraSession::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
  if (VTPrivateSession* s = session()) s->applicationDidRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void VeltraSession::applicationDidFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription) {
  if (VTPrivateSession* s = session()) s->applicationDidFailToRegisterForRemoteNotificationsWithError(errorDescription);
}

// Only the identity refusal is forgotten. A disabled VTServiceConfig stays disabled until its own
// uninstall.
void VeltraSession::resetForTesting() { s_identityRefused = false; }
