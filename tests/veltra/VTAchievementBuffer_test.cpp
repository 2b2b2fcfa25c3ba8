// The achievement and leaderboard buffer: what is posted, what replaces what, popups,
// and its memory across runs.

#include "VeltraTestFixture.h"

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/VTAchievementBuffer.h>

#include <gtest/gtest.h>

namespace {

using zutest::VeltraTest;

// Each test gets a fresh session with its popup presenter hooked; tests that call restart() call
// start() again, so the new session reports into the same m_popups and counts carry across runs.
class AchievementBufferTest : public VeltraTest {
 protected:
  void SetUp() override {
    VeltraTest::SetUp();
    start();
  }
  void start() {
    // Popups are recorded as "title: body" strings instead of being shown, so tests compare them
    // directly.
    startSession()->setPopupPresenter([this](const std::string& title, const std::string& body) { m_popups.push_back(title + ": " + body); });
  }
  // The values posted for a board or achievement, in order, once everything went out.
  std::vector<std::string> sent(const std::string& endpoint, const std::string& key, const std::string& id) {
    // Signing in and marking the interface activated come before the wait, because the tests show
    // reports stay queued until then.
    signIn();
    VTPrivateSession::sharedInstance()->uiHasBeenActivated();
    // Waits until the post manager's queue is empty, so every report queued so far has reached the
    // fake service before its requests are read.
    runUntil([] { return VTPrivateSession::sharedInstance()->_postManager()->_serverDataArray().empty(); });
    std::vector<std::string> values;
    // All requests to the endpoint since the test began are scanned, so a later call for the same
    // id lists earlier values too.
    for (const auto& r : m_fake.requestsTo("/veltra/" + endpoint))
      if (r.param(key) == id) values.push_back(r.param("value"));
    return values;
  }
  std::vector<std::string> pendingURLs() {
    std::vector<std::string> urls;
    // URLs of reports still waiting, in queue order.
    for (const auto& r : VTPrivateSession::sharedInstance()->_postManager()->_serverDataArray()) urls.push_back(r->_url().absoluteString());
    return urls;
  }
  void score(const std::string& board, double value, bool lowestFirst) {
    // lowestFirst picks the direction: true makes a smaller value the better one.
    VeltraSession::postLeaderboardResultForLeaderboardIdLowestValFirst(value, board, lowestFirst);
  }
  void achieve(const std::string& id, bool obtained, const std::string& description = "", bool always = false) {
    VeltraSession::postAchievementWasObtainedWithDescriptionAlwaysPopup(id, obtained, description, always);
  }
  std::vector<std::string> m_popups;
};

TEST_F(AchievementBufferTest, OnlyImprovementsArePostedAndThePendingOneIsReplaced) {
  score("high", 100, false);
  score("high", 90, false);
  // 120 beats 100 and replaces its pending post; 90 was worse and dropped, and the repeated 120 is
  // equal, so nothing changes.
  score("high", 120, false);
  score("high", 120, false);
  score("low", 30.5, true);
  // On the low board 31 is worse than 30.5 and dropped, while 29 beats it and replaces the pending
  // post.
  score("low", 31, true);
  score("low", 29, true);
  // Nothing went out yet (no cookie): each better value replaced the pending one.
  EXPECT_EQ(pendingURLs().size(), 2u);
  // Values travel with six decimals, so 120 is sent as "120.000000".
  EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", "high"), std::vector<std::string>{"120.000000"});
  EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", "low"), std::vector<std::string>{"29.000000"});
  // Once 120 has gone out, 130 is a fresh improvement and makes a second request.
  score("high", 130, false);
  EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", "high"), (std::vector<std::string>{"120.000000", "130.000000"}));
}

// Best values are kept as floats: a value a float cannot hold exactly is still equal to
// its own stored copy, on either kind of board, in this run and the next; a better
// float is always posted.
TEST_F(AchievementBufferTest, AnEqualValueIsNeverPostedAgainAfterTheFirstWentOut) {
  // The neighbouring floats of 0.1f on either side: the smallest change a stored float can
  // register.
  const double below = double(std::nextafter(0.1f, 0.f));
  const double above = double(std::nextafter(0.1f, 1.f));
  const struct {
    const char* board;
    bool lowestFirst;
    double second;  // reported after 0.1 went out
    bool restart;   // the second report comes in a new run, from the stored buffer
    std::vector<std::string> posted;
  } cases[] = {
      {"low-same", true, 0.1, false, {"0.100000"}},
      {"low-same-next-run", true, 0.1, true, {"0.100000"}},
      {"low-better", true, below, false, {"0.100000", "0.100000"}},
      {"low-worse", true, above, false, {"0.100000"}},
      {"high-same", false, 0.1, false, {"0.100000"}},
      {"high-nearly-same", false, 0.1000000016, false, {"0.100000"}},  // rounds to the same float
      {"high-better", false, above, false, {"0.100000", "0.100000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    score(c.board, 0.1, c.lowestFirst);
    // The first 0.1 must have gone out alone before the second report is compared with it.
    ASSERT_EQ(sent("leaderboard_score_obtained", "leaderboardID", c.board).size(), 1u);
    if (c.restart) {
      // Process state is dropped here, so only the stored buffer carries 0.1 into the next run.
      restart();
      start();
    }
    score(c.board, c.second, c.lowestFirst);
    EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", c.board), c.posted);
  }
}

TEST_F(AchievementBufferTest, ReplacingMatchesTheIdentifierExactly) {
  // "b" differs from "b2" only by a missing suffix; its second score must replace only its own
  // pending post.
  score("b2", 1, false);
  score("b", 1, false);
  score("b", 2, false);
  const auto pending = pendingURLs();
  ASSERT_EQ(pending.size(), 2u);
  // The trailing & in the search keeps each pattern from matching the other identifier.
  EXPECT_NE(pending[0].find("leaderboardID=b2&"), std::string::npos);
  EXPECT_NE(pending[1].find("leaderboardID=b&value=2.000000"), std::string::npos);
}

TEST_F(AchievementBufferTest, AchievementStatesArePostedWhenTheyChange) {
  achieve("a", true);
  EXPECT_EQ(sent("achievement_obtained", "achievementID", "a"), std::vector<std::string>{"1"});
  // A repeated true posts nothing; the change to false posts "0".
  achieve("a", true);
  achieve("a", false);
  EXPECT_EQ(sent("achievement_obtained", "achievementID", "a"), (std::vector<std::string>{"1", "0"}));
}

TEST_F(AchievementBufferTest, PopupsOncePerAchievementAcrossRunsUnlessAskedEveryTime) {
  achieve("once", true, "First blood");
  achieve("once", true, "First blood");
  achieve("always", true, "Again", true);
  achieve("always", true, "Again", true);
  // Neither this report nor the unobtained one below appears in the expected popups.
  achieve("short", true, "x");
  achieve("lost", false, "Not obtained");
  EXPECT_EQ(m_popups, (std::vector<std::string>{"Achievement: First blood", "Achievement: Again", "Achievement: Again"}));
  restart();
  start();
  // After the restart "once" stays silent, so popup memory outlives the process.
  achieve("once", true, "First blood");
  EXPECT_EQ(m_popups.size(), 3u);
}

TEST_F(AchievementBufferTest, LoggingOutPostsAgainWithoutAPopup) {
  achieve("a", true, "Done");
  EXPECT_EQ(sent("achievement_obtained", "achievementID", "a").size(), 1u);
  // Clearing the buffer forgets what was posted, so the same report goes out again, yet no second
  // popup appears.
  VTPrivateSession::sharedInstance()->_achievementBuffer()->clearBuffer();
  achieve("a", true, "Done");
  EXPECT_EQ(sent("achievement_obtained", "achievementID", "a").size(), 2u);
  EXPECT_EQ(m_popups.size(), 1u);
}

TEST_F(AchievementBufferTest, BestValuesOutliveTheProcess) {
  score("board", 50, false);
  restart();
  start();
  // 50 survived the restart, so 40 is worse and is dropped.
  score("board", 40, false);
  EXPECT_EQ(pendingURLs().size(), 1u);  // the 50 from before the restart, still waiting
  EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", "board"), std::vector<std::string>{"50.000000"});
}

TEST_F(AchievementBufferTest, IdentifiersAreEscapedIntoTheQuery) {
  // The fake parses the identifier back whole, so its space, & and "value=9" cannot add or change
  // a parameter.
  score("a b&value=9", 3, false);
  achieve("x y", true);
  EXPECT_EQ(sent("leaderboard_score_obtained", "leaderboardID", "a b&value=9"), std::vector<std::string>{"3.000000"});
  EXPECT_EQ(sent("achievement_obtained", "achievementID", "x y"), std::vector<std::string>{"1"});
}

TEST_F(AchievementBufferTest, NonFiniteScoresAndMissingIdentifiersAreRefused) {
  // Infinity and NaN are refused with a log line; nothing reaches the queue or the buffer, as the
  // last two checks confirm.
  score("board", std::numeric_limits<double>::infinity(), false);
  score("board", std::nan(""), false);
  EXPECT_TRUE(logged("postLeaderboardResult refused a value that is not a finite number for board"));
  score("", 5, false);
  EXPECT_TRUE(logged("[VTPrivateSession] no leaderboard ID supplied in postLeaderboardResult:"));
  achieve("", true);
  EXPECT_TRUE(logged("[VTPrivateSession] no achievement ID supplied in postAchievement:"));
  EXPECT_TRUE(pendingURLs().empty());
  EXPECT_TRUE(VTPrivateSession::sharedInstance()->_achievementBuffer()->_dictionary().empty());
}

}  // namespace
