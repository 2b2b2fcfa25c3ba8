// The sample game online, end to end on the headless back end against the local fake
// service with the sample's pages (zu-fake-service's): the first start's splash, the
// interface opened from the menu over the held game, signing in with the service's form,
// closing it, a level played whose score reaches the service's leaderboard, and the game
// running on.
#include "SampleTestSupport.h"

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <fakeservice/SampleService.h>
#include <fakeservice/FakeVeltraService.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTGenericTableViewController.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <platform/cookies.h>
#include <platform/reachability.h>
#include <platform/runloop.h>
#include <platform/textinput.h>
#include <ui/TableView.h>
#include <ui/Window.h>

#include <gtest/gtest.h>

using namespace sampletest;

namespace {

// The menu's buttons, in the game's landscape screen pixels.
const int LEVEL1_X = 130, LEVEL1_Y = 100, ONLINE_X = 350, ONLINE_Y = 225;
// The splash's "go online" button and the interface's close button, in the same pixels:
// the client's interface lies turned with the game's landscape screen.
const int SPLASH_OK_X = 140, SPLASH_OK_Y = 274, CLOSE_X = 120, CLOSE_Y = 26;

class SampleOnlineTest : public ::testing::Test {
 protected:
  zutest::TempFolder dir;
  zutest::ScopedEnv language{"LANG", "C.UTF-8"};
  fakeservice::FakeVeltraService fake{dir.path()};
  fakeservice::SampleService service{fake};
  zutest::ScopedEnv host{"ZU_SERVICE_HOST", fake.host().c_str()};
  zutest::ScopedEnv ca{"ZU_CA_BUNDLE", fake.caFile().c_str()};

  void SetUp() override {
    // The client reads its settings afresh in this test, and the network monitor probes
    // the service's host (on loopback) as it would for a player.
    VTServiceConfig::uninstall();
    VeltraSession::resetForTesting();
    platform::Reachability::setOverride(std::nullopt);
  }
  void TearDown() override {
    VTFetchManager::releaseSharedInstance();
    VTPrivateSession::releaseSharedInstance();
    VTDataStore::releaseSharedInstance();
    VTTheming::releaseSharedInstance();
    VTServiceConfig::uninstall();
    platform::CookieStore::shared().setStorageFile("");
    platform::CookieStore::shared().deleteAllCookies();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setClock(nullptr);
    platform::Reachability::setOverride(std::nullopt);
  }

  VTGlobalNavController* nav() {
    return VTPrivateSession::hasSharedInstance()
               ? dynamic_cast<VTGlobalNavController*>(VTPrivateSession::sharedInstance()->_rootViewController())
               : nullptr;
  }
  // The page shown, once it has its rows.
  ui::TableView* table() {
    VTGlobalNavController* n = nav();
    auto* page = n ? dynamic_cast<VTGenericTableViewController*>(n->_primaryViewController()) : nullptr;
    if (!page || !page->_currentUIDescription() || !page->_currentUIDescription()->dataAvailable()) return nullptr;
    return page->tableView();
  }
  // Whether the page of that name is shown, in place, with its rows.
  bool showing(const std::string& name) {
    VTGlobalNavController* n = nav();
    return n && !n->_viewUrlStack().empty() && n->_viewUrlStack().back().absoluteString() == fake.baseURL() + name &&
           !n->_incomingViewController() && table() && !n->_primaryViewController()->view()->isAnimating();
  }
  // Taps a row of the page shown, in its first group, or the point at x within it.
  void tapRow(SampleGame& game, int section, int row, float x = -1) {
    ui::TableView* t = table();
    ASSERT_NE(t, nullptr);
    const ui::Rect r = t->rectForRowAtIndexPath(ui::IndexPath(section, row));
    const ui::Point p = t->convertPointToView(ui::Point(x < 0 ? r.midX() : r.minX() + x, r.midY()), nullptr);
    game.tapView(p.x, p.y);
  }
};

TEST_F(SampleOnlineTest, SignInFromTheMenuPostAScoreAndPlayOn) {
  const std::string documents = dir.path() + "/docs";
  SampleGame game(looseBundle(), documents);
  platform::RunLoop::main().setClock([&game] { return game.clock(); });

  // The first start asks with the service's splash, over the running menu.
  ASSERT_TRUE(game.frames(3));
  ASSERT_EQ(game.eval("isVeltraSplashShowing()"), "true");
  ASSERT_TRUE(game.frames(20));
  game.tap(SPLASH_OK_X, SPLASH_OK_Y);
  ASSERT_TRUE(game.frames(20));
  EXPECT_EQ(game.eval("isVeltraSplashShowing()"), "false");
  EXPECT_EQ(game.eval("settings.online"), "true");

  // The menu's button opens the interface over the held game: the sign-in splash page.
  game.tap(ONLINE_X, ONLINE_Y);
  ASSERT_EQ(game.eval("isVeltraUIShowing()"), "true");
  EXPECT_FALSE(game.loopRunning());
  EXPECT_TRUE(game.interfaceRunning());
  const double clockAtOpen = game.number("clock");
  ASSERT_TRUE(game.framesUntil([&] { return showing("splash.vuid"); }));

  // Sign in: the form, a name and a password typed, the answer that sets the cookie.
  tapRow(game, 0, 1);
  ASSERT_TRUE(game.framesUntil([&] { return showing("signin_form.vuid"); }));
  tapRow(game, 0, 0, 200);  // into the name field
  ASSERT_TRUE(platform::TextInput::shared().active());
  platform::TextInput::shared().insertText("Ada");
  tapRow(game, 0, 1, 200);  // the password field
  platform::TextInput::shared().insertText("s3cret");
  tapRow(game, 0, 2);
  ASSERT_TRUE(game.framesUntil([&] { return showing("signin.vuid"); }));
  EXPECT_EQ(service.player(), "Ada");
  tapRow(game, 0, 1);  // "Continue": the whole interface
  ASSERT_TRUE(game.framesUntil([&] { return showing("profile.vuid"); }));
  EXPECT_TRUE(nav()->_uiHasBeenActivated());
  EXPECT_EQ(game.number("clock"), clockAtOpen);  // no frame of the game ran

  // Closed: the game runs and sounds again.
  game.tap(CLOSE_X, CLOSE_Y);
  EXPECT_EQ(game.eval("isVeltraUIShowing()"), "false");
  EXPECT_TRUE(game.loopRunning());
  ASSERT_TRUE(game.frames(5));
  EXPECT_GT(game.number("clock"), clockAtOpen);
  EXPECT_EQ(game.eval("mode"), "menu");

  // A level played to its end: its score goes to the service's leaderboard.
  game.tap(LEVEL1_X, LEVEL1_Y);
  ASSERT_EQ(game.eval("mode"), "play");
  ASSERT_TRUE(game.frames(20));
  for (int shot = 0; shot < 3 && game.eval("mode") == "play"; ++shot) {
    ASSERT_TRUE(game.framesUntil("mode ~= 'play' or shot ~= nil and shot.state == 'aiming'", 200, 0.1));
    if (game.eval("mode") != "play") break;
    game.run("flingX, flingY = screenPosition(shot.name)");
    const int x = int(game.number("flingX")), y = int(game.number("flingY"));
    game.drag(x, y, x - 40, y + 30, 6);
  }
  ASSERT_TRUE(game.framesUntil("mode == 'result'", 300, 0.1));
  const double score = game.number("scoreTable.blocks.score");
  ASSERT_GT(score, 0);
  ASSERT_TRUE(game.framesUntil([&] { return service.best("tumble.level1") >= 0; }));
  EXPECT_EQ(service.best("tumble.level1"), score);

  // And the game goes on.
  game.tap(240, 160);
  EXPECT_EQ(game.eval("mode"), "menu");
  EXPECT_TRUE(game.frames(5));
}

}  // namespace
