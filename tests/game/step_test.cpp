// GameLua's frame step in a real world: the fixed steps and the two kept snapshots,
// the interpolated pose, the published states and summary flags, static bodies that
// count as awake until the pile on them sleeps, joints' anchors, and the rolling
// sounds.
#include "PhysicsTestSupport.h"

#include <lang/Math.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace gamecore;

namespace {

const float STEP = 1.f / 30.f;
const float PI = lang::Math::PI;

class StepTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    startWorld();
  }
};

// A body flying sideways at 3 units/s moves 0.1 per step, so its published x counts
// the steps that the interpolation has reached.
TEST_F(StepTest, FixedStepsKeepTheLastTwoAndInterpolateBetweenThem) {
  const struct {
    std::vector<float> dts;
    int steps;        // taken in all
    float reached;    // steps' worth of x that the drawn pose shows
  } cases[] = {
      {{0.05f}, 1, 0.5f},         // one step, kept; alpha 0.5
      {{0.09f}, 2, 1.7f},         // two steps, both kept; alpha 0.7
      {{0.12f}, 3, 2.6f},         // three steps, the first not kept; alpha 0.6
      {{0.02f}, 0, 0.f},          // no step: both snapshots are the creation pose
      {{0.05f, 0.01f}, 1, 0.8f},  // alpha grows along the same two snapshots
      {{0.02f, 0.02f}, 1, 0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dts.size() == 1 ? std::to_string(c.dts[0]) : std::to_string(c.dts[0]) + " then " + std::to_string(c.dts[1]));
    run("loadLevel('levels/Level1')");  // empties the world and the accumulator
    run("createCircle('c', '', 0, -100, 0.5, 1, 0, 0, false) setVelocity('c', 3, 0)");
    for (float dt : c.dts) frame(dt);
    EXPECT_NEAR(body("c")->GetPosition().x, 0.1f * float(c.steps), 1e-4);
    EXPECT_NEAR(number("objects.world.c.x"), 0.1f * c.reached, 1e-4);
    EXPECT_NEAR(game().findObject("c")->renderX, 0.1f * c.reached, 1e-4);
  }
}

TEST_F(StepTest, AnglesMoreThanHalfATurnApartInterpolateTheShortWay) {
  const struct {
    float start;
    float turn;       // in one step
    float expected;   // at alpha 0.5
  } cases[] = {
      {3.1f, 2 * PI - 6.2f, -PI},  // 3.1 to -3.1 passes through pi, not through 0
      {1.f, 0.2f, 1.1f},
      {0.1f, -0.2f, 0.f},          // 0.1 to -0.1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    run("loadLevel('levels/Level1')");  // empties the accumulator
    run("createBox('b', '', 0, -100, 1, 1, 1, 0, 0, true, false)");
    run("setRotation('b', " + std::to_string(c.start) + ")");
    // The step damps the spin by 1 / (1 + 1/30) before it turns the body.
    run("setAngularVelocity('b', " + std::to_string(c.turn * 30.f * (1.f + STEP)) + ")");
    frame(0.05f);
    const float angle = number("getAngle('b')");
    if (c.expected == -PI) {
      EXPECT_NEAR(std::fabs(angle), PI, 2e-3) << angle;
    } else {
      EXPECT_NEAR(angle, c.expected, 2e-3);
    }
  }
}

TEST_F(StepTest, MovingFlagsOfABodyOnTheGround) {
  run("setEditing(true)");  // no damage model: the bird has no tuning
  run(GROUND);
  const struct {
    float vx, w;
    bool bird;
    bool moving;
    int zeroTolerance;  // -1: not checked (a body at rest may keep a trace of speed)
  } cases[] = {
      {0, 0, false, false, -1},   {0, -0.5f, false, false, -1}, {0, 0.5f, false, true, -1},
      {2, 0, false, false, 1},    {4, 0, false, true, 1},       {2, 0, true, false, 0},
      {4, 0, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.vx) + " " + std::to_string(c.w) + (c.bird ? " bird" : ""));
    run("removeObject('c') createCircle('c', '', 0, 9.5, 0.5, 1, 0, 0, " + std::string(c.bird ? "true" : "false") + ")");
    run("setVelocity('c', " + std::to_string(c.vx) + ", 0) setAngularVelocity('c', " + std::to_string(c.w) + ")");
    frame(STEP);
    EXPECT_EQ(boolean("hasMovingObjects"), c.moving);
    if (c.zeroTolerance >= 0) {
      EXPECT_EQ(boolean("hasMovingObjectsZeroTolerance"), c.zeroTolerance == 1);
    }
    EXPECT_TRUE(boolean("hasAwakeObjects"));
  }
}

TEST_F(StepTest, TheSummaryFlagsAreFalseWithoutObjectsAndStayWhilePhysicsIsOff) {
  run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, false) setVelocity('c', 5, 0)");
  frame(STEP);
  EXPECT_TRUE(boolean("hasMovingObjects"));
  const b2Vec2 before = body("c")->GetPosition();
  run("setPhysicsEnabled(false) calls = {}");
  frames(3, 0.05f);
  EXPECT_EQ(body("c")->GetPosition(), before);
  EXPECT_TRUE(boolean("hasMovingObjects"));
  EXPECT_EQ(eval("#calls"), "3");  // the script's update still runs
  run("setPhysicsEnabled(true)");
  frame(0.02f);  // the disabled frames added no time: still no step
  EXPECT_EQ(body("c")->GetPosition(), before);
  run("removeObject('c')");
  frame(STEP);
  EXPECT_FALSE(boolean("hasMovingObjects"));
  EXPECT_FALSE(boolean("hasAwakeObjects"));
  EXPECT_FALSE(boolean("hasMovingObjectsZeroTolerance"));
}

// ---- Static bodies ------------------------------------------------------------------------

TEST_F(StepTest, AStaticObjectCountsAsAwakeUntilItSleeps) {
  run("createBox('shelf', '', 0, 0, 4, 1, 0, 0.5, 0, true, false)");
  frame(STEP);
  EXPECT_TRUE(boolean("hasAwakeObjects"));
  EXPECT_FALSE(boolean("hasMovingObjects"));
  EXPECT_EQ(eval("objects.world.shelf.frozen"), "nil");  // no mass: never frozen
  run("setSleeping('shelf', true)");
  frame(STEP);
  EXPECT_FALSE(boolean("hasAwakeObjects"));
  run("setSleeping('shelf', false)");
  frame(STEP);
  EXPECT_TRUE(boolean("hasAwakeObjects"));
  run("setSleeping('shelf', true) setObjectParameter('shelf', 2, 1) setObjectParameter('shelf', 2, 0)");
  frame(STEP);
  EXPECT_TRUE(boolean("hasAwakeObjects"));  // a change of type wakes it
  // A static object that was moved is published at its new place.
  run("setPosition('shelf', 3, 4) objects.world.shelf.x = 0");
  frame(STEP);
  EXPECT_EQ(number("objects.world.shelf.x"), 3.f);
}

TEST_F(StepTest, TheGroundSleepsWithThePileOnItAndWakesWithIt) {
  const struct {
    bool untouched;  // a second static object that nothing touches
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.untouched);
    run("loadLevel('levels/Level1')");
    run(GROUND);
    run("createBox('crate', '', 0, 9.45, 1, 1, 1, 0.5, 0, true, false)");
    if (c.untouched) run("createBox('shelf', '', 0, -20, 4, 1, 0, 0.5, 0, true, false)");
    frames(60);  // two seconds: the crate comes to rest and sleeps
    ASSERT_FALSE(body("crate")->IsAwake());
    EXPECT_EQ(boolean("hasAwakeObjects"), c.untouched);
    EXPECT_FALSE(boolean("hasMovingObjects"));

    run("applyImpulse('crate', 0, -1, 0, 9.45)");
    frame(STEP);
    EXPECT_TRUE(boolean("hasAwakeObjects"));
    frames(60);
    EXPECT_EQ(boolean("hasAwakeObjects"), c.untouched);
    // A body taken off a sleeping static one wakes it.
    run("removeObject('crate')");
    frame(STEP);
    EXPECT_TRUE(boolean("hasAwakeObjects"));
  }
}

// ---- Published states -------------------------------------------------------------------------

TEST_F(StepTest, FrozenIsSetBeyondTheLevelLimitsOrBelowTheFloorAndStays) {
  run("setLevelLimits(-10.7, 0, 99.9, 0)");
  const struct {
    float x, y;
    bool frozen;
  } cases[] = {{-10.5f, 0, true}, {-9.5f, 0, false}, {98.5f, 0, false}, {99.5f, 0, true}, {50.f, 20.5f, true}, {50.f, 19.f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    run("removeObject('c') createCircle('c', '', " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", 0.5, 1, 0, 0, false)");
    frame(STEP);
    EXPECT_EQ(eval("objects.world.c.frozen"), c.frozen ? "true" : "nil");
  }
  // With the limits at 0, any x but 0 freezes, and coming back does not thaw.
  run("setLevelLimits(0, 0, 0, 0) removeObject('c') createCircle('c', '', 0, 0, 0.5, 1, 0, 0, false)");
  frame(STEP);
  EXPECT_EQ(eval("objects.world.c.frozen"), "nil");
  run("setPosition('c', 0.5, 0)");
  frame(STEP);
  EXPECT_EQ(eval("objects.world.c.frozen"), "true");
  run("setPosition('c', 0, 0)");
  frame(STEP);
  EXPECT_EQ(eval("objects.world.c.frozen"), "true");
}

TEST_F(StepTest, BirdsPublishTheirVelocityAngleAndSleepAndBecomeBullets) {
  run("createCircle('bird', '', 0, 0, 0.5, 1, 0, 0, true) setVelocity('bird', 7, -3) setAngularVelocity('bird', 2)");
  run("createCircle('plain', '', 5, 0, 0.5, 1, 0, 0, false)");
  EXPECT_FALSE(body("bird")->IsBullet());
  frame(0.05f);
  const b2Vec2 v = body("bird")->GetLinearVelocity();
  EXPECT_EQ(number("objects.world.bird.xVel"), v.x);
  EXPECT_EQ(number("objects.world.bird.yVel"), v.y);
  EXPECT_EQ(number("objects.world.bird.angle"), game().findObject("bird")->renderAngle);
  EXPECT_EQ(eval("objects.world.bird.sleeping"), "false");
  EXPECT_TRUE(body("bird")->IsBullet());
  EXPECT_FALSE(body("plain")->IsBullet());
  EXPECT_EQ(eval("objects.world.plain.xVel"), "0");  // only birds publish it
}

TEST_F(StepTest, JointsPublishTheirWorldAnchorsEveryFrame) {
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) createBox('b', '', 3, 0, 1, 1, 0, 0, 0, true, false)");
  run("createJoint('j', 'a', 'b', 1, 2, 0.5, 0, -0.5, 0) createJoint('rope', 'a', 'b', 2)");
  run("setAngularVelocity('a', 4)");
  for (int i = 0; i < 3; ++i) {
    frame(STEP);
    const b2Joint* joint = world()->GetJointList();
    EXPECT_NEAR(number("objects.joints.j.x1"), joint->GetAnchorA().x, 1e-6);
    EXPECT_NEAR(number("objects.joints.j.y1"), joint->GetAnchorA().y, 1e-6);
    EXPECT_NEAR(number("objects.joints.j.x2"), 2.5f, 1e-6);
    EXPECT_NEAR(number("objects.joints.j.y2"), 0.f, 1e-6);
  }
  EXPECT_GT(number("objects.joints.j.y1"), 0.05f);  // a has turned and fallen
  EXPECT_EQ(eval("objects.joints.rope.x1"), "nil");
}

// ---- Rolling sounds ------------------------------------------------------------------------------

TEST_F(StepTest, RollingCirclesPlayTheirMaterialsSoundWhilePhysicsRuns) {
  stop();
  DataSet data = minimalGame(physicsScript() +
                             "function startUpAssets() _G.res.createAudioOutput(2, 16, 44100) _G.res.startAudioOutput() "
                             "_G.res.createAudio('audio/roll.wav', 'wood_rolling') "
                             "_G.res.createAudio('audio/roll.wav', 'rock_rolling') "
                             "_G.res.createAudio('audio/roll.wav', 'light_rolling') end");
  data.files["audio/roll.wav"] = wavFile(4410);
  start(data);
  auto playing = [&](const char* clip) { return boolean(std::string("_G.res.isAudioPlaying('") + clip + "')"); };

  // A circle of radius 0.5 and mass 2 spinning on rock (the world keeps a spin within a
  // quarter turn a step, 47 rad/s): volume 47 × 0.5 / 400 × 2.
  run("createCircle('ball', '', 0, 0, 0.5, 2 / (_G.math.pi * 0.25), 0, 0, false) setMaterial('ball', 'rock')");
  run("setAngularVelocity('ball', 200)");
  frame(STEP);
  EXPECT_TRUE(playing("rock_rolling"));
  EXPECT_FALSE(playing("wood_rolling"));
  EXPECT_FALSE(playing("light_rolling"));
  frame(STEP);  // still turning: the same instance goes on
  EXPECT_TRUE(playing("rock_rolling"));

  // Boxes never roll; a spin that stops stops the sound.
  run("createBox('box', '', 5, 0, 1, 1, 1, 0, 0, true, false) setMaterial('box', 'wood') setAngularVelocity('box', 50)");
  run("setAngularVelocity('ball', 0)");
  frame(STEP);
  EXPECT_FALSE(playing("rock_rolling"));
  EXPECT_FALSE(playing("wood_rolling"));

  run("setAngularVelocity('ball', 100) setMaterial('ball', 'light')");
  frame(STEP);
  EXPECT_TRUE(playing("light_rolling"));
  run("setPhysicsEnabled(false)");
  frame(STEP);
  EXPECT_FALSE(playing("light_rolling"));
}

TEST_F(StepTest, WithoutASoundOutputRollingMakesNoSoundAndNoError) {
  run("createCircle('ball', '', 0, 0, 0.5, 1, 0, 0, false) setMaterial('ball', 'wood') setAngularVelocity('ball', 200)");
  frame(STEP);
  run("setPhysicsEnabled(false)");
  frame(STEP);
  EXPECT_EQ(eval("_G.res.isAudioPlaying('wood_rolling')"), "false");
}

}  // namespace
