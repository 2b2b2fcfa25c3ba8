// GameLua's physics objects through the scripts: the description tables, static and
// dynamic bodies, the contact filter, names taken over, joints and their rest lengths,
// removal, poses and velocities, sprites and masks, queries, refused arguments, a
// world locked during the collision callbacks, and the level load that empties it.
#include "PhysicsTestSupport.h"

#include "support/ToolkitWriters.h"

#include <game/Resources.h>
#include <game/SpriteSheet.h>
#include <lang/Math.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace gamecore;

namespace {

// A short name for lang::Math::PI, used in angles and masses below.
const float PI = lang::Math::PI;

// Every test starts from an empty world. keys() lists a Lua table's keys through a temporary
// global, testKeys, so the order doesn't depend on Lua's iteration.
class ObjectsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    startWorld();
  }
  // The keys of a description table, sorted, joined with spaces.
  std::string keys(const std::string& table) {
    run("local k = {} for key in _G.pairs(" + table + ") do k[#k + 1] = key end _G.table.sort(k) testKeys = _G.table.concat(k, ' ')");
    return text(game().getString("testKeys"));
  }
};

// ---- Creation ----------------------------------------------------------------------

TEST_F(ObjectsTest, EachKindWritesItsDescriptionTableAndRecord) {
  // Worked masses: the box is 2 x 0.5 at density 3, so 3. The circle has radius 0.5 at density 2,
  // so 2π·0.25. The wedge is the triangle (0,0), (2,0), (0,1), of area 1, at density 4, so 4.
  run("createBox('box', 'crate', 1, 2, 2, 0.5, 3, 0.4, 0.2, true, false)");
  run("createCircle('ball', 'rock', 4, 5, 0.5, 2, 0.3, 0.1, true)");
  run("clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(0, 1)");
  run("createPolygon('wedge', '', -1, -2, 2, 1, 4, 0.6, 0, false, false)");

  EXPECT_EQ(keys("objects.world.box"),
            "angle density friction height mass name restitution sprite type width x xVel y yVel");
  EXPECT_EQ(keys("objects.world.ball"), "angle density friction mass name radius restitution sprite type x xVel y yVel");
  EXPECT_EQ(keys("objects.world.wedge"), keys("objects.world.box"));
  EXPECT_EQ(eval("objects.world.box.type .. objects.world.ball.type .. objects.world.wedge.type"), "boxcirclepolygon");
  EXPECT_EQ(eval("objects.world.box.sprite .. ',' .. objects.world.box.name"), "crate,box");
  EXPECT_FLOAT_EQ(number("objects.world.box.mass"), 3.f * 2.f * 0.5f);
  EXPECT_NEAR(number("objects.world.ball.mass"), 2.f * PI * 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(number("objects.world.wedge.mass"), 4.f * 1.f);  // a triangle of area 1
  EXPECT_FLOAT_EQ(number("objects.world.ball.radius"), 0.5f);
  EXPECT_EQ(eval("objects.world.box.x .. ',' .. objects.world.box.y .. ',' .. objects.world.box.angle"), "1,2,0");

  const GameLua::RenderObjectData* box = game().findObject("box");
  const GameLua::RenderObjectData* ball = game().findObject("ball");
  const GameLua::RenderObjectData* wedge = game().findObject("wedge");
  ASSERT_TRUE(box && ball && wedge);
  // Non-circles have size -1, and only circles roll. Both snapshots hold the starting pose, so
  // interpolation begins at rest.
  EXPECT_EQ(box->size, -1.f);
  EXPECT_EQ(ball->size, 0.5f);
  EXPECT_FALSE(box->rolls);
  EXPECT_TRUE(ball->rolls);
  EXPECT_FALSE(wedge->rolls);
  EXPECT_EQ(ball->renderX, 4.f);
  EXPECT_EQ(ball->snapshots[0].y, 5.f);
  EXPECT_EQ(ball->snapshots[1].y, 5.f);
  EXPECT_EQ(ball->renderAngle, 0.f);
  EXPECT_TRUE(ball->isBird);
  EXPECT_EQ(ball->sprite, nullptr);  // no sheet holds "rock"
  // Angular damping is 1 by default and 2 for a bird circle; the ball's last argument makes it a
  // bird.
  EXPECT_EQ(box->body->GetAngularDamping(), 1.f);
  EXPECT_EQ(ball->body->GetAngularDamping(), 2.f);  // a bird circle
  EXPECT_EQ(box->body->GetType(), b2_dynamicBody);
  EXPECT_EQ(world()->GetBodyCount(), 3);
}

TEST_F(ObjectsTest, BirdPolygonsTurnSlowerButBirdBoxesDoNot) {
  run("createBox('box', '', 0, 0, 1, 1, 1, 0, 0, true, true)");
  run("clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1) createPolygon('p', '', 0, 5, 1, 1, 1, 0, 0, true, true)");
  EXPECT_EQ(body("box")->GetAngularDamping(), 1.f);
  EXPECT_EQ(body("p")->GetAngularDamping(), 2.f);
}

TEST_F(ObjectsTest, DensityZeroMakesAStaticBodyThatTypeChangeSetsFalling) {
  run("createBox('b', '', 0, 0, 1, 1, 0, 0, 0, true, false)");
  EXPECT_EQ(number("objects.world.b.mass"), 0.f);
  frames(10);
  EXPECT_EQ(body("b")->GetPosition().y, 0.f);
  EXPECT_EQ(body("b")->GetType(), b2_staticBody);

  run("setObjectParameter('b', 2.9, 1)");
  EXPECT_EQ(body("b")->GetType(), b2_dynamicBody);
  EXPECT_EQ(body("b")->GetMass(), 1.f);  // a dynamic body without density weighs 1
  frames(10);
  // Falling increases y. The published y lags the body because it is interpolated between
  // snapshots.
  EXPECT_GT(body("b")->GetPosition().y, 1.f);
  EXPECT_GT(number("objects.world.b.y"), 0.5f);
  run("setObjectParameter('b', 2, 0)");
  EXPECT_EQ(body("b")->GetType(), b2_staticBody);
  run("setObjectParameter('b', 1, 1)");
  EXPECT_TRUE(game().findObject("b")->inFront);
  run("setObjectParameter('b', 1, 2)");
  EXPECT_FALSE(game().findObject("b")->inFront);
}

// Only the box's collide flag can turn collision off. The ghost box falls through, the crate and
// the ball rest near 9.4 on a ground whose top is at 10, and the wedge lands even though its flag
// is false.
TEST_F(ObjectsTest, ABoxThatDoesNotCollidePassesThroughTheGroundWhileOthersLand) {
  run(GROUND);
  run("createBox('ghost', '', -5, 8, 1, 1, 1, 0.5, 0, false, false)");
  run("createBox('crate', '', 0, 8, 1, 1, 1, 0.5, 0, true, false)");
  run("createCircle('ball', '', 5, 8, 0.5, 1, 0.5, 0, false)");
  run("clearVertices() addVertex(-0.5, -0.5) addVertex(0.5, -0.5) addVertex(0, 0.5)");
  run("createPolygon('wedge', '', 10, 8, 1, 1, 1, 0.5, 0, false, false)");  // its flag is not read
  frames(45);
  EXPECT_GT(body("ghost")->GetPosition().y, 12.f);
  EXPECT_NEAR(body("crate")->GetPosition().y, 9.4f, 0.2f);  // resting on the ground's top at 10
  EXPECT_NEAR(body("ball")->GetPosition().y, 9.4f, 0.2f);
  EXPECT_LT(body("wedge")->GetPosition().y, 10.f);
}

// Creating 'a' again removes the old body and the physics joint j that used it, and drops j's
// record. The record k, which never had a physics joint because 'b2' doesn't exist, stays.
TEST_F(ObjectsTest, ANameInUseIsTakenOverWithItsBodyAndJoints) {
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false)");
  run("createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false)");
  run("createJoint('j', 'a', 'b', 1)");
  run("createJoint('k', 'b', 'b2', 2)");
  ASSERT_EQ(world()->GetJointCount(), 1);
  run("createCircle('a', 'other', 7, 1, 0.5, 1, 0, 0, false)");
  EXPECT_EQ(world()->GetBodyCount(), 2);
  EXPECT_EQ(world()->GetJointCount(), 0);
  EXPECT_EQ(eval("objects.joints.j"), "nil");
  EXPECT_EQ(eval("objects.joints.k.name"), "k");
  EXPECT_EQ(eval("objects.world.a.type"), "circle");
  EXPECT_EQ(body("a")->GetPosition().x, 7.f);
  frames(3);  // the world steps on without the old body
  EXPECT_GT(body("a")->GetPosition().y, 1.f);
}

// ---- Joints ----------------------------------------------------------------------------

TEST_F(ObjectsTest, DistanceJointsTakeTheirAnchorsAndRestLengthFromTheCoordinateType) {
  // a at (0, 0) turned by a quarter turn, b at (4, 3).
  const struct {
    const char* args;
    b2Vec2 localA, localB;
    float length;
    const char* table;  // x1,y1,x2,y2 as published at creation
  } cases[] = {
      {"", b2Vec2(0, 0), b2Vec2(0, 0), 5.f, "0,0,4,3"},
      {", 0", b2Vec2(0, 0), b2Vec2(0, 0), 5.f, "0,0,4,3"},
      {", 0.6, 1, 0, 4, 0", b2Vec2(1, 0), b2Vec2(0, -3), 3.f, "1,0,4,0"},    // world points, not turned
      {", 2, 1, 0, 0, 1", b2Vec2(1, 0), b2Vec2(0, 1), 5.f, "1,0,0,1"},      // local: (1, 0) of a is (0, 1)
      {", 7", b2Vec2(0, 0), b2Vec2(0, 0), 1.f, "0,0,4,3"},
      {", 'x'", b2Vec2(0, 0), b2Vec2(0, 0), 5.f, "0,0,4,3"},  // not a number: type 0
  };
  // PI/2 goes through std::to_string with six decimals. Its error, under 1e-6, is inside the
  // tolerances below.
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) setRotation('a', " + std::to_string(PI / 2) + ")");
  run("createBox('b', '', 4, 3, 1, 1, 1, 0, 0, true, false)");
  // Each case creates 'j' and then destroys it, so the world holds at most one joint, GetJointList
  // returns it, and the static_cast is to the joint this test creates.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Worked lengths: by default the centres (0,0) and (4,3) are 5 apart. For type 2, a's local
    // (1,0) turned is (0,1) in the world, and b's local (0,1) is (4,4) in the world; they are also
    // 5 apart. World points (1,0) and (4,0) are 3 apart. Type 7 gives length 1 between the
    // centres.
    run(std::string("createJoint('j', 'a', 'b', 1") + c.args + ")");
    ASSERT_EQ(world()->GetJointCount(), 1);
    auto* joint = static_cast<b2DistanceJoint*>(world()->GetJointList());
    EXPECT_EQ(joint->GetBodyA(), body("a"));
    EXPECT_FALSE(joint->GetCollideConnected());
    EXPECT_NEAR(joint->GetLocalAnchorA().x, c.localA.x, 1e-5);
    EXPECT_NEAR(joint->GetLocalAnchorA().y, c.localA.y, 1e-5);
    EXPECT_NEAR(joint->GetLocalAnchorB().x, c.localB.x, 1e-5);
    EXPECT_NEAR(joint->GetLocalAnchorB().y, c.localB.y, 1e-5);
    EXPECT_NEAR(joint->GetLength(), c.length, 1e-5);
    EXPECT_GT(joint->GetStiffness(), 0.f);  // a spring, never a rigid rod
    EXPECT_GT(joint->GetDamping(), 0.f);
    // The maximum length is left at the library's limit, so only the spring holds the bodies
    // together.
    EXPECT_NEAR(joint->GetMaxLength(), b2_maxFloat, 1.f);
    run("local t = objects.joints.j testText = _G.string.format('%g,%g,%g,%g', t.x1, t.y1, t.x2, t.y2)");
    EXPECT_EQ(text(game().getString("testText")), c.table);
    run("destroyJoint('j')");
    EXPECT_EQ(world()->GetJointCount(), 0);
  }
  EXPECT_EQ(eval("objects.joints.j"), "nil");
}

// The stiffness is m·ω² and the damping 2·m·ζ·ω, with ω = 2π·4 and ζ = 0.5. With b static, m is
// a's mass, 2. Once b becomes dynamic with mass 1, m is the reduced mass 2·1/(2 + 1) = 2/3.
TEST_F(ObjectsTest, TheSpringIsTunedTo4HzAtHalfDamping) {
  run("createBox('a', '', 0, 0, 1, 1, 2, 0, 0, true, false) createBox('b', '', 3, 0, 1, 1, 0, 0, 0, true, false)");
  run("createJoint('j', 'a', 'b', 1)");
  auto* joint = static_cast<b2DistanceJoint*>(world()->GetJointList());
  const float omega = 2.f * PI * 4.f;
  EXPECT_NEAR(joint->GetStiffness(), 2.f * omega * omega, 1e-2);  // the dynamic body's mass, 2
  EXPECT_NEAR(joint->GetDamping(), 2.f * 2.f * 0.5f * omega, 1e-3);
  // A body made dynamic later (mass 1 without density) tunes the spring to both masses.
  run("setObjectParameter('b', 2, 1)");
  EXPECT_NEAR(joint->GetStiffness(), 2.f / 3.f * omega * omega, 1e-2);
}

TEST_F(ObjectsTest, JointRecordsWithoutAPhysicsJointAndRemovalByName) {
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) createBox('b', '', 2, 0, 1, 1, 1, 0, 0, true, false)");
  // A joint whose end names no object leaves only a record with the arguments it was given; no
  // physics joint is made.
  run("createJoint('rope', 'a', 'nobody', 2, 0, 1, 2, 3, 4)");
  EXPECT_EQ(world()->GetJointCount(), 0);
  EXPECT_EQ(keys("objects.joints.rope"), "coordType end1 end2 name type");
  EXPECT_EQ(eval("objects.joints.rope.type .. objects.joints.rope.end2"), "2nobody");

  // Two records of one name: destroyJoint takes the first only.
  run("createJoint('twice', 'a', 'b', 1) createJoint('twice', 'b', 'a', 2)");
  EXPECT_EQ(world()->GetJointCount(), 1);
  run("destroyJoint('twice')");
  EXPECT_EQ(world()->GetJointCount(), 0);
  EXPECT_EQ(eval("objects.joints.twice"), "nil");
  run("createJoint('twice', 'b', 'a', 2)");
  // Destroying a name that has no record is not an error.
  run("destroyJoint('missing')");

  // removeObject of a name without a record still takes the joints that name it.
  run("removeObject('nobody')");
  EXPECT_EQ(eval("objects.joints.rope"), "nil");
  EXPECT_EQ(eval("objects.joints.twice.name"), "twice");
  run("createJoint('j', 'a', 'b', 1)");
  // Removing 'a' removes its physics joint and every record that names it, here j and twice. The
  // description table in objects.world stays, because removing it is left to the scripts.
  run("removeObject('a')");
  EXPECT_EQ(world()->GetJointCount(), 0);
  EXPECT_EQ(world()->GetBodyCount(), 1);
  EXPECT_EQ(game().findObject("a"), nullptr);
  EXPECT_EQ(eval("objects.joints.j"), "nil");
  EXPECT_EQ(eval("objects.joints.twice"), "nil");
  EXPECT_EQ(eval("objects.world.a.name"), "a");  // the scripts remove the description
  frames(2);
}

// ---- Poses, velocities and forces ------------------------------------------------------------

TEST_F(ObjectsTest, SetRotationNormalisesTheAngleInto0To2Pi) {
  const struct {
    float angle, expected;
  } cases[] = {{-0.5f, 2 * PI - 0.5f}, {7.f, 7.f - 2 * PI}, {1.f, 1.f}, {-7.f, 4 * PI - 7.f}};
  run("createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, false)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    run("setRotation('b', " + std::to_string(c.angle) + ")");
    EXPECT_NEAR(number("objects.world.b.angle"), c.expected, 1e-5);
    EXPECT_NEAR(number("getAngle('b')"), c.expected, 1e-5);
    const GameLua::RenderObjectData* record = game().findObject("b");
    EXPECT_NEAR(record->snapshots[0].angle, c.expected, 1e-5);
    EXPECT_NEAR(record->snapshots[1].angle, c.expected, 1e-5);
    EXPECT_NEAR(record->body->GetAngle(), c.expected, 1e-5);
  }
}

TEST_F(ObjectsTest, SetPositionMovesWithoutInterpolatingFromTheOldPlace) {
  run("createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, false)");
  // The frames first move the snapshots apart, so a stale snapshot would show up in the pose after
  // setPosition.
  frames(3);
  run("setPosition('b', 10, -4)");
  EXPECT_EQ(number("objects.world.b.x"), 10.f);
  EXPECT_EQ(body("b")->GetPosition(), b2Vec2(10.f, -4.f));
  frame(0.01f);  // no step: the pose comes from the two snapshots alone
  EXPECT_EQ(number("objects.world.b.x"), 10.f);
  EXPECT_EQ(number("objects.world.b.y"), -4.f);
}

// The 1 x 1 box at density 1 has mass 1, so the impulse 2 gives vx = 2. Each call below must wake
// the body it changes.
TEST_F(ObjectsTest, ImpulsesForcesAndVelocitiesWakeDynamicBodiesOnly) {
  run(GROUND);
  run("createBox('b', '', 0, 9.5, 1, 1, 1, 0.5, 0, true, false)");
  run("setSleeping('b', true)");
  EXPECT_FALSE(body("b")->IsAwake());
  run("applyImpulse('b', 2, 0, 0, 9.5)");
  EXPECT_TRUE(body("b")->IsAwake());
  EXPECT_FLOAT_EQ(body("b")->GetLinearVelocity().x, 2.f);  // impulse / mass 1
  run("setSleeping('b', true) applyForce('b', 0, -100, 0, 9.5)");
  EXPECT_TRUE(body("b")->IsAwake());
  // A velocity given to a sleeping body is not lost: the body wakes and moves.
  run("setSleeping('b', true) setVelocity('b', 3, 0)");
  EXPECT_TRUE(body("b")->IsAwake());
  run("setSleeping('b', true) setAngularVelocity('b', 1)");
  EXPECT_TRUE(body("b")->IsAwake());
  EXPECT_EQ(body("b")->GetAngularVelocity(), 1.f);

  // The static ground takes none of them.
  run("applyImpulse('ground', 5, 5, 0, 10) setVelocity('ground', 1, 1) setAngularVelocity('ground', 1)");
  EXPECT_EQ(body("ground")->GetLinearVelocity(), b2Vec2(0.f, 0.f));
  EXPECT_EQ(body("ground")->GetAngularVelocity(), 0.f);
  // Unknown names change nothing.
  run("applyImpulse('x', 1, 1, 0, 0) applyForce('x', 1, 1, 0, 0) setVelocity('x', 1, 1) setPosition('x', 1, 1)");
  run("setRotation('x', 1) setSleeping('x', true) setSprite('x', 's') setTexture('x', 's') setMaterial('x', 'wood')");
  run("setAngularVelocity('x', 1) setObjectParameter('x', 2, 1) removeObject('x')");
  EXPECT_EQ(number("getAngle('x')"), 0.f);
  EXPECT_EQ(game().findObject("x"), nullptr);
}

// Putting a body to sleep zeroes its spin, and the published angle stays at the last interpolated
// value while it sleeps.
TEST_F(ObjectsTest, SleepingKeepsTheLastInterpolatedAngle) {
  run("createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, false) setAngularVelocity('b', 3)");
  frame(0.05f);
  const float angle = number("getAngle('b')");
  EXPECT_GT(angle, 0.f);
  run("setSleeping('b', true)");
  EXPECT_EQ(body("b")->GetAngularVelocity(), 0.f);
  frames(3);
  EXPECT_EQ(number("getAngle('b')"), angle);
  run("setSleeping('b', false)");
  EXPECT_TRUE(body("b")->IsAwake());
}

// The body at (1, 2), turned a quarter turn, carries its local point (1, 0) to the offset (0, 1),
// which is the world point (1, 3).
TEST_F(ObjectsTest, GetWorldPointCarriesABodyPointIntoTheWorld) {
  run("createBox('b', '', 1, 2, 1, 1, 1, 0, 0, true, false) setRotation('b', " + std::to_string(PI / 2) + ")");
  run("wx, wy = getWorldPoint('b', 1, 0)");
  EXPECT_NEAR(game().getNumber("wx"), 1.f, 1e-5);
  EXPECT_NEAR(game().getNumber("wy"), 3.f, 1e-5);
}

// A new object starts with rollMaterial 0. Only the exact string 'wood' gives 1; the other values
// follow the cases as listed.
TEST_F(ObjectsTest, MaterialsSpritesAndMasks) {
  run("createCircle('b', 'crate', 0, 0, 0.5, 1, 0, 0, false)");
  EXPECT_EQ(game().findObject("b")->rollMaterial, 0);
  const struct {
    const char* material;
    int expected;
  } cases[] = {{"wood", 1}, {"rock", 2}, {"Wood", 2}, {"light", 3}, {"", 3}, {"wood ", 3}};
  for (const auto& c : cases) {
    run(std::string("setMaterial('b', '") + c.material + "')");
    EXPECT_EQ(game().findObject("b")->rollMaterial, c.expected) << c.material;
  }

  zutest::SheetFile sheet{"objects.png", {{"crate", 0, 0, 8, 8, 4, 4}, {"stone", 8, 0, 8, 8, 4, 4}}};
  // The sheet file and its image are written into the data folder, then loaded through the
  // scripts' own res.createSpriteSheet.
  writeFile(dataDir() + "/images/objects.sheet", zutest::sheetBytes(sheet));
  writeFile(dataDir() + "/images/objects.png", zutest::pngBytes(zutest::solidImage(16, 8, 0xFF00FF00)));
  run("_G.res.createSpriteSheet('images/objects.sheet')");
  // setSprite changes only the sprite pointer. spriteName and the table's sprite keep 'crate', and
  // a name the loaded sheets lack sets the pointer to null.
  run("setSprite('b', 'stone')");
  GameLua::RenderObjectData* record = game().findObject("b");
  ASSERT_NE(record->sprite, nullptr);
  EXPECT_EQ(record->sprite->getPositionInSheetX(), 8);
  EXPECT_EQ(text(record->spriteName), "crate");
  EXPECT_EQ(eval("objects.world.b.sprite"), "crate");
  run("setSprite('b', 'missing')");
  EXPECT_EQ(record->sprite, nullptr);
  run("createBox('c', 'crate', 5, 0, 1, 1, 1, 0, 0, true, false)");
  ASSERT_NE(game().findObject("c")->sprite, nullptr);
  EXPECT_EQ(game().findObject("c")->sprite->getPositionInSheetX(), 0);

  // setTexture takes the name of a loaded sheet and uses that sheet's image as the mask; an
  // unknown name clears the mask.
  run("setTexture('c', 'objects')");
  ASSERT_NE(game().findObject("c")->mask, nullptr);
  EXPECT_EQ(game().findObject("c")->mask, game().findObject("c")->sprite->getSheet()->getImage());
  run("setTexture('c', 'nothing')");
  EXPECT_EQ(game().findObject("c")->mask, nullptr);
}

TEST_F(ObjectsTest, WorldSettings) {
  run("setWorldScale(2.5)");
  EXPECT_EQ(eval("zoomLevel"), "1");
  frame(0.f);
  // After setWorldScale, a frame leaves the scripts' zoomLevel at 1.
  EXPECT_EQ(eval("zoomLevel"), "1");  // both zooms moved: no change reaches the script
  EXPECT_EQ(eval("checkDirectory('x')"), "false");
  // These calls are checked only for running without an error.
  run("setPhysicsSimulationScale(3) setTopLeft(1, 2) createDirectory('x')");
}

// ---- Refused arguments ---------------------------------------------------------------------------

TEST_F(ObjectsTest, BadArgumentsAreLuaErrorsThatLeaveTheWorldAsItWas) {
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false)");
  const struct {
    const char* code;
    const char* message;  // a part of the message
  } cases[] = {
      {"createBox('c', '', 0, 0, 1, 1, 1, 0, 0, 1, false)", "BOOLEAN"},
      {"createBox('c', '', '0', 0, 1, 1, 1, 0, 0, true, false)", "NUMBER"},
      {"createBox('c', '', 0, 0, 1, 1, 1, 0, 0, true)", "BOOLEAN"},
      {"createBox('c', '', 0/0, 0, 1, 1, 1, 0, 0, true, false)", "createBox: x is not a finite number"},
      {"createBox('c', '', 0, 1/0, 1, 1, 1, 0, 0, true, false)", "createBox: y is not a finite number"},
      {"createBox('c', '', 0, 0, 0, 1, 1, 0, 0, true, false)", "createBox: width must be greater than 0"},
      {"createBox('c', '', 0, 0, 1, -1, 1, 0, 0, true, false)", "createBox: height must be greater than 0"},
      {"createBox('c', '', 0, 0, 1, 1, -1, 0, 0, true, false)", "createBox: density must not be negative"},
      {"createBox('c', '', 0, 0, 1, 1, 1, 0/0, 0, true, false)", "createBox: friction is not a finite number"},
      {"createCircle('c', '', 0, 0, 0, 1, 0, 0, false)", "createCircle: radius must be greater than 0"},
      {"createCircle('c', '', 0, 0, 1, 1, 0, -1/0, false)", "createCircle: restitution is not a finite number"},
      {"clearVertices() addVertex(0, 0) addVertex(1, 0) createPolygon('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)",
       "createPolygon: the vertex list holds 2 points, a polygon needs 3 to 8"},
      {"clearVertices() for i = 0, 8 do addVertex(_G.math.cos(i), _G.math.sin(i)) end "
       "createPolygon('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)",
       "createPolygon: the vertex list holds 9 points, a polygon needs 3 to 8"},
      {"clearVertices() addVertex(0, 0) addVertex(1, 1) addVertex(2, 2) addVertex(3, 3) "
       "createPolygon('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)",
       "createPolygon: the points of c span no area"},
      {"clearVertices() addVertex(0, 0) addVertex(0.01, 0) addVertex(0, 0.01) "
       "createPolygon('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)",
       "createPolygon: the points of c span no area"},  // closer than the world merges points
      {"clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1/0) "
       "createPolygon('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)",
       "createPolygon: a vertex is not a finite number"},
      {"createJoint('j', 'a', 'nobody', 1)", "createJoint: joint j names no object nobody"},
      {"createJoint('j', 'nobody', 'b', 1)", "createJoint: joint j names no object nobody"},
      {"createJoint('j', 'a', 'a', 1)", "createJoint: joint j joins a to itself"},
      {"createJoint('j', 'a', 'b', 1, 1, 0, 0, 0)", "NUMBER"},
      {"createJoint('j', 'a', 'b', 1, 2, 0, 0/0, 0, 0)", "createJoint: an anchor is not a finite number"},
      {"createJoint('j', 'a', 'b')", "NUMBER"},
      {"getWorldPoint('nobody', 0, 0)", "getWorldPoint: no object nobody"},
      {"applyImpulse('a', 1/0, 0, 0, 0)", "applyImpulse: an argument is not a finite number"},
      {"applyForce('a', 0, 0, 0/0, 0)", "applyForce: an argument is not a finite number"},
      {"setPosition('a', 0/0, 0)", "setPosition: x is not a finite number"},
      {"setRotation('a', 1/0)", "setRotation: angle is not a finite number"},
      {"setVelocity('a', 0, 0/0)", "setVelocity: vy is not a finite number"},
      {"setAngularVelocity('a', -1/0)", "setAngularVelocity: w is not a finite number"},
  };
  // Every failing call must leave the world exactly as the two setup boxes left it. That means
  // argument checks happen before any body, joint, record or table is changed. scriptError runs
  // the failing code a second time just for the failure message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_NE(scriptError(c.code).find(c.message), std::string::npos) << scriptError(c.code);
    EXPECT_EQ(world()->GetBodyCount(), 2);
    EXPECT_EQ(world()->GetJointCount(), 0);
    EXPECT_EQ(eval("objects.world.c"), "nil");
    EXPECT_EQ(eval("objects.joints.j"), "nil");
    EXPECT_EQ(body("a")->GetPosition(), b2Vec2(0.f, 0.f));
    EXPECT_EQ(body("a")->GetLinearVelocity(), b2Vec2(0.f, 0.f));
  }
}

TEST_F(ObjectsTest, MissingWorldOrJointsTablesAreLuaErrors) {
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false)");
  run("createJoint('j', 'a', 'b', 1)");
  // With objects.joints gone, any call that would read or write a joint record fails. That
  // includes createBox('a'), because taking over 'a' would also remove j's record. None of them
  // changes the world.
  run("objects.joints = nil");
  EXPECT_NE(scriptError("createJoint('k', 'a', 'b', 1)"), "");
  EXPECT_NE(scriptError("removeObject('a')"), "");
  EXPECT_NE(scriptError("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false)"), "");  // would take j
  EXPECT_EQ(world()->GetBodyCount(), 2);
  EXPECT_EQ(world()->GetJointCount(), 1);
  EXPECT_NE(game().findObject("a"), nullptr);
  // The frame throws because the joint's anchors are published into the joint records, which are
  // now missing.
  EXPECT_THROW(frame(0.05f), lua::LuaException);  // the joint's anchors have no table to go to
  run("objects.world = 5");
  EXPECT_NE(scriptError("createBox('c', '', 0, 0, 1, 1, 1, 0, 0, true, false)"), "");
  EXPECT_EQ(world()->GetBodyCount(), 2);
}

// ---- The world is locked during the collision callbacks --------------------------------------------

TEST_F(ObjectsTest, ChangesFromACollisionCallbackAreRefusedAndTheWorldStaysWhole) {
  const char* const changes[] = {
      "createBox('new', '', 0, -5, 1, 1, 1, 0, 0, true, false)",
      "createCircle('new', '', 0, -5, 1, 1, 0, 0, false)",
      "clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1) "
      "createPolygon('new', '', 0, -5, 1, 1, 1, 0, 0, true, false)",
      "removeObject('crate')",
      "removeObject('ground')",
      "setPosition('crate', 0, -20)",
      "setRotation('crate', 1)",
      "setObjectParameter('ground', 2, 1)",
      "createJoint('j', 'crate', 'ground', 1)",
      "destroyJoint('rope')",
      "loadLevel('levels/Level1')",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    // Each change starts from a fresh world. On the first pass the removals are no-ops, because
    // unknown names are ignored.
    run("removeObject('crate') removeObject('ground') onBlock = nil hits = {}");
    run(GROUND);
    // The crate starts inside the ground, so the first step is sure to report a contact and call
    // onBlock.
    run("createBox('crate', '', 0, 9.4, 1, 1, 1, 0, 0, true, false)");  // overlapping the ground
    run("createJoint('rope', 'crate', 'ground', 2)");
    run(std::string("onBlock = function() ") + change + " end");
    // The frame must fail with "world is locked". hits holding one entry shows the callback ran
    // once, before the refusal.
    try {
      frame(1.f / 30.f);
      ADD_FAILURE() << "no error";
    } catch (const lang::Exception& e) {
      EXPECT_NE(message(e).find("world is locked"), std::string::npos) << message(e);
    }
    // After the refused change the world is whole: two bodies, no 'new' record, the rope record
    // kept, the crate's record present, and the ground still static.
    EXPECT_EQ(number("#hits"), 1.f);
    EXPECT_EQ(world()->GetBodyCount(), 2);
    EXPECT_EQ(eval("objects.world.new"), "nil");
    EXPECT_EQ(eval("objects.joints.rope.name"), "rope");
    EXPECT_NE(game().findObject("crate"), nullptr);
    EXPECT_EQ(body("ground")->GetType(), b2_staticBody);
    // The next frame steps the same world.
    run("onBlock = nil");
    // A frame without the callback steps the same bodies, and the crate stays at or above its
    // resting height.
    frame(1.f / 30.f);
    EXPECT_LT(body("crate")->GetPosition().y, 9.6f);
  }
}

// ---- Levels --------------------------------------------------------------------------------------

TEST_F(ObjectsTest, ALevelLoadLeavesNoBodyJointOrRecord) {
  run(GROUND);
  run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false) createCircle('b', '', 2, 0, 1, 1, 0, 0, true)");
  run("createJoint('j', 'a', 'b', 1) createJoint('k', 'a', 'b', 2)");
  frame(0.05f);
  // Loading the level publishes its own tables (loadedObjects.stars is 3) and leaves no body,
  // joint or render record from before.
  run("loadLevel('levels/Level1')");
  EXPECT_EQ(eval("loadedObjects.stars"), "3");
  EXPECT_EQ(world()->GetBodyCount(), 0);
  EXPECT_EQ(world()->GetJointCount(), 0);
  for (const char* name : {"ground", "a", "b"}) EXPECT_EQ(game().findObject(name), nullptr) << name;
  frame(0.05f);
  EXPECT_EQ(eval("hasAwakeObjects"), "false");
  // The names are free again; the old joint records are gone (nothing publishes to them).
  run("objects.joints = {} createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false)");
  frame(0.05f);
  EXPECT_EQ(world()->GetBodyCount(), 1);
}

}  // namespace
