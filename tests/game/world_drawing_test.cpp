// drawGameNative on the headless screen: the order of its layers (static, masked,
// moving, trails, front, particles) read back from rings of nested sprites, objects
// drawn twice or only in front, the camera, the turn about the pivot, the state it
// leaves behind, and sheets released under the records.
#include "DrawTestSupport.h"

#include <Particles.h>

#include <gtest/gtest.h>

#include <string>

using namespace drawtest;

namespace {

class WorldDrawingTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    startGame();
    // Squares of decreasing size, one colour each, their pivots in the middle; "bar" is
    // 40 x 8 with its pivot at its top-left corner.
    sheet("world",
          {"",
           {{"static", 0, 0, 40, 40, 20, 20},
            {"moving", 40, 0, 28, 28, 14, 14},
            {"front", 80, 0, 16, 16, 8, 8},
            {"shape", 120, 0, 34, 34, 17, 17},
            {"bar", 0, 0, 40, 8, 0, 0}}},
          bands(160, 40, 40, {RED, GREEN, WHITE, MAGENTA}));
    sheet("stone", {"", {{"stonesprite", 0, 0, 4, 4, 0, 0}}}, zutest::solidImage(64, 64, CYAN));
    sheet("INGAME_BIRDS_1", {"", {{"TRAIL_WHITE_1", 0, 0, 22, 22, 11, 11}}}, zutest::solidImage(32, 32, BLUE));
    sheet("fx", {"", {{"dot", 0, 0, 10, 10, 5, 5}}}, zutest::solidImage(16, 16, YELLOW));
    runScript("objects.world = {} objects.joints = {}");
  }
  void draw(const std::string& code = "drawGameNative()") {
    clearTo(BLACK);
    runScript(code);
    flush();
  }
  // The colour of the ring of the nested squares centred at (cx, cy) that lies d
  // pixels left of the centre.
  ::testing::AssertionResult ringIs(int cx, int cy, int d, std::uint32_t color) {
    return screen().pixelIs(cx - d, cy, color);
  }
};

TEST_F(WorldDrawingTest, LayersComeStaticMaskedMovingTrailsFrontParticles) {
  // All centred on world pixel (100, 100), world units (5, 5). The masked static is
  // made first and more plain statics after it, so the table order cannot put it on
  // top by chance.
  runScript(
      "createBox('masked', 'shape', 5, 5, 1, 1, 0, 0.5, 0, true, false) setTexture('masked', 'stone')\n"
      "for i = 1, 8 do createBox('static' .. i, 'static', 5, 5, 1, 1, 0, 0.5, 0, true, false) end\n"
      "createBox('moving', 'moving', 5, 5, 1, 1, 1, 0.5, 0, false, false)\n"
      "createCircle('bird', 'front', 5, 5, 0.5, 1, 0.5, 0, true)\n"
      "addToTrajectory(1, 100, 100)\n"
      "particleTable = {particles = {dot = {gravityX = 0, gravityY = 0, minVel = 0, maxVel = 0,"
      " minAngleVel = 0, maxAngleVel = 0, minScaleBegin = 0.5, maxScaleBegin = 0.5, minScaleEnd = 0.5,"
      " maxScaleEnd = 0.5, lifeTime = 1, sheet = 'fx', sprites = {'dot'}}}}\n"
      "_G.particles.addParticles('dot', 1, 100, 100, 0, 0, 0)");
  draw();
  EXPECT_TRUE(ringIs(100, 100, 19, RED));      // static: 20 from the centre
  EXPECT_TRUE(ringIs(100, 100, 16, CYAN));     // masked: 17, the mask's colour
  EXPECT_TRUE(ringIs(100, 100, 13, GREEN));    // moving: 14
  EXPECT_TRUE(ringIs(100, 100, 10, BLUE));     // trail: 11
  EXPECT_TRUE(ringIs(100, 100, 7, WHITE));     // bird in front: 8
  EXPECT_TRUE(ringIs(100, 100, 1, YELLOW));    // particle: 2.5
  EXPECT_TRUE(ringIs(100, 100, 21, BLACK));
  EXPECT_TRUE(screen().pixelIs(100, 100, YELLOW));
}

TEST_F(WorldDrawingTest, StaticObjectsInFrontAreDrawnTwiceMovingOnesOnlyInFront) {
  runScript(
      // A static object in front covers a moving one: drawn again in the front pass.
      "createBox('under', 'moving', 5, 5, 1, 1, 1, 0.5, 0, false, false)\n"
      "createBox('over', 'front', 5, 5, 1, 1, 0, 0.5, 0, true, false) setObjectParameter('over', 1, 1)\n"
      // A moving object in front and a moving bird both cover a trail point.
      "createBox('movingfront', 'front', 10, 5, 1, 1, 1, 0.5, 0, false, false)\n"
      "setObjectParameter('movingfront', 1, 1)\n"
      "createBox('bird', 'front', 15, 5, 1, 1, 1, 0.5, 0, false, true)\n"
      "addToTrajectory(1, 200, 100) addToTrajectory(1, 300, 100)\n"
      // A static bird is drawn in the first pass and again in front of a moving object.
      "createBox('staticbird', 'front', 5, 12, 1, 1, 0, 0.5, 0, false, true)\n"
      "createBox('cover', 'moving', 5, 12, 1, 1, 1, 0.5, 0, false, false)\n");
  draw();
  EXPECT_TRUE(ringIs(100, 100, 7, WHITE));
  EXPECT_TRUE(ringIs(100, 100, 10, GREEN));
  EXPECT_TRUE(ringIs(200, 100, 7, WHITE));
  EXPECT_TRUE(ringIs(200, 100, 10, BLUE));
  EXPECT_TRUE(ringIs(300, 100, 7, WHITE));
  EXPECT_TRUE(ringIs(100, 240, 7, WHITE));
  EXPECT_TRUE(ringIs(100, 240, 10, GREEN));

  // The parameter set back: the moving object is drawn before the trails again.
  runScript("setObjectParameter('movingfront', 1, 0)");
  draw();
  EXPECT_TRUE(ringIs(200, 100, 7, BLUE));
}

TEST_F(WorldDrawingTest, TheCameraMovesAndScalesTheWorld) {
  runScript("createBox('s', 'static', 5, 5, 1, 1, 0, 0.5, 0, true, false) setTopLeft(50, 20) setWorldScale(2)");
  draw();
  // World pixel (100, 100) lands on 2 * (100 - 50, 100 - 20) = (100, 160); 80 x 80
  // (its edge pixels filtered with the neighbouring texels).
  EXPECT_TRUE(screen().regionIs(62, 122, 76, 76, RED));
  EXPECT_TRUE(screen().pixelIs(59, 160, BLACK));
  EXPECT_TRUE(screen().pixelIs(140, 160, BLACK));
  EXPECT_TRUE(screen().pixelIs(100, 119, BLACK));
  EXPECT_TRUE(screen().pixelIs(100, 200, BLACK));
  // Without a particle or a front object the trails' identity rotation stays, with the
  // camera: a rectangle that keeps the state is in world pixels.
  runScript("setRotation('s', 1) drawRect(0, 1, 0, 1, 60, 30, 70, 40, true)");
  flush();
  EXPECT_TRUE(screen().regionIs(20, 20, 20, 20, GREEN));
}

TEST_F(WorldDrawingTest, AnObjectTurnsAboutItsSpritesPivot) {
  runScript("createBox('b', 'bar', 5, 5, 1, 1, 1, 0.5, 0, false, false) setRotation('b', _G.math.pi / 2)");
  draw();
  // A quarter turn takes the bar's (u, v) to (-v, u): from (92, 100) to (100, 140).
  EXPECT_TRUE(screen().regionIs(93, 101, 6, 38, RED));
  EXPECT_TRUE(screen().pixelIs(101, 120, BLACK));
  EXPECT_TRUE(screen().pixelIs(90, 120, BLACK));
  EXPECT_TRUE(screen().pixelIs(96, 98, BLACK));
  EXPECT_TRUE(screen().pixelIs(96, 141, BLACK));
  EXPECT_TRUE(screen().pixelIs(120, 104, BLACK));  // not where it lay unturned
}

TEST_F(WorldDrawingTest, ObjectsWithoutASpriteAreNotDrawn) {
  runScript("createBox('none', '', 5, 5, 1, 1, 0, 0.5, 0, true, false)");
  runScript("createBox('missing', 'nosuchsprite', 5, 5, 1, 1, 1, 0.5, 0, true, false)");
  draw();
  EXPECT_TRUE(screen().regionIs(0, 0, 320, 480, BLACK));
}

TEST_F(WorldDrawingTest, RecordsKeepTheirSpritesAndMasksWhenTheSheetsAreReleased) {
  runScript(
      "createBox('plain', 'moving', 5, 5, 1, 1, 1, 0.5, 0, false, false)\n"
      "createBox('masked', 'shape', 10, 5, 1, 1, 0, 0.5, 0, true, false) setTexture('masked', 'stone')\n"
      "_G.res.releaseSpriteSheet('images/world.sheet') _G.res.releaseSpriteSheet('images/stone.sheet')");
  draw();
  EXPECT_TRUE(ringIs(100, 100, 10, GREEN));
  EXPECT_TRUE(ringIs(200, 100, 10, CYAN));
  // A new sheet under the old name: setSprite finds the new sprite.
  sheet("world", {"", {{"moving", 0, 0, 28, 28, 14, 14}}}, zutest::solidImage(32, 32, YELLOW));
  runScript("setSprite('plain', 'moving')");
  draw();
  EXPECT_TRUE(ringIs(100, 100, 10, YELLOW));
}

}  // namespace
