// One long run of the post queue: 300 score posts while 30% of the requests fail by
// injected faults of mixed kinds, the service refuses connections for moments, and the
// process is killed and started again twice. At the end every post has reached the
// service or is still queued, and no post whose success the client saw was sent again.
// Every wait ends on the state it waits for, so a slow or loaded machine only makes the
// run longer.

#include "VeltraTestFixture.h"

#include <system/HTTP/VTAsyncPostManager.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

using fakeservice::Fault;
using zutest::VeltraTest;

class ReliabilityTest : public VeltraTest {
 protected:
  VTAsyncPostManager* posts() { return VTPrivateSession::sharedInstance()->_postManager(); }

  void startClient() {
    startSession()->uiHasBeenActivated();
    m_queued.clear();
    for (const auto& r : posts()->_serverDataArray()) m_queued.insert(r->_url().absoluteString());
  }

  // Notes the posts that left the queue since the last look: their success was seen
  // (each board is posted once, so nothing else removes them).
  void look() {
    std::set<std::string> now;
    for (const auto& r : posts()->_serverDataArray()) now.insert(r->_url().absoluteString());
    for (const std::string& u : m_queued)
      if (!now.count(u) && !m_succeeded.count(u)) m_succeeded[u] = m_fake.requestCount();
    m_queued = now;
  }

  void post(int from, int to) {
    for (int i = from; i < to; ++i) VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(i + 1, "board" + std::to_string(i), false);
    look();
  }

  // Whether every queued post has failed twice and waits for a retry of all.
  bool allParked() {
    for (const auto& r : posts()->_serverDataArray())
      if (r->_networkOpInProgress() || r->_networkOpAttemptCount() < 2) return false;
    return true;
  }

  // Runs until count successes were seen, or the queue is empty; parked posts are
  // retried as an opening of the interface would.
  void runFor(size_t successes) {
    ASSERT_TRUE(runUntil([&] {
      look();
      if (!posts()->_serverDataArray().empty() && allParked()) posts()->retryAllPosts();
      return m_succeeded.size() >= successes || posts()->_serverDataArray().empty();
    }));
  }

  // Kills the process while posts are still queued; they come back from the archive.
  void killAndStartAgain() {
    refuseForAMoment();
    const size_t queued = posts()->_serverDataArray().size();
    EXPECT_GT(queued, 0u);
    restart();
    startClient();
    EXPECT_EQ(posts()->_serverDataArray().size(), queued);
  }

  // The service refuses connections until every post still queued has been refused
  // twice (or got through before), then takes them again.
  void refuseForAMoment() {
    m_fake.setDown(true);
    posts()->retryAllPosts();
    EXPECT_TRUE(runUntil([&] {
      look();
      return allParked();
    }));
    m_fake.setDown(false);
  }

  std::set<std::string> m_queued;
  std::map<std::string, size_t> m_succeeded;  // URL -> requests the service had seen by then
};

TEST_F(ReliabilityTest, NoPostIsLostAndNoSeenSuccessIsSentAgain) {
  // Far more time than an answer needs on a loaded machine; a delayed answer is held
  // longer still, so the client gives up on those by the test's choice. (An answer slower
  // than the limit would only add a failure, which the run allows for.)
  const double timeout = 2.0;
  setTimeout(timeout);
  m_fake.setDelaySeconds(timeout + 1.0);
  std::mt19937 random(2024);
  std::vector<Fault> faults;  // by request, in the order the service saw them
  m_fake.setFaultChooser([&](const fakeservice::RecordedRequest&) {
    Fault f = Fault::None;
    if (random() % 100 < 30) {
      const unsigned kind = random() % 10;
      f = kind < 3 ? Fault::Reset : kind < 6 ? Fault::Truncate : kind < 9 ? Fault::ServerError : Fault::Delay;
    }
    faults.push_back(f);
    return f;
  });
  signIn();
  startClient();

  post(0, 100);
  runFor(40);
  killAndStartAgain();

  post(100, 200);
  runFor(110);
  killAndStartAgain();

  post(200, 300);
  runFor(300);
  runUntilIdle();
  look();
  m_fake.setFaultChooser(nullptr);  // it refers to this test's locals

  const auto requests = m_fake.requests();
  std::map<std::string, size_t> sentByBoard;
  for (size_t i = 0; i < requests.size(); ++i) {
    ASSERT_EQ(requests[i].route(), "/veltra/leaderboard_score_obtained");
    ++sentByBoard[requests[i].param("leaderboardID")];
    const std::string u = m_fake.baseURL() + requests[i].path.substr(std::string("/veltra/").size());
    const auto seen = m_succeeded.find(u);
    if (seen != m_succeeded.end()) {
      EXPECT_LT(i, seen->second) << "sent again after its success was seen: " << u;
    }
  }
  std::set<std::string> stillQueued;
  for (const auto& r : posts()->_serverDataArray()) stillQueued.insert(r->_url().absoluteString());
  for (int i = 0; i < 300; ++i) {
    const std::string board = "board" + std::to_string(i);
    EXPECT_TRUE(sentByBoard.count(board) || !stillQueued.empty()) << board << " was lost";
  }
  EXPECT_TRUE(stillQueued.empty());
  EXPECT_EQ(sentByBoard.size(), 300u);
  size_t failed = 0;
  for (Fault f : faults) failed += f != Fault::None;
  EXPECT_GT(failed, requests.size() / 5);  // the faults really happened
  RecordProperty("requests", int(requests.size()));
}

}  // namespace
