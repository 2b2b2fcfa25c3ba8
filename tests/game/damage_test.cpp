// GameLua's collision damage model in a real world: blocks hitting blocks, birds
// breaking through or bouncing off, two birds, the score, the collision callbacks, and
// a callback that fails inside the world step.
//
// Each contact is made to begin in the first step of a frame: the two objects overlap
// from their creation, and the moving one's velocity is set before the frame, so the
// damage model sees exactly that velocity.
#include "PhysicsTestSupport.h"

#include <lang/Math.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace gamecore;

namespace {

const float STEP = 1.f / 30.f;

// A static ground whose top is at y = 10, and a crate of mass 1 overlapping it.
const char* const GROUND_AND_CRATE =
    "createBox('ground', '', 0, 10.5, 40, 1, 0, 0.5, 0, true, false) "
    "createBox('crate', '', 0, 9.45, 1, 1, 1, 0.5, 0, true, false)";

// A bird of mass 1 at the origin overlapping a static wall of wood, and the tuning the
// bird's damage factors give wood.
const char* const BIRD_AND_WALL =
    "createCircle('bird', '', 0, 0, 0.5, 1 / (_G.math.pi * 0.25), 0.5, 0, true) "
    "createBox('wall', '', 0.95, 0, 1, 4, 0, 0.5, 0, true, false) "
    "objects.world.bird.material = 'bird' objects.world.bird.damageFactors = 'normal' "
    "objects.world.wall.material = 'wood' "
    "blockTable.damageFactors.normal = {damageMultiplier = {wood = 2}, velocityMultiplier = {wood = 0.5}}";

class DamageTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    startWorld();
  }
  // The fields of the first recorded callback.
  std::string hitKind() { return eval("hits[1] and hits[1][1]"); }
  std::string hitNames() { return eval("hits[1][2] .. ',' .. hits[1][3]"); }
  float hitBlow() { return number("hits[1][4]"); }
};

// ---- Blocks ------------------------------------------------------------------------------

TEST_F(DamageTest, BlocksLoseWhatTheirDefenceLetsThroughAndScoreTenPerPoint) {
  const struct {
    const char* crate;   // Lua fields of the crate's description table
    const char* ground;  // and of the ground's
    float speed;         // the crate's, into the ground: blow = speed / 10
    const char* crateAfter;
    const char* groundAfter;
    bool damaged;
    float score;
    const char* onBlock;  // what the callback does
  } cases[] = {
      {"strength = 10, defence = 2", "strength = 10, defence = 2", 50, "7", "7", true, 60, ""},
      {"strength = 10, defence = 2", "strength = 10, defence = 2", 15, "10", "10", false, 0, ""},
      {"strength = 2, defence = 0", "", 50, "-3", "nil", true, 20, ""},
      {"strength = 2", "defence = 100", 50, "-3", "nil", true, 20, ""},  // no strength: damaged, no loss
      // An object already broken has nothing left to lose: the score does not fall.
      {"strength = -3", "", 50, "-8", "nil", true, 0, ""},
      // Only a number counts as a strength or a defence.
      {"strength = '5'", "strength = 10, defence = '20'", 50, "5", "5", true, 50, ""},
      // The script's own change to the score is kept.
      {"strength = 10, defence = 2", "strength = 10, defence = 2", 50, "7", "7", true, 160,
       "scoreTable.blocks.score = 100"},
      {"strength = 10, defence = 2", "strength = 10, defence = 2", 50, "7", "7", true, 60,
       "scoreTable.blocks = {score = 0}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.crate) + " / " + c.ground + " / " + std::to_string(c.speed));
    run("removeObject('crate') removeObject('ground') hits = {} scoreTable.blocks.score = 0");
    run(GROUND_AND_CRATE);
    run(std::string("for k, v in _G.pairs({") + c.crate + "}) do objects.world.crate[k] = v end");
    run(std::string("for k, v in _G.pairs({") + c.ground + "}) do objects.world.ground[k] = v end");
    run(std::string("onBlock = function() ") + c.onBlock + " end");
    run("setVelocity('crate', 0, " + std::to_string(c.speed) + ")");
    frame(STEP);
    ASSERT_EQ(number("#hits"), 1.f);
    EXPECT_EQ(hitKind(), "block");
    EXPECT_NEAR(hitBlow(), c.speed / 10.f, 1e-4);
    EXPECT_EQ(boolean("hits[1][5]"), c.damaged);
    EXPECT_EQ(eval("objects.world.crate.strength"), c.crateAfter);
    EXPECT_EQ(eval("objects.world.ground.strength"), c.groundAfter);
    EXPECT_EQ(number("scoreTable.blocks.score"), c.score);
  }
}

TEST_F(DamageTest, TheBlowIsTheDifferenceOfTheMomenta) {
  run("createBox('a', '', 0, 0, 1, 1, 2, 0, 0, true, false) createBox('b', '', 0.9, 0, 1, 1, 1, 0, 0, true, false)");
  run("setVelocity('a', 10, 0) setVelocity('b', -5, 0)");
  frame(STEP);
  ASSERT_EQ(number("#hits"), 1.f);
  EXPECT_NEAR(hitBlow(), (2.f * 10.f + 1.f * 5.f) / 10.f, 1e-4);
  EXPECT_EQ(number("scoreTable.blocks.score"), 0.f);  // neither has a strength
}

TEST_F(DamageTest, AFallingBoxTriggersBlockCollisionWhenItLands) {
  run("createBox('ground', '', 0, 10.5, 40, 1, 0, 0.5, 0, true, false) createBox('crate', '', 0, 5, 1, 1, 1, 0.5, 0, true, false)");
  for (int i = 0; i < 30 && number("#hits") == 0.f; ++i) frame(STEP);
  ASSERT_EQ(number("#hits"), 1.f);
  EXPECT_EQ(hitKind(), "block");
  const std::string names = hitNames();
  EXPECT_TRUE(names == "crate,ground" || names == "ground,crate") << names;
  // About 4.3 units of fall under gravity 20: some 13 units/s at the touch.
  EXPECT_GT(hitBlow(), 1.f);
  EXPECT_LT(hitBlow(), 1.5f);
}

TEST_F(DamageTest, WhileEditingContactsChangeNothing) {
  run("setEditing(true)");
  run(GROUND_AND_CRATE);
  run("objects.world.crate.strength = 1 setVelocity('crate', 0, 50)");
  frame(STEP);
  EXPECT_EQ(number("#hits"), 0.f);
  EXPECT_EQ(number("objects.world.crate.strength"), 1.f);
  run("setEditing(false) createBox('c2', '', 5, 9.45, 1, 1, 1, 0.5, 0, true, false) setVelocity('c2', 0, 50)");
  frame(STEP);
  EXPECT_EQ(number("#hits"), 1.f);
  EXPECT_EQ(number("objects.world.crate.strength"), 1.f);
}

TEST_F(DamageTest, ContactsOfObjectsWithoutADescriptionChangeNothing) {
  run(GROUND_AND_CRATE);
  run("objects.world.ground = nil objects.world.crate.strength = 1 setVelocity('crate', 0, 50)");
  frame(STEP);
  EXPECT_EQ(number("#hits"), 0.f);
  EXPECT_EQ(number("objects.world.crate.strength"), 1.f);
}

// ---- Birds ----------------------------------------------------------------------------------

TEST_F(DamageTest, ABirdBreaksThroughOrIsStoppedByWhatItHits) {
  const struct {
    const char* wall;  // Lua fields of the wall's description table
    const char* bird;  // and of the bird's
    float blow;
    float damage;            // the callback's last argument
    const char* wallAfter;   // its strength
    bool breaks;             // the bird passes through
    float velocityAfter;     // the bird's x velocity once the frame is over
  } cases[] = {
      // Blow 1 × 30 / 10 × 2 = 6 against 4: broken; the bird keeps (6 − 4) / 6 × 0.5.
      {"strength = 4", "", 6, 4, "-2", true, 30.f / 6.f},
      {"strength = 4, defence = 1", "", 6, 4, "-1", true, 30.f * (2.f / 6.f) * 0.5f},
      {"strength = 10", "", 6, 6, "4", false, 0},
      // A defence above the blow: no damage, reported as 0.
      {"strength = 4, defence = 10", "", 6, 0, "4", false, 0},
      // No strength: nothing is damaged.
      {"defence = 1", "", 6, 0, "nil", false, 0},
      // The legacy rule: the bird keeps 0.1 / 1 / 6 × 10 × 1.75 of its speed at once.
      {"strength = 5.9", "useLegacyCollisionPath = true", 6, 5, "-0.0999999", true, 30.f * 0.1f / 6.f * 17.5f},
      // false does not select it.
      {"strength = 5.9", "useLegacyCollisionPath = false", 6, 5, "-0.0999999", true, 30.f * 0.1f / 6.f * 0.5f},
      {"strength = 4", "useLegacyCollisionPath = 'yes'", 6, 4, "-2", true, 30.f / 6.f},
      // The legacy share is at most all of it.
      {"strength = 1", "useLegacyCollisionPath = true", 6, 1, "-5", true, 30.f},
      // A material the factors do not name, and multipliers that are not numbers: 1.
      {"strength = 4, material = 'stone'", "", 3, 3, "1", false, 0},
      {"strength = 2", "damageFactors = 'odd'", 3, 2, "-1", true, 30.f * (1.f / 3.f)},
      // A wall broken before: the bird passes, no negative damage is reported.
      {"strength = -1", "", 6, 0, "-7", true, 30.f * (7.f / 6.f) * 0.5f},
  };
  run("blockTable.damageFactors.odd = {damageMultiplier = {wood = '2'}, velocityMultiplier = {wood = {}}}");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wall) + " / " + c.bird);
    run("removeObject('bird') removeObject('wall') hits = {}");
    run(BIRD_AND_WALL);
    run(std::string("for k, v in _G.pairs({") + c.wall + "}) do objects.world.wall[k] = v end");
    run(std::string("for k, v in _G.pairs({") + c.bird + "}) do objects.world.bird[k] = v end");
    run("setVelocity('bird', 30, 0)");
    frame(STEP);
    ASSERT_EQ(number("#hits"), 1.f);
    EXPECT_EQ(hitKind(), "bird");
    EXPECT_EQ(hitNames(), "bird,wall");
    EXPECT_NEAR(hitBlow(), c.blow, 1e-4);
    EXPECT_EQ(number("hits[1][5]"), c.damage);
    EXPECT_EQ(eval("objects.world.wall.strength"), c.wallAfter);
    const GameLua::RenderObjectData* bird = game().findObject("bird");
    EXPECT_FALSE(bird->hasPendingVelocity);
    if (c.breaks) {
      // The contact was off for the step: the bird flew on through the wall.
      EXPECT_NEAR(bird->body->GetLinearVelocity().x, c.velocityAfter, 1e-3);
      EXPECT_GT(bird->body->GetPosition().x, 0.1f);
    } else {
      EXPECT_LT(bird->body->GetLinearVelocity().x, 20.f);
    }
  }
}

TEST_F(DamageTest, ABirdThatBrokeThroughKeepsItsSlowerSpeedOnceTheWreckIsGone) {
  run(BIRD_AND_WALL);
  run("objects.world.wall.strength = 4 onUpdate = function() "
      "if objects.world.wall and objects.world.wall.strength < 0 then removeObject('wall') objects.world.wall = nil end end");
  run("setVelocity('bird', 30, 0)");
  frame(STEP);
  EXPECT_EQ(game().findObject("wall"), nullptr);
  frame(STEP);
  frame(STEP);
  EXPECT_NEAR(body("bird")->GetLinearVelocity().x, 5.f, 1e-3);
  EXPECT_NEAR(number("objects.world.bird.xVel"), 5.f, 1e-3);
  EXPECT_EQ(number("#hits"), 1.f);
}

// A bird at rest deals no blow; a wall whose defence is below 0 breaks all the same.
// Neither rule may divide its way to a velocity that is not finite.
TEST_F(DamageTest, ABirdWithoutABlowBreakingThroughKeepsAFiniteVelocity) {
  for (const char* legacy : {"false", "true"}) {
    SCOPED_TRACE(legacy);
    run("removeObject('bird') removeObject('wall') hits = {}");
    run(BIRD_AND_WALL);
    run(std::string("objects.world.wall.strength = 0.5 objects.world.wall.defence = -1 "
                    "objects.world.bird.useLegacyCollisionPath = ") + legacy);
    frame(STEP);
    ASSERT_EQ(number("#hits"), 1.f);
    EXPECT_EQ(hitBlow(), 0.f);
    EXPECT_EQ(number("hits[1][5]"), 0.f);
    EXPECT_EQ(number("objects.world.wall.strength"), -0.5f);
    const b2Vec2 v = body("bird")->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_EQ(v.x, 0.f);
    frame(STEP);
    EXPECT_TRUE(std::isfinite(body("bird")->GetPosition().y));
  }
}

TEST_F(DamageTest, TwoBirdsReportTheFasterOnesBlowInTheContactsOrder) {
  const struct {
    float speed1, speed2;
  } cases[] = {{10, 20}, {20, 10}, {15, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed1) + " " + std::to_string(c.speed2));
    run("removeObject('b1') removeObject('b2') hits = {}");
    run("createCircle('b1', '', 0, 0, 0.5, 1 / (_G.math.pi * 0.25), 0, 0, true)");
    run("createCircle('b2', '', 0.9, 0, 0.5, 2 / (_G.math.pi * 0.25), 0, 0, true)");
    run("setVelocity('b1', " + std::to_string(c.speed1) + ", 0) setVelocity('b2', -" + std::to_string(c.speed2) + ", 0)");
    frame(STEP);
    ASSERT_EQ(number("#hits"), 1.f);
    EXPECT_EQ(hitKind(), "bird");
    const std::string names = hitNames();
    ASSERT_TRUE(names == "b1,b2" || names == "b2,b1") << names;
    const float mass[2] = {1.f, 2.f};
    const float speed[2] = {c.speed1, c.speed2};
    const int first = names[1] == '1' ? 0 : 1;
    const int second = 1 - first;
    // The faster one's; on equal speeds the second (body B of the contact).
    const int faster = speed[first] > speed[second] ? first : second;
    EXPECT_NEAR(hitBlow(), mass[faster] * speed[faster] / 10.f, 1e-3);
    EXPECT_EQ(number("hits[1][5]"), 0.f);
  }
}

TEST_F(DamageTest, MissingTuningEndsTheFrameAfterTheStepWithTheWorldWhole) {
  const char* const breakages[] = {
      "objects.world.wall.material = nil",
      "objects.world.bird.material = nil",
      "objects.world.bird.damageFactors = 'unknown'",
      "blockTable.damageFactors.normal.velocityMultiplier = nil",
      "blockTable = nil",
  };
  for (const char* breakage : breakages) {
    SCOPED_TRACE(breakage);
    run("removeObject('bird') removeObject('wall') hits = {} blockTable = {damageFactors = {}}");
    run(BIRD_AND_WALL);
    run(std::string("objects.world.wall.strength = 1 ") + breakage);
    run("setVelocity('bird', 30, 0)");
    EXPECT_THROW(frame(STEP), lua::LuaException);
    EXPECT_EQ(number("#hits"), 0.f);
    EXPECT_EQ(number("objects.world.wall.strength"), 1.f);
    EXPECT_FALSE(world()->IsLocked());  // the step ran to its end
  }
  run("hits = {} blockTable = {damageFactors = {normal = {damageMultiplier = {}, velocityMultiplier = {}}}}");
  run("objects.world.wall.material = 'wood' objects.world.bird.material = 'bird'");
  run("objects.world.bird.damageFactors = 'normal'");
  run("setPosition('bird', 0, -10) setVelocity('bird', 0, 0)");
  frame(STEP);
  run("setPosition('bird', 0, 0) setVelocity('bird', 30, 0)");
  frame(STEP);
  EXPECT_EQ(number("#hits"), 1.f);  // the same world goes on
  run("removeObject('bird') removeObject('wall') blockTable = {damageFactors = {}}");
  run(GROUND_AND_CRATE);
  run("objects.world.crate.strength = 1 scoreTable.blocks = nil setVelocity('crate', 0, 50)");
  EXPECT_THROW(frame(STEP), lua::LuaException);
  EXPECT_EQ(number("objects.world.crate.strength"), 1.f);
}

// ---- A callback that fails -------------------------------------------------------------------

TEST_F(DamageTest, AnErrorInBlockCollisionReachesTheFrameAfterTheStep) {
  run(GROUND);
  run("createBox('c1', '', -5, 9.45, 1, 1, 1, 0.5, 0, true, false) createBox('c2', '', 5, 9.45, 1, 1, 1, 0.5, 0, true, false)");
  run("onBlock = function(a, b) _G.error('boom from ' .. a .. ' and ' .. b) end");
  try {
    frame(STEP);
    ADD_FAILURE() << "no error";
  } catch (const lua::LuaException& e) {
    EXPECT_NE(message(e).find("boom from"), std::string::npos) << message(e);
  }
  EXPECT_EQ(number("#hits"), 1.f);  // the second contact called no script
  EXPECT_EQ((" " + calls() + " ").find(" update "), std::string::npos);  // the frame ended
  // The world went through the whole step and goes on.
  EXPECT_GT(world()->GetContactCount(), 0);
  run("onBlock = nil");
  frame(STEP);
  frame(STEP);
  EXPECT_NEAR(body("c1")->GetPosition().y, 9.4f, 0.1f);
  EXPECT_NEAR(body("c2")->GetPosition().y, 9.4f, 0.1f);
  EXPECT_EQ(eval("hasAwakeObjects"), "true");
}

}  // namespace
