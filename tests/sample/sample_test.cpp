// The sample game end to end on the headless back end, from the bundle folders the
// build makes: the menu, a level played with flings of the finger, collisions with
// damage and score, the best score saved and shown again after a relaunch, from the
// loose and the bundled layout; the first level's picture against a reference; and the
// program itself, with a counted run and its failures at start-up.
#include "SampleTestSupport.h"

#include "support/Commands.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace sampletest;

using zutest::readFile;

namespace {

// The menu's first button, "Level 1".
const int LEVEL1_X = 130, LEVEL1_Y = 100;

// Whether some object has lost strength or broken.
const char* const DAMAGED =
    "(function() for _, t in _G.pairs(objects.world) do"
    "   if t.strength and t.strength < blockTable.kinds[t.kind].strength then return true end"
    " end return stats.broken > 0 end)()";

// The share of pixels that differ between two pictures within a rectangle.
double regionDifference(const framework::Screenshot& a, const framework::Screenshot& b, int x0, int y0, int x1,
                        int y1) {
  framework::Screenshot ca, cb;
  for (framework::Screenshot* c : {&ca, &cb}) {
    c->width = x1 - x0;
    c->height = y1 - y0;
  }
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int k = 0; k < 4; ++k) {
        ca.rgba.push_back(a.rgba[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4 + k]);
        cb.rgba.push_back(b.rgba[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4 + k]);
      }
    }
  }
  return differingShare(ca, cb, 24);
}

// Pulls the stone on the sling back and to the left by (dx, dy) screen pixels and lets
// go.
void fling(SampleGame& game, int dx, int dy) {
  game.run("flingX, flingY = screenPosition(shot.name)");
  const int x = int(game.number("flingX"));
  const int y = int(game.number("flingY"));
  game.drag(x, y, x - dx, y + dy, 6);
}

class SampleTest : public ::testing::Test {
 protected:
  zutest::TempFolder dir;
  // Until the player picks one, the game speaks the system's language (LANG).
  zutest::ScopedEnv language{"LANG", "C.UTF-8"};
};

TEST_F(SampleTest, ALevelPlayedToItsEndLeavesABestScoreThatTheMenuShowsAfterARelaunch) {
  for (const std::string& bundle : {looseBundle(), bundledBundle()}) {
    SCOPED_TRACE(bundle);
    const std::string documents = dir.path() + "/" + (bundle == looseBundle() ? "loose" : "bundled");
    framework::Screenshot freshMenu;
    double best = 0;
    {
      SampleGame game(bundle, documents);
      ASSERT_TRUE(game.frames(3));
      EXPECT_EQ(game.eval("mode"), "menu");
      EXPECT_EQ(game.eval("loadedObjects.name"), "menu");
      EXPECT_EQ(game.eval("highscores.level1"), "nil");
      freshMenu = game.screenshot();

      game.tap(LEVEL1_X, LEVEL1_Y);
      ASSERT_EQ(game.eval("mode"), "play");
      EXPECT_EQ(game.eval("level.name"), "level1");
      EXPECT_EQ(game.number("countTargets()"), 3);
      EXPECT_EQ(game.number("stonesLeft"), 3);
      EXPECT_EQ(game.number("scoreTable.blocks.score"), 0);
      ASSERT_TRUE(game.frames(20));  // the tower settles

      // The first fling: the stone leaves the sling and flies to the right.
      fling(game, 40, 30);
      EXPECT_EQ(game.eval("shot.state"), "flying");
      EXPECT_EQ(game.number("stats.shots"), 1);
      const double launchedAt = game.number("objects.world[shot.name].x");
      ASSERT_TRUE(game.frames(5));
      EXPECT_GT(game.number("objects.world[shot.name].x"), launchedAt);

      // It hits the tower: collisions, damage, points.
      ASSERT_TRUE(game.framesUntil("stats.birdHits > 0", 120));
      ASSERT_TRUE(game.framesUntil(DAMAGED, 60));
      ASSERT_TRUE(game.framesUntil("scoreTable.blocks.score > 0", 60));
      EXPECT_TRUE(game.framesUntil("stats.blockHits > 0", 120));

      // The remaining stones, until the level ends.
      for (int shot = 1; shot < 3 && game.eval("mode") == "play"; ++shot) {
        ASSERT_TRUE(game.framesUntil("mode ~= 'play' or shot ~= nil and shot.state == 'aiming'", 200, 0.1));
        if (game.eval("mode") != "play") break;
        fling(game, 40, 30);
      }
      ASSERT_TRUE(game.framesUntil("mode == 'result'", 300, 0.1));
      best = game.number("scoreTable.blocks.score");
      EXPECT_GT(best, 0);
      EXPECT_EQ(game.number("highscores.level1"), best);
      // Saved encrypted: no text of the table shows in the file.
      const std::string saved = readFile(documents + "/highscores.lua");
      EXPECT_FALSE(saved.empty());
      EXPECT_EQ(saved.find("level1"), std::string::npos);

      game.tap(240, 160);
      EXPECT_EQ(game.eval("mode"), "menu");
    }
    {
      SampleGame game(bundle, documents);
      ASSERT_TRUE(game.frames(3));
      EXPECT_EQ(game.eval("mode"), "menu");
      EXPECT_EQ(game.number("highscores.level1"), best);
      // The menu shows it beside the first level's button, and is otherwise the same.
      const framework::Screenshot menu = game.screenshot();
      EXPECT_GT(regionDifference(freshMenu, menu, 240, 85, 480, 116), 0.05);
      EXPECT_LT(regionDifference(freshMenu, menu, 0, 0, 480, 80), 0.001);
    }
  }
}

TEST_F(SampleTest, TheMusicPlaysAndTheLanguageChosenInTheMenuStaysAfterARelaunch) {
  const std::string documents = dir.path() + "/docs";
  {
    SampleGame game(looseBundle(), documents);
    ASSERT_TRUE(game.frames(3));
    EXPECT_EQ(game.eval("_G.res.isAudioPlaying('music')"), "true");  // the mp3 loop
    EXPECT_EQ(game.eval("locale"), "en_EN");
    EXPECT_EQ(game.eval("_G.res.getString('texts', 'LEVEL_1')"), "Level 1");
    game.tap(130, 200);  // "Suomeksi"
    EXPECT_EQ(game.eval("locale"), "fi_FI");
    EXPECT_EQ(game.eval("_G.res.getString('texts', 'LEVEL_1')"), "Taso 1");
  }
  SampleGame game(looseBundle(), documents);
  ASSERT_TRUE(game.frames(3));
  EXPECT_EQ(game.eval("settings.language"), "fi_FI");
  EXPECT_EQ(game.eval("_G.res.getString('texts', 'QUIT')"), "Lopeta");
}

TEST_F(SampleTest, TheFirstLevelLooksAsItsReferencePicture) {
  SampleGame game(looseBundle(), dir.path() + "/docs");
  ASSERT_TRUE(game.frames(3));
  game.tap(LEVEL1_X, LEVEL1_Y);
  ASSERT_TRUE(game.frames(30));
  const framework::Screenshot picture = game.screenshot();
  const std::string reference = std::string(ZU_TESTS_DIR) + "/sample/data/level1.png";
  double share = 1.0;
  try {
    share = differingShare(readPng(reference), picture, 24);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  if (share >= 0.01) {
    // For a look at what changed, or a new reference when the change is meant.
    const std::string actual = std::string(ZU_SAMPLE_ACTUAL_DIR) + "/level1.png";
    framework::writeScreenshot(picture, actual);
    ADD_FAILURE() << share * 100 << "% of the pixels differ from " << reference << "; this run's picture is "
                  << actual;
  }
}

// ---- The program ----------------------------------------------------------------------

// Runs zu-game headless with the options; returns its exit code and its output.
int runProgram(const std::string& options, std::string* output, const std::string& environment = "") {
  return zutest::runCommand("ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 " + environment + " timeout 120 " +
                                ZU_GAME_PROGRAM + " --platform=headless " + options,
                            output);
}

TEST_F(SampleTest, TheProgramRunsCountedFramesAndKeepsTheLastAsAScreenshot) {
  const std::string shot = dir.path() + "/shot.png";
  std::string output;
  ASSERT_EQ(runProgram("--data-dir=" + bundledBundle() + " --documents-dir=" + dir.path() + "/docs --frames=20" +
                           " --screenshot=" + shot,
                       &output),
            0)
      << output;
  const framework::Screenshot picture = readPng(shot);
  EXPECT_EQ(picture.width, 480);
  EXPECT_EQ(picture.height, 320);
  // The same menu in process after as many frames of the same step.
  SampleGame game(bundledBundle(), dir.path() + "/docs2");
  ASSERT_TRUE(game.frames(20, 1.0 / 60.0));
  EXPECT_LT(differingShare(game.screenshot(), picture, 24), 0.01);
}

TEST_F(SampleTest, ABrokenDataFolderStopsTheStartWithOneLineThatNamesIt) {
  // Copies of the loose layout, each broken in one way.
  struct Case {
    const char* name;
    const char* breakIt;      // a shell command run in the copy's folder
    const char* environment;  // settings for the run
    const char* named;        // what the line names
  };
  const Case cases[] = {
      {"missing", "rm -r data_iphone", "", "data_iphone/ not found"},
      {"another key", "true", "ZU_CONTENT_KEY=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
       "scripts/starLimits.lua"},
      {"damaged script", "head -c 100 data_iphone/scripts/gamelogic.lua > g && mv g data_iphone/scripts/gamelogic.lua",
       "", "scripts/gamelogic.lua"},
      {"missing script", "rm data_iphone/scripts/gamelogic.lua", "", "scripts/gamelogic.lua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = dir.path() + "/" + c.name;
    ASSERT_EQ(std::system(("cp -r '" + looseBundle() + "' '" + copy + "' && cd '" + copy + "' && " + c.breakIt).c_str()),
              0);
    std::string output;
    EXPECT_EQ(runProgram("--data-dir='" + copy + "' --documents-dir='" + dir.path() + "/docs' --frames=5", &output,
                         c.environment),
              1);
    EXPECT_EQ(output.rfind("ERROR: ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_NE(output.find(c.named), std::string::npos) << output;
    EXPECT_EQ(output.find("6643c56e"), std::string::npos) << output;  // the sample's content key
  }
}

#ifdef ZU_FRAMES_PROGRAM
// The harness on the first level: a row for every part of a frame, and time booked to
// the parts the level keeps busy. Not a measurement: a check that the split works.
TEST_F(SampleTest, TheFrameHarnessSplitsTheFramesOfALevel) {
  std::string output;
  ASSERT_EQ(zutest::runCommand(std::string(ZU_FRAMES_PROGRAM) + " --level=level1 --frames=10 --documents-dir=" +
                                   zutest::shellWord(dir.path() + "/docs") + " " + zutest::shellWord(looseBundle()),
                               &output),
            0)
      << output;
  EXPECT_NE(output.find("level level1, 10 frames"), std::string::npos) << output;
  EXPECT_NE(output.find("process start to the end of the first frame: "), std::string::npos) << output;
  EXPECT_NE(output.find("peak resident memory: "), std::string::npos) << output;
  for (const char* part : {"physics", "publication", "script", "draw", "present", "other", "frame"}) {
    const std::size_t row = output.find("\n" + std::string(part) + " ");
    ASSERT_NE(row, std::string::npos) << part << "\n" << output;
    // The row's wall mean: above zero for the parts a level's frame always goes through.
    const double mean = std::strtod(output.c_str() + row + 1 + std::strlen(part), nullptr);
    if (std::string(part) != "physics" && std::string(part) != "other") {
      EXPECT_GT(mean, 0.0) << part << "\n" << output;
    }
  }
}
#endif

}  // namespace
