// The achievement and leaderboard buffer.

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/ServerData/VTNullPost.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTAchievementBuffer.h>
#include <system/VTLog.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using json = nlohmann::json;

// Formats one double with snprintf into a 512-byte buffer, which snprintf cuts short if needed and
// always terminates. With "%f", 2.5 becomes "2.500000", the exact text that is both signed and
// sent.
std::string printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A finite value as the float that holds it; beyond a float's range, its largest finite
// value (an infinity would not survive the archive, whose numbers are JSON).
float singlePrecision(double value) {
  // Clamps to the float range before converting. For example, 1e40 becomes the largest float
  // (about 3.4e38) and -1e40 becomes its negative. In-range values are simply rounded to the
  // nearest float.
  const double largest = std::numeric_limits<float>::max();
  return float(std::max(-largest, std::min(largest, value)));
}

// Queues a bodiless post for the URL text, or reports that it is no URL.
void schedule(const std::string& urlText, const char* operation) {
  // Parses the assembled text as a URL. An empty result means it could not be parsed, so the
  // failure is logged and nothing is queued.
  const platform::URL url(urlText);
  if (url.empty()) {
    VTCheckFailed("[VTPrivateSession] %s didn't get a URL from %s", operation, urlText.c_str());
    return;
  }
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  // Starts the post manager before reading it, so the queue exists on first use. If it is still
  // null, the post is dropped without a log.
  session->startPostManager();
  if (VTAsyncPostManager* posts = session->_postManager()) posts->scheduleDataForPost(lang::Ptr<VTNullPost>(new VTNullPost(url)));
}

}  // namespace

// Loading here means the very first post already compares against the records kept from earlier
// runs.
VTAchievementBuffer::VTAchievementBuffer() { loadFromFile(); }

void VTAchievementBuffer::loadFromFile() {
  const json& store = VTDataStore::sharedInstance()->dictionary();
  const auto values = store.find(KVTDataStoreKey);
  const auto popups = store.find(KVTDataStoreKeyPopups);
  // A missing or non-object entry under either key becomes an empty object, so later find and
  // operator[] calls always work on an object.
  m_dictionary = values != store.end() && values->is_object() ? *values : json::object();
  m_popupDictionary = popups != store.end() && popups->is_object() ? *popups : json::object();
}

void VTAchievementBuffer::writeToFile() {
  json& store = VTDataStore::sharedInstance()->dictionary();
  // Only these two keys of the shared store are replaced. The store then writes all of its entries
  // to its file.
  store[KVTDataStoreKey] = m_dictionary;
  store[KVTDataStoreKeyPopups] = m_popupDictionary;
  VTDataStore::sharedInstance()->writeToFile();
}

void VTAchievementBuffer::clearBuffer() {
  // With no best values or states left, the next result or state for every id compares as new and
  // is posted again.
  m_dictionary = json::object();
  writeToFile();
}

void VTAchievementBuffer::postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId,
                                                                            bool lowestValFirst) {
  // The best value is kept in single precision, so the new one is compared in single
  // precision too: against its own stored copy, a value that a float cannot hold exactly
  // would otherwise look better (or worse) than itself and be posted again.
  const float candidate = singlePrecision(value);
  // A stored entry that is not a number counts as no best, so the value is posted. For example, an
  // achievement's boolean under the same id counts as no best.
  const auto best = m_dictionary.find(leaderboardId);
  if (best != m_dictionary.end() && best->is_number()) {
    const float stored = singlePrecision(best->get<double>());
    // Equal values are never posted again. For example, with lowestValFirst true and a stored 10,
    // a candidate of 12 returns here. A candidate of 8 goes on to be posted.
    if (lowestValFirst ? !(candidate < stored) : !(candidate > stored)) return;
  }
  // The request carries the caller's full double. Only the recorded best is rounded to a float.
  doPostLeaderboardResultForLeaderboardId(value, leaderboardId);
  m_dictionary[leaderboardId] = double(candidate);
  writeToFile();
}

void VTAchievementBuffer::postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                                             const std::string& description, bool alwaysPopup) {
  const auto state = m_dictionary.find(achievementId);
  // Posts when there is no record, when the record is not a boolean, or when it differs from
  // obtained. Repeating the same state posts nothing.
  if (state == m_dictionary.end() || !state->is_boolean() || state->get<bool>() != obtained) {
    doPostAchievementWasObtainedWithDescriptionAlwaysPopup(achievementId, obtained, description, alwaysPopup);
    m_dictionary[achievementId] = obtained;
    writeToFile();
  }
  // A lost achievement, or a description of zero or one character, shows no popup.
  if (obtained && description.size() > 1) {
    if (alwaysPopup) {
      VTPrivateSession::sharedInstance()->presentPopupNotificationWithTitleAndBody("Achievement", description);
    } else {
      const auto shown = m_popupDictionary.find(achievementId);
      // The popup shows when the id has no true record. It is then recorded and written, so it
      // appears once per id across runs.
      if (shown == m_popupDictionary.end() || !shown->is_boolean() || !shown->get<bool>()) {
        VTPrivateSession::sharedInstance()->presentPopupNotificationWithTitleAndBody("Achievement", description);
        m_popupDictionary[achievementId] = true;
        writeToFile();
      }
    }
  }
}

void VTAchievementBuffer::doPostLeaderboardResultForLeaderboardId(double value, const std::string& leaderboardId) {
  // An empty id is logged and nothing is queued or cleared.
  if (leaderboardId.empty()) {
    VTCheckFailed("[VTPrivateSession] no leaderboard ID supplied in postLeaderboardResult:");
    return;
  }
  const VTServiceConfig* config = VTServiceConfig::current();
  // Without a current service config, the call returns silently.
  if (!config) return;
  // Clearing first means that at most one unsent score per board waits in the queue: the newest.
  clearPostQueueForLeaderboardId(leaderboardId);
  const std::string valueText = printed("%f", value);
  // The signature covers exactly the value text placed in the query.
  const std::string sig = VTPrivateSession::sharedInstance()->signatureForValueText(valueText);
  schedule(config->serviceBase() + KVTEndpointLeaderboardScore + "?leaderboardID=" + platform::URL::percentEncode(leaderboardId) +
               "&value=" + valueText + "&sig=" + sig,
           "postLeaderboardResult");
}

void VTAchievementBuffer::doPostAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                                               const std::string& description, bool alwaysPopup) {
  // The description and alwaysPopup do not enter the request. Only the id, the value and the
  // signature do.
  if (achievementId.empty()) {
    VTCheckFailed("[VTPrivateSession] no achievement ID supplied in postAchievement:");
    return;
  }
  const VTServiceConfig* config = VTServiceConfig::current();
  if (!config) return;
  clearPostQueueForAchievementId(achievementId);
  // The state travels as "1" or "0", and that text is what gets signed.
  const std::string valueText = obtained ? "1" : "0";
  const std::string sig = VTPrivateSession::sharedInstance()->signatureForValueText(valueText);
  schedule(config->serviceBase() + KVTEndpointAchievement + "?achievementID=" + platform::URL::percentEncode(achievementId) +
               "&value=" + valueText + "&sig=" + sig,
           "postAchievement");
}

// The identifier is followed by the "&" that starts the next parameter, so an identifier
// that merely begins the same way is not matched.
void VTAchievementBuffer::clearPostQueueForLeaderboardId(const std::string& leaderboardId) {
  // For example, "lvl1" matches "leaderboardID=lvl1&value=…" but not "leaderboardID=lvl10&…". With
  // no post manager, nothing is cleared.
  if (VTAsyncPostManager* posts = VTPrivateSession::sharedInstance()->_postManager())
    posts->clearPostsWithPartialUrlString("leaderboardID=" + platform::URL::percentEncode(leaderboardId) + "&");
}

void VTAchievementBuffer::clearPostQueueForAchievementId(const std::string& achievementId) {
  // Uses the same "&"-terminated pattern as for leaderboards, applied to achievement posts.
  if (VTAsyncPostManager* posts = VTPrivateSession::sharedInstance()->_postManager())
    posts->clearPostsWithPartialUrlString("achievementID=" + platform::URL::percentEncode(achievementId) + "&");
}
