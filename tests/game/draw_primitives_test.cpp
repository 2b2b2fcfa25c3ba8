// The scripts' 2D drawing: the background colour, rectangles (reset or through the
// current state), textured rectangles, lines, setRenderState, and the trails, through
// Lua on the headless screen.
#include "DrawTestSupport.h"

#include <gr/RenderState2D.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace drawtest;
using gamecore::text;

namespace {

class DrawPrimitivesTest : public DrawTest {};

TEST_F(DrawPrimitivesTest, SetBGColorClampsEachComponentAndLeavesAlphaZero) {
  startGame();
  struct Case {
    const char* args;
    unsigned int color;
  } cases[] = {
      {"300, -5, 127.9", 0x00FF007Fu},
      {"255, 255, 255", 0x00FFFFFFu},
      {"0/0, 1e30, -1e30", 0x0000FF00u},   // NaN gives 0, huge values the bounds
      {"1/0, -1/0, 12.99", 0x00FF000Cu},
  };
  EXPECT_EQ(game().getBGColor(), 0xFFFFFFFFu);
  for (const Case& c : cases) {
    runScript(std::string("setBGColor(") + c.args + ")");
    EXPECT_EQ(game().getBGColor(), c.color) << c.args;
  }
}

TEST_F(DrawPrimitivesTest, DrawRectResetsTheRenderStateUnlessItKeepsIt) {
  startGame();
  clearTo(BLACK);
  // A translated and scaled state: without keepState the rectangle is in screen pixels.
  runScript("setRenderState(100, 50, 2, 2) drawRect(1, 0, 0, 1, 10, 10, 20, 30, false)");
  runScript("setRenderState(100, 50, 2, 2) drawRect(0, 1, 0, 1, 10, 100, 20, 110, true)");
  flush();
  EXPECT_TRUE(screen().regionIs(10, 10, 10, 20, RED));
  EXPECT_TRUE(screen().pixelIs(9, 15, BLACK));
  EXPECT_TRUE(screen().pixelIs(20, 15, BLACK));
  // (10 + 100) * 2 = 220, (100 + 50) * 2 = 300, 10 x 10 scaled to 20 x 20.
  EXPECT_TRUE(screen().regionIs(220, 300, 20, 20, GREEN));
  EXPECT_TRUE(screen().pixelIs(219, 310, BLACK));
  EXPECT_TRUE(screen().pixelIs(240, 310, BLACK));
  // The reset left the defaults behind: identity, no translation, unit scale.
  const gr::RenderState2D defaults;
  runScript("drawRect(0, 0, 0, 1, 0, 0, 1, 1, false)");
  const gr::RenderState2D& rs = ctx().getRenderState2D();
  EXPECT_EQ(rs.translation.x, 0.f);
  EXPECT_EQ(rs.scale.x, 1.f);
  EXPECT_EQ(rs.clip.left(), defaults.clip.left());
  EXPECT_EQ(rs.alpha, 1.f);
}

TEST_F(DrawPrimitivesTest, ColourComponentsAreClampedSoNoneOverflowsIntoAnother) {
  startGame();
  clearTo(BLACK);
  // Blue 257 would be 65535 unclamped, spilling into green; a line's blue of 300 would
  // spill into green too and leave blue at 44.
  runScript("drawRect(0, 0, 257, 1, 0, 0, 20, 20, false)");
  runScript("drawRect(0/0, -3, 1, 1, 40, 0, 60, 20, false)");
  runScript("drawLine2D(0, 100, 100, 100, 4, 0, 0, 300, 255)");
  flush();
  EXPECT_TRUE(screen().regionIs(0, 0, 20, 20, BLUE));
  EXPECT_TRUE(screen().regionIs(40, 0, 20, 20, BLUE));
  EXPECT_TRUE(screen().pixelIs(50, 100, BLUE));
}

TEST_F(DrawPrimitivesTest, DrawLineGoesThroughTheCurrentRenderState) {
  startGame();
  clearTo(BLACK);
  runScript("setRenderState(0, 200) drawLine2D(10, 10, 110, 10, 3, 255, 0, 0, 255)");
  flush();
  EXPECT_TRUE(screen().pixelIs(60, 210, RED));
  EXPECT_TRUE(screen().pixelIs(60, 10, BLACK));
  EXPECT_TRUE(screen().pixelIs(5, 210, BLACK));
  EXPECT_TRUE(screen().pixelIs(115, 210, BLACK));
}

TEST_F(DrawPrimitivesTest, DrawTexturedRectRepeatsTheSheetImageFromTheSpritesPlace) {
  startGame();
  // A 32 x 32 sheet: red on the left half, green on the right. "right" starts at 16.
  sheet("tiles", {"", {{"left", 0, 0, 16, 32, 0, 0}, {"right", 16, 0, 16, 32, 0, 0}}}, bands(32, 32, 16, {RED, GREEN}));
  clearTo(BLACK);
  runScript("setRenderState(100, 100, 3, 3)");  // reset by the call: always screen pixels
  runScript("drawTexturedRect('left', 0, 0, 64, 16, true)");
  runScript("drawTexturedRect('right', 0, 100, 64, 116, false)");
  runScript("drawTexturedRect('nowhere', 0, 200, 64, 216, false)");
  flush();
  EXPECT_TRUE(screen().regionIs(0, 0, 16, 16, RED));
  EXPECT_TRUE(screen().regionIs(16, 0, 16, 16, GREEN));
  EXPECT_TRUE(screen().regionIs(32, 0, 16, 16, RED));
  EXPECT_TRUE(screen().regionIs(48, 0, 16, 16, GREEN));
  EXPECT_TRUE(screen().pixelIs(65, 8, BLACK));
  // Offset by the sprite's place in its sheet: the green half comes first.
  EXPECT_TRUE(screen().regionIs(0, 100, 16, 16, GREEN));
  EXPECT_TRUE(screen().regionIs(16, 100, 16, 16, RED));
  EXPECT_TRUE(screen().regionIs(0, 200, 64, 16, BLACK));
}

TEST_F(DrawPrimitivesTest, SetRenderStateTakesCompleteGroupsOfNumbers) {
  startGame();
  struct Case {
    const char* args;
    float tx, ty, sx, sy, angle, px, py;
  } cases[] = {
      {"", 0, 0, 1, 1, 0, 0, 0},
      {"5", 0, 0, 1, 1, 0, 0, 0},
      {"5, 6", 5, 6, 1, 1, 0, 0, 0},
      {"5, 6, 7", 5, 6, 1, 1, 0, 0, 0},
      {"5, 6, 2, 3", 5, 6, 2, 3, 0, 0, 0},
      {"5, 6, 2, 3, 0.5", 5, 6, 2, 3, 0.5f, 0, 0},
      {"5, 6, 2, 3, 0.5, 9", 5, 6, 2, 3, 0.5f, 0, 0},
      {"5, 6, 2, 3, 0.5, 9, 10", 5, 6, 2, 3, 0.5f, 9, 10},
  };
  for (const Case& c : cases) {
    ctx().setRenderState2D(gr::RenderState2D());
    runScript(std::string("setRenderState(") + c.args + ")");
    const gr::RenderState2D& rs = ctx().getRenderState2D();
    EXPECT_EQ(rs.translation.x, c.tx) << c.args;
    EXPECT_EQ(rs.translation.y, c.ty) << c.args;
    EXPECT_EQ(rs.scale.x, c.sx) << c.args;
    EXPECT_EQ(rs.scale.y, c.sy) << c.args;
    EXPECT_FLOAT_EQ(rs.rotation.xx, std::cos(c.angle)) << c.args;
    EXPECT_FLOAT_EQ(rs.rotation.xy, std::sin(c.angle)) << c.args;
    EXPECT_FLOAT_EQ(rs.rotation.yx, -std::sin(c.angle)) << c.args;
    EXPECT_FLOAT_EQ(rs.rotation.yy, std::cos(c.angle)) << c.args;
    EXPECT_EQ(rs.pivot.x, c.px) << c.args;
    EXPECT_EQ(rs.pivot.y, c.py) << c.args;
  }
  // Numbers only, checked strictly as every script number is.
  EXPECT_NE(scriptError("setRenderState('5', 6)").find("Excepted type NUMBER at stack position 1 but found STRING"),
            std::string::npos);
}

class TrailsTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    startGame();
    // 4 x 4 sprites with their pivot in the middle.
    sheet("INGAME_BIRDS_1",
          {"",
           {{"TRAIL_WHITE_1", 0, 0, 4, 4, 2, 2},
            {"TRAIL_WHITE_2", 4, 0, 4, 4, 2, 2},
            {"TRAIL_WHITE_3", 8, 0, 4, 4, 2, 2},
            {"BIRD_SPECIAL", 12, 0, 4, 4, 2, 2}}},
          bands(16, 4, 4, {RED, GREEN, BLUE, WHITE}));
  }
  // The colour drawn around (x, y), or BLACK.
  void draw() {
    clearTo(BLACK);
    runScript("drawGameNative()");
    flush();
  }
};

TEST_F(TrailsTest, PointsCycleThroughTheThreeSpritesAndPuffsUseTheirOwn) {
  runScript(
      "for i = 1, 4 do addToTrajectory(1, 20 * i, 20) end\n"
      "addPuffToTrajectory(1, 120, 20)\n"
      "addToTrajectory(2, 20, 60)\n"   // before any startNewTrajectory: sub-trail 1
      "addToTrajectory(3, 40, 60) addToTrajectory(3, 60, 60)\n"
      "addToTrajectory(0, 20, 100) addToTrajectory(4, 40, 100) addToTrajectory(0/0, 60, 100)\n"
      "addPuffToTrajectory(-1, 80, 100) addToTrajectory(3.9, 100, 100)\n");
  draw();
  const struct {
    int x, y;
    std::uint32_t color;
  } expected[] = {{20, 20, RED},   {40, 20, GREEN}, {60, 20, BLUE},  {80, 20, RED},   {120, 20, WHITE},
                  {20, 60, RED},   {40, 60, RED},   {60, 60, GREEN}, {20, 100, BLACK}, {40, 100, BLACK},
                  {60, 100, BLACK}, {80, 100, BLACK}, {100, 100, BLUE}};  // 3.9 is 3: the third point there
  for (const auto& e : expected) {
    EXPECT_TRUE(screen().regionIs(e.x - 2, e.y - 2, 4, 4, e.color)) << e.x << ", " << e.y;
  }
  EXPECT_TRUE(screen().pixelIs(100, 20, BLACK));
}

TEST_F(TrailsTest, StartNewTrajectoryAlternatesBetweenTheTwoTrails) {
  runScript("addToTrajectory(1, 20, 20) addPuffToTrajectory(1, 40, 20)");
  runScript("startNewTrajectory() addToTrajectory(1, 20, 60)");  // sub-trails 3 to 5 now
  draw();
  EXPECT_TRUE(screen().regionIs(18, 18, 4, 4, RED));  // the trail before stays
  EXPECT_TRUE(screen().regionIs(38, 18, 4, 4, WHITE));
  EXPECT_TRUE(screen().regionIs(18, 58, 4, 4, RED));

  runScript("startNewTrajectory()");  // back to 0 to 2, emptied
  draw();
  EXPECT_TRUE(screen().regionIs(18, 18, 4, 4, BLACK));
  EXPECT_TRUE(screen().regionIs(38, 18, 4, 4, BLACK));
  EXPECT_TRUE(screen().regionIs(18, 58, 4, 4, RED));

  runScript("startNewTrajectory()");  // twice in a row: both empty
  draw();
  EXPECT_TRUE(screen().regionIs(0, 0, 320, 100, BLACK));
}

TEST_F(TrailsTest, ALevelLoadEmptiesEveryTrailButKeepsTheCurrentGroup) {
  runScript("addToTrajectory(1, 20, 20) startNewTrajectory() addToTrajectory(1, 40, 20)");
  runScript("loadLevel('levels/Level1')");
  runScript("addToTrajectory(1, 60, 20) startNewTrajectory() addToTrajectory(1, 80, 20)");
  draw();
  EXPECT_TRUE(screen().regionIs(18, 18, 4, 4, BLACK));
  EXPECT_TRUE(screen().regionIs(38, 18, 4, 4, BLACK));
  // 60 went to the group that was current (3 to 5); the next start made 0 to 2 current.
  EXPECT_TRUE(screen().regionIs(58, 18, 4, 4, RED));
  EXPECT_TRUE(screen().regionIs(78, 18, 4, 4, RED));
  runScript("startNewTrajectory()");
  draw();
  EXPECT_TRUE(screen().regionIs(58, 18, 4, 4, BLACK));
  EXPECT_TRUE(screen().regionIs(78, 18, 4, 4, RED));
}

}  // namespace
