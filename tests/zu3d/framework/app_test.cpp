// The application base: key table, touch list, activation, quit, data paths and the
// singleton.

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/IOException.h>

#include <support/Messages.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using framework::App;
using framework::TouchEvent;
using zutest::text;

// An OSInterface whose only real answer is the default data path. m_dataPath is public so a test
// can change it after the App exists, as DataPaths does.
class FixedOS : public framework::OSInterface {
 public:
  explicit FixedOS(const char* dataPath = "/bundle") : m_dataPath(dataPath) {}
  void loadShaders(const lang::String&, bool) override {}
  lang::String getDefaultDataPath() override { return m_dataPath; }
  void setResolution(int, int) override {}
  void setOrientation(gr::Context::OrientationType) override {}

  lang::String m_dataPath;
};

// The smallest concrete App: a frame does nothing.
class PlainApp : public App {
 public:
  explicit PlainApp(framework::OSInterface* os) : App(os) {}
  void update(float, gr::Context*, int) override {}
};

class AppTest : public ::testing::Test {
 protected:
  // deleteApp is called after each test so that an App left by one test does not stay as the
  // singleton in the next.
  void TearDown() override { App::deleteApp(); }

  FixedOS os;
};

// Copies the touch list into (id, (x, y)) pairs in list order so that a whole list can be compared
// in one assertion.
std::vector<std::pair<std::uintptr_t, std::pair<int, int>>> listed(const App& app) {
  std::vector<std::pair<std::uintptr_t, std::pair<int, int>>> out;
  for (int i = 0; i < app.touches().size(); ++i) {
    const TouchEvent& t = app.touches()[i];
    out.push_back({t.id, {t.x, t.y}});
  }
  return out;
}

TEST_F(AppTest, KeyNamesCoverAllEightySixCodes) {
  const std::pair<int, const char*> names[] = {
      {0, "NONE"},      {1, "A"},          {26, "Z"},        {27, "PAGEDOWN"},    {33, "RETURN"},
      {34, "SHIFT"},    {40, "ESCAPE"},    {41, "F1"},       {52, "F12"},         {53, "LEFT"},
      {56, "DOWN"},     {57, "LBUTTON"},   {59, "RBUTTON"},  {60, "0"},           {69, "9"},
      {70, "MULTIPLY"}, {71, "ADD"},       {72, "SUBTRACT"}, {79, "CLEAR"},       {82, "VOLUME_UP"},
      {83, "VOLUME_DOWN"}, {84, "KEY_GAMING_A"}, {85, "KEY_GAMING_B"},
  };
  for (const auto& [code, name] : names) EXPECT_STREQ(name, App::toString(App::KeyType(code))) << code;
  EXPECT_EQ(86, int(App::KEY_COUNT));
  EXPECT_EQ(57, int(App::LBUTTON));
  EXPECT_EQ(34, int(App::SHIFT));
  // Every name is distinct, so the game's key tables get 86 entries.
  std::set<std::string> distinct;
  // Walking all codes from 0 to KEY_COUNT - 1 checks that no two codes share a name.
  for (int code = 0; code < App::KEY_COUNT; ++code) distinct.insert(App::toString(App::KeyType(code)));
  EXPECT_EQ(86u, distinct.size());
}

TEST_F(AppTest, KeyCodesOutsideTheTableAreIgnored) {
  PlainApp app(&os);
  // Codes 86, -1 and 1000 all lie outside 0..85, and setKeyDown ignores them.
  app.setKeyDown(App::KeyType(86), true);
  app.setKeyDown(App::KeyType(-1), true);
  app.setKeyDown(App::KeyType(1000), true);
  EXPECT_FALSE(app.isKeyDown(App::KeyType(86)));
  EXPECT_FALSE(app.isKeyDown(App::KeyType(-1)));
  EXPECT_STREQ("", App::toString(App::KeyType(86)));
  // No in-range key reads as down either, so the out-of-range writes did not land anywhere in the
  // table.
  for (int code = 0; code < App::KEY_COUNT; ++code) EXPECT_FALSE(app.isKeyDown(App::KeyType(code))) << code;

  app.setKeyDown(App::LBUTTON, true);
  EXPECT_TRUE(app.isKeyDown(App::LBUTTON));
  app.setKeyDown(App::LBUTTON, false);
  EXPECT_FALSE(app.isKeyDown(App::LBUTTON));
}

TEST_F(AppTest, TouchListKeepsBeginOrder) {
  PlainApp app(&os);
  app.touchBegan({1, 10, 10});
  app.touchBegan({2, 20, 20});
  app.touchBegan({3, 30, 30});

  app.touchMoved({2, 21, 22});
  // Moving or ending an id that was never begun changes nothing in the list.
  app.touchMoved({9, 99, 99});  // not listed: nothing
  app.touchEnded({9, 0, 0});
  EXPECT_EQ(listed(app), (decltype(listed(app)){{1, {10, 10}}, {2, {21, 22}}, {3, {30, 30}}}));

  // Ending id 2 removes the middle entry, and 1 and 3 keep their relative order.
  app.touchEnded({2, 0, 0});  // the middle one: the others keep their order
  EXPECT_EQ(listed(app), (decltype(listed(app)){{1, {10, 10}}, {3, {30, 30}}}));
}

TEST_F(AppTest, SameIdentityTwiceGivesTwoEntriesAndOneEndRemovesTheFirst) {
  PlainApp app(&os);
  app.touchBegan({5, 1, 1});
  app.touchBegan({5, 2, 2});
  // With id 5 listed twice, the move updates only the first entry: {5,(3,3)} then {5,(2,2)}.
  app.touchMoved({5, 3, 3});
  EXPECT_EQ(listed(app), (decltype(listed(app)){{5, {3, 3}}, {5, {2, 2}}}));
  app.touchEnded({5, 0, 0});
  EXPECT_EQ(listed(app), (decltype(listed(app)){{5, {2, 2}}}));
}

// Both activate(true) and activate(false) lift the held keys and clear the touches, and
// activateAudio answers true either way.
TEST_F(AppTest, ActivateEitherWayLiftsEveryKeyAndEmptiesTheTouches) {
  for (bool active : {true, false}) {
    PlainApp app(&os);
    app.setKeyDown(App::LBUTTON, true);
    app.setKeyDown(App::KEY_GAMING_B, true);
    app.touchBegan({1, 1, 1});
    app.activate(active);
    EXPECT_FALSE(app.isKeyDown(App::LBUTTON)) << active;
    EXPECT_FALSE(app.isKeyDown(App::KEY_GAMING_B)) << active;
    EXPECT_EQ(0, app.touches().size()) << active;
    EXPECT_TRUE(app.activateAudio(active));
  }
}

TEST_F(AppTest, QuitStaysRequestedAndKeepsItsCode) {
  PlainApp app(&os);
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(0, app.exitCode());
  app.quit(7);
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(7, app.exitCode());
  // A later activation does not cancel a quit that was already requested.
  app.activate(true);
  EXPECT_TRUE(app.quitRequested());
}

TEST_F(AppTest, DataPaths) {
  PlainApp app(&os);
  EXPECT_EQ("/bundle/x.lua", text(app.path("x.lua")));
  app.setDataPath("data_iphone");
  // The name is appended under default path plus data directory. A leading slash is dropped, a
  // backslash becomes a slash, and an empty name yields the directory with a trailing slash.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/bundle/data_iphone/"},
      {"shaders/", "/bundle/data_iphone/shaders/"},
      {"/scripts/gamelogic.lua", "/bundle/data_iphone/scripts/gamelogic.lua"},
      {"levels\\Level1.lua", "/bundle/data_iphone/levels/Level1.lua"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(expected, text(app.path(name))) << name;

  // A default path that already ends in a slash does not get a second one.
  os.m_dataPath = "/bundle/";
  EXPECT_EQ("/bundle/data_iphone/bundleIndex.idx", text(app.path("bundleIndex.idx")));

  // A 300-character name or data directory throws io::IOException instead of producing a path.
  EXPECT_THROW(app.path(std::string(300, 'x').c_str()), io::IOException);
  EXPECT_THROW(app.setDataPath(std::string(300, 'x').c_str()), io::IOException);
}

TEST_F(AppTest, SingletonLivesFromConstructionToDeleteApp) {
  EXPECT_FALSE(App::initialized());
  EXPECT_EQ(nullptr, App::get());
  io::AppDataInputStream::setRootPath("/docs");
  io::AppDataOutputStream::setRootPath("/docs");

  App* app = new PlainApp(&os);
  EXPECT_EQ(app, App::get());
  EXPECT_TRUE(App::initialized());
  // deleteApp also clears both stream root paths.
  App::deleteApp();
  EXPECT_EQ(nullptr, App::get());
  EXPECT_EQ("", text(io::AppDataInputStream::m_rootPath));
  EXPECT_EQ("", text(io::AppDataOutputStream::m_rootPath));

  // Destroyed some other way, the App still clears its slot.
  { PlainApp local(&os); }
  // An App destroyed by going out of scope also clears the singleton slot.
  EXPECT_FALSE(App::initialized());

  // With no App at all the root paths are cleared all the same.
  io::AppDataInputStream::setRootPath("/docs");
  io::AppDataOutputStream::setRootPath("/docs");
  // deleteApp clears the root paths even when there is no App to delete.
  App::deleteApp();
  EXPECT_EQ("", text(io::AppDataInputStream::m_rootPath));
  EXPECT_EQ("", text(io::AppDataOutputStream::m_rootPath));
}

// The values a Configuration has before any configure hook changes it.
TEST_F(AppTest, DefaultConfiguration) {
  App::Configuration config;
  EXPECT_EQ(1, config.idleTime);
  EXPECT_EQ(60, config.framerate);
  EXPECT_EQ(0, config.orientation);
  EXPECT_EQ(0, config.width);
  EXPECT_EQ(0, config.height);
  EXPECT_EQ(0, config.bits);
  EXPECT_FALSE(config.fullscreen || config.depthbuffer || config.stencilbuffer || config.captureMouse ||
               config.debugMemoryAllocs);
  EXPECT_FALSE(config.name.hasData());
  EXPECT_FALSE(config.dbusInterface.hasData());
  EXPECT_EQ(nullptr, config.usedShaders);
  EXPECT_EQ(nullptr, config.usedParticles);
}

}  // namespace
