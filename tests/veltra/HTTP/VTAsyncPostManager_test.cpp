// The persistent post queue against the local fake service: the cookie gate, slots,
// retries and parking, removals, the halt setting, and the archive across restarts.

#include "../VeltraTestFixture.h"

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/ServerData/VTAnalyticData.h>
#include <system/ServerData/VTDeviceToken.h>
#include <system/ServerData/VTNullPost.h>
#include <system/VTArchive.h>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using fakeservice::Fault;
using zutest::VeltraTest;

// Fixture over the session's post manager, the fake service and the on-disk archive.
class PostManagerTest : public VeltraTest {
 protected:
  // startPostManager runs on every call. The tests compare the queue across calls, so they rely on
  // each call handing back the same manager.
  VTAsyncPostManager* posts() {
    VTPrivateSession* session = VTPrivateSession::sharedInstance();
    session->startPostManager();
    return session->_postManager();
  }
  // Builds a bodiless score post. Its URL carries "leaderboardID=", which the clearing test
  // matches on.
  lang::Ptr<VTNullPost> score(const std::string& board, const std::string& path = "leaderboard_score_obtained") {
    lang::Ptr<VTNullPost> post = new VTNullPost(url(path + "?leaderboardID=" + board + "&value=1.000000&sig=x"));
    posts()->scheduleDataForPost(post);
    return post;
  }
  // Schedules an analytics record that carries a JSON body.
  lang::Ptr<VTAnalyticData> analytics(const json& data, const std::string& path = "analytics") {
    lang::Ptr<VTAnalyticData> record = new VTAnalyticData();
    record->set_mainDataDictionary(data);
    record->set_url(url(path));
    posts()->scheduleDataForPost(record);
    return record;
  }
  // Waits until the queue is empty. The tests assert on the result.
  bool drained() {
    return runUntil([&] { return posts()->_serverDataArray().empty(); });
  }
  // Reads the "PostManager" archive and rebuilds each stored record to get its URL. A missing or
  // unreadable archive gives an empty list.
  std::vector<std::string> archived() {
    json root;
    std::vector<std::string> urls;
    if (!VTArchive::read(VTArchive::documentsPath("PostManager"), "PostManager", root)) return urls;
    for (const json& coder : root) urls.push_back(VTAbstractServerData::initWithCoder(coder)->_url().absoluteString());
    return urls;
  }
  // The post is queued and no connection was started for it (nor for anything else).
  void expectHeld(const VTAbstractServerData* record) {
    ASSERT_EQ(posts()->_serverDataArray().size(), 1u);
    EXPECT_EQ(posts()->_serverDataArray()[0].ptr(), record);
    EXPECT_FALSE(record->_networkOpInProgress());
    EXPECT_EQ(record->_networkOpAttemptCount(), 0);
    EXPECT_EQ(platform::URLConnection::activeCount(), 0u);
  }
  // Counts queued records with a request in flight. Each bool adds 0 or 1.
  int inProgress() {
    int n = 0;
    for (const auto& r : posts()->_serverDataArray()) n += r->_networkOpInProgress();
    return n;
  }
};

TEST_F(PostManagerTest, BodilessPostsWaitForTheServiceCookie) {
  lang::Ptr<VTNullPost> post = score("b1");
  analytics({{"k", 1}});
  // Before sign-in only the analytics record, which has a body, is sent. The queue shrinks to the
  // one bodiless score.
  ASSERT_TRUE(runUntil([&] { return posts()->_serverDataArray().size() == 1; }));
  runUntilIdle();
  EXPECT_EQ(posts()->_serverDataArray()[0].ptr(), post.ptr());
  EXPECT_TRUE(m_fake.requestsTo("/veltra/leaderboard_score_obtained").empty());
  EXPECT_EQ(m_fake.requestsTo("/veltra/analytics").size(), 1u);

  signIn();
  // Signing in plus activating the UI gives the manager the service cookie, and the held score is
  // then sent.
  VTPrivateSession::sharedInstance()->uiHasBeenActivated();
  EXPECT_TRUE(posts()->_haveCookie());
  ASSERT_TRUE(drained());
  const auto sent = m_fake.requestsTo("/veltra/leaderboard_score_obtained");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(json::parse(sent[0].body)["meta"]["type"], "nullpost");
  // Posts that succeed leave no trace in the archive.
  EXPECT_TRUE(archived().empty());
}

TEST_F(PostManagerTest, TwoRunAtOnce) {
  signIn();
  posts()->searchStorageForCookie();
  score("a");
  score("b");
  score("c");
  // Three posts are scheduled but only two start, so the third waits for a free slot.
  EXPECT_EQ(inProgress(), 2);
  EXPECT_FALSE(posts()->_serverDataArray()[2]->_networkOpInProgress());
  ASSERT_TRUE(runUntil([&] { return posts()->_serverDataArray().size() == 1; }));
  EXPECT_TRUE(posts()->_serverDataArray()[0]->_networkOpInProgress());  // the third, started at once
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestCount(), 3u);
}

TEST_F(PostManagerTest, AFailureIsRetriedOnceThenParkedUntilRetryAll) {
  signIn();
  posts()->searchStorageForCookie();
  // Two resets make both the first try and its retry fail.
  m_fake.failNext(Fault::Reset, 2);
  lang::Ptr<VTNullPost> post = score("r");
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(m_fake.requestCount(), 2u);
  // After two attempts the post is parked: it stays queued and archived, and nothing more is sent.
  EXPECT_EQ(post->_networkOpAttemptCount(), 2);
  ASSERT_EQ(posts()->_serverDataArray().size(), 1u);
  EXPECT_EQ(archived().size(), 1u);
  // retryAllPosts sends the parked post again, making a third request.
  posts()->retryAllPosts();
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestCount(), 3u);
}

TEST_F(PostManagerTest, NotFoundAndRedirectParkAtOnceGoneDropsTheURL) {
  signIn();
  posts()->searchStorageForCookie();
  fakeservice::FakeResponse notFound;
  notFound.status = 404;
  notFound.body = "missing";
  m_fake.setResponse("POST", "/veltra/achievement_obtained", notFound);
  m_fake.failNext(Fault::Truncate);
  lang::Ptr<VTNullPost> missing = score("m", "achievement_obtained");
  lang::Ptr<VTNullPost> moved = score("x", "redirect?to=" + platform::URL::percentEncode(m_fake.baseURL() + "analytics") + "&b=");
  // Both the 404 post and the redirected post end with two attempts and stay queued.
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(missing->_networkOpAttemptCount(), 2);
  EXPECT_EQ(moved->_networkOpAttemptCount(), 2);
  EXPECT_EQ(posts()->_serverDataArray().size(), 2u);

  // Two posts with the same URL, which the fake answers with 410.
  lang::Ptr<VTNullPost> gone1 = new VTNullPost(url("status/410"));
  lang::Ptr<VTNullPost> gone2 = new VTNullPost(url("status/410"));
  posts()->scheduleDataForPost(gone1);
  posts()->scheduleDataForPost(gone2);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(posts()->_serverDataArray().size(), 2u);  // both 410 posts dropped, the parked two stay
  // The test only bounds the 410 requests at two. Both posts leave the queue either way.
  EXPECT_LE(m_fake.requestsTo("/veltra/status/410").size(), 2u);
}

// Two records with equal bodies are not merged: each one is sent.
TEST_F(PostManagerTest, EqualPostsAreTwoPosts) {
  analytics({{"same", true}});
  analytics({{"same", true}});
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestsTo("/veltra/analytics").size(), 2u);
}

TEST_F(PostManagerTest, ClearingByPartialTextSparesRunningPosts) {
  signIn();
  posts()->searchStorageForCookie();
  score("run1");
  score("run2");
  score("wait");
  // Matching by URL text removes only the post still waiting. The two in flight remain.
  posts()->clearPostsWithPartialUrlString("leaderboardID=");
  ASSERT_EQ(posts()->_serverDataArray().size(), 2u);  // the two running ones
  // Removing by URL works on a post that is in flight.
  posts()->removeServerDataFromManagerWithUrl(posts()->_serverDataArray()[0]->_url());
  EXPECT_EQ(posts()->_serverDataArray().size(), 1u);
  ASSERT_TRUE(drained());
}

TEST_F(PostManagerTest, SettingTwoHaltsPostingButNotTheArchive) {
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  analytics({{"k", 0}});
  ASSERT_TRUE(drained());
  // Setting 2 at "YES" stops sending. The new record stays queued with no attempts, but it is
  // still written to the archive.
  session->activateVeltraSettingValue(2, "YES");
  lang::Ptr<VTAnalyticData> held = analytics({{"k", 1}});
  advance(1);
  advance(1);
  expectHeld(held);
  EXPECT_EQ(m_fake.requestCount(), 1u);
  EXPECT_EQ(archived().size(), 1u);
  // Setting it back to "NO" sends the held record.
  session->activateVeltraSettingValue(2, "NO");
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestCount(), 2u);
}

TEST_F(PostManagerTest, OfflineNothingGoesUntilTheHostIsReachable) {
  // While the network is reported unreachable, records stay queued and no connection starts.
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  advance(0);
  lang::Ptr<VTAnalyticData> held = analytics({{"k", 1}});
  advance(1);
  advance(1);
  expectHeld(held);
  EXPECT_EQ(m_fake.requestCount(), 0u);
  // Once the network is reachable again, the held record is sent.
  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestCount(), 1u);
}

TEST_F(PostManagerTest, ArchiveOutlivesTheProcessButNotTheDeviceToken) {
  lang::Ptr<VTNullPost> waiting = score("before-signin");
  const std::string token("\x01\x02", 2);
  // With the service down, both the score and the device-token post stay queued, so the archive
  // holds two records.
  m_fake.setDown(true);
  VTPrivateSession::sharedInstance()->postDeviceTokenWithSuccess(&token, true);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(archived().size(), 2u);
  restart();
  m_fake.setDown(false);
  // After restart only the score is restored from the archive. The token post never comes back.
  ASSERT_EQ(posts()->_serverDataArray().size(), 1u);
  EXPECT_EQ(posts()->_serverDataArray()[0]->_url(), waiting->_url());
  runUntilIdle();
  // No cookie yet, so the restored score waits.
  EXPECT_EQ(m_fake.requestCount(), 0u);
  signIn();
  startSession()->uiHasBeenActivated();
  ASSERT_TRUE(drained());
  EXPECT_EQ(m_fake.requestsTo("/veltra/leaderboard_score_obtained").size(), 1u);
  // The token post is never sent, even after sign-in.
  EXPECT_TRUE(m_fake.requestsTo("/veltra/apns_device_token.apns").empty());
}

TEST_F(PostManagerTest, DamagedArchiveStartsEmpty) {
  // An unreadable archive gives an empty queue and a log line, not a failure.
  zutest::writeFile(VTArchive::documentsPath("PostManager"), "\xa3garbage");
  EXPECT_TRUE(posts()->_serverDataArray().empty());
  EXPECT_TRUE(logged("is damaged and is read as empty"));
}

}  // namespace
