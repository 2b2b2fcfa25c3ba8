// The session's side of the interface, on the headless screen against the local fake
// service: opening on a tab or on a pending incoming URL, what the first opening and the
// challenge-result dialog make of the network, what keeps the interface closed, the small
// splash dialog, popups and their controllers, the dialogs' buttons, and a push that
// arrives while the game runs.

#include "ClientUIFixture.h"

#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTModalViewController.h>

#include <io/Settings.h>

#include <platform/folders.h>
#include <platform/reachability.h>

namespace {

using json = nlohmann::json;
using zutest::page;
using zutest::row;

class SessionInterfaceTest : public zutest::ClientUITest {
 protected:
  void SetUp() override {
    ClientUITest::SetUp();
    signedIn(100.0);
    m_fake.setPage("challenge_view.vuid", page("Challenge", json::array({row("Accept", "challenges.vuid")})));
    // The fixture's theme has no popup: one beside its other skins.
    const json popup = {{"items", json::array({json{{"id", "background"}, {"type", "image"}, {"x", 0}, {"y", 0}, {"w", 300},
                                                     {"h", 50}, {"themesrc", "images/row.png"}}})}};
    zutest::writeFile(VTTheming::sharedInstance()->currentThemePath() + "/popup.vtd", popup.dump());
    // Nor a small splash: its confirming button where a dialog's first button lies, a
    // second one where its second lies.
    const json splash = {
        {"items", json::array({json{{"id", "background"}, {"type", "image"}, {"x", 0}, {"y", 0}, {"w", 280}, {"h", 280},
                                    {"themesrc", "images/dialog.png"}},
                               json{{"id", "okbutton"}, {"type", "button"}, {"x", 20}, {"y", 200}, {"w", 100}, {"h", 40},
                                    {"image", "images/yes.png"}},
                               json{{"id", "laterbutton"}, {"type", "button"}, {"x", 160}, {"y", 200}, {"w", 100}, {"h", 40},
                                    {"image", "images/no.png"}}})}};
    zutest::writeFile(VTTheming::sharedInstance()->currentThemePath() + "/dialog_splash.vtd", splash.dump());
  }
  VTPrivateSession* session() { return VTPrivateSession::sharedInstance(); }
  VTGlobalNavController* root() { return dynamic_cast<VTGlobalNavController*>(session()->_rootViewController()); }
  // Opens through the session, as the facade does, and lets the first page arrive.
  bool openOn(const char* tab) {
    screen();  // the window
    const bool open = session()->activateVeltraUIOnTabId(tab);
    nav = root();
    settle();
    return open;
  }
  void close() {
    session()->deactivateVeltraUI();
    nav = nullptr;
    settle();
  }
  // The game was started from a push whose link is href.
  void pend(const std::string& href) {
    session()->applicationDidFinishLaunchingWithOptions(json{{"UIApplicationLaunchOptionsRemoteNotificationKey", {{"href", href}}}});
  }
};

TEST_F(SessionInterfaceTest, APendingURLOpensOnlyOnTheChallengesTabAndIsUsedOnce) {
  const struct {
    const char* pending;
    const char* tab;
    const char* shown;
    bool kept;
  } cases[] = {
      {"veltra://challenge_view.vuid?id=5", "profiletab", "profile.vuid", true},
      {"veltra://challenge_view.vuid?id=5", "challengestab", "challenge_view.vuid?id=5", false},
      {"challenge_view.vuid", "challengestab", "challenge_view.vuid", false},  // no "//": appended whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pending) + " on " + c.tab);
    pend(c.pending);
    ASSERT_TRUE(openOn(c.tab));
    ASSERT_FALSE(stack().empty());
    EXPECT_EQ(stack().back(), c.shown);
    EXPECT_EQ(!session()->_pendingIncomingUrlString().empty(), c.kept);
    close();
    EXPECT_EQ(session()->_pendingIncomingUrlString(), "");  // closing forgets it
  }
  EXPECT_TRUE(logged("started from a push notification with URL string " + m_fake.baseURL() + "challenge_view.vuid"));
}

// The network monitor is left to probe (nothing forces its answer): the first opening of
// a run, for a player who never signed in, and the challenge-result dialog see the
// service's host as it is, the local service on loopback or a name that does not resolve.
TEST_F(SessionInterfaceTest, TheFirstOpeningAndTheChallengeDialogSeeTheNetworkAsItIs) {
  const struct {
    const char* what;
    std::string host;
    bool global;  // the full interface rather than the sign-in page
    int dialog;
  } cases[] = {
      {"the local service", m_fake.host(), false, VTDialogStateChallengeResult},
      {"a host that cannot be reached", "no-such-host.invalid", true, VTDialogStateChallengeResultOffline},
  };
  screen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VTServiceConfig where = config();
    where.serviceHost = c.host;
    VTServiceConfig::install(where);
    platform::Reachability::setOverride(std::nullopt);
    signedIn(std::nullopt);

    ASSERT_TRUE(session()->activateVeltraUIOnTabId("profiletab"));
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->_uiHasBeenActivated(), c.global);
    EXPECT_EQ(root()->_viewUrlStack().back().absoluteString(),
              where.serviceBase() + (c.global ? "profile.vuid" : "splash.vuid"));
    session()->deactivateVeltraUI();

    VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c6";
    session()->postChallengeResultForLastChallengeWithVeltraDialog(6, true);
    EXPECT_EQ(session()->_dialogState(), c.dialog);
    session()->deactivateVeltraUI();  // unanswered: the result goes in the background
    settle();
  }
  VTServiceConfig::install(config());
  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
}

TEST_F(SessionInterfaceTest, OpeningLetsPostsGoAndASecondOpeningChangesNothing) {
  session()->activateVeltraSettingValue(2, "YES");
  ASSERT_TRUE(openOn("profiletab"));
  EXPECT_EQ(*session()->valueForWorkaroundSetting(2), "NO");
  VTGlobalNavController* first = root();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->view()->superview(), &screen().window());
  EXPECT_TRUE(session()->activateVeltraUIOnTabId("leaderboardtab"));
  EXPECT_EQ(root(), first);
  close();
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(session()->_rootViewController(), nullptr);
  EXPECT_EQ(screen().window().subviews().size(), 0u);
}

TEST_F(SessionInterfaceTest, WithoutAWindowTheInterfaceStaysClosed) {
  EXPECT_FALSE(session()->activateVeltraUIOnTabId("profiletab"));
  EXPECT_FALSE(VeltraSession::activateVeltraUI());
  EXPECT_EQ(session()->_rootViewController(), nullptr);
  EXPECT_TRUE(logged("[VTPrivateSession] application must have at least one UIWindow before launching Veltra"));
  // Once there is one, it opens.
  EXPECT_TRUE(openOn("profiletab"));
}

TEST_F(SessionInterfaceTest, ADisabledClientOpensNothing) {
  screen();
  VTServiceConfig::uninstall();
  io::Settings::instance().setOverride("service_host", "");
  EXPECT_FALSE(VeltraSession::activateVeltraUIAtLeaderboards());
  VeltraSession::deactivateVeltraUI();
  EXPECT_EQ(game.deactivated, 0);  // the bridge tells the game itself
  io::Settings::instance().clear();
}

// Dialog state 1: the small splash, in the application's first window. Its confirming
// button opens the interface on the profile tab; any other one just ends it. Neither is
// the full-screen splash's answer to the game, nor a closing of the interface.
TEST_F(SessionInterfaceTest, TheSmallSplashOpensTheProfileOnlyWithItsOkButton) {
  screen();
  const struct {
    int button;
    bool opens;
  } answers[] = {{2, false}, {1, true}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.button);
    session()->activateSplashDialog();
    ASSERT_EQ(session()->_dialogState(), 1);
    VTModalViewController* dialog = session()->_modalViewController();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->view()->superview(), &screen().window());
    EXPECT_FALSE(dialog->_isFullScreen());
    EXPECT_TRUE(dialog->_useWorkarounds());
    EXPECT_EQ(dialog->_skinnedView()->_uiElement()["type"], "dialog_splash");
    settle(0.5);  // grown into place
    screen().drawFrame();
    EXPECT_TRUE(screen().gl().pixelIs(160, 100, zutest::DIALOG_BG));  // at 20, 20 and 280 x 280
    EXPECT_TRUE(screen().gl().pixelIs(70, 240, zutest::YES));
    EXPECT_EQ(session()->_rootViewController(), nullptr);  // nothing opens before an answer

    tapDialogButton(a.button);
    nav = root();
    EXPECT_EQ(session()->_dialogState(), 0);
    EXPECT_EQ(session()->_modalViewController(), nullptr);
    EXPECT_EQ(nav != nullptr, a.opens);
    if (a.opens) {
      EXPECT_EQ(nav->_defaultTabId(), "profiletab");
      EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
      EXPECT_EQ(screen().window().subviews().size(), 1u);  // the interface alone: the dialog has gone
    } else {
      EXPECT_EQ(screen().window().subviews().size(), 0u);
    }
    EXPECT_EQ(game.deactivated, 0);
    EXPECT_TRUE(game.splashAnswers.empty());
  }
  close();
  EXPECT_EQ(game.deactivated, 1);
}

TEST_F(SessionInterfaceTest, PopupsGoWhenTheyHaveLeft) {
  screen();
  // Without setting 1 the popup controller shows it, held until it leaves.
  session()->presentPopupNotificationWithTitleAndBody("Achievement", "Well done");
  EXPECT_EQ(screen().window().subviews().size(), 1u);
  settle(5.0);
  EXPECT_EQ(screen().window().subviews().size(), 0u);
  // With it, the detour comes first, then the popup, turned with the device.
  session()->activateVeltraSettingValue(1, "YES");
  session()->lockToOrientation(3);
  session()->presentPopupNotificationWithTitleAndBody("Achievement", "Again");
  EXPECT_EQ(screen().window().subviews().size(), 1u);  // the invisible detour view
  settle(1.0);
  ASSERT_EQ(screen().window().subviews().size(), 1u);
  EXPECT_EQ(screen().window().subviews()[0]->frame().size.width, 50.f);  // turned a quarter
  settle(5.0);
  EXPECT_EQ(screen().window().subviews().size(), 0u);
}

TEST_F(SessionInterfaceTest, OnlyTheDialogOnScreenAnswers) {
  screen();
  VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c5";
  session()->postChallengeResultForLastChallengeWithVeltraDialog(5, true);
  VTModalViewController* shown = session()->_modalViewController();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(session()->_dialogState(), 3);
  // A dialog that is not the session's (one it let go, or another's) changes nothing.
  lang::Ptr<VTModalViewController> other = VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(
      shown->_currentUIDescription(), &screen().window(), true, false);
  ASSERT_NE(other, nullptr);
  session()->modalViewControllerButtonPressedWithId(other, "button1");
  session()->modalViewControllerButtonPressedWithId(nullptr, "button1");
  EXPECT_EQ(session()->_dialogState(), 3);
  EXPECT_EQ(session()->_modalViewController(), shown);
  EXPECT_EQ(session()->_rootViewController(), nullptr);
  EXPECT_FALSE(logged("idle dialog state"));
  // The one on screen does.
  session()->modalViewControllerButtonPressedWithId(shown, "button2");
  EXPECT_EQ(session()->_dialogState(), 0);
  EXPECT_EQ(session()->_modalViewController(), nullptr);
  EXPECT_EQ(game.deactivated, 1);
  settle();
}

// The offline notice shown directly keeps its state after its button, and nothing acts on
// it: the notice is gone, a second report of its button changes nothing, closing the
// interface posts nothing more, and the next dialog sets its own state.
TEST_F(SessionInterfaceTest, TheOfflineNoticeKeepsItsStateAndNothingActsOnIt) {
  screen();
  auto resultsQueued = [&] {
    int n = 0;
    for (const auto& r : session()->_postManager()->_serverDataArray())
      if (r->_url().absoluteString().find("challenge_result?challengeID=c7&") != std::string::npos) ++n;
    return n;
  };
  VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyChallengeId] = "c7";
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  session()->postChallengeResultForLastChallengeWithVeltraDialog(7, true);
  const lang::Ptr<VTModalViewController> notice = session()->_modalViewController();
  ASSERT_NE(notice, nullptr);
  ASSERT_EQ(session()->_dialogState(), VTDialogStateChallengeResultOffline);

  session()->modalViewControllerButtonPressedWithId(notice, "button1");
  EXPECT_EQ(session()->_dialogState(), VTDialogStateChallengeResultOffline);
  EXPECT_EQ(session()->_modalViewController(), nullptr);
  EXPECT_EQ(screen().window().subviews().size(), 0u);
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(resultsQueued(), 1);

  session()->modalViewControllerButtonPressedWithId(notice, "button1");
  session()->deactivateVeltraUI();
  EXPECT_EQ(game.deactivated, 2);  // the closing itself, nothing for the notice
  EXPECT_EQ(resultsQueued(), 1);
  EXPECT_FALSE(logged("idle dialog state"));

  platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
  session()->postChallengeResultForLastChallengeWithVeltraDialog(8, true);
  ASSERT_NE(session()->_modalViewController(), nullptr);
  EXPECT_EQ(session()->_dialogState(), VTDialogStateChallengeResult);
  session()->modalViewControllerButtonPressedWithId(session()->_modalViewController(), "button2");
  EXPECT_EQ(session()->_dialogState(), VTDialogStateNone);
  settle();
}

TEST_F(SessionInterfaceTest, APushWhileClosedPopsUpAndWhileOpenAsksThePlayer) {
  std::vector<std::string> popups;
  session()->setPopupPresenter([&](const std::string& title, const std::string& body) { popups.push_back(title + ": " + body); });
  const json push = {{"aps", {{"alert", "You were challenged"}}}, {"href", "challenge_view.vuid"}};
  VeltraSession::applicationDidReceiveRemoteNotification(push);
  EXPECT_EQ(popups, std::vector<std::string>{"Incoming Challenge: Please open Veltra for more information"});

  ASSERT_TRUE(openOn("profiletab"));
  VeltraSession::applicationDidReceiveRemoteNotification(json{{"href", "challenge_view.vuid"}});  // no text
  EXPECT_EQ(nav->_modalViewController(), nullptr);
  EXPECT_TRUE(logged("need a url and message in the incoming push"));
  VeltraSession::applicationDidReceiveRemoteNotification(push);
  ASSERT_NE(nav->_modalViewController(), nullptr);
  EXPECT_EQ(nav->_pendingUrlString(), m_fake.baseURL() + "challenge_view.vuid");
  EXPECT_EQ(nav->_pendingTabId(), "challengestab");
  EXPECT_EQ(popups.size(), 1u);
}

}  // namespace
