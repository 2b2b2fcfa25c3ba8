// The deployment settings.

#include <system/Session/VTServiceConfig.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>
#include <system/VTLog.h>

#include <io/Settings.h>
#include <platform/cookies.h>
#include <platform/log.h>
#include <platform/reachability.h>
#include <platform/urlconnection.h>

#include <cstdlib>
#include <fstream>
#include <memory>

// Reads the social client's deployment settings, checks each one, and keeps the result as the
// single process-wide configuration. current() reads io::Settings::instance() through fromSettings
// at most once while nothing is installed. On success it goes through install, which stores a copy
// in s_current and pushes the host, CA bundle, limits and cookie file into the platform's
// connection, reachability and cookie services. On failure it sets s_disabled, so later calls
// return null without reading again. uninstall clears both, so the next current() reads the
// settings afresh.
const char* const KVTEndpointAnalytics = "analytics";
const char* const KVTEndpointDeviceToken = "apns_device_token.apns";
const char* const KVTEndpointPushOff = "apns_off.apns";
const char* const KVTEndpointLeaderboardScore = "leaderboard_score_obtained";
const char* const KVTEndpointAchievement = "achievement_obtained";
const char* const KVTEndpointChallengeResult = "challenge_result";
const char* const KVTEndpointChallengeStart = "challenge_start";
const char* const KVTEndpointFacebookActivate = "fb_activate";
const char* const KVTNavControllerTabUrlProfile = "profile.vuid";
const char* const KVTNavControllerTabUrlLeaderboard = "leaderboard.vuid";
const char* const KVTNavControllerTabUrlAchievements = "achievements.vuid";
const char* const KVTNavControllerTabUrlChallenges = "challenges.vuid";
const char* const KVTChallengeSubstring = "/challenge_start?challengeID=";

namespace {

// s_current and s_disabled are never both set: install clears the flag, and current() sets the
// flag only while s_current is empty.
std::unique_ptr<VTServiceConfig> s_current;
bool s_disabled = false;

// Takes exactly length() bytes from data(), so no terminating zero is needed.
std::string text(const lang::String& s) { return std::string(s.data(), size_t(s.length())); }

// A host name or IPv4 address, or a bracketed IPv6 address, with an optional port: no
// character that could change the path of the service's addresses.
bool validHost(const std::string& host) {
  // The 255 limit covers the whole text, port included.
  if (host.empty() || host.size() > 255) return false;
  size_t end = host.size();
  const size_t colon = host.rfind(':');
  // The last colon starts a port only when no ']' follows it. In "example.com:443" the port is
  // "443"; in "[::1]" that colon lies before the ']', so the name is kept whole.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    // The port must be 1 to 5 digits with a value from 1 to 65535. The length test comes first, so
    // atoi never sees more than five digits.
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::atoi(port.c_str()) < 1 ||
        std::atoi(port.c_str()) > 65535)
      return false;
    end = colon;
  }
  const std::string name = host.substr(0, end);
  // A bracketed name passes when everything between the brackets is a hex digit, ':' or '.'. For
  // "[::1]", the first character outside that set from index 1 is the closing ']' at size()-1.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    return name.find_first_not_of("0123456789abcdefABCDEF:.", 1) == name.size() - 1;
  // A plain name may not start with '.' or '-', and may use only ASCII letters, digits, '.' and
  // '-'. An empty name left after taking off a port, as in ":80", is refused.
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  return name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") == std::string::npos;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "é" is two bytes and counts
// as 1, so key_text is measured in characters, not bytes.
size_t characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string VTServiceConfig::serviceBase() const { return "https://" + serviceHost + "/veltra/"; }

bool VTServiceConfig::fromSettings(const io::Settings& settings, VTServiceConfig& config, std::string& problem) {
  // All four are checked for presence before any value is used, so problem names the first missing
  // one in this order. ca_bundle is optional and not in the list.
  const char* const required[] = {"service_host", "product_name", "key_text", "facebook_key"};
  for (const char* name : required) {
    if (!settings.has(name) || settings.getString(name).length() == 0) {
      problem = std::string("the setting ") + name + " is not set";
      return false;
    }
  }
  config.serviceHost = text(settings.getString("service_host"));
  config.productName = text(settings.getString("product_name"));
  config.keyText = text(settings.getString("key_text"));
  config.facebookKey = text(settings.getString("facebook_key"));
  config.caBundle = text(settings.getString("ca_bundle"));
  // The format checks run in this order and stop at the first failure. problem never quotes the
  // value, so the secrets stay out of the log line.
  if (!validHost(config.serviceHost)) {
    problem = "the setting service_host is not a host name with an optional port";
    return false;
  }
  if (characters(config.keyText) != 6) {
    problem = "the setting key_text must be 6 characters";
    return false;
  }
  if (config.facebookKey.size() != 32 || config.facebookKey.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    problem = "the setting facebook_key must be 32 hexadecimal digits";
    return false;
  }
  // An empty ca_bundle keeps the system's CAs. A named file is opened here only to prove it can be
  // read.
  if (!config.caBundle.empty() && !std::ifstream(config.caBundle)) {
    problem = "the setting ca_bundle names a file that cannot be read";
    return false;
  }
  return true;
}

const VTServiceConfig* VTServiceConfig::current() {
  // Once disabled, the settings are not read again: every later call returns null until install or
  // uninstall clears the flag.
  if (s_current || s_disabled) return s_current.get();
  VTServiceConfig config;
  std::string problem;
  if (!fromSettings(io::Settings::instance(), config, problem)) {
    VTLog("[VeltraSession] the social client is disabled: %s", problem.c_str());
    s_disabled = true;
    return nullptr;
  }
  install(config);
  return s_current.get();
}

void VTServiceConfig::install(const VTServiceConfig& config) {
  // Replaces any earlier configuration with a copy and clears the disabled flag, so an install
  // after a failed current() enables the client.
  s_current.reset(new VTServiceConfig(config));
  s_disabled = false;
  // The three secrets are registered before anything else is pushed, so later log lines mask them.
  platform::addLogSecret(config.productName);
  platform::addLogSecret(config.keyText);
  platform::addLogSecret(config.facebookKey);
  platform::URLConnectionConfig connections;
  connections.caBundle = config.caBundle;
  connections.timeout = VTConfig::REQUEST_TIMEOUT;
  connections.maxBodyBytes = VTConfig::MAX_ANSWER_BYTES;
  platform::setURLConnectionConfig(connections);
  platform::Reachability::shared().setHostName(config.serviceHost);
  // These platform settings are process-wide and are left in place by uninstall, which resets only
  // s_current and s_disabled.
  platform::CookieStore::shared().setStorageFile(VTArchive::documentsPath("Cookies"));
}

void VTServiceConfig::uninstall() {
  s_current.reset();
  s_disabled = false;
}
