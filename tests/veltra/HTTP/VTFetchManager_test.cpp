// The fetch queue against the local fake service: slots and priorities, attempts and
// announcements, the caches, the archive and its deferred write.

#include "../VeltraTestFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/VTArchive.h>
#include <system/VTImage.h>

#include <platform/notifications.h>

#include <support/ImageWriters.h>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using fakeservice::Fault;
using zutest::VeltraTest;

// Each test starts with a session already begun. TearDown removes this fixture's observers before
// the base teardown, because the handlers added by watch hold references into m_announced and
// this.
class FetchManagerTest : public VeltraTest {
 protected:
  void SetUp() override {
    VeltraTest::SetUp();
    startSession();
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    VeltraTest::TearDown();
  }
  VTFetchManager* fetch() { return VTFetchManager::sharedInstance(); }
  // Builds a page record and queues it with the same priority and sub-priority it was built with.
  // It returns the record so a test can compare it with the one the manager keeps.
  lang::Ptr<VTUIDescription> queuePage(const std::string& name, int priority = 100, int sub = 0) {
    lang::Ptr<VTUIDescription> page = new VTUIDescription(url(name), priority, sub);
    fetch()->queueServerDataForFetchWithPriorityAndSubPriority(page, priority, sub);
    return page;
  }
  // The statuses announced for a URL.
  std::vector<int>& watch(const std::string& name) {
    // operator[] creates the URL's empty list on first use, and std::map never moves its nodes, so
    // the returned reference stays valid while more URLs are watched.
    std::vector<int>& seen = m_announced[url(name).absoluteString()];
    // Notifications are named by the URL's absolute string. Each must come from the manager and
    // carry the same URL in userInfo, and only its status is kept, in arrival order.
    platform::NotificationCenter::defaultCenter().addObserver(this, url(name).absoluteString(), [&seen, this](const platform::Notification& n) {
      EXPECT_EQ(n.object, fetch());
      EXPECT_EQ(n.userInfo["url"], n.name);
      seen.push_back(n.userInfo["status"].get<int>());
    });
    return seen;
  }
  // The URLs in the FetchManager archive.
  std::vector<std::string> archived() {
    json root;
    std::vector<std::string> urls;
    // An archive that can't be read gives an empty list, the same as one holding no records.
    if (!VTArchive::read(VTArchive::documentsPath("FetchManager"), "FetchManager", root)) return urls;
    // Each coded entry is decoded back into a record and only its URL string is kept.
    for (const json& coder : root) urls.push_back(VTAbstractServerData::initWithCoder(coder)->_url().absoluteString());
    return urls;
  }
  static int inProgress(const VTFetchManager::Records& records) {
    int n = 0;
    for (const auto& r : records) n += r->_networkOpInProgress();
    return n;
  }
  std::map<std::string, std::vector<int>> m_announced;
};

// Six pages at priority 100 and one post compete. Five operations run at once (the post and four
// pages) while two pages wait for a slot. After sorting, the post leads the queue, and all seven
// requests are made before it empties.
TEST_F(FetchManagerTest, FourSlotsAboveTenAndEveryPostAtTen) {
  for (int i = 0; i < 6; ++i) m_fake.setPage("p" + std::to_string(i) + ".vuid", {{"cache", "mutable"}});
  lang::Ptr<VTUIDescription> post = new VTUIDescription(url("status/201"), 0, 0);
  post->set_postData(std::string("form"));
  fetch()->queueServerDataForPost(post);
  for (int i = 0; i < 6; ++i) queuePage("p" + std::to_string(i) + ".vuid");
  EXPECT_EQ(fetch()->_fetchQueue().size(), 7u);
  EXPECT_EQ(inProgress(fetch()->_fetchQueue()), 5);
  EXPECT_TRUE(post->_networkOpInProgress());
  EXPECT_EQ(fetch()->_fetchQueue()[0].ptr(), post.ptr());  // sorted: priority 10 first
  EXPECT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_EQ(m_fake.requestCount(), 7u);
}

TEST_F(FetchManagerTest, QueueingAQueuedURLUpdatesThatRecord) {
  m_fake.setDown(true);
  lang::Ptr<VTUIDescription> first = queuePage("same.vuid", 100, 0);
  runUntilIdle();
  ASSERT_EQ(first->_networkOpAttemptCount(), 2);  // failed twice: waits
  lang::Ptr<VTUIDescription> second = new VTUIDescription(url("same.vuid"), 0, 0);
  // A second record for the same URL is not added. The queued record takes the new priority (here
  // 20 and 3 give 23), its attempts are reset, and it starts again at once.
  fetch()->queueServerDataForFetchWithPriorityAndSubPriority(second, 20, 3);
  ASSERT_EQ(fetch()->_fetchQueue().size(), 1u);
  EXPECT_EQ(fetch()->_fetchQueue()[0].ptr(), first.ptr());
  EXPECT_EQ(first->_fetchPriority(), 23);
  EXPECT_EQ(first->_networkOpAttemptCount(), 1);  // reset, and started again at once
  EXPECT_EQ(fetch()->statusForURL(url("same.vuid")), VTFetchURLNotCached);  // queued, not cached
  // The service comes back so the restarted request can finish before the test ends.
  m_fake.setDown(false);
  runUntilIdle();
}

// A basedata page lands in the permanent cache and a mutable one in the temporary cache, and only
// the permanent record is archived. While not fetching, the archive write is deferred three
// seconds; after startFetching it happens at once.
TEST_F(FetchManagerTest, BasedataPagesAreArchivedAfterTheDelayOthersNever) {
  m_fake.setPage("base.vuid", {{"cache", "basedata"}, {"title", "B"}});
  m_fake.setPage("temp.vuid", {{"cache", "mutable"}});
  std::vector<int>& base = watch("base.vuid");
  queuePage("base.vuid");
  queuePage("temp.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_EQ(base, std::vector<int>{VTFetchURLCached});
  ASSERT_EQ(fetch()->_permanentDataCache().size(), 1u);
  ASSERT_EQ(fetch()->_temporaryDataCache().size(), 1u);
  EXPECT_TRUE(fetch()->_permanentDataCache()[0]->_freshThisSession());
  EXPECT_EQ(fetch()->statusForURL(url("base.vuid")), VTFetchURLCached);

  EXPECT_TRUE(archived().empty());  // the first success wrote the emptied caches at once
  EXPECT_TRUE(fetch()->_backgroundThreadRunning());
  // 2.9 seconds is just short of the delay; the next 0.1 reaches 3.0 and starts the background
  // write.
  advance(2.9);
  EXPECT_TRUE(archived().empty());
  advance(0.1);
  fetch()->waitForBackgroundWrite();
  EXPECT_FALSE(fetch()->_backgroundThreadRunning());
  EXPECT_EQ(archived(), std::vector<std::string>{url("base.vuid").absoluteString()});

  // While fetching, the archive is written at once.
  m_fake.setPage("base2.vuid", {{"cache", "basedata"}});
  fetch()->startFetching();
  queuePage("base2.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_EQ(archived().size(), 2u);
}

// Records read from the archive carry freshThisSession false and are still reported cached. The
// new instance's first successful fetch of any page, here an unrelated mutable one, empties the
// permanent cache.
TEST_F(FetchManagerTest, ArchiveServesTheNextInstanceUntilItsFirstSuccess) {
  m_fake.setPage("base.vuid", {{"cache", "basedata"}});
  queuePage("base.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  VTFetchManager::releaseSharedInstance();  // writes the archive
  restart();
  startSession();
  ASSERT_EQ(fetch()->_permanentDataCache().size(), 1u);
  EXPECT_FALSE(fetch()->_permanentDataCache()[0]->_freshThisSession());
  EXPECT_EQ(fetch()->statusForURL(url("base.vuid")), VTFetchURLCached);
  m_fake.setPage("other.vuid", {{"cache", "mutable"}});
  queuePage("other.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_TRUE(fetch()->_permanentDataCache().empty());
  EXPECT_EQ(fetch()->statusForURL(url("base.vuid")), VTFetchURLNotCached);
}

// A missing page fails twice, is announced once as not cached and stays queued. Each reachability
// change resets its attempts, costing two more requests and one more announcement: 2, then 4, then
// 6 requests, and 3 announcements.
TEST_F(FetchManagerTest, TwoFailuresAnnounceOnceAndConnectivityRetries) {
  std::vector<int>& seen = watch("missing.vuid");
  lang::Ptr<VTUIDescription> page = queuePage("missing.vuid");
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(seen, std::vector<int>{VTFetchURLNotCached});
  EXPECT_EQ(m_fake.requestsTo("/veltra/missing.vuid").size(), 2u);
  EXPECT_EQ(fetch()->_fetchQueue().size(), 1u);

  // Even a change to not reachable starts a new round of two attempts.
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  advance(0);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(m_fake.requestsTo("/veltra/missing.vuid").size(), 4u);  // each change resets the attempts
  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
  advance(0);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(m_fake.requestsTo("/veltra/missing.vuid").size(), 6u);
  EXPECT_EQ(seen.size(), 3u);
}

// A malformed answer counts as a failed attempt, so the second attempt succeeds and the page is
// announced once as cached. An empty 204 answer fails both attempts and is announced as not
// cached.
TEST_F(FetchManagerTest, AnswerThatIsNoEnvelopeIsAFailure) {
  m_fake.setPage("page.vuid", {{"cache", "mutable"}});
  std::vector<int>& seen = watch("page.vuid");
  m_fake.failNext(Fault::MalformedJson);
  queuePage("page.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_EQ(m_fake.requestsTo("/veltra/page.vuid").size(), 2u);  // tried again, then cached
  EXPECT_EQ(seen, std::vector<int>{VTFetchURLCached});
  ASSERT_EQ(fetch()->_temporaryDataCache().size(), 1u);
  EXPECT_TRUE(fetch()->_temporaryDataCache()[0]->dataAvailable());

  std::vector<int>& empty = watch("status/204");
  queuePage("status/204");  // an empty answer is no page either
  // Malformed answers are set for two requests so broken.vuid cannot succeed on its retry; the
  // queue then holds it and the 204 page.
  m_fake.failNext(Fault::MalformedJson, 2);
  queuePage("broken.vuid");
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(empty, std::vector<int>{VTFetchURLNotCached});
  EXPECT_EQ(fetch()->_fetchQueue().size(), 2u);
}

// While the service answers the challenge start as gone, that URL is still cached and announced. A
// plain 410 page is instead removed from the manager with no announcement.
TEST_F(FetchManagerTest, GoneDropsTheURLUnlessItStartsAChallenge) {
  m_fake.setChallengeGone(true);
  std::vector<int>& challenge = watch("challenge_start?challengeID=7");
  std::vector<int>& gone = watch("status/410");
  queuePage("challenge_start?challengeID=7");
  queuePage("status/410");
  ASSERT_TRUE(runUntil([&] { return !challenge.empty(); }));
  EXPECT_EQ(challenge, std::vector<int>{VTFetchURLCached});
  // serverDataForURL returning null shows the 410 record was dropped, not merely left waiting.
  ASSERT_TRUE(runUntil([&] { return !fetch()->serverDataForURL(url("status/410")); }));
  EXPECT_TRUE(gone.empty());
  ASSERT_EQ(fetch()->_temporaryDataCache().size(), 1u);
  EXPECT_EQ(fetch()->_temporaryDataCache()[0]->_url(), url("challenge_start?challengeID=7"));
  runUntilIdle();
}

// Fetching through a redirect gives the record the final URL and drops the copy already cached for
// that URL. The manager then reports the redirecting URL as cached and the final one as not
// cached.
TEST_F(FetchManagerTest, RedirectTakesTheFinalURLAndDropsItsCachedCopy) {
  m_fake.setPage("final.vuid", {{"cache", "mutable"}});
  queuePage("final.vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  ASSERT_EQ(fetch()->statusForURL(url("final.vuid")), VTFetchURLCached);
  // Percent-encoding keeps the whole target URL, with its own colon and slashes, as one value of
  // the redirect route's to parameter.
  const std::string via = "redirect?to=" + platform::URL::percentEncode(url("final.vuid").absoluteString());
  lang::Ptr<VTUIDescription> page = queuePage(via);
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  EXPECT_EQ(page->_url(), url("final.vuid"));
  EXPECT_EQ(fetch()->statusForURL(url("final.vuid")), VTFetchURLNotCached);
  EXPECT_EQ(fetch()->statusForURL(url(via)), VTFetchURLCached);
}

// The ?second query keeps the two picture URLs apart, so the second is not merged into the first's
// record. Each lands in the cache its flag chooses.
TEST_F(FetchManagerTest, PicturesGoWhereTheirFlagSays) {
  zutest::PngImage png;
  png.width = png.height = 1;
  // PNG colour type 2 is RGB without alpha, so the single pixel 1, 2, 3 is expected to decode with
  // an opaque alpha of 255.
  png.colorType = 2;
  png.rows = {1, 2, 3};
  const zutest::Bytes bytes = zutest::writePng(png);
  m_fake.setImage("a.png", std::string(bytes.begin(), bytes.end()));
  lang::Ptr<VTImageData> kept = new VTImageData(platform::URL(m_fake.otherHostURL("/images/a.png")));
  kept->set_placeInPermanentCache(true);
  lang::Ptr<VTImageData> passing = new VTImageData(platform::URL(m_fake.otherHostURL("/images/a.png?second")));
  fetch()->queueServerDataForFetchWithPriorityAndSubPriority(kept, 100, 0);
  fetch()->queueServerDataForFetchWithPriorityAndSubPriority(passing, 100, 0);
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  ASSERT_EQ(fetch()->_permanentDataCache().size(), 1u);
  EXPECT_EQ(fetch()->_permanentDataCache()[0].ptr(), kept.ptr());
  ASSERT_TRUE(kept->_image());
  EXPECT_EQ(kept->_image()->rgba(), (std::vector<std::uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(fetch()->_temporaryDataCache()[0].ptr(), passing.ptr());
}

// Unreadable, empty and foreign archives all give an empty permanent cache. The foreign one logs
// both that it is not a version 1 FetchManager archive and that it is read as empty.
TEST_F(FetchManagerTest, DamagedOrForeignArchivesReadAsEmpty) {
  const std::string path = VTArchive::documentsPath("FetchManager");
  // Nine bytes: the explicit length keeps the NUL byte and the text after it in the string.
  for (const std::string& bytes : {std::string("\xff\x00garbage", 9), std::string()}) {
    zutest::writeFile(path, bytes);
    EXPECT_TRUE(fetch()->_permanentDataCache().empty());
    VTFetchManager::releaseSharedInstance();
  }
  // A well-formed archive holding one valid record, but written under the PostManager name.
  VTArchive::write(path, "PostManager", json::array({lang::Ptr<VTUIDescription>(new VTUIDescription(url("x"), 0, 0))->encodeWithCoder()}));
  EXPECT_TRUE(fetch()->_permanentDataCache().empty());
  EXPECT_TRUE(logged("is not a version 1 FetchManager archive"));
  EXPECT_TRUE(logged("is damaged and is read as empty"));
}

// attemptToPrefetchTabs queues the four tab pages. Once each has been downloaded in this run, a
// second call queues nothing, so the service sees only four requests.
TEST_F(FetchManagerTest, TabsArePrefetchedOnce) {
  for (const char* tab : {"profile.vuid", "leaderboard.vuid", "achievements.vuid", "challenges.vuid"})
    m_fake.setPage(tab, {{"cache", "basedata"}});
  fetch()->attemptToPrefetchTabs();
  EXPECT_EQ(fetch()->_fetchQueue().size(), 4u);
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  fetch()->attemptToPrefetchTabs();  // every tab was downloaded in this run
  EXPECT_TRUE(fetch()->_fetchQueue().empty());
  EXPECT_EQ(m_fake.requestCount(), 4u);
}

// The deferred write reads only its snapshot while the main thread goes on changing the
// caches and the records (run under ThreadSanitizer).
TEST_F(FetchManagerTest, DeferredWriteRunsBesideTheMainThread) {
  for (int i = 0; i < 40; ++i) m_fake.setPage("b" + std::to_string(i) + ".vuid", {{"cache", "basedata"}, {"n", i}});
  for (int i = 0; i < 20; ++i) queuePage("b" + std::to_string(i) + ".vuid");
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  advance(3.0);  // the background write starts
  // While the write runs, the main thread queues twenty more pages and changes the priority of
  // every permanent record, the state the write's snapshot was taken from.
  for (int i = 20; i < 40; ++i) queuePage("b" + std::to_string(i) + ".vuid");
  for (const auto& record : fetch()->_permanentDataCache()) record->set_fetchPriority(1);
  ASSERT_TRUE(runUntil([&] { return fetch()->_fetchQueue().empty(); }));
  fetch()->waitForBackgroundWrite();
  // At least the first twenty pages are archived once the write ends; releasing the manager then
  // writes all forty.
  EXPECT_GE(archived().size(), 20u);
  VTFetchManager::releaseSharedInstance();
  EXPECT_EQ(archived().size(), 40u);
}

// writeToFile while not fetching schedules one timer, and repeated calls share it. A direct write
// such as clearData's cancels it, and so does releasing the manager, so advancing past the delay
// afterwards fires nothing.
TEST_F(FetchManagerTest, ADirectWriteCancelsTheDeferredOneSoNoTimerOutlivesTheManager) {
  const size_t before = platform::RunLoop::main().timerCount();
  fetch()->writeToFile();  // not fetching: deferred
  EXPECT_EQ(platform::RunLoop::main().timerCount(), before + 1);
  fetch()->clearData();  // a direct write of the newer state
  EXPECT_EQ(platform::RunLoop::main().timerCount(), before);
  fetch()->writeToFile();
  fetch()->writeToFile();
  EXPECT_EQ(platform::RunLoop::main().timerCount(), before + 1);
  VTFetchManager::releaseSharedInstance();
  EXPECT_EQ(platform::RunLoop::main().timerCount(), before);
  advance(4.0);  // nothing fires into the released manager
}

}  // namespace
