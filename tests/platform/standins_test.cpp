// What this system lacks of the phone's platform, as stand-ins: the Facebook client
// fails every request the way a player who gives up makes it fail, in the next turn of
// the run loop; the rating prompt counts launches in the documents folder and never
// asks.

#include <platform/facebook.h>
#include <platform/folders.h>
#include <platform/log.h>
#include <platform/rating.h>
#include <platform/runloop.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Recorder : platform::FacebookSessionDelegate, platform::FacebookDialogDelegate {
  std::vector<std::string> heard;
  void sessionDidLogin() override { heard.push_back("login"); }
  void sessionDidNotLogin() override { heard.push_back("no login"); }
  void sessionDidLogout() override { heard.push_back("logout"); }
  void dialogDidSucceed() override { heard.push_back("granted"); }
  void dialogDidCancel() override { heard.push_back("cancelled"); }
};

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::main().reset(); }
  void TearDown() override {
    platform::RunLoop::main().reset();
    platform::setDocumentsPath(platform::documentsRoot());
    platform::setLogSink(nullptr);
  }
};

TEST_F(StandInTest, TheFacebookClientFailsEveryRequestInTheNextTurn) {
  Recorder recorder;
  {
    platform::FacebookSession session("0123456789abcdef0123456789abcdef", "https://example.invalid/veltra/fb_activate",
                                      &recorder);
    EXPECT_FALSE(session.resume());
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(session.sessionKey(), "");
    EXPECT_EQ(session.sessionSecret(), "");
    session.showLoginDialog();
    session.showPermissionDialog("publish_stream", &recorder);
    session.logout();
    EXPECT_TRUE(recorder.heard.empty());
    platform::RunLoop::main().runDue();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"no login", "cancelled", "logout"}));

    // A session that goes before its answers sends none.
    session.showLoginDialog();
  }
  platform::RunLoop::main().runDue();
  EXPECT_EQ(recorder.heard.size(), 3u);
}

TEST_F(StandInTest, TheRatingPromptCountsLaunchesAndNeverAsks) {
  zutest::TempFolder folder;
  platform::setDocumentsPath(folder.path());
  platform::RatingPrompt& prompt = platform::RatingPrompt::shared();
  prompt.appLaunched();
  EXPECT_EQ(prompt.launchCount(), 1);
  prompt.appLaunched();
  prompt.appLaunched();
  EXPECT_EQ(prompt.launchCount(), 3);
  EXPECT_FALSE(prompt.hasPrompted());
  std::stringstream kept;
  kept << std::ifstream(folder / "rating_launches").rdbuf();
  EXPECT_EQ(kept.str(), "3\n");
  // A count that is not one starts again.
  std::ofstream(folder / "rating_launches") << "lots";
  prompt.appLaunched();
  EXPECT_EQ(prompt.launchCount(), 1);
}

TEST_F(StandInTest, ALaunchCountThatCannotBeSavedIsKeptForTheRunAndLogged) {
  zutest::TempFolder folder;
  zutest::writeFile(folder / "plain", "");
  platform::setDocumentsPath(folder / "plain");  // a regular file is no folder
  std::vector<std::string> lines;
  platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  platform::RatingPrompt& prompt = platform::RatingPrompt::shared();
  prompt.appLaunched();
  EXPECT_EQ(prompt.launchCount(), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"Rating: cannot save the launch count in " + (folder / "plain") +
                                             "/rating_launches: " + std::strerror(ENOTDIR)}));
}

}  // namespace
