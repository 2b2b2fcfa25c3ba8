// The deployment settings of the social client and the service's addresses.
//
// Settings (io::Settings; none has a value built into the program):
//   service_host  the service's host name, optionally with ":port"
//   product_name  the product-name text mixed into every digest and signature
//   key_text      the 6-character key text mixed into every digest and signature
//   facebook_key  the Facebook application key, 32 hexadecimal digits
//   ca_bundle     optional: a PEM file of the CAs trusted for HTTPS (the system's when unset)
// A missing or malformed setting disables the client with one log line that names the
// setting, never its value. Main thread.
#ifndef VELTRA_SYSTEM_SESSION_VTSERVICECONFIG_H
#define VELTRA_SYSTEM_SESSION_VTSERVICECONFIG_H

#include <string>

namespace io {
class Settings;
}

extern const char* const KVTEndpointAnalytics;         // "analytics"
extern const char* const KVTEndpointDeviceToken;       // "apns_device_token.apns"
extern const char* const KVTEndpointPushOff;           // "apns_off.apns"
extern const char* const KVTEndpointLeaderboardScore;  // "leaderboard_score_obtained"
extern const char* const KVTEndpointAchievement;       // "achievement_obtained"
extern const char* const KVTEndpointChallengeResult;   // "challenge_result"
extern const char* const KVTEndpointChallengeStart;    // "challenge_start"
extern const char* const KVTEndpointFacebookActivate;  // "fb_activate"
extern const char* const KVTNavControllerTabUrlProfile;       // "profile.vuid"
extern const char* const KVTNavControllerTabUrlLeaderboard;   // "leaderboard.vuid"
extern const char* const KVTNavControllerTabUrlAchievements;  // "achievements.vuid"
extern const char* const KVTNavControllerTabUrlChallenges;    // "challenges.vuid"
/// Marks a challenge-start address, whose 410 answer still carries its page.
extern const char* const KVTChallengeSubstring;  // "/challenge_start?challengeID="

struct VTServiceConfig {
  std::string serviceHost;
  std::string productName;
  std::string keyText;
  std::string facebookKey;
  std::string caBundle;  ///< "" for the system's CAs

  /// "https://" + serviceHost + "/veltra/".
  std::string serviceBase() const;

  /// Reads and checks the settings; false, with problem naming the first bad setting
  /// (never its value), when the client cannot run.
  static bool fromSettings(const io::Settings& settings, VTServiceConfig& config, std::string& problem);

  /// The installed configuration, or null while the client is disabled. The first call
  /// reads io::Settings::instance() when nothing was installed; a failure logs its one
  /// line and leaves the client disabled for the process.
  static const VTServiceConfig* current();

  /// Makes config the one in use: the URL connections trust its CA bundle and time out
  /// after VTConfig::REQUEST_TIMEOUT, reachability watches its host, the cookie store
  /// keeps its cookies in the documents folder ("Cookies"), and its secrets are masked in
  /// the log.
  static void install(const VTServiceConfig& config);
  /// Forgets the installed configuration and the disabled state. For tests.
  static void uninstall();
};

#endif
