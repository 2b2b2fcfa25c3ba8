// The fetch queue through which the client's interface gets its pages and pictures.
//
// Records are queued by priority (lower first); four operations of priority above 10 run
// at once, every queued record of priority 10 or less runs, and a record is tried at most
// twice until something resets its attempts (a new queueing, a connectivity change).
// Answers go into the permanent cache (pages marked "basedata", images marked for it),
// which survives the process in the archive "FetchManager", or into the temporary cache.
// Each finished URL is announced by a notification named after the URL's text (object:
// the manager; user information {"url": text, "status": VTFetchURLStatus}).
//
// Main thread, except the deferred archive write: while not fetching, a write is made
// FETCH_ARCHIVE_WRITE_DELAY seconds after it was asked for, on a background thread, from
// a snapshot taken on the main thread when the timer fires.
#ifndef VELTRA_SYSTEM_HTTP_VTFETCHMANAGER_H
#define VELTRA_SYSTEM_HTTP_VTFETCHMANAGER_H

#include <system/HTTP/VTServerDataHTTPDelegate.h>
#include <system/ServerData/VTAbstractServerData.h>

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <platform/runloop.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/// statusForURL, and the "status" of the update notification.
enum VTFetchURLStatus {
  VTFetchURLNotCached = 0,       ///< no record of the URL in either cache
  VTFetchURLCached = 1,          ///< cached, none queued
  VTFetchURLCachedAndQueued = 2, ///< cached and queued
  VTFetchURLBadRequest = 3,      ///< (notification only) refused as a bad request by an old system
};

class VTFetchManager : public lang::Object, public VTServerDataHTTPDelegate {
 public:
  using Records = std::vector<lang::Ptr<VTAbstractServerData>>;

  /// The manager, created on first use with the archived permanent cache.
  static VTFetchManager* sharedInstance();
  /// Stops fetching, cancels the deferred write and lets the manager go (writing the
  /// archive).
  static void releaseSharedInstance();
  /// Whether a manager exists. For tests.
  static bool hasSharedInstance() { return sm_instance; }

  /// Queues a record at priority + subPriority (a queued record of the same URL is
  /// updated instead), processes the queue and answers the URL's status.
  int queueServerDataForFetchWithPriorityAndSubPriority(VTAbstractServerData* serverData, int priority, int subPriority);
  /// Appends a post at priority 10 without processing; answers the URL's status.
  int queueServerDataForPost(VTAbstractServerData* serverData);
  /// Queues the page of the URL at priority 100, unless it was downloaded in this run.
  void prefetchURL(const platform::URL& url);
  /// Prefetches the four tab pages.
  void attemptToPrefetchTabs();

  /// The first record of the URL in the permanent cache, the temporary cache, the queue;
  /// null when none.
  VTAbstractServerData* serverDataForURL(const platform::URL& url) const;
  int statusForURL(const platform::URL& url) const;

  /// Removes the URL's records from both caches.
  void clearUrlFromCache(const platform::URL& url);
  /// Removes the URL's records from one of them.
  void clearUrlFromCache(const platform::URL& url, Records& cache);
  /// Empties both caches and writes the archive at once.
  void clearData();

  void startFetching();
  /// Detaches and empties the queue, cancels the deferred write, writes at once.
  void stopFetching();

  void processOutstandingFetches();
  void sortFetchQueue();
  void readFromFile();
  /// Asks for the archive to be written (see the class comment).
  void writeToFile();
  void cancelWriteToFileTimer();
  void reachabilityChanged();
  void serverDataFinishedNetworkOpWithStatus(VTAbstractServerData* serverData, int status) override;

  const Records& _permanentDataCache() const { return m_permanentDataCache; }
  const Records& _temporaryDataCache() const { return m_temporaryDataCache; }
  const Records& _fetchQueue() const { return m_fetchQueue; }
  bool _isFetching() const { return m_isFetching; }
  bool _backgroundThreadRunning() const { return m_backgroundThreadRunning.load(); }
  /// Waits until a background write that has started has finished. For tests.
  void waitForBackgroundWrite();

 private:
  VTFetchManager();
  ~VTFetchManager() override;

  Records m_permanentDataCache;  // the only part archived
  Records m_temporaryDataCache;
  Records m_fetchQueue;
  bool m_isFetching = false;
  bool m_haveClearedOnInitialConnection = false;
  std::atomic<bool> m_backgroundThreadRunning{false};  // a deferred write is scheduled or running
  std::shared_ptr<platform::Timer> m_writeToFileTimer;  // held by the run loop; this is a handle
  std::thread m_writer;                                 // the last background write
  std::string m_path;

  bool isShared() const { return sm_instance.ptr() == this; }
  void removeFetchQueueDelegates();
  void doWriteToFileFromTimer();
  void doDoWriteToFile();
  std::vector<VTArchivedRecord> snapshot() const;
  void cache(VTAbstractServerData* record, bool imagesToPermanent);
  void notify(VTAbstractServerData* record, int status);
  void failed(VTAbstractServerData* record);

  static lang::Ptr<VTFetchManager> sm_instance;
};

#endif
