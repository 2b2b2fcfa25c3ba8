// The persistent post queue.

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/ServerData/VTNullPost.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>

#include <platform/cookies.h>
#include <platform/notifications.h>
#include <platform/reachability.h>

#include <algorithm>

namespace {

// This one name selects both the file under the documents path and the archive section.
const char* const ARCHIVE_NAME = "PostManager";

using Records = std::vector<lang::Ptr<VTAbstractServerData>>;

// Matches by identity, not by contents.
bool contains(const Records& records, const VTAbstractServerData* record) {
  return std::any_of(records.begin(), records.end(), [&](const lang::Ptr<VTAbstractServerData>& r) { return r.ptr() == record; });
}

bool postingHalted() {
  // Posting halts only when this session setting reads exactly "YES". An absent setting or any
  // other value lets posting go on.
  const std::string* avoid = VTPrivateSession::sharedInstance()->valueForWorkaroundSetting(2);
  return avoid && *avoid == "YES";
}

}  // namespace

// The queue is loaded before anything can be scheduled. The reachability observer then resumes
// posting whenever the network changes.
VTAsyncPostManager::VTAsyncPostManager() : m_path(VTArchive::documentsPath(ARCHIVE_NAME)) {
  m_serverDataArray.reserve(2);
  readFromFile();
  if (const VTServiceConfig* config = VTServiceConfig::current()) platform::Reachability::shared().setHostName(config->serviceHost);
  platform::NotificationCenter::defaultCenter().addObserver(this, platform::Reachability::CHANGED_NOTIFICATION,
                                                            [this](const platform::Notification&) { reachabilityChanged(); });
  searchStorageForCookie();
}

// The queue is saved, and each record loses its delegate, so no completion reaches a destroyed
// manager.
VTAsyncPostManager::~VTAsyncPostManager() {
  writeToFile();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  for (const auto& record : m_serverDataArray) record->clearDelegate();
}

void VTAsyncPostManager::startPosting() {
  // Until this is called, scheduled posts are only stored and archived, never started.
  m_isPosting = true;
  processOutstandingData();
}

void VTAsyncPostManager::scheduleDataForPost(VTAbstractServerData* serverData) {
  if (!serverData) return;
  m_serverDataArray.push_back(serverData);
  // processOutstandingData also writes. The write below still covers the case where posting is
  // off, and it returns early when nothing has changed.
  if (m_isPosting) processOutstandingData();
  writeToFile();
}

void VTAsyncPostManager::retryAllPosts() {
  // Resetting every attempt count makes parked posts eligible again.
  for (const auto& record : m_serverDataArray) record->set_networkOpAttemptCount(0);
  writeToFile();
  processOutstandingData();
}

void VTAsyncPostManager::searchStorageForCookie() {
  const VTServiceConfig* config = VTServiceConfig::current();
  // The cookie state is checked once, for the service base URL. With no current config it is
  // false.
  m_haveCookie = config && !platform::CookieStore::shared().cookiesForURL(platform::URL(config->serviceBase())).empty();
}

// Removals take the records themselves out: two posts with equal contents are two posts.
void VTAsyncPostManager::remove(VTAbstractServerData* serverData) {
  m_serverDataArray.erase(std::remove_if(m_serverDataArray.begin(), m_serverDataArray.end(),
                                         [&](const lang::Ptr<VTAbstractServerData>& r) { return r.ptr() == serverData; }),
                          m_serverDataArray.end());
}

void VTAsyncPostManager::clearPostsWithPartialUrlString(const std::string& partialUrlString) {
  // Matches are collected first and removed afterwards, so erasing does not disturb the loop over
  // the queue. Posts in flight are spared.
  Records found;
  for (const auto& record : m_serverDataArray)
    if (!record->_networkOpInProgress() && record->_url().absoluteString().find(partialUrlString) != std::string::npos)
      found.push_back(record);
  for (const auto& record : found) remove(record);
}

void VTAsyncPostManager::removeServerDataFromManagerWithUrl(const platform::URL& url) {
  Records found;
  for (const auto& record : m_serverDataArray)
    if (record->_url() == url) found.push_back(record);
  // In-flight matches are included. Their delegate is cleared first so that a later completion
  // does not reach the manager.
  for (const auto& record : found) {
    record->clearDelegate();
    remove(record);
  }
}

void VTAsyncPostManager::processOutstandingData() {
  // While posting is halted, the queue is not even saved.
  if (postingHalted()) return;
  writeToFile();
  if (m_serverDataArray.empty()) return;
  platform::Reachability& reachability = platform::Reachability::shared();
  reachability.startNotifier();
  if (reachability.currentReachabilityStatus() == platform::NetworkStatus::NotReachable) return;

  // At most POST_SLOTS eligible posts are counted per pass. Posts already in progress use up slots
  // too.
  int slots = VTConfig::POST_SLOTS;
  // A start may fail at once and change the array: walk a copy.
  const Records snapshot = m_serverDataArray;
  for (const auto& record : snapshot) {
    if (slots <= 0) break;
    // A post is eligible when its attempt count is at most MAX_ATTEMPT_COUNT_TO_START. A null post
    // also needs a stored cookie.
    const bool eligible = record->_networkOpAttemptCount() <= VTConfig::MAX_ATTEMPT_COUNT_TO_START &&
                          (m_haveCookie || record->_dataType() != VTDataTypeNullPost);
    // A record that an earlier start in this pass removed from the queue is skipped.
    if (!eligible || !contains(m_serverDataArray, record)) continue;
    // Ineligible records take no slot.
    if (!record->_networkOpInProgress()) record->initiatePostWithDelegate(this);
    --slots;
  }
}

// A queued post changes what the archive keeps of it only through its URL, priority and
// do-not-cache flag (a posted page is marked at its start; attempts and progress are not
// archived): each post's archive form is made once and kept while these stay, and a pass
// that changed nothing leaves the file as it is.
bool VTAsyncPostManager::writeToFile() {
  // A cached entry still matches a record when it is the same object with the same do-not-cache
  // flag, priority and URL text.
  auto same = [](const ArchivedPost& a, const VTAbstractServerData* r) {
    return a.record.ptr() == r && a.doNotCache == r->doNotCache() && a.priority == r->_fetchPriority() &&
           a.url == r->_url().absoluteString();
  };
  // When the last write succeeded and every record is unchanged and in the same order, the file is
  // left alone. A failed write forces a full rewrite on the next call.
  if (m_archiveWritten && m_archived.size() == m_serverDataArray.size() &&
      std::equal(m_archived.begin(), m_archived.end(), m_serverDataArray.begin(),
                 [&](const ArchivedPost& a, const lang::Ptr<VTAbstractServerData>& r) { return same(a, r); }))
    return true;
  std::vector<ArchivedPost> archived;
  archived.reserve(m_serverDataArray.size());
  nlohmann::json root = nlohmann::json::array();
  for (const auto& record : m_serverDataArray) {
    // A cached encoding is reused when it still matches, so only new or changed records are
    // encoded again.
    auto known = std::find_if(m_archived.begin(), m_archived.end(), [&](const ArchivedPost& a) { return same(a, record); });
    if (known != m_archived.end()) {
      archived.push_back(*known);
    } else {
      archived.push_back(ArchivedPost{record, record->doNotCache(), record->_fetchPriority(), record->_url().absoluteString(),
                                      record->encodeWithCoder()});
    }
    root.push_back(archived.back().coder);
  }
  // The new cache replaces the old even when the write fails; m_archiveWritten then forces a
  // rewrite next time.
  m_archiveWritten = VTArchive::write(m_path, ARCHIVE_NAME, root);
  m_archived = std::move(archived);
  return m_archiveWritten;
}

void VTAsyncPostManager::readFromFile() {
  nlohmann::json root;
  // A missing, unreadable or non-array archive leaves the queue as it is.
  if (!VTArchive::read(m_path, ARCHIVE_NAME, root) || !root.is_array()) return;
  Records records;
  for (const auto& coder : root) {
    lang::Ptr<VTAbstractServerData> record = VTAbstractServerData::initWithCoder(coder);
    // An entry that no longer reads as a post could never be sent; do-not-cache posts
    // (the device token, posted pages) never outlive their run.
    if (record->isBlank() || record->doNotCache()) continue;
    records.push_back(record);
  }
  // The loaded records replace the queue as a whole.
  m_serverDataArray = records;
}

void VTAsyncPostManager::reachabilityChanged() { processOutstandingData(); }

void VTAsyncPostManager::serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* serverData, int status) {
  // Both holders keep the manager and the record alive while removals inside this handler may drop
  // the last other references.
  lang::Ptr<VTAsyncPostManager> keepSelf(this);
  lang::Ptr<VTAbstractServerData> keep(serverData);
  switch (status) {
    case VTNetworkOpSuccess:
      remove(serverData);
      break;
    case VTNetworkOpNotFound:
    case VTNetworkOpRedirectedPost:
      serverData->set_networkOpAttemptCount(2);  // parked until retryAllPosts
      break;
    case VTNetworkOpGone:
      // Gone drops every queued post with the same URL, this one included.
      removeServerDataFromManagerWithUrl(serverData->_url());
      break;
    default:
      break;  // tried once more by the next pass, then parked
  }
  // Each completion frees a slot, so the queue is processed again.
  processOutstandingData();
}
