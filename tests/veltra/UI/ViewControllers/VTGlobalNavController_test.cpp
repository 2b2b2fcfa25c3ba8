// The navigation controller against the local fake service, on the headless screen: the
// launch choice, tabs, back, the navigation page reloaded for a page that asks for it,
// the keyboard's page areas and rotation, the client's own
// "veltra://" actions and logging out, form submission as JSON and URL-encoded fields,
// contacts and location, the photo upload, "no_cache" and "nostackpush", challenge starts,
// push notices, and links that lead away from the service.

#include "ClientUIFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTImage.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <io/Settings.h>
#include <platform/cookies.h>
#include <platform/reachability.h>
#include <platform/textinput.h>
#include <ui/Animation.h>
#include <ui/Application.h>
#include <ui/ImagePickerController.h>

#include <support/ImageWriters.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using json = nlohmann::json;
using zutest::page;
using zutest::row;
using ui::IndexPath;
using ui::Rect;

// A wall-clock time for the tests that set the clock: a whole number of seconds, so that
// binary fractions added to it stay exact.
const double WALL_TIME = VTGlobalNavController::REFERENCE_DATE_1970 + 800000000.0;

// Navigation-controller tests on the fake service. SetUp signs the player in 100 s ago, so each
// opening chooses global navigation on the profile tab unless a test signs in again. Settings
// changed through setting() are undone in TearDown.
class NavTest : public zutest::ClientUITest {
 protected:
  // Names passed to setting(), in order. A name set twice is listed twice and is cleared twice.
  std::vector<std::string> overridden;

  void SetUp() override {
    ClientUITest::SetUp();
    // 100 s is far inside the sign-in lifetime. The launch therefore activates the global
    // interface and opens profile.vuid rather than the splash page.
    signedIn(100.0);
  }
  void TearDown() override {
    // Each override is cleared with an empty value before the base TearDown runs. Otherwise a
    // contacts file, location or pictures folder from one test would still apply in the next.
    for (const std::string& name : overridden) io::Settings::instance().setOverride(name.c_str(), "");
    ClientUITest::TearDown();
  }
  // Records the name so that TearDown can clear it. Prefer this over calling setOverride directly,
  // whose changes would outlive the test.
  void setting(const char* name, const std::string& value) {
    io::Settings::instance().setOverride(name, value.c_str());
    overridden.push_back(name);
  }
  // A bar button or tab of the portrait bar, at its point in the bar's own coordinates.
  void tapBar(float x, float y) { tap(x, 320 + y); }
  // requestsTo returns every request to the route, whatever its method. Only the POSTs carry the
  // submitted form bodies, so page GETs to the same name are filtered out.
  std::vector<fakeservice::RecordedRequest> posts(const std::string& name) {
    std::vector<fakeservice::RecordedRequest> found;
    for (const fakeservice::RecordedRequest& r : m_fake.requestsTo("/veltra/" + name))
      if (r.method == "POST") found.push_back(r);
    return found;
  }
};

// Each case builds a new controller and checks the launch on its first page. A sign-in older than
// twelve hours falls back to basic navigation and the splash page, unless the network is
// unreachable. A launch page wins even with no sign-in.
TEST_F(NavTest, TheLaunchChoosesBySignInAgeReachabilityAndLaunchPage) {
  struct Case {
    const char* what;
    std::optional<double> signedInAgo;
    bool reachable;
    const char* launch;
    bool global;
    const char* first;
  };
  // Worked case: 13 × 3600 = 46800 s is past the twelve-hour lifetime, so the reachable case gets
  // "splash.vuid". The offline case still gets "profile.vuid" with global navigation.
  const Case cases[] = {
      {"never signed in", std::nullopt, true, nullptr, false, "splash.vuid"},
      {"signed in an hour ago", 3600.0, true, nullptr, true, "profile.vuid"},
      {"signed in 13 hours ago", 13 * 3600.0, true, nullptr, false, "splash.vuid"},
      {"signed in 13 hours ago, offline", 13 * 3600.0, false, nullptr, true, "profile.vuid"},
      {"never signed in, with a launch page", std::nullopt, true, "challenges.vuid", true, "challenges.vuid"},
  };
  // The reachability override is not reset between cases, so every case sets its own at the start.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    signedIn(k.signedInAgo);
    platform::Reachability::setOverride(k.reachable ? platform::NetworkStatus::ReachableViaWiFi
                                                    : platform::NetworkStatus::NotReachable);
    // The controller is made here rather than through open(), so that the launch is checked as
    // soon as the view joins the window.
    nav = VTGlobalNavController::initWithDefaultTabIdAndUrlString(
        "profiletab", k.launch ? std::optional<std::string>(m_fake.baseURL() + k.launch) : std::nullopt);
    screen().window().addSubview(nav->view());
    EXPECT_EQ(nav->_uiHasBeenActivated(), k.global);
    EXPECT_EQ(stack(), std::vector<std::string>{k.first});
    // Every fresh controller counts its first page as the first of the session, whichever page it
    // is.
    EXPECT_TRUE(nav->_isFirstPageOfSession());
    EXPECT_EQ(nav->_portraitSkin(), VTTheming::sharedInstance()->getSkinDescription(k.global ? "globalnav_portrait" : "basicnav_portrait"));
    EXPECT_FALSE(nav->_portraitNavBarView()->isHidden());
    EXPECT_TRUE(nav->_landscapeNavBarView()->isHidden());
    // The portrait bar sits under the 320-point page area. It is 160 points tall, which fills the
    // window's remaining 480 − 320 points.
    EXPECT_EQ(nav->_portraitNavBarView()->frame(), Rect(0, 320, 320, 160));
    // Only global navigation disables back on its root page. Basic navigation leaves back usable
    // there, because back is how it closes the interface.
    EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), k.global ? "backbutton" : "");  // global: no back on the root
    EXPECT_EQ(nav->_portraitNavBarView()->depressedButton(), "profiletab");
    EXPECT_EQ(nav->_primaryViewController()->view()->frame(), Rect(0, 0, 320, 320));
    // The view is taken out and the pointer dropped before the next case. settle(0.1) then lets
    // pending timers of the old controller run out, so they cannot act on the next one.
    nav->view()->removeFromSuperview();
    nav = nullptr;
    settle(0.1);
  }
}

// Checks the edge of the sign-in lifetime against a wall clock the test controls.
TEST_F(NavTest, ASignInLastsTwelveHoursToTheFractionOfASecond) {
  double wall = WALL_TIME;
  // The lambda reads wall by reference, so each later assignment to wall moves the clock for the
  // controller.
  platform::RunLoop::main().setWallClock([&wall] { return wall; });
  signedIn(std::nullopt);
  open();
  // Row 0 of the splash page activates the interface, which stores the sign-in time read from this
  // clock.
  tapRow(0);  // "veltra://activateui" records the sign-in at the wall clock's time
  settle();
  ASSERT_TRUE(nav->_uiHasBeenActivated());
  nav->view()->removeFromSuperview();
  nav = nullptr;
  settle(0.1);

  // A binary fraction, so that the times on either side are exact.
  const double moment = 1.0 / 1024;
  struct Case {
    const char* what;
    double later;
    bool first;
  };
  // The edge is inclusive. A later time of exactly SIGN_IN_LIFETIME still counts as signed in, and
  // one 1/1024 s later is the first sign-in of the day again.
  const Case cases[] = {
      {"at once", 0, false},
      {"a moment before twelve hours", VTGlobalNavController::SIGN_IN_LIFETIME - moment, false},
      {"twelve hours to the moment", VTGlobalNavController::SIGN_IN_LIFETIME, false},
      {"a moment after twelve hours", VTGlobalNavController::SIGN_IN_LIFETIME + moment, true},
  };
  // Every case opens a new controller on the same stored sign-in. Only the wall clock differs.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    wall = WALL_TIME + k.later;
    nav = VTGlobalNavController::initWithDefaultTabIdAndUrlString("profiletab", std::nullopt);
    // Asked before the view is added, because adding the view is what starts the launch.
    EXPECT_EQ(nav->isFirstSignInToday(), k.first);
    screen().window().addSubview(nav->view());
    // The launch follows the same test: a first sign-in of the day gives basic navigation and the
    // splash page.
    EXPECT_EQ(nav->_uiHasBeenActivated(), !k.first);  // the launch chooses by it
    EXPECT_EQ(stack(), std::vector<std::string>{k.first ? "splash.vuid" : "profile.vuid"});
    nav->view()->removeFromSuperview();
    nav = nullptr;
    settle(0.1);
  }
}

// The status light of the bar shows at window point (180, 340), which is 20 points into the
// portrait bar. It is YES when reachable and NO when not.
TEST_F(NavTest, TheOnlineStatusFollowsEveryChangeOfReachability) {
  open();
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().pixelIs(180, 340, zutest::YES));
  // The second pass shows that the observer is still registered after the first change, not
  // removed once it has fired.
  for (int i = 0; i < 2; ++i) {  // the observation outlives the view's loading, change after change
    platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
    // A zero-length advance turns the run loop once, which is what delivers the reachability
    // change to the bar.
    advance(0.0);
    screen().drawFrame();
    EXPECT_TRUE(screen().gl().pixelIs(180, 340, zutest::NO)) << i;
    platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
    advance(0.0);
    screen().drawFrame();
    EXPECT_TRUE(screen().gl().pixelIs(180, 340, zutest::YES)) << i;
  }
}

// A second push made halfway through the first slide must win. The first slide's completion must
// not make its page the shown one.
TEST_F(NavTest, ASlideOvertakenByAnotherPushChangesNothingWhenItEnds) {
  m_fake.setPage("first.vuid", page("First", json::array()));
  m_fake.setPage("second.vuid", page("Second", json::array()));
  open();
  ui::ViewController* root = nav->_primaryViewController();
  // Pushes a page described locally, sliding in from the right.
  nav->pushViewOnTabAnimation(new VTUIDescription(url("first.vuid"), 10, 0), "", VTNavAnimationFromRight);
  // The pointer keeps the first page alive after the second push drops it, so that its superview
  // can still be checked.
  lang::Ptr<ui::ViewController> first = nav->_incomingViewController();
  advance(ui::Animation::DEFAULT_DURATION / 2);
  // The overtaking push takes the first page's view out at once rather than letting it finish.
  nav->pushViewOnTabAnimation(new VTUIDescription(url("second.vuid"), 10, 0), "", VTNavAnimationFromRight);
  EXPECT_EQ(first->view()->superview(), nullptr);
  // Steps just past the first slide's end. Its completion finds it is stale and leaves the primary
  // page as it was.
  advance(ui::Animation::DEFAULT_DURATION / 2 + 0.01);  // the first slide's end: stale
  EXPECT_EQ(nav->_primaryViewController(), root);
  ASSERT_TRUE(nav->_incomingViewController());
  EXPECT_NE(nav->_incomingViewController(), first.ptr());
  settle();
  EXPECT_EQ(shown()->title(), "Second");
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "first.vuid", "second.vuid"}));
  // Three subviews means the page and the two bars. The overtaken page left nothing behind.
  EXPECT_EQ(nav->view()->subviews().size(), 3u);
}

// With the primary page released but the stack kept, a slide back has to build the root page from
// the stack alone.
TEST_F(NavTest, ASlideBackWithNoPageShownStillEndsWithThePageShown) {
  open();
  tapRow(0);
  settle();
  // After this call, only the stack of descriptions holds the pages.
  nav->setPrimaryViewControllerNil();  // the pages were let go, the stack stays
  nav->popViewWithAnimation(VTNavAnimationBack);
  settle();
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->title(), "Profile");
  EXPECT_EQ(nav->_incomingViewController(), nullptr);
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 320));
}

// A tab switch empties the stack and the form models first. On the next run-loop turn it opens the
// tab's page, sliding up from below.
TEST_F(NavTest, ATabSlidesItsPageInFromBelowAndEmptiesTheStack) {
  open();
  tapRow(0);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));
  // A typed value in the page's form model, so that the emptied heap shows the switch dropped it.
  shown()->_formModel()->values["typed"] = "x";

  // The leaderboard tab lies at bar point (120, 120), which is window (120, 440).
  screen().window().touchBegan(1, ui::Point(120, 320 + 120));  // the leaderboard tab
  screen().window().touchEnded(1, ui::Point(120, 320 + 120));
  EXPECT_EQ(nav->_selectedTabId(), "leaderboardtab");
  EXPECT_EQ(nav->_portraitNavBarView()->depressedButton(), "leaderboardtab");
  EXPECT_EQ(nav->_landscapeNavBarView()->depressedButton(), "leaderboardtab");
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(nav->_formModelHeap().empty());
  // While this flag is set, the switch is still under way and taps on other tabs are ignored.
  EXPECT_TRUE(nav->_backgroundThreadRunning());
  screen().window().touchBegan(1, ui::Point(40, 320 + 120));  // ignored while the switch is under way
  screen().window().touchEnded(1, ui::Point(40, 320 + 120));
  EXPECT_EQ(nav->_selectedTabId(), "leaderboardtab");

  // The zero advance runs the turn that opens the leaderboard page and clears the flag.
  advance(0.0);  // the next turn opens the tab's page
  EXPECT_FALSE(nav->_backgroundThreadRunning());
  EXPECT_EQ(stack(), std::vector<std::string>{"leaderboard.vuid"});
  ui::ViewController* incoming = nav->_incomingViewController();
  ASSERT_TRUE(incoming);
  // The model frame is already the final one. The presentation frame shows the page still a full
  // 320 points below, where the slide starts.
  EXPECT_EQ(incoming->view()->frame(), Rect(0, 0, 320, 320));  // where it goes
  EXPECT_EQ(incoming->view()->presentationFrame(), Rect(0, 320, 320, 320));  // still below, sliding up
  advance(ui::Animation::DEFAULT_DURATION / 2);
  EXPECT_GT(incoming->view()->presentationFrame().minY(), 0.f);
  EXPECT_LT(incoming->view()->presentationFrame().minY(), 320.f);
  settle();
  // At the end of the slide, the incoming page becomes the primary one and the incoming slot is
  // cleared.
  EXPECT_EQ(nav->_primaryViewController(), incoming);
  EXPECT_EQ(nav->_incomingViewController(), nullptr);
  EXPECT_EQ(incoming->view()->presentationFrame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(shown()->title(), "Leaderboard");
  EXPECT_EQ(nav->view()->subviews().size(), 3u);  // the page and the two bars: the old page went

  // Tapping the profile tab switches back. Tapping it again on its root page must keep the same
  // page object.
  tapBar(40, 120);  // the profile tab, then again on its root page: nothing more
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  VTGenericTableViewController* root = shown();
  tapBar(40, 120);
  settle();
  EXPECT_EQ(shown(), root);

  // Orientation 3 is landscape here. A zero duration applies the rotation at once, so the next tap
  // uses the turned layout.
  VTPrivateSession::sharedInstance()->lockToOrientation(3);  // in landscape tabs come in from the left
  nav->willRotateToInterfaceOrientation(3, 0.0);
  // The turned view shows its point (x, y) at the window's (320 - y, x): the landscape
  // bar's leaderboard tab (0, 140, 160 x 60) lies at 120..180 across, 0..160 down.
  screen().window().touchBegan(1, ui::Point(150, 80));
  screen().window().touchEnded(1, ui::Point(150, 80));
  EXPECT_EQ(nav->_selectedTabId(), "leaderboardtab");
  advance(0.0);
  ASSERT_TRUE(nav->_incomingViewController());
  // In landscape the page area starts at x 160, right of the bar. The incoming page starts at
  // −160, one page width left of its place, and slides right.
  EXPECT_EQ(nav->_incomingViewController()->view()->presentationFrame(), Rect(-160, 0, 320, 320));
  settle();
  EXPECT_EQ(shown()->view()->frame(), Rect(160, 0, 320, 320));
}

// Back slides the top page out to the right over the page below. On a basic interface with one
// page, back closes the interface instead.
TEST_F(NavTest, BackSlidesThePageOutAndOnTheOnlyBasicPageClosesTheInterface) {
  open();
  tapRow(0);
  settle();
  EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), "");  // back is there on the second page
  ui::ViewController* friends = nav->_primaryViewController();
  // The back button lies at bar point (40, 20).
  tapBar(40, 20);  // back
  ASSERT_TRUE(nav->_incomingViewController());
  ui::View* incomingView = nav->_incomingViewController()->view();
  EXPECT_EQ(incomingView->frame(), Rect(0, 0, 320, 320));
  // The revealed page is placed below the outgoing one in the subview order. The outgoing page
  // therefore stays on top while it slides away.
  EXPECT_LT(std::find(nav->view()->subviews().begin(), nav->view()->subviews().end(), lang::Ptr<ui::View>(incomingView)),
            std::find(nav->view()->subviews().begin(), nav->view()->subviews().end(), lang::Ptr<ui::View>(friends->view())));
  // The model frame is already off to the right. Its presentation is still near 0, so the slide
  // has only begun.
  EXPECT_EQ(friends->view()->frame(), Rect(320, 0, 320, 320));  // slides out to the right
  EXPECT_LT(friends->view()->presentationFrame().minX(), 40.f);  // just starting
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(shown()->title(), "Profile");
  EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), "backbutton");
  // On the global root page back is disabled. The tap does nothing and does not close the
  // interface.
  tapBar(40, 20);  // nothing to go back to
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(game.deactivated, 0);
  nav->view()->removeFromSuperview();
  nav = nullptr;
  settle();

  // With no sign-in, the launch gives basic navigation. The theme is chosen again before opening,
  // as in the other tests that reopen after a close.
  signedIn(std::nullopt);
  VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");
  open();
  EXPECT_FALSE(nav->_uiHasBeenActivated());
  // On the only basic page, back tells the game delegate once and takes the navigation view out of
  // the window.
  tapBar(40, 20);
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(nav->view()->superview(), nullptr);
}

// A page whose cache control says "update_global_nav" has the navigation page fetched
// again when it arrives, and the bars show the new one (its badge here) and keep the
// chosen tab; a page without the word leaves the navigation page alone.
TEST_F(NavTest, APageMarkedUpdateGlobalNavReloadsTheNavigationPageIntoTheBars) {
  // Builds a navigation-page payload whose leaderboard badge is the given text.
  const auto navPage = [](const std::string& badge) {
    return json{{"uitype", "toplevel"}, {"cache", "basedata"}, {"uidata", {{"type", "globalnav"}, {"leaderboardtab", badge}}}};
  };
  m_fake.setPage("globalnav.vuid", navPage("1"));
  m_fake.setPage("profile.vuid", page("Profile", json::array({row("Friends", "friends.vuid"), row("Scores", "scores.vuid")})));
  m_fake.setPage("scores.vuid", page("Scores", json::array({row("Best")}), "update_global_nav"));
  open();
  screen().drawFrame();
  // The application's icon badge follows the navigation page's badge: "1" gives 1.
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 1);
  // Fetches of the navigation page so far. The count is taken after the first frame, so later
  // comparisons see only fetches caused by the pages opened below.
  const size_t navFetches = m_fake.requestsTo("/veltra/globalnav.vuid").size();
  ASSERT_GE(navFetches, 1u);
  // Only the next fetch of the navigation page will bring the badge "4".
  m_fake.setPage("globalnav.vuid", navPage("4"));

  tapRow(0);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));
  // Friends has no "update_global_nav" in its cache control, so the navigation page is not fetched
  // again.
  EXPECT_EQ(m_fake.requestsTo("/veltra/globalnav.vuid").size(), navFetches);
  tapBar(40, 20);  // back
  settle();
  tapRow(1);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "scores.vuid"}));
  // Opening Scores causes exactly one more fetch.
  EXPECT_EQ(m_fake.requestsTo("/veltra/globalnav.vuid").size(), navFetches + 1);
  // Both bars take the new payload while keeping the chosen tab pressed, in portrait and in
  // landscape alike.
  for (VTSkinnedView* bar : {nav->_portraitNavBarView(), nav->_landscapeNavBarView()}) {
    EXPECT_EQ(bar->_uiElement()["leaderboardtab"], "4");
    EXPECT_EQ(bar->depressedButton(), "profiletab");
  }
  screen().drawFrame();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 4);
  // At portrait bar row y 440, the profile tab shows TAB_ON and the leaderboard tab stays TAB.
  EXPECT_TRUE(screen().gl().pixelIs(40, 440, zutest::TAB_ON));
  EXPECT_TRUE(screen().gl().pixelIs(120, 440, zutest::TAB));
}

// Thirty text rows make the page long enough to scroll when the keyboard covers part of it.
TEST_F(NavTest, TheKeyboardShrinksThePageAreaInBothOrientations) {
  json rows = json::array();
  for (int i = 0; i < 30; ++i) rows.push_back(json{{"type", "form_textinput"}, {"formid", "f" + std::to_string(i)}});
  m_fake.setPage("long.vuid", page("Long", rows));
  open(m_fake.baseURL() + "long.vuid");
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The notification names the row being edited. The controller uses it to scroll that row into
  // the smaller page area.
  center.postNotification(KVTNotificationKeyboardWillAppear, this, json{{"row", 12}, {"section", 0}});
  EXPECT_TRUE(nav->_keyboardIsOut());
  // The page area shrinks from 320 to 265 points high while the keyboard is out.
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 265));
  settle(0.5);
  const Rect r = shown()->tableView()->rectForRowAtIndexPath(IndexPath(0, 12));
  // The table scrolls only until the bottom of row 12 meets the bottom of the 265-point area. For
  // example, a row ending at y 600 gives an offset of 335.
  EXPECT_EQ(shown()->tableView()->contentOffset().y, r.maxY() - 265);  // just far enough to show the row

  VTPrivateSession::sharedInstance()->lockToOrientation(4);
  nav->willRotateToInterfaceOrientation(4, 0.0);
  // Landscape with the keyboard out: the page sits right of the 160-point bar and is 159 points
  // high.
  EXPECT_EQ(shown()->view()->frame(), Rect(160, 0, 320, 159));
  EXPECT_EQ(nav->view()->bounds(), Rect(0, 0, 480, 320));
  EXPECT_TRUE(nav->_portraitNavBarView()->isHidden());
  EXPECT_FALSE(nav->_landscapeNavBarView()->isHidden());
  // When the keyboard goes, the full 320-point height comes back in landscape too.
  center.postNotification(KVTNotificationKeyboardWillDisappear, this, json{{"row", 12}, {"section", 0}});
  EXPECT_EQ(shown()->view()->frame(), Rect(160, 0, 320, 320));

  // A real field: tapping it brings the keyboard, finishing it takes it away.
  VTPrivateSession::sharedInstance()->lockToOrientation(1);
  nav->willRotateToInterfaceOrientation(1, 0.0);
  // Scrolling back to the top puts row 0's field at window y 42, which is 20 points below the
  // group's header.
  shown()->tableView()->setContentOffset(ui::Point(0, 0), false);
  tap(100, 22 + 20);
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 265));
  // Return ends editing. The text is stored under the row's form id and the keyboard's area is
  // given back.
  platform::TextInput::shared().insertText("hi");
  platform::TextInput::shared().pressKey(platform::TextKey::Return);
  EXPECT_FALSE(nav->_keyboardIsOut());
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(shown()->_formModel()->values["f0"], "hi");
}

// Checks the client's own links that switch between basic and global navigation and record or
// clear the sign-in.
TEST_F(NavTest, TheClientsOwnActionsSwitchNavigationAndRecordTheSignIn) {
  // A fixed wall clock, so that the stored sign-in time can be compared exactly.
  platform::RunLoop::main().setWallClock([] { return WALL_TIME; });
  signedIn(std::nullopt);
  open();
  ASSERT_EQ(stack(), std::vector<std::string>{"splash.vuid"});
  // Row 0 of the splash page activates global navigation, replacing the stack with the profile
  // page.
  tapRow(0);  // "veltra://activateui"
  EXPECT_TRUE(nav->_uiHasBeenActivated());
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(nav->_portraitSkin(), VTTheming::sharedInstance()->getSkinDescription("globalnav_portrait"));
  EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), "backbutton");
  const json& store = VTDataStore::sharedInstance()->dictionary();
  ASSERT_TRUE(store.contains("signin") && store["signin"].is_number());
  // The sign-in is stored as seconds from the 1970 reference. Here that is WALL_TIME −
  // REFERENCE_DATE_1970 = 800000000.
  EXPECT_EQ(store["signin"].get<double>(), WALL_TIME - VTGlobalNavController::REFERENCE_DATE_1970);
  EXPECT_EQ(store["userloggedin"], "YES");
  EXPECT_FALSE(nav->isFirstSignInToday());
  settle();

  // Logging out: basic navigation on the logout page, the sign-in, the forms and the
  // service's cookie gone.
  signIn();
  // A value in the form model, so that logging out can be seen to empty every form.
  shown()->_formModel()->values["password"] = "secret";
  m_fake.setPage("profile.vuid", page("Profile", json::array({row("Log out", "veltra://deactivateui")})));
  // clearData drops what has been fetched, so that the profile page with the log-out row is
  // fetched anew.
  VTFetchManager::sharedInstance()->clearData();
  // Switching to the leaderboard tab and back to profile reopens the profile page from the
  // service.
  tapBar(120, 120);
  settle();
  tapBar(40, 120);
  settle();
  tapRow(0);
  EXPECT_FALSE(nav->_uiHasBeenActivated());
  // Logging out leaves a stack of the single "logout" page, under basic navigation.
  EXPECT_EQ(stack(), std::vector<std::string>{"logout"});
  EXPECT_FALSE(VTDataStore::sharedInstance()->dictionary().contains("signin"));
  EXPECT_TRUE(platform::CookieStore::shared().cookiesForURL(url("profile.vuid")).empty());
  // The heap keeps only the logout page's model, with no values. The password typed earlier is
  // gone.
  ASSERT_EQ(nav->_formModelHeap().size(), 1u);  // the logout page's own, empty
  EXPECT_TRUE(nav->_formModelHeap().begin()->second->values.empty());
  EXPECT_EQ(nav->_portraitSkin(), VTTheming::sharedInstance()->getSkinDescription("basicnav_portrait"));
  settle();
  // Fetching was restarted after the log-out, about 0.1 s later.
  EXPECT_TRUE(VTFetchManager::sharedInstance()->_isFetching());  // started again 0.1 s later
  EXPECT_EQ(shown()->title(), "Signed out");

  // Removing the flag lets the test see that the guest activation sets it again.
  VTDataStore::sharedInstance()->dictionary().erase("userloggedin");
  m_fake.setPage("logout", page("Signed out", json::array({row("Guest", "veltra://activateuiasguest")})));
  VTFetchManager::sharedInstance()->clearData();
  nav->activateBasicNavUi();
  settle();
  // A guest activation sets the flag but records no sign-in time.
  tapRow(0);  // as a guest: no sign-in time
  EXPECT_TRUE(nav->_uiHasBeenActivated());
  EXPECT_FALSE(VTDataStore::sharedInstance()->dictionary().contains("signin"));
  EXPECT_EQ(VTDataStore::sharedInstance()->dictionary()["userloggedin"], "YES");
}

// One form is submitted both ways: as a JSON body by "submit", and as URL-encoded fields by
// "submiturlencoded".
TEST_F(NavTest, FormsArePostedAsJsonOrAsFullyEscapedFields) {
  // The default holds &, =, +, a space and é, the characters the encoded form must escape.
  const json form = json::array({json{{"type", "form_textinput"}, {"formid", "name"}, {"formdefault", "a&b=c+d é"}},
                                 json{{"type", "form_switch"}, {"formid", "agree"}},
                                 row("Send", "sent.vuid", {{"formid", "submit"}}),
                                 row("Send encoded", "sent.vuid", {{"formid", "submiturlencoded"}})});
  m_fake.setPage("form.vuid", page("Form", form));
  m_fake.setPage("sent.vuid", page("Sent", json::array()));
  open();
  nav->pushViewOnTabAnimation(new VTUIDescription(url("form.vuid"), 10, 0), "", VTNavAnimationNone);
  settle();
  // The switch of row 1 is at y 22 + 44 + 20: past the group header and row 0, then 20 points into
  // the row.
  tap(290, 22 + 44 + 20);  // the switch
  tapRow(2);
  settle();
  std::vector<fakeservice::RecordedRequest> sent = posts("sent.vuid");
  ASSERT_EQ(sent.size(), 1u);
  json body;
  ASSERT_TRUE(VTParseJSON(sent[0].body, body)) << sent[0].body;
  EXPECT_EQ(body["name"], "a&b=c+d é");
  // The switch is sent as the number 1, not as text.
  EXPECT_EQ(body["agree"], 1);
  EXPECT_EQ(body["veltra-latitude"], "unavailable");
  EXPECT_EQ(body["veltra-longitude"], "unavailable");
  // Without a location setting, both coordinates are sent as "unavailable". The JSON body also
  // carries the remember-me field.
  EXPECT_EQ(body["_spring_security_remember_me"], "true");
  // The answer page takes the form's place on the stack rather than going on top of it.
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "sent.vuid"}));  // the answer replaced the form
  EXPECT_EQ(shown()->title(), "Sent");

  // Pops the answer and pushes a fresh copy of the form for the second submission.
  nav->popViewWithAnimation(VTNavAnimationNone);
  nav->pushViewOnTabAnimation(new VTUIDescription(url("form.vuid"), 10, 0), "", VTNavAnimationNone);
  settle();
  tapRow(3);
  settle();
  sent = posts("sent.vuid");
  ASSERT_EQ(sent.size(), 2u);
  const std::string& fields = sent[1].body;
  // Every reserved byte is percent-encoded: & → %26, = → %3D, + → %2B, space → %20, and é → its
  // UTF-8 bytes %C3%A9.
  EXPECT_NE(fields.find("name=a%26b%3Dc%2Bd%20%C3%A9"), std::string::npos) << fields;
  // The switch's number is written with six decimals in this encoding.
  EXPECT_NE(fields.find("agree=1.000000"), std::string::npos) << fields;
  EXPECT_NE(fields.find("veltra-latitude=unavailable"), std::string::npos) << fields;
  // No raw space or plus remains. A space is never sent as '+'.
  EXPECT_EQ(fields.find(' '), std::string::npos);
  EXPECT_EQ(fields.find('+'), std::string::npos);
}

// Contacts and the location are added to the body only when their settings allow it. These tests
// pile up settings step by step, each invite seeing all earlier ones.
TEST_F(NavTest, ContactsAndTheLocationLeaveOnlyWhenTheirSettingsAllowIt) {
  zutest::TempFolder folder;
  // The file mixes CRLF endings, a blank line and padded spaces. The sent list holds just the two
  // trimmed addresses.
  zutest::writeFile(folder / "contacts.txt", "ann@example.org\r\n\n  bob@example.org \n");
  m_fake.setPage("invite.vuid", page("Invite", json::array({row("Invite", "invited.vuid", {{"formid", "submitcontacts"}})})));
  m_fake.setPage("invited.vuid", page("Invited", json::array()));
  open();
  // Pushes the invite page, submits its only row, and returns the JSON body of the last POST to
  // invited.vuid.
  auto invite = [&]() {
    nav->pushViewOnTabAnimation(new VTUIDescription(url("invite.vuid"), 10, 0), "", VTNavAnimationNone);
    settle();
    tapRow(0);
    settle();
    json body;
    const std::vector<fakeservice::RecordedRequest> sent = posts("invited.vuid");
    EXPECT_TRUE(!sent.empty() && VTParseJSON(sent.back().body, body));
    return body;
  };
  json body = invite();  // no settings at all
  EXPECT_FALSE(body.contains("contacts"));
  // The contacts answer is pushed on top of the invite page rather than replacing it.
  EXPECT_EQ(stack().back(), "invited.vuid");  // contacts go on top, not in place

  setting("contacts_file", folder / "contacts.txt");
  body = invite();  // a file, but no permission
  EXPECT_FALSE(body.contains("contacts"));

  // Permission is given, but the file named does not exist, so nothing is sent.
  setting("send_contacts", "true");
  setting("contacts_file", folder / "missing.txt");
  body = invite();  // permission, but no file to read
  EXPECT_FALSE(body.contains("contacts"));

  // Contacts are now allowed and readable. The location setting alone does not send coordinates.
  setting("contacts_file", folder / "contacts.txt");
  setting("location", "51.5,-0.125");
  // Starts the location manager after the location setting is in place.
  VTPrivateSession::sharedInstance()->startLocationManager();
  body = invite();  // still no permission for the location
  EXPECT_EQ(body["contacts"], json::array({"ann@example.org", "bob@example.org"}));
  EXPECT_EQ(body["veltra-latitude"], "unavailable");

  // With send_location set, the coordinates go as numbers within 1e-4 of the setting.
  setting("send_location", "yes");
  body = invite();
  EXPECT_NEAR(body["veltra-latitude"].get<double>(), 51.5, 1e-4);
  EXPECT_NEAR(body["veltra-longitude"].get<double>(), -0.125, 1e-4);
}

// A picked photo is cut to its centre square, scaled to 114 × 114, and posted as JPEG in place of
// the picker's page.
TEST_F(NavTest, APhotoIsSquaredScaledTo114AndPostedAsJpeg) {
  zutest::TempFolder pictures;
  // 640 x 480: red and blue bands of 80 columns at the sides, the centre square in four
  // quadrants of green, white, yellow and black.
  zutest::PngImage png;
  png.width = 640;
  png.height = 480;
  png.colorType = 2;  // RGB
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The centre square spans x 80..560. It splits at x 320 and y 240 into green and white on
      // top, yellow and black below.
      std::uint32_t c = x < 80 ? 0xFF0000 : x >= 560 ? 0x0000FF : y < 240 ? (x < 320 ? 0x00FF00 : 0xFFFFFF) : (x < 320 ? 0xFFFF00 : 0x000000);
      png.rows.push_back((unsigned char)(c >> 16));
      png.rows.push_back((unsigned char)(c >> 8));
      png.rows.push_back((unsigned char)c);
    }
  const zutest::Bytes bytes = zutest::writePng(png);
  zutest::writeFile(pictures / "photo.png", std::string(bytes.begin(), bytes.end()));
  // Pointing the pictures setting at this folder gives the system a library, so that row stays.
  setting(ui::ImagePickerController::PICTURES_FOLDER_SETTING, pictures.path());
  m_fake.setPage("photo.vuid", page("Photo", json::array({row("Camera", "upload.vuid", {{"formid", "imagesubmitcamera"}}),
                                                          row("Choose", "upload.vuid", {{"formid", "imagesubmitlibrary"}})})));
  m_fake.setPage("upload.vuid", page("Uploaded", json::array()));
  open(m_fake.baseURL() + "photo.vuid");
  // The camera row was taken out. Only the library row is left.
  ASSERT_EQ(shown()->tableView()->numberOfRowsInSection(0), 1);  // no camera here: its row went
  tapRow(0);
  ASSERT_TRUE(nav->_imagePickerUnderlay());
  // The pending address is the row's href, posted to once a picture is chosen.
  EXPECT_EQ(nav->_pendingUrlString(), m_fake.baseURL() + "upload.vuid");
  EXPECT_EQ(nav->_imagePickerUnderlay()->view()->superview(), &screen().window());
  advance(0.0);
  // The zero advance starts the picker. 0.4 s lets it slide into place.
  settle(0.4);  // the picker slides up
  ASSERT_TRUE(nav->_imagePickerUnderlay()->modalViewController());
  EXPECT_TRUE(posts("upload.vuid").empty());  // nothing before a picture is chosen
  // The first picture lies just under the picker's bar.
  tap(100, ui::ImagePickerController::BAR_HEIGHT + 20);
  settle();
  const std::vector<fakeservice::RecordedRequest> sent = posts("upload.vuid");
  ASSERT_EQ(sent.size(), 1u);
  std::shared_ptr<const VTImage> jpeg = VTImage::decode(sent[0].body);
  ASSERT_TRUE(jpeg);
  // The body begins with the JPEG start-of-image bytes.
  EXPECT_EQ(sent[0].body.compare(0, 3, "\xFF\xD8\xFF"), 0);
  ASSERT_EQ(jpeg->width(), 114);
  ASSERT_EQ(jpeg->height(), 114);
  // Channels may differ by up to 23 from the expected colour, allowing for JPEG loss.
  auto near = [&](int x, int y, std::uint32_t rgb) {
    const std::uint8_t* p = &jpeg->rgba()[(size_t(y) * 114 + size_t(x)) * 4];
    return std::abs(p[0] - int(rgb >> 16 & 255)) < 24 && std::abs(p[1] - int(rgb >> 8 & 255)) < 24 &&
           std::abs(p[2] - int(rgb & 255)) < 24;
  };
  // Pixel 10 maps to about 10 × 480 / 114 ≈ 42 in the square, which is source (122, 42): green.
  // Pixel 103 maps to ≈ 434, giving source (514, 434): black.
  EXPECT_TRUE(near(10, 10, 0x00FF00));
  EXPECT_TRUE(near(103, 10, 0xFFFFFF));
  EXPECT_TRUE(near(10, 103, 0xFFFF00));
  EXPECT_TRUE(near(103, 103, 0x000000));
  // Edge columns sampled every 8 rows show none of the cropped red or blue bands.
  for (int y = 0; y < 114; y += 8) {  // nothing of the side bands
    EXPECT_FALSE(near(0, y, 0xFF0000)) << y;
    EXPECT_FALSE(near(113, y, 0x0000FF)) << y;
  }
  EXPECT_EQ(stack(), std::vector<std::string>{"upload.vuid"});  // in place of the photo page
  // The picker's underlay is removed 2 s after the answer. 2.1 s passes that point.
  settle(2.1);
  EXPECT_EQ(nav->_imagePickerUnderlay(), nullptr);  // gone 2 s after the answer
  EXPECT_EQ(shown()->tableView()->indexPathForSelectedRow(), std::nullopt);

  // An all-white 480 × 640 portrait image is squared to its shorter side, 480.
  EXPECT_EQ(VTGlobalNavController::makeSquareImageFromImage(std::make_shared<const VTImage>(
                480, 640, std::vector<std::uint8_t>(480 * 640 * 4, 255), std::string()))->width(), 480);
}

// Row 2's "no_stack_push" flag replaces the page on top instead of pushing.
TEST_F(NavTest, NoCachePagesAreFetchedAnewAndNoStackPushReplacesTheTop) {
  m_fake.setPage("profile.vuid",
                 page("Profile", json::array({row("Fresh", "fresh.vuid"), row("Kept", "kept.vuid"),
                                              row("Instead", "friends.vuid", {{"flags", "no_stack_push"}})})));
  m_fake.setPage("fresh.vuid", page("Fresh", json::array(), "no_cache"));
  m_fake.setPage("kept.vuid", page("Kept", json::array()));
  open();
  // Two rounds: "no_cache" fetches Fresh each time, 2 in all, while Kept is fetched once and then
  // served from the cache.
  for (int i = 0; i < 2; ++i) {
    tapRow(0);
    settle();
    EXPECT_EQ(shown()->title(), "Fresh");
    nav->popViewWithAnimation(VTNavAnimationNone);
    tapRow(1);
    settle();
    EXPECT_EQ(shown()->title(), "Kept");
    nav->popViewWithAnimation(VTNavAnimationNone);
    settle();
  }
  EXPECT_EQ(m_fake.requestsTo("/veltra/fresh.vuid").size(), 2u);
  EXPECT_EQ(m_fake.requestsTo("/veltra/kept.vuid").size(), 1u);

  tapRow(2);
  settle();
  // Friends replaced profile, so the stack holds only Friends.
  EXPECT_EQ(stack(), std::vector<std::string>{"friends.vuid"});
  EXPECT_EQ(shown()->title(), "Friends");
}

TEST_F(NavTest, AChallengeStartIsConfirmedOnlyWhenItsPageArrivedWithASuccess) {
  m_fake.setPage("challenges.vuid",
                 page("Challenges", json::array({row("Play", "veltra://startchallenge?challengeID=42&gameConfigID=cfg7"),
                                                 row("Broken", "veltra://startchallenge?challengeID=43")})));
  open(m_fake.baseURL() + "challenges.vuid");
  // A start link without gameConfigID sends nothing and opens nothing.
  tapRow(1);  // no game configuration: nothing
  settle();
  EXPECT_EQ(stack().size(), 1u);
  EXPECT_TRUE(m_fake.requestsTo("/veltra/challenge_start").empty());

  // The fake answers the start as gone. Its page is shown, but the game is not told.
  m_fake.setChallengeGone(true);
  tapRow(0);
  // The request address carries only the challenge id. The configuration id goes to the data store
  // instead.
  EXPECT_EQ(nav->_startChallengeUrl(), url("challenge_start?challengeID=42"));
  settle();
  EXPECT_EQ(m_fake.requestsTo("/veltra/challenge_start").size(), 1u);
  EXPECT_EQ(m_fake.requestsTo("/veltra/challenge_start")[0].param("challengeID"), "42");
  EXPECT_TRUE(game.challenges.empty());  // gone: its page shows, nothing starts
  EXPECT_EQ(VTDataStore::sharedInstance()->dictionary()["challengeconfig"], "cfg7");
  // The pending start address is cleared once its answer has arrived.
  EXPECT_EQ(nav->_startChallengeUrl(), platform::URL());
  nav->popViewWithAnimation(VTNavAnimationNone);
  settle();

  // With the service down, the start ends in the no-connection dialog, set to go back.
  m_fake.setDown(true);
  tapRow(0);
  settle(1.0);
  EXPECT_TRUE(game.challenges.empty());
  ASSERT_TRUE(shown()->_modalViewController());  // no connection
  EXPECT_EQ(shown()->_pendingConfirmedURLString(), KVTGoBackMarker);
  // The service is brought back before the dialog is answered, and going back leaves the
  // challenges page alone.
  m_fake.setDown(false);
  tapDialogButton(1);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"challenges.vuid"});

  m_fake.setChallengeGone(false);
  tapRow(0);
  settle();
  // A successful answer hands the stored configuration to the game and closes the interface.
  EXPECT_EQ(game.challenges, std::vector<std::string>{"cfg7"});
  EXPECT_EQ(game.deactivated, 1);  // the interface closed for the game to start it
  EXPECT_EQ(nav->view()->superview(), nullptr);
}

// Rows 0 to 4 link to another host, plain http, a file, a climb out of the base or the store. Each
// is refused. The absolute address of the service itself in row 6 opens.
TEST_F(NavTest, LinksAwayFromTheServiceAreRefusedAndItsFieldsNeverReachAnotherHost) {
  // An icon served from the other host, which must be fetched without the service's headers.
  m_fake.setImage("pic.png", zutest::solidPng(4, 4, 0xFF00FF00));
  m_fake.setPage("evil.vuid", page("Evil", json::array()));
  const std::string other = m_fake.otherHostURL("/veltra/evil.vuid");
  m_fake.setPage("profile.vuid",
                 page("Profile", json::array({row("Other host", other), row("Plain http", "http://" + m_fake.host() + "/veltra/evil.vuid"),
                                              row("File", "file:///etc/passwd"), row("Climb", "../evil.vuid"),
                                              row("Store", "itms://store/app"),
                                              row("Icon", "", {{"icon", m_fake.otherHostURL("/images/pic.png")}}),
                                              row("Absolute, same service", m_fake.baseURL() + "evil.vuid")})));
  signIn();
  open();
  for (int i = 0; i < 5; ++i) {
    tapRow(i);
    settle(0.3);
    EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"}) << i;
  }
  // The refusal of the other host's link is logged, as is the store link.
  EXPECT_TRUE(logged("refused the link " + other));
  EXPECT_TRUE(logged("store links open nothing"));
  screen().drawFrame();  // the icon of another host is fetched, without the service's fields
  settle();
  bool sawOther = false;
  for (const fakeservice::RecordedRequest& r : m_fake.requests()) {
    // The loop takes a host beginning with "localhost" as the other host. Each such request must
    // lack the service's headers and must not be the evil page.
    if (r.host.compare(0, 9, "localhost") != 0) continue;
    sawOther = true;
    EXPECT_FALSE(r.carriesServiceHeaders()) << r.path;
    EXPECT_NE(r.route(), "/veltra/evil.vuid");
  }
  EXPECT_TRUE(sawOther);
  // The absolute address under the service base is pushed like a relative one.
  tapRow(6);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "evil.vuid"}));
}

// A push notice asks first. Only button 1 opens its page.
TEST_F(NavTest, APushNoticeOpensItsPageOnlyWhenAnsweredWithOk) {
  open();
  nav->displayIncomingPushNoticeWithUrlStringOnTab("You were challenged", m_fake.baseURL() + "friends.vuid", "challengestab");
  ASSERT_TRUE(nav->_modalViewController());
  EXPECT_EQ(nav->_modalViewController()->_skinnedView()->_uiElement()["title"], "Incoming Notification");
  // Button 2 declines: the stack stays the same and the pending address is cleared.
  tapDialogButton(2);
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(nav->_modalViewController(), nullptr);
  EXPECT_EQ(nav->_pendingUrlString(), "");

  nav->displayIncomingPushNoticeWithUrlStringOnTab("Again", m_fake.baseURL() + "friends.vuid", "challengestab");
  tapDialogButton(1);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));

  // A notice with an empty message fails one check, and no dialog appears.
  const long failed = VTFailedCheckCount();
  nav->displayIncomingPushNoticeWithUrlStringOnTab("", m_fake.baseURL() + "friends.vuid", "challengestab");
  EXPECT_EQ(VTFailedCheckCount(), failed + 1);
  EXPECT_EQ(nav->_modalViewController(), nullptr);
}

}  // namespace
