// The fetch queue and its caches.

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTArchive.h>
#include <system/VTConfig.h>
#include <system/VTLog.h>

#include <platform/notifications.h>
#include <platform/reachability.h>

#include <algorithm>
#include <cstdint>

namespace {

// Name of the archive under the documents path; used for the file path and for each archive read
// and write.
const char* const ARCHIVE_NAME = "FetchManager";

using Records = VTFetchManager::Records;

// Matches by pointer identity, not by URL: a different record of the same URL does not count.
bool contains(const Records& records, const VTAbstractServerData* record) {
  return std::any_of(records.begin(), records.end(), [&](const lang::Ptr<VTAbstractServerData>& r) { return r.ptr() == record; });
}

// Matches by URL equality, so any record of the URL counts, whatever its kind or state.
bool hasURL(const Records& records, const platform::URL& url) {
  return std::any_of(records.begin(), records.end(), [&](const lang::Ptr<VTAbstractServerData>& r) { return r->_url() == url; });
}

// Removals take the record itself out: another record with an equal payload stays.
void removeRecord(Records& records, const VTAbstractServerData* record) {
  records.erase(std::remove_if(records.begin(), records.end(), [&](const lang::Ptr<VTAbstractServerData>& r) { return r.ptr() == record; }),
                records.end());
}

// Writes the archived snapshot; runs on the main thread or the background writer.
bool writeSnapshot(const std::string& path, const std::vector<VTArchivedRecord>& records) {
  // The archive is a JSON array of coders in permanent-cache order; an empty snapshot writes an
  // empty array.
  nlohmann::json root = nlohmann::json::array();
  for (const VTArchivedRecord& record : records) root.push_back(VTAbstractServerData::coderFromArchivedRecord(record));
  return VTArchive::write(path, ARCHIVE_NAME, root);
}

}  // namespace

// The owning reference: the manager lives while this or another Ptr holds it.
lang::Ptr<VTFetchManager> VTFetchManager::sm_instance;

VTFetchManager* VTFetchManager::sharedInstance() {
  if (!sm_instance) sm_instance = new VTFetchManager();
  return sm_instance;
}

// Does nothing when no manager exists, so calling it twice is harmless.
void VTFetchManager::releaseSharedInstance() {
  if (!sm_instance) return;
  // Holding the manager here keeps it alive through stopFetching even though sm_instance is about
  // to drop it.
  lang::Ptr<VTFetchManager> going = sm_instance;
  going->stopFetching();
  going->cancelWriteToFileTimer();
  // If no other Ptr holds the manager, this runs the destructor, which writes the archive once
  // more.
  sm_instance = nullptr;
}

VTFetchManager::VTFetchManager() : m_path(VTArchive::documentsPath(ARCHIVE_NAME)) {
  // The reachability host is set only when a service configuration exists at construction.
  if (const VTServiceConfig* config = VTServiceConfig::current()) platform::Reachability::shared().setHostName(config->serviceHost);
  // The observer captures this; the destructor removes it before the object goes.
  platform::NotificationCenter::defaultCenter().addObserver(this, platform::Reachability::CHANGED_NOTIFICATION,
                                                            [this](const platform::Notification&) { reachabilityChanged(); });
  m_permanentDataCache.reserve(15);
  m_temporaryDataCache.reserve(15);
  m_fetchQueue.reserve(15);
  // Fills only the permanent cache; the temporary cache and the queue start empty.
  readFromFile();
}

VTFetchManager::~VTFetchManager() {
  cancelWriteToFileTimer();
  doDoWriteToFile();
  // Detaching each queued record cancels its connection, so no answer reaches a destroyed manager.
  removeFetchQueueDelegates();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Queueing -----------------------------------------------------------------------------

int VTFetchManager::queueServerDataForFetchWithPriorityAndSubPriority(VTAbstractServerData* serverData, int priority, int subPriority) {
  if (!serverData) return VTFetchURLNotCached;
  // Holds the record until the status is read, since the pass below may start, finish and drop it.
  lang::Ptr<VTAbstractServerData> keep(serverData);
  // Added as unsigned so an overflow wraps instead of being undefined; for example, priority 100
  // and subPriority 5 give 105.
  const int fetchPriority = int(std::uint32_t(priority) + std::uint32_t(subPriority));
  auto queued = std::find_if(m_fetchQueue.begin(), m_fetchQueue.end(),
                             [&](const lang::Ptr<VTAbstractServerData>& r) { return r->_url() == serverData->_url(); });
  // A queued record of the same URL is updated and the record passed in is not queued; its
  // in-progress state is left alone.
  if (queued != m_fetchQueue.end()) {
    (*queued)->set_fetchPriority(fetchPriority);
    (*queued)->set_networkOpAttemptCount(0);
  } else {
    serverData->set_fetchPriority(fetchPriority);
    serverData->set_networkOpAttemptCount(0);
    serverData->set_networkOpInProgress(false);
    m_fetchQueue.push_back(serverData);
  }
  processOutstandingFetches();
  // Reads the caches first: a URL that is only queued answers VTFetchURLNotCached.
  return statusForURL(serverData->_url());
}

int VTFetchManager::queueServerDataForPost(VTAbstractServerData* serverData) {
  if (!serverData) return VTFetchURLNotCached;
  // At the always priority the post takes no slot, but it starts only on the next processing pass.
  serverData->set_fetchPriority(int(VTConfig::FETCH_PRIORITY_ALWAYS));
  serverData->set_networkOpAttemptCount(0);
  serverData->set_networkOpInProgress(false);
  // No duplicate check: two posts of one URL are both queued.
  m_fetchQueue.push_back(serverData);
  return statusForURL(serverData->_url());
}

void VTFetchManager::prefetchURL(const platform::URL& url) {
  lang::Ptr<VTAbstractServerData> record = serverDataForURL(url);
  // The first record found in the caches or queue decides: a fresh one means no fetch, and a stale
  // one is requeued itself.
  if (record && record->_freshThisSession()) return;
  if (!record) record = new VTUIDescription(url, VTConfig::PREFETCH_PRIORITY, 0);
  queueServerDataForFetchWithPriorityAndSubPriority(record, VTConfig::PREFETCH_PRIORITY, 0);
}

void VTFetchManager::attemptToPrefetchTabs() {
  const VTServiceConfig* config = VTServiceConfig::current();
  if (!config) return;
  for (const char* tab : {KVTNavControllerTabUrlProfile, KVTNavControllerTabUrlLeaderboard, KVTNavControllerTabUrlAchievements,
                          KVTNavControllerTabUrlChallenges})
    prefetchURL(platform::URL(config->serviceBase() + tab));
}

// ---- Looking up and clearing --------------------------------------------------------------

VTAbstractServerData* VTFetchManager::serverDataForURL(const platform::URL& url) const {
  // Search order is permanent cache, temporary cache, queue; the first match wins.
  for (const Records* records : {&m_permanentDataCache, &m_temporaryDataCache, &m_fetchQueue})
    for (const auto& record : *records)
      if (record->_url() == url) return record;
  return nullptr;
}

int VTFetchManager::statusForURL(const platform::URL& url) const {
  // Example: a URL in the temporary cache and the queue answers VTFetchURLCachedAndQueued; one
  // only in the queue answers VTFetchURLNotCached.
  if (!hasURL(m_permanentDataCache, url) && !hasURL(m_temporaryDataCache, url)) return VTFetchURLNotCached;
  return hasURL(m_fetchQueue, url) ? VTFetchURLCachedAndQueued : VTFetchURLCached;
}

void VTFetchManager::clearUrlFromCache(const platform::URL& url) {
  clearUrlFromCache(url, m_permanentDataCache);
  clearUrlFromCache(url, m_temporaryDataCache);
}

void VTFetchManager::clearUrlFromCache(const platform::URL& url, Records& cache) {
  // Matches are collected first so removing them cannot disturb the loop over the cache.
  Records found;
  for (const auto& record : cache)
    if (record->_url() == url) found.push_back(record);
  for (const auto& record : found) {
    // Detaching cancels any running connection; this overload is also used on the queue.
    record->clearDelegate();
    removeRecord(cache, record);
  }
}

void VTFetchManager::clearData() {
  m_permanentDataCache = Records();
  m_temporaryDataCache = Records();
  // Writes at once, so the archive then holds an empty array.
  doDoWriteToFile();
}

// ---- Fetching -----------------------------------------------------------------------------

void VTFetchManager::startFetching() {
  m_isFetching = true;
  processOutstandingFetches();
}

void VTFetchManager::stopFetching() {
  m_isFetching = false;
  removeFetchQueueDelegates();
  // Queued records, posts included, are dropped after being detached.
  m_fetchQueue.clear();
  cancelWriteToFileTimer();
  // A direct write, since m_isFetching is now false.
  doDoWriteToFile();
}

void VTFetchManager::removeFetchQueueDelegates() {
  for (const auto& record : m_fetchQueue) record->clearDelegate();
}

void VTFetchManager::sortFetchQueue() {
  std::stable_sort(m_fetchQueue.begin(), m_fetchQueue.end(),
                   [](const lang::Ptr<VTAbstractServerData>& a, const lang::Ptr<VTAbstractServerData>& b) {
                     // The sort is stable, so records the comparator ranks equal keep their
                     // queueing order.
                     return a->fetchComparator(*b) < 0;
                   });
}

void VTFetchManager::processOutstandingFetches() {
  // A manager no longer shared, kept alive by some Ptr, does nothing.
  if (!isShared()) return;
  // Deferred or direct depending on m_isFetching; this happens on every pass, even with an empty
  // queue.
  writeToFile();
  if (m_fetchQueue.empty()) return;
  sortFetchQueue();
  platform::Reachability::shared().startNotifier();

  // At most FETCH_SLOTS operations of priority above FETCH_PRIORITY_ALWAYS run at once,
  // running ones included; records at that priority or below always run and take no slot.
  int slots = VTConfig::FETCH_SLOTS;
  // A start may fail at once and change the queue: walk a copy.
  const Records snapshot = m_fetchQueue;
  for (const auto& record : snapshot) {
    // The unsigned cast makes a negative priority huge, so it never counts as always.
    const bool always = std::uint32_t(record->_fetchPriority()) <= VTConfig::FETCH_PRIORITY_ALWAYS;
    // Each start adds an attempt, so once the count passes MAX_ATTEMPT_COUNT_TO_START the record
    // waits until its count is reset.
    const bool eligible = (slots > 0 || always) && record->_networkOpAttemptCount() <= VTConfig::MAX_ATTEMPT_COUNT_TO_START;
    // Records removed by a nested pass, started from a synchronous failure, are skipped.
    if (!eligible || !contains(m_fetchQueue, record)) continue;
    if (!record->_networkOpInProgress()) {
      if (record->_postData())
        record->initiatePostWithDelegate(this);
      else
        record->initiateGetWithDelegate(this);
    }
    // Running records use slots too. For example, with four slots and five non-always records, the
    // fifth is skipped.
    if (!always) --slots;
  }
}

void VTFetchManager::reachabilityChanged() {
  for (const auto& record : m_fetchQueue) record->set_networkOpAttemptCount(0);
  processOutstandingFetches();
}

// ---- Answers ------------------------------------------------------------------------------

void VTFetchManager::notify(VTAbstractServerData* record, int status) {
  // Observers subscribe by the URL's absolute text.
  const std::string name = record->_url().absoluteString();
  platform::NotificationCenter::defaultCenter().postNotification(name, this, {{"url", name}, {"status", status}});
}

// Caches a record by the rules of its kind: cacheable pages by "basedata", images by
// their flag (or always into the temporary cache). Returns silently for other kinds.
void VTFetchManager::cache(VTAbstractServerData* record, bool imagesByFlag) {
  if (VTUIDescription* page = dynamic_cast<VTUIDescription*>(record)) {
    // Pages marked doNotCache are never cached; the others go to the permanent cache when
    // isCacheControlInitial holds.
    if (page->doNotCache()) return;
    (page->isCacheControlInitial() ? m_permanentDataCache : m_temporaryDataCache).push_back(record);
  } else if (record->_dataType() == VTDataTypeImage) {
    (imagesByFlag && record->_placeInPermanentCache() ? m_permanentDataCache : m_temporaryDataCache).push_back(record);
  }
}

// An operation that did not succeed: announced when it has failed twice, retried by
// the next pass otherwise.
void VTFetchManager::failed(VTAbstractServerData* record) {
  // Attempts are counted at each start, so the first failure is only retried and the second is
  // announced.
  if (record->_networkOpAttemptCount() == 2) notify(record, statusForURL(record->_url()));
  processOutstandingFetches();
}

void VTFetchManager::serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* serverData, int status) {
  // Observers notified below may release the manager; this keeps it alive until the method
  // returns.
  lang::Ptr<VTFetchManager> keepSelf(this);
  lang::Ptr<VTAbstractServerData> keep(serverData);
  // Answers arriving after release are ignored.
  if (!isShared()) return;

  if (status == VTNetworkOpSuccess) {
    const bool hasBytes = serverData->updatedDataAvailable();
    lang::Ptr<VTAbstractServerData> fresh;
    if (hasBytes) {
      // Returning the same record means the bytes were no envelope; images are exempt from that
      // test.
      fresh = serverData->serverDataFromUpdatedData();
      // A page or post answer that is no envelope is a failed operation, not a success.
      if (fresh.ptr() == serverData && serverData->_dataType() != VTDataTypeImage) {
        failed(serverData);
        return;
      }
    } else if (!serverData->_postData() && serverData->_dataType() != VTDataTypeImage && !serverData->dataAvailable()) {
      // An empty answer to a GET of a page is no page either.
      failed(serverData);
      return;
    }

    // The first accepted answer of this manager empties both caches, archive included, before
    // anything new is cached.
    if (!m_haveClearedOnInitialConnection) {
      clearData();
      m_haveClearedOnInitialConnection = true;
    }
    if (hasBytes) {
      fresh->set_freshThisSession(true);
      removeRecord(m_permanentDataCache, serverData);
      removeRecord(m_temporaryDataCache, serverData);
      // One cached record per URL: an older copy of the page or picture goes too.
      const platform::URL url = serverData->_url();
      // Leaves one cached record per URL before the fresh one is added.
      for (Records* cached : {&m_permanentDataCache, &m_temporaryDataCache})
        cached->erase(std::remove_if(cached->begin(), cached->end(),
                                     [&](const lang::Ptr<VTAbstractServerData>& r) { return r->_url() == url; }),
                      cached->end());
      // The fresh record goes by its flags, so an image may enter the permanent cache.
      cache(fresh, true);
      writeToFile();
    } else if (!serverData->dataAvailable()) {
      // A post or image with no bytes and no data leaves the queue without any notification.
      removeRecord(m_fetchQueue, serverData);
      processOutstandingFetches();
      return;
    } else {
      serverData->set_freshThisSession(true);
      const bool cacheable = (dynamic_cast<VTUIDescription*>(serverData) && !serverData->doNotCache()) ||
                             serverData->_dataType() == VTDataTypeImage;
      // Reused data is cached with images sent to the temporary cache.
      if (cacheable)
        cache(serverData, false);
      else
        VTCheckFailed("[VTFetchManager] New data of wrong type");
    }
    removeRecord(m_fetchQueue, serverData);
    notify(serverData, statusForURL(serverData->_url()));
    processOutstandingFetches();
    return;
  }

  if (status == VTNetworkOpGone) {
    // A 410 on a challenge URL caches any answer temporarily and announces VTFetchURLCached; the
    // record stays queued and no pass runs.
    if (serverData->_url().absoluteString().find(KVTChallengeSubstring) != std::string::npos) {
      if (serverData->updatedDataAvailable()) m_temporaryDataCache.push_back(serverData->serverDataFromUpdatedData());
      notify(serverData, VTFetchURLCached);
      return;
    }
    // The URL is copied before the records holding it are detached and removed.
    const platform::URL url = serverData->_url();
    clearUrlFromCache(url);
    // Every queued record of the URL goes, not only this one, without a notification.
    clearUrlFromCache(url, m_fetchQueue);
    processOutstandingFetches();
    return;
  }

  if (status == VTNetworkOpOldSystemBadRequest) {
    // The record stays queued; no pass runs.
    notify(serverData, VTFetchURLBadRequest);
    return;
  }

  // Covers connection errors, other HTTP errors, 404s and redirected bodiless posts.
  failed(serverData);
}

// ---- The archive --------------------------------------------------------------------------

void VTFetchManager::readFromFile() {
  nlohmann::json root;
  // A missing or non-array archive leaves the cache as it was.
  if (!VTArchive::read(m_path, ARCHIVE_NAME, root) || !root.is_array()) return;
  Records records;
  for (const auto& coder : root) {
    lang::Ptr<VTAbstractServerData> record = VTAbstractServerData::initWithCoder(coder);
    if (!record->isBlank()) records.push_back(record);  // an entry that reads as nothing serves nothing
  }
  m_permanentDataCache = records;
}

std::vector<VTArchivedRecord> VTFetchManager::snapshot() const {
  std::vector<VTArchivedRecord> records;
  records.reserve(m_permanentDataCache.size());
  // Archived records are built here, on the main thread, so the writer never touches a live
  // record.
  for (const auto& record : m_permanentDataCache) records.push_back(record->archivedRecord());
  return records;
}

void VTFetchManager::writeToFile() {
  // While a deferred write is pending, further requests merge into it; its snapshot is taken when
  // the timer fires.
  if (m_backgroundThreadRunning.load()) return;
  if (m_isFetching) {
    doDoWriteToFile();
    return;
  }
  // The flag is set before scheduling so requests during the delay are dropped, not scheduled
  // twice.
  m_backgroundThreadRunning.store(true);
  m_writeToFileTimer =
      platform::RunLoop::main().scheduleTimer(VTConfig::FETCH_ARCHIVE_WRITE_DELAY, false, [this] { doWriteToFileFromTimer(); });
}

// The snapshot is taken here, on the main thread: the writer never reads a record.
void VTFetchManager::doWriteToFileFromTimer() {
  m_writeToFileTimer.reset();
  std::vector<VTArchivedRecord> records = snapshot();
  // Assigning over a joinable std::thread would terminate the process, so the previous writer is
  // joined first.
  if (m_writer.joinable()) m_writer.join();
  const std::string path = m_path;
  m_writer = std::thread([this, path, records = std::move(records)] {
    writeSnapshot(path, records);
    // Cleared on the writer thread; requests made from here on schedule a new write.
    m_backgroundThreadRunning.store(false);
  });
}

// A direct write, on the calling (main) thread; a background write still running goes
// first, so the file ends with this newer state.
void VTFetchManager::doDoWriteToFile() {
  if (m_writer.joinable()) m_writer.join();
  writeSnapshot(m_path, snapshot());
  // Clears the flag, so the next request schedules or writes again.
  m_backgroundThreadRunning.store(false);
}

void VTFetchManager::cancelWriteToFileTimer() {
  // Only the timer is cancelled; the flag is cleared by the direct write that callers make next.
  if (m_writeToFileTimer) m_writeToFileTimer->invalidate();
  m_writeToFileTimer.reset();
}

void VTFetchManager::waitForBackgroundWrite() {
  if (m_writer.joinable()) m_writer.join();
}
