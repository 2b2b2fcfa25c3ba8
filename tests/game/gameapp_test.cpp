// The game application: the start-up sequence over a minimal data set (loose and
// bundled), the saved volume, the frame (left button, pinch, wheel, volume keys,
// landscape flips, the scene and present), activation and the audio pause, and the
// fatal start-up failures.
#include "GameTestSupport.h"

#include <framework/TouchEvent.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <io/FileInputStream.h>
#include <lua/LuaException.h>
#include <math/float3.h>
#include <pf/AccelerometerImpl.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <unistd.h>

using namespace gamecore;

namespace {

framework::TouchEvent touch(std::uintptr_t id, int x, int y) { return framework::TouchEvent{id, x, y}; }

// Sound: an output on the null device, started, and a clip to play.
const char* const WITH_AUDIO = R"(
function startUpAssets()
  _G.res.createAudioOutput(2, 16, 44100)
  _G.res.startAudioOutput()
end
)";

class GameAppTest : public GameTest {};

TEST_F(GameAppTest, StartUpRunsInOrderAndPublishesTheFolders) {
  GameApp& a = start(minimalGame());
  EXPECT_EQ(calls(), "main updateValues createStartUpAssets");
  EXPECT_EQ(eval("dataBeforeMain"), "true");  // data tables and saved tables came first
  EXPECT_EQ(eval("starTable.level1[2]"), "20");
  EXPECT_EQ(eval("leaderboards.main"), "board.main");
  EXPECT_EQ(eval("achievementIds[1]"), "first");  // the achievements file ran in the game's table
  EXPECT_EQ(eval("seenWidth"), "480");            // landscape
  EXPECT_EQ(eval("screenHeight"), "320");

  const char* folders[][2] = {{"imagePath", "images"},         {"fontPath", "fonts"},
                              {"audioPath", "audio"},          {"localizationPath", "localization"},
                              {"levelPath", "levels"},         {"scriptPath", "scripts"},
                              {"deviceModel", "iphone"}};
  for (auto& f : folders) EXPECT_EQ(eval(f[0]), f[1]) << f[0];
  EXPECT_EQ(eval("isLiteVersion"), "true");

  // Every key name is false in the three key tables.
  EXPECT_EQ(eval("keyPressed.NONE == false and keyReleased.KEY_GAMING_B == false and keyHold.A == false"), "true");
  EXPECT_EQ(eval("(function() local n = 0 for k, v in _G.pairs(keyHold) do n = n + 1 end return n end)()"), "86");

  a.activate(true);
  EXPECT_EQ(calls(), "main updateValues createStartUpAssets gameResumed");
  a.activate(false);
  EXPECT_EQ(calls(), "main updateValues createStartUpAssets gameResumed gamePaused");
}

TEST_F(GameAppTest, TheClipLimitsOfTheFirstThreeTracksAreSetAfterTheStartUpAssets) {
  DataSet data = minimalGame(WITH_AUDIO);
  data.files["audio/beep.wav"] = wavFile(4410);
  start(data);
  runScript("_G.res.createAudio('audio/beep.wav', 'beep')");
  // The fifth, seventh and fourth clip of tracks 1, 2 and 3 are refused.
  const int limits[][2] = {{1, 4}, {2, 6}, {3, 3}, {4, 8}};
  for (auto& l : limits) {
    runScript("ids = {} for i = 1, " + std::to_string(l[1] + 1) + " do ids[i] = _G.res.playAudio('beep', 1, true, " +
              std::to_string(l[0]) + ") end");
    EXPECT_NE(eval("ids[" + std::to_string(l[1]) + "]"), "-1") << "track " << l[0];
    if (l[0] <= 3) {
      EXPECT_EQ(eval("ids[" + std::to_string(l[1] + 1) + "]"), "-1") << "track " << l[0];
    }
    runScript("_G.res.stopAllAudio()");
  }
}

TEST_F(GameAppTest, WithoutABundleIndexTheFilesAreReadDirectly) {
  start(minimalGame());
  EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
  runScript("loadLevel('levels/Level1')");
  EXPECT_EQ(eval("loadedObjects.stars"), "3");
}

TEST_F(GameAppTest, ABundleServesItsMembersUntilTheGameEnds) {
  // The level and the main script live only in the bundle; the index lists them.
  DataSet loose = minimalGame();
  const Bytes key = hexBytes(CONTENT_KEY_HEX);
  const std::string level = encrypted(key, "filename = \"Packed.lua\"\nfrom = \"bundle\"\n");
  const std::string main = encrypted(key, testGameLogic("fromBundle = true"));
  loose.files.erase("scripts/gamelogic.lua");
  writeFile(dataDir() + "/data.bundle", "junk" + main + level);
  writeFile(dataDir() + "/bundleIndex.idx", "data.bundle,scripts/gamelogic.lua,4," + std::to_string(main.size()) +
                                                "\ndata.bundle,levels/Packed.lua," +
                                                std::to_string(4 + main.size()) + "," + std::to_string(level.size()) + "\n");
  start(loose);
  EXPECT_NE(io::FileInputStream::sm_fileBundle, nullptr);
  EXPECT_EQ(eval("fromBundle"), "true");
  runScript("loadLevel('levels/Packed')");
  EXPECT_EQ(eval("loadedObjects.from"), "bundle");
  runScript("loadLevel('levels/Level1')");  // loose files are still found
  EXPECT_EQ(eval("loadedObjects.stars"), "3");
  stop();
  EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
}

TEST_F(GameAppTest, ABrokenBundleIndexIsNotInstalled) {
  writeFile(dataDir() + "/bundleIndex.idx", "data.bundle,levels/Level1.lua,0\n");  // incomplete record
  start(minimalGame());
  EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
  runScript("loadLevel('levels/Level1')");
  EXPECT_EQ(eval("loadedObjects.stars"), "3");
}

// The scripts cannot read the master volume; a volume key shows it: the highscores get
// the new volume, 0.1 below what was there.
TEST_F(GameAppTest, TheSavedVolumeIsAppliedWhenItIsANumberWithin0And1) {
  const struct {
    const char* saved;
    const char* expected;  // after one step down
  } cases[] = {
      {"volume = 0.25", "0.15"},
      {"volume = \"0.25\"", "0.4"},  // a numeric string does not count: 0.5 stays
      {"volume = 7", "0.9"},
      {"volume = -3", "0"},
      {"other = 1", "0.4"},
  };
  for (const auto& c : cases) {
    writeFile(docsDir() + "/highscores.lua", encrypted(hexBytes(SAVE_KEY_HEX), c.saved));
    GameApp& a = start(minimalGame("function startUpAssets() _G.res.createAudioOutput(2, 16, 44100) "
                                   "_G.res.setMasterVolume(0.5) end"));
    runScript("keyPressed.VOLUME_DOWN = true");
    a.update(0.f, &context(), 3);
    EXPECT_EQ(eval("_G.string.format('%.2g', highscores.volume)"), c.expected) << c.saved;
    stop();
  }
}

TEST_F(GameAppTest, TheLeftButtonIsLatchedUntilTheNextFrame) {
  GameApp& a = start(minimalGame(R"(
function onUpdate() seen = _G.tostring(keyPressed.LBUTTON) .. " " .. _G.tostring(keyReleased.LBUTTON) .. " " .. _G.tostring(keyHold.LBUTTON) end
)"));
  gr::Context& c = context();
  // Pressed and released between two frames.
  a.keyDown(framework::App::LBUTTON);
  a.setKeyDown(framework::App::LBUTTON, true);
  a.keyUp(framework::App::LBUTTON);
  a.setKeyDown(framework::App::LBUTTON, false);
  a.update(0.02f, &c, 3);
  EXPECT_EQ(eval("seen"), "true true false");
  a.update(0.02f, &c, 3);
  EXPECT_EQ(eval("seen"), "false false false");
  // Held across frames.
  a.keyDown(framework::App::LBUTTON);
  a.setKeyDown(framework::App::LBUTTON, true);
  a.update(0.02f, &c, 3);
  EXPECT_EQ(eval("seen"), "true false true");
  a.update(0.02f, &c, 3);
  EXPECT_EQ(eval("seen"), "false false true");
  // Other keys are latched but never published; a code outside the table is ignored.
  a.keyDown(framework::App::A);
  a.keyDown(framework::App::KeyType(200));
  a.update(0.02f, &c, 3);
  EXPECT_EQ(eval("keyPressed.A"), "false");
}

TEST_F(GameAppTest, PinchZoomFollowsTheDistanceOfExactlyTwoTouches) {
  GameApp& a = start(minimalGame("function onUpdate() zoomSeen = zoomLevel end"));
  gr::Context& c = context();
  auto zoomAfterFrame = [&] {
    a.update(0.f, &c, 3);
    return std::stof(eval("zoomLevel"));
  };
  // zoomLevel moves by half of each change of the zoom against the previous zoom (1).
  auto zoomOf = [&](float level) { return 1.f + (level - 1.f) * 2.f; };

  a.touchBegan(touch(1, 0, 0));
  a.touchBegan(touch(2, 30, 40));  // distance 50: the pinch starts at zoom 1
  runScript("zoomLevel = 1");
  EXPECT_FLOAT_EQ(zoomOf(zoomAfterFrame()), 1.f);
  a.touchMoved(touch(2, 60, 80));  // distance 100
  runScript("zoomLevel = 1");
  EXPECT_FLOAT_EQ(zoomOf(zoomAfterFrame()), 2.f);
  a.touchBegan(touch(3, 5, 5));  // a third finger ends the pinch; the zoom stays
  a.touchMoved(touch(2, 90, 120));
  runScript("zoomLevel = 1");
  EXPECT_FLOAT_EQ(zoomOf(zoomAfterFrame()), 2.f);
  a.touchEnded(touch(3, 5, 5));  // two again: a new pinch from distance 150 and zoom 2
  runScript("zoomLevel = 1");
  EXPECT_FLOAT_EQ(zoomOf(zoomAfterFrame()), 2.f);
  a.touchMoved(touch(2, 45, 60));  // distance 75: half
  runScript("zoomLevel = 1");
  EXPECT_FLOAT_EQ(zoomOf(zoomAfterFrame()), 1.f);
}

TEST_F(GameAppTest, PinchZoomNeverDividesByZeroAndStaysWithinTheWheelsLimits) {
  GameApp& a = start(minimalGame());
  gr::Context& c = context();
  auto zoom = [&] {
    runScript("zoomLevel = 1");
    a.update(0.f, &c, 3);
    return 1.f + (std::stof(eval("zoomLevel")) - 1.f) * 2.f;
  };
  a.touchBegan(touch(1, 10, 10));
  a.touchBegan(touch(2, 10, 10));  // both on one spot: no pinch yet
  EXPECT_FLOAT_EQ(zoom(), 1.f);
  a.touchMoved(touch(2, 13, 14));  // apart: the pinch starts here, at distance 5
  EXPECT_FLOAT_EQ(zoom(), 1.f);
  a.touchMoved(touch(2, 610, 810));  // 200 times the distance: at most 100
  EXPECT_NEAR(zoom(), 100.f, 1e-3);
  a.touchMoved(touch(2, 10, 10));  // back on one spot: at least 0.01
  EXPECT_NEAR(zoom(), 0.01f, 1e-5);
}

// Identifiers are pointer-sized: touches that differ only above bit 31 are two entries,
// each keyed by the decimal text of its whole identifier.
TEST_F(GameAppTest, EveryTouchHasItsOwnEntryKeyedByItsWholeIdentifier) {
  GameApp& a = start(minimalGame());
  gr::Context& c = context();
  const std::uintptr_t low = 0x7f00a010u;
  const std::uintptr_t high = (std::uintptr_t(1) << 40) | low;  // the same low 32 bits
  const std::uintptr_t top = ~std::uintptr_t(0) - 15;           // no signed reading of it
  a.touchBegan(touch(low, 10, 20));
  a.touchBegan(touch(high, 30, 40));
  a.touchBegan(touch(top, 50, 60));
  a.update(0.f, &c, 3);
  EXPECT_EQ(eval("touchcount"), "3");
  EXPECT_EQ(eval("(function() local n = 0 for k, v in _G.pairs(touches) do n = n + 1 end return n end)()"), "3");
  const struct {
    std::uintptr_t id;
    const char* position;
  } expected[] = {{low, "10 20"}, {high, "30 40"}, {top, "50 60"}};
  for (const auto& e : expected) {
    const std::string key = std::to_string(e.id);
    EXPECT_EQ(eval("touches['" + key + "'].x .. ' ' .. touches['" + key + "'].y"), e.position) << key;
  }
}

TEST_F(GameAppTest, TheWheelZoomsInStepsWithinLimits) {
  GameApp& a = start(minimalGame());
  gr::Context& c = context();
  // The wheel moves the zoom from the previous zoom it sets itself, so zoomLevel moves
  // by half of one wheel change.
  auto wheel = [&](float level, int delta, bool shift) {
    runScript("zoomLevel = 0");
    a.setKeyDown(framework::App::SHIFT, shift);
    a.mouseWheel(delta);
    a.update(0.f, &c, 3);
    return std::stof(eval("zoomLevel")) * 2.f;
  };
  const struct {
    int delta;
    bool shift;
    float change;
  } steps[] = {
      {1, false, 0.2f},    // 1 to 1.2
      {-1, false, -0.2f},  // 1
      {-1, false, -0.2f},  // from 1 the step is still 0.2: 0.8
      {-1, false, -0.1f},  // below 1 it is 0.1: 0.7
      {-2, false, -0.2f},  // 0.5
      {-1, false, -0.1f},  // 0.4
      {3, false, 0.3f},    // 0.7
      {3, false, 0.3f},    // 1
      {1, true, 0.01f},    // SHIFT: 1.01
  };
  for (const auto& s : steps) EXPECT_NEAR(wheel(0, s.delta, s.shift), s.change, 1e-4) << s.delta;
  EXPECT_EQ(eval("cursor.wheel"), "1");
  // At the top the wheel goes no further; a zero delta still writes the wheel.
  a.setKeyDown(framework::App::SHIFT, false);
  for (int i = 0; i < 600; ++i) a.mouseWheel(1);
  EXPECT_NEAR(wheel(0, 1, false), 0.f, 1e-4);
  a.mouseWheel(0);
  EXPECT_EQ(eval("cursor.wheel"), "0");
}

TEST_F(GameAppTest, VolumeKeysChangeTheMasterVolumeAndTheHighscores) {
  GameApp& a = start(minimalGame(WITH_AUDIO));
  gr::Context& c = context();
  const struct {
    float from;
    const char* keys;
    const char* expected;  // the new volume, as the highscores get it
  } cases[] = {
      {0.95f, "VOLUME_UP", "1"},
      {0.05f, "SUBTRACT", "0"},
      {0.5f, "ADD", "0.6"},
      {0.5f, "VOLUME_DOWN", "0.4"},
      {0.5f, "VOLUME_UP SUBTRACT", "0.5"},
      {0.5f, "VOLUME_UP ADD", "0.6"},  // one raise per frame
      {0.5f, "", "untouched"},
  };
  for (const auto& k : cases) {
    runScript("_G.res.setMasterVolume(" + std::to_string(k.from) +
              ") highscores.volume = 'untouched' "
              "for _, name in _G.ipairs({'VOLUME_UP', 'ADD', 'VOLUME_DOWN', 'SUBTRACT'}) do keyPressed[name] = false end "
              "for name in _G.string.gmatch('" + k.keys + "', '%S+') do keyPressed[name] = true end");
    a.update(0.f, &c, 3);
    EXPECT_EQ(eval("_G.type(highscores.volume) == 'number' and _G.string.format('%.2g', highscores.volume) or highscores.volume"),
              k.expected)
        << k.keys;
  }
  // The new volume is the output's: another step starts from it.
  runScript("_G.res.setMasterVolume(0.3) keyPressed.VOLUME_UP = true keyPressed.ADD = false "
            "keyPressed.VOLUME_DOWN = false keyPressed.SUBTRACT = false");
  a.update(0.f, &c, 3);
  a.update(0.f, &c, 3);
  EXPECT_EQ(eval("_G.string.format('%.2g', highscores.volume)"), "0.5");
  // The entries are read strictly: a number there leaves the frame.
  runScript("keyPressed.ADD = 1 keyPressed.VOLUME_UP = false");
  EXPECT_THROW(a.update(0.f, &c, 3), lua::LuaException);
}

TEST_F(GameAppTest, TheFilteredAccelerometerFlipsBetweenTheLandscapes) {
  GameApp& a = start(minimalGame());
  gr::Context& c = context();
  const struct {
    int orientation;
    float y;
    int turnedTo;  // -1: no turn
  } cases[] = {
      {1, 0.8f, 3}, {1, 0.75f, -1}, {3, -0.75f, 1}, {3, -0.7f, -1}, {3, 0.9f, -1}, {1, -0.9f, -1}, {0, -0.8f, 1},
  };
  for (const auto& k : cases) {
    c.setOrientation(gr::Context::OrientationType(k.orientation));
    m_os.orientations.clear();
    pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0, k.y, 0);
    a.update(0.f, &c, 3);
    if (k.turnedTo < 0) {
      EXPECT_TRUE(m_os.orientations.empty()) << k.orientation << " " << k.y;
    } else {
      ASSERT_EQ(m_os.orientations.size(), 1u) << k.orientation << " " << k.y;
      EXPECT_EQ(m_os.orientations[0], k.turnedTo);
    }
  }
  // After resigning the accelerometer reads zero: no flip.
  a.activate(false);
  c.setOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  m_os.orientations.clear();
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0, 0.9f, 0);
  a.update(0.f, &c, 3);
  EXPECT_TRUE(m_os.orientations.empty());
  a.activate(true);
  a.update(0.f, &c, 3);
  EXPECT_EQ(m_os.orientations.size(), 1u);
}

TEST_F(GameAppTest, AFrameClearsToTheBackgroundColourCallsUpdateAndPresents) {
  GameApp& a = start(minimalGame("function onUpdate(dt, dt2) steps = dt .. ' ' .. dt2 end"));
  gr::Context& c = context();
  platform::gl.glClearColor(1, 0, 0, 1);
  platform::gl.glClear(GL_COLOR_BUFFER_BIT);
  const int presents = sm_presents;
  a.update(0.05f, &c, 3);
  EXPECT_EQ(eval("steps"), "0.05 0.05");
  EXPECT_EQ(sm_presents, presents + 1);
  EXPECT_TRUE(screen().pixelIs(100, 100, 0xFFFFFFFF));  // opaque white until the scripts set a colour

  // A script error leaves the frame: no present, and the next frame runs again.
  runScript("function onUpdate() _G.error('boom') end");
  EXPECT_THROW(a.update(0.05f, &c, 3), lang::Exception);
  EXPECT_EQ(sm_presents, presents + 1);
  runScript("function onUpdate() end");
  a.update(0.05f, &c, 3);
  EXPECT_EQ(sm_presents, presents + 2);
}

TEST_F(GameAppTest, MouseMovesAreWrittenAtOnce) {
  GameApp& a = start(minimalGame());
  a.mouseMove(12, 34);
  EXPECT_EQ(eval("cursor.x .. ',' .. cursor.y"), "12,34");
}

TEST_F(GameAppTest, TheAudioPauseRestartsOnlyAnOutputThatPlayed) {
  DataSet data = minimalGame("function startUpAssets() _G.res.createAudioOutput(2, 16, 44100) "
                             "_G.res.createAudioInput(1, 16, 8000) _G.res.createAudio('audio/beep.wav', 'beep') end");
  data.files["audio/beep.wav"] = wavFile(4410);
  GameApp& a = start(data);
  // A stopped output refuses every clip.
  auto playing = [&] {
    const bool refused = eval("_G.res.playAudio('beep', 1, false, 0)") == "-1";
    runScript("_G.res.stopAllAudio()");
    return !refused;
  };
  // An interruption while the output was stopped leaves it stopped.
  EXPECT_FALSE(playing());
  EXPECT_TRUE(a.activateAudio(false));
  EXPECT_TRUE(a.activateAudio(true));
  EXPECT_FALSE(playing());
  // One that begins while it plays stops it, and its end starts it again.
  runScript("_G.res.startAudioOutput()");
  EXPECT_TRUE(playing());
  EXPECT_TRUE(a.activateAudio(false));
  EXPECT_FALSE(playing());
  EXPECT_TRUE(a.activateAudio(true));
  EXPECT_TRUE(playing());
}

// The fatal start-up failures print "ERROR: <message>" and end the process with a
// non-zero code. The child process writes its standard output to standard error,
// where the death test looks.
class GameAppDeathTest : public GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
  }
  void startToStderr(const DataSet& data) {
    dup2(2, 1);
    start(data);
  }
};

TEST_F(GameAppDeathTest, ADataTableThatCannotBeDecryptedIsFatalAndNamed) {
  DataSet data = minimalGame();
  data.files["scripts/starLimits.lua"] = "";
  data.write(dataDir());
  writeFile(dataDir() + "/scripts/starLimits.lua", "not a multiple of sixteen");
  EXPECT_EXIT(startToStderr(DataSet()), testing::ExitedWithCode(1), "ERROR: Unable to decrypt .*scripts/starLimits.lua");
}

TEST_F(GameAppDeathTest, AMissingMainScriptIsFatal) {
  DataSet data = minimalGame();
  data.files.erase("scripts/gamelogic.lua");
  EXPECT_EXIT(startToStderr(data), testing::ExitedWithCode(1), "ERROR: Failed to open .*gamelogic.lua");
}

TEST_F(GameAppDeathTest, AnErrorInTheMainScriptOrItsUpdateValuesIsFatal) {
  EXPECT_EXIT(startToStderr(minimalGame("function updateValues() _G.error('no values') end")),
              testing::ExitedWithCode(1), "ERROR: .*no values");
  EXPECT_EXIT(startToStderr(minimalGame("this is not Lua")), testing::ExitedWithCode(1),
              "ERROR: Error while compiling Lua");
}

TEST_F(GameAppDeathTest, ADataTableWithALuaErrorIsFatal) {
  DataSet data = minimalGame();
  data.files["scripts/iphone/leaderboards.lua"] = "main = nil + 1";
  EXPECT_EXIT(startToStderr(data), testing::ExitedWithCode(1), "ERROR: .*arithmetic");
}

}  // namespace
