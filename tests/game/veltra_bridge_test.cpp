// The social client in the running game, driven from Lua on the headless back end
// against the local fake service: the interface over the held game, its close button,
// Escape, the splash, popups over running frames, scores and achievements reaching the
// service, the turned screen, broken themes, the Facebook stand-in's links and the
// challenge-result dialog.

#include "VeltraGameSupport.h"

#include <GameVeltra.h>

#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VeltraSession.h>
#include <system/UI/ViewControllers/VTGenericTableViewController.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <io/Settings.h>
#include <pf/AccelerometerImpl.h>
#include <platform/reachability.h>
#include <ui/TableView.h>

#include <gtest/gtest.h>

#include <cmath>

namespace gamecore {
namespace {

using json = nlohmann::json;

json row(const std::string& text, const std::string& href) { return json{{"type", "row"}, {"label", text}, {"href", href}}; }

json page(const std::string& title, const json& rows) {
  return json{{"uitype", "plaintable"}, {"title", title}, {"groups", json::array({json{{"title", title}, {"items", rows}}})}};
}

class VeltraBridgeTest : public VeltraGameTest {
 protected:
  void SetUp() override {
    VeltraGameTest::SetUp();
    m_fake.setPage("splash.vuid", page("Welcome", json::array({row("Facebook login", "veltra://facebooklogin"),
                                                               row("Facebook permission", "veltra://facebookpermissions"),
                                                               row("Facebook logout", "veltra://facebooklogout")})));
    m_fake.setPage("profile.vuid", page("Profile", json::array({row("Friends", "profile.vuid")})));
    m_fake.setPage("leaderboard.vuid", page("Leaderboard", json::array()));
    m_fake.setPage("challenges.vuid", page("Challenges", json::array()));
    m_fake.setPage("facebook_settings.vuid", page("Facebook", json::array()));
    m_fake.setPage("challenge_result", page("Your result", json::array({row("Again", "challenges.vuid")})));
    m_fake.setPage("globalnav.vuid", json{{"uitype", "toplevel"}, {"uidata", {{"type", "globalnav"}}}});
  }

  VTGlobalNavController* nav() {
    return dynamic_cast<VTGlobalNavController*>(VTPrivateSession::sharedInstance()->_rootViewController());
  }

  /// Opens the interface from the script and waits until its first page shows.
  void open() {
    run("activateVeltraUI()");
    ASSERT_EQ(eval("isVeltraUIShowing()"), "true");
    ASSERT_TRUE(framesUntil([&] { return count(ROW) > 0 && count(CLOSE) > 0; })) << "the interface never showed";
  }

  /// The window point of a row of the page shown.
  ui::Point rowPoint(int index) {
    auto* shown = dynamic_cast<VTGenericTableViewController*>(nav()->_primaryViewController());
    const ui::Rect r = shown->tableView()->rectForRowAtIndexPath(ui::IndexPath(0, index));
    return shown->tableView()->convertPointToView(ui::Point(r.midX(), r.midY()), nullptr);
  }

  std::string stored(const char* key) {
    const json& store = VTDataStore::sharedInstance()->dictionary();
    return store.contains(key) && store[key].is_string() ? store[key].get<std::string>() : "";
  }
};

TEST_F(VeltraBridgeTest, TheInterfaceHoldsTheFramesAndTheSoundAndShowsItsBars) {
  launch();
  ASSERT_TRUE(frames(3));
  EXPECT_TRUE(playing());
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_GT(count(GAME), 1000);

  open();
  const int held = updates();
  ASSERT_TRUE(frames(20));
  // The interface's own frames run; the game's do not, and its sound is off.
  EXPECT_EQ(updates(), held);
  EXPECT_FALSE(m_controller.isUpdating());
  EXPECT_TRUE(m_controller.isRunningOverlay());
  EXPECT_FALSE(playing());
  EXPECT_EQ(eval("isVeltraUIShowing()"), "true");
  // The bars: the bar picture with its back and close buttons and the tabs.
  EXPECT_GT(count(BAR), 1000);
  EXPECT_GT(count(CLOSE), 500);
  EXPECT_GT(count(ROW), 1000);
  // The page area covers the game.
  EXPECT_EQ(count(GAME), 0);
}

TEST_F(VeltraBridgeTest, TheCloseButtonRunsTheCallbackAndTheGameGoesOn) {
  launch();
  ASSERT_TRUE(frames(2));
  open();
  ASSERT_TRUE(frames(10));
  const int held = updates();
  EXPECT_EQ(eval("deactivatedCalls"), "0");

  tap(find(CLOSE));
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_FALSE(m_controller.isRunningOverlay());
  EXPECT_TRUE(playing());
  ASSERT_TRUE(frames(5));
  EXPECT_GE(updates(), held + 5);
  // The finger was the interface's: the game saw neither a press nor a touch.
  EXPECT_EQ(eval("keyHold.LBUTTON"), "false");
  EXPECT_EQ(eval("touchcount"), "0");
  EXPECT_EQ(count(CLOSE), 0);
  EXPECT_GT(count(GAME), 1000);
}

TEST_F(VeltraBridgeTest, AtProfileOpensTheSameInterfaceOnTheProfileTab) {
  json& store = VTDataStore::sharedInstance()->dictionary();
  store[KVTDataStoreKeySignIn] = 1e12;  // signed in (in the future, so never too long ago)
  launch();
  ASSERT_TRUE(frames(2));
  run("activateVeltraUIAtProfile()");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "true");
  EXPECT_TRUE(m_controller.isRunningOverlay());
  EXPECT_FALSE(playing());
  ASSERT_TRUE(framesUntil([&] { return count(ROW) > 0; }));
  EXPECT_EQ(nav()->_defaultTabId(), "profiletab");
  ASSERT_FALSE(nav()->_viewUrlStack().empty());
  EXPECT_EQ(nav()->_viewUrlStack().back().absoluteString(), m_fake.baseURL() + "profile.vuid");
  tap(find(CLOSE));
  EXPECT_EQ(eval("deactivatedCalls"), "1");
}

TEST_F(VeltraBridgeTest, AnInterruptionUnderTheInterfaceKeepsTheSoundOffUntilItCloses) {
  launch();
  ASSERT_TRUE(frames(2));
  open();
  m_application.audioInterruption(true);
  m_application.audioInterruption(false);  // the call ended; the interface is still open
  EXPECT_FALSE(playing());
  tap(find(CLOSE));
  EXPECT_TRUE(playing());
}

TEST_F(VeltraBridgeTest, EscapeClosesTheInterfaceLikeItsCloseButton) {
  launch();
  ASSERT_TRUE(frames(2));
  m_application.hardwareKey(platform::HardwareKey::Escape, true);  // nothing open: nothing happens
  m_application.hardwareKey(platform::HardwareKey::Escape, false);
  EXPECT_EQ(eval("deactivatedCalls"), "0");
  open();
  m_application.hardwareKey(platform::HardwareKey::Escape, true);
  m_application.hardwareKey(platform::HardwareKey::Escape, false);
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_TRUE(playing());
}

TEST_F(VeltraBridgeTest, TheCloseButtonIsHitWhereItShowsInBothLandscapes) {
  launch();
  ASSERT_TRUE(frames(2));
  open();
  ASSERT_TRUE(frames(10));
  const ui::Rect right = find(CLOSE);
  tap(right);
  ASSERT_EQ(eval("deactivatedCalls"), "1");
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_deviceOrientationLock(), 3);

  // The device turned over: the screen flips and the interface follows it.
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, 1.f, 0.f);
  ASSERT_TRUE(frames(2));
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, 0.f, 0.f);
  ASSERT_EQ(app().getGameLua() != nullptr, true);
  EXPECT_EQ(m_controller.context()->orientation(), gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT);
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_deviceOrientationLock(), 4);

  open();
  ASSERT_TRUE(frames(10));
  const ui::Rect left = find(CLOSE);
  // Turned the other way, the button shows elsewhere on the screen; a finger there
  // still meets it.
  EXPECT_GT(std::abs(left.midX() - right.midX()) + std::abs(left.midY() - right.midY()), 100.f);
  tap(left);
  EXPECT_EQ(eval("deactivatedCalls"), "2");
  EXPECT_TRUE(m_controller.isUpdating());
}

TEST_F(VeltraBridgeTest, TheSplashTellsWhetherThePlayerEnabledTheService) {
  const struct {
    std::uint32_t button;
    const char* enabled;
  } answers[] = {{NO, "false"}, {OK, "true"}};
  launch();
  for (const auto& a : answers) {
    SCOPED_TRACE(a.enabled);
    run("showVeltraSplash()");
    EXPECT_EQ(eval("isVeltraSplashShowing()"), "true");
    EXPECT_EQ(eval("userEnabledVeltra()"), "false");
    const int before = updates();
    ASSERT_TRUE(frames(30));  // the splash grows into place over the running game
    EXPECT_GE(updates(), before + 30);
    ASSERT_GT(count(SPLASH), 10000);
    tap(find(a.button));
    ASSERT_TRUE(frames(30));  // it leaves, then the game hears the answer
    EXPECT_EQ(eval("isVeltraSplashShowing()"), "false");
    EXPECT_EQ(eval("userEnabledVeltra()"), a.enabled);
    EXPECT_EQ(count(SPLASH), 0);
    EXPECT_EQ(VTPrivateSession::sharedInstance()->_dialogState(), 0);
  }
}

TEST_F(VeltraBridgeTest, AnAchievementPopsUpOverRunningFramesForThreeSecondsAndIsPosted) {
  signIn();
  launch();
  ASSERT_TRUE(frames(2));
  run("avoidVeltraBackgroundActivity(true)");
  run("unlockAchievement('first', 'First blood')");
  // Posting goes on for an unlocked achievement.
  EXPECT_EQ(*VTPrivateSession::sharedInstance()->valueForWorkaroundSetting(2), "NO");

  // The detour, the entrance; then three seconds fully shown while the game runs.
  ASSERT_TRUE(frames(30));
  const int before = updates();
  EXPECT_GT(count(POPUP), 3000);
  ASSERT_TRUE(frames(60));  // two more seconds
  EXPECT_GT(count(POPUP), 3000);
  EXPECT_GE(updates(), before + 60);
  ASSERT_TRUE(frames(90));  // it has slid away
  EXPECT_EQ(count(POPUP), 0);
  EXPECT_GT(count(GAME), 100000);

  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/achievement_obtained").empty(); }));
  const fakeservice::RecordedRequest post = m_fake.requestsTo("/veltra/achievement_obtained").front();
  EXPECT_EQ(post.param("achievementID"), "first");
  EXPECT_EQ(post.param("value"), "1");
  EXPECT_EQ(post.param("sig"), SIG_1);

  // The second unlock neither posts nor pops up again.
  run("unlockAchievement('first', 'First blood')");
  ASSERT_TRUE(frames(40));
  EXPECT_EQ(count(POPUP), 0);
  EXPECT_EQ(m_fake.requestsTo("/veltra/achievement_obtained").size(), 1u);
}

TEST_F(VeltraBridgeTest, AHighscoreIsPostedWithItsValueAndSignature) {
  signIn();
  launch();
  run("postHighscore('board.main', 1500)");
  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/leaderboard_score_obtained").empty(); }));
  const fakeservice::RecordedRequest post = m_fake.requestsTo("/veltra/leaderboard_score_obtained").front();
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.param("leaderboardID"), "board.main");
  EXPECT_EQ(post.param("value"), "1500.000000");
  EXPECT_EQ(post.param("sig"), SIG_1500);
  // A lower value is no better: nothing more goes out.
  run("postHighscore('board.main', 1200)");
  ASSERT_TRUE(frames(20));
  EXPECT_EQ(m_fake.requestsTo("/veltra/leaderboard_score_obtained").size(), 1u);
}

TEST_F(VeltraBridgeTest, DeactivatingWithNothingOpenStillCallsBackAndResumes) {
  launch("function onDeactivated() deactivateVeltraUI() end");  // and from inside: no second call
  ASSERT_TRUE(frames(2));
  run("deactivateVeltraUI()");
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  EXPECT_TRUE(playing());
  EXPECT_TRUE(frames(3));
  EXPECT_EQ(eval("activateVeltraUIAtProfile ~= nil and isVeltraUIShowing()"), "false");
}

TEST_F(VeltraBridgeTest, AFailingCallbackStillLetsTheGameGoOn) {
  launch("function onDeactivated() _G.error('the script broke') end");
  ASSERT_TRUE(frames(2));
  open();
  ASSERT_TRUE(frames(10));
  tap(find(CLOSE));  // the error is the touch's: reported, and the shell goes on
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_TRUE(playing());
  EXPECT_TRUE(frames(3));
}

TEST_F(VeltraBridgeTest, ADisabledClientLeavesTheGameAsItWas) {
  VTServiceConfig::uninstall();
  io::Settings::instance().setOverride("service_host", "");
  launch();
  // The rating prompt heard of the launch all the same.
  EXPECT_EQ(zutest::readFile(m_folder / "rating_launches"), "1\n");
  ASSERT_TRUE(frames(2));
  run("activateVeltraUI()");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_TRUE(playing());
  run("deactivateVeltraUI()");
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  run("showVeltraSplash() postHighscore('board.main', 10) unlockAchievement('first', 'x')");
  EXPECT_EQ(eval("isVeltraSplashShowing()"), "false");
  EXPECT_TRUE(frames(5));
  EXPECT_EQ(m_fake.requestCount(), 0u);
}

TEST_F(VeltraBridgeTest, FacebookLinksEndWithoutPermissionAndRefreshThePage) {
  launch();
  open();
  ASSERT_TRUE(frames(10));
  const size_t fetched = m_fake.requestsTo("/veltra/splash.vuid").size();
  ASSERT_GE(fetched, 1u);

  for (int link = 0; link < 2; ++link) {  // the login, then the permission
    SCOPED_TRACE(link);
    VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyFBPermission] = "YES";
    const size_t before = m_fake.requestsTo("/veltra/splash.vuid").size();
    const ui::Point p = rowPoint(link);
    tap(p.x, p.y);
    ASSERT_TRUE(framesUntil([&] { return m_fake.requestsTo("/veltra/splash.vuid").size() > before; }));
    EXPECT_EQ(stored(VTDataStoreKeyFBPermission), "NO");
    EXPECT_FALSE(VTPrivateSession::sharedInstance()->_userWasAskedForFacebookInput());
    ASSERT_TRUE(framesUntil([&] { return count(ROW) > 0; }));
  }

  const ui::Point p = rowPoint(2);  // the logout: the service's Facebook settings
  tap(p.x, p.y);
  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/facebook_settings.vuid").empty(); }));
  EXPECT_EQ(m_fake.requestsTo("/veltra/facebook_settings.vuid").front().param("logout"), "1");

  // No session was ever resumed: no request carried Facebook's fields.
  EXPECT_FALSE(VTPrivateSession::sharedInstance()->attemptFacebookSession());
  for (const fakeservice::RecordedRequest& r : m_fake.requests()) {
    EXPECT_FALSE(r.hasHeader("x-veltra-fbkey")) << r.path;
    EXPECT_FALSE(r.hasHeader("x-veltra-fbsecret")) << r.path;
  }
}

TEST_F(VeltraBridgeTest, TheChallengeResultDialogFollowsReachability) {
  signIn();
  launch();
  run("deactivateVeltraUI()");  // the game that the client's calls reach
  run("deactivatedCalls = 0");
  VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c77";
  VTPrivateSession* session = VTPrivateSession::sharedInstance();

  // Reachable, "No": posted in the background, and the game hears the interface closed.
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(42.5, true);
  EXPECT_EQ(session->_dialogState(), 3);
  ASSERT_TRUE(frames(30));
  EXPECT_GT(count(YES), 100);
  tap(find(NO));
  ASSERT_TRUE(frames(30));
  EXPECT_EQ(session->_dialogState(), 0);
  EXPECT_EQ(eval("deactivatedCalls"), "1");
  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/challenge_result").empty(); }));
  fakeservice::RecordedRequest result = m_fake.requestsTo("/veltra/challenge_result").front();
  EXPECT_EQ(result.method, "POST");
  EXPECT_EQ(result.param("challengeID"), "c77");
  EXPECT_EQ(result.param("result"), "42.500000");
  EXPECT_EQ(result.param("sig"), SIG_42_5);

  // Not reachable: the one-button notice; its "OK" queues the result as well.
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  ASSERT_TRUE(frames(2));
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(7, true);
  EXPECT_EQ(session->_dialogState(), 4);
  ASSERT_TRUE(frames(30));
  EXPECT_EQ(count(NO), 0);
  tap(find(YES));
  ASSERT_TRUE(frames(30));
  EXPECT_EQ(session->_dialogState(), 4);  // entered directly, it keeps its state
  EXPECT_EQ(eval("deactivatedCalls"), "2");

  // Reachable again, "Yes": the result page opens on the challenges tab; the game is not
  // told of any closing.
  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
  ASSERT_TRUE(frames(2));
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(9, true);
  ASSERT_TRUE(frames(30));
  tap(find(YES));
  ASSERT_TRUE(framesUntil([&] {
    for (const fakeservice::RecordedRequest& r : m_fake.requestsTo("/veltra/challenge_result"))
      if (r.method == "GET" && r.param("result") == "9.000000") return true;
    return false;
  }));
  EXPECT_NE(session->_rootViewController(), nullptr);
  EXPECT_EQ(nav()->_selectedTabId().empty() ? nav()->_defaultTabId() : nav()->_selectedTabId(), "challengestab");
  EXPECT_EQ(eval("deactivatedCalls"), "2");
}

TEST_F(VeltraBridgeTest, ClosingTheInterfaceTakesAnUnansweredDialogAsDeclined) {
  signIn();
  launch();
  VTPrivateSession* session = VTPrivateSession::sharedInstance();

  // The splash: the game hears that it has gone and that the player did not enable the
  // service.
  run("showVeltraSplash()");
  ASSERT_TRUE(frames(30));
  ASSERT_GT(count(SPLASH), 10000);
  run("deactivateVeltraUI()");
  EXPECT_EQ(eval("isVeltraSplashShowing()"), "false");
  EXPECT_EQ(eval("userEnabledVeltra()"), "false");
  EXPECT_EQ(session->_dialogState(), 0);
  ASSERT_TRUE(frames(5));
  EXPECT_EQ(count(SPLASH), 0);

  // A challenge's result: posted in the background rather than lost.
  VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c78";
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(3.25, true);
  ASSERT_EQ(session->_dialogState(), 3);
  ASSERT_TRUE(frames(30));
  run("deactivateVeltraUI()");
  EXPECT_EQ(session->_dialogState(), 0);
  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/challenge_result").empty(); }));
  const fakeservice::RecordedRequest result = m_fake.requestsTo("/veltra/challenge_result").front();
  EXPECT_EQ(result.method, "POST");
  EXPECT_EQ(result.param("challengeID"), "c78");
  EXPECT_EQ(result.param("result"), "3.250000");
  EXPECT_EQ(count(YES), 0);
  EXPECT_EQ(eval("deactivatedCalls"), "2");  // once for each closing, none for the dialogs
}

TEST_F(VeltraBridgeTest, DialogsThatCannotShowEndAtOnce) {
  signIn();
  launch("", false);  // no theme archive: no dialog can show
  ASSERT_TRUE(frames(2));

  // The splash counts as declined at once: the game does not wait for it.
  run("showVeltraSplash()");
  ASSERT_TRUE(frames(3));
  EXPECT_EQ(eval("isVeltraSplashShowing()"), "false");
  EXPECT_EQ(eval("userEnabledVeltra()"), "false");
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_dialogState(), 0);

  // A challenge's result goes out in the background; one that is not a number does not.
  VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c79";
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(std::nan(""), true);
  EXPECT_TRUE(logged("postChallengeResult refused a result that is not a finite number"));
  VeltraSession::postChallengeResultForLastChallengeWithVeltraDialog(12, true);
  ASSERT_TRUE(frames(3));
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_dialogState(), 0);
  ASSERT_TRUE(framesUntil([&] { return !m_fake.requestsTo("/veltra/challenge_result").empty(); }));
  ASSERT_TRUE(frames(10));
  const std::vector<fakeservice::RecordedRequest> sent = m_fake.requestsTo("/veltra/challenge_result");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].param("result"), "12.000000");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_TRUE(playing());
}

// Themes a player could not leave the interface by: the interface stays closed and the
// game goes on.
class BrokenThemeTest : public VeltraGameTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrokenThemeTest, NeverFreezesTheGame) {
  std::vector<std::pair<std::string, std::string>> files = testThemeFiles();
  switch (GetParam()) {
    case 0:  // no archive at all
      break;
    case 1:  // an archive that is no zip file
      writeFile(bundleDir() + "/zarnok_002.veltratheme", "this is no zip archive");
      break;
    case 2:  // navigation bars without their close button
      for (auto& f : files)
        if (f.first.find("nav_") != std::string::npos)
          f.second = json{{"items", json::array({json{{"id", "barbg"}, {"type", "image"}, {"themesrc", "images/bar.png"}}})}}.dump();
      writeTestTheme(m_folder / "theme", bundleDir(), files);
      break;
  }
  launch("", false);
  ASSERT_TRUE(frames(2));
  run("activateVeltraUI()");
  EXPECT_EQ(eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(m_controller.isUpdating());
  EXPECT_FALSE(m_controller.isHeld());
  EXPECT_TRUE(playing());
  const int before = updates();
  EXPECT_TRUE(frames(5));
  EXPECT_GE(updates(), before + 4);  // a frame the interface's loop asked for in between does nothing
  EXPECT_TRUE(logged("the interface stays closed") || logged("unable to"));
}

INSTANTIATE_TEST_SUITE_P(Themes, BrokenThemeTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace gamecore
