// The Box2D build the game depends on: the tuned tolerances of its common header, and
// the heap memory of its settings header.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

TEST(Box2DBuild, TolerancesArePatched) {
  EXPECT_FLOAT_EQ(0.05f, b2_linearSlop);
  EXPECT_FLOAT_EQ(0.1f, b2_linearSleepTolerance);
  EXPECT_FLOAT_EQ(0.25f, b2_timeToSleep);
  EXPECT_FLOAT_EQ(1.0f, b2_lengthUnitsPerMeter);
}

TEST(Box2DBuild, ABodyFallsAndSleepsOnTheGround) {
  b2World world(b2Vec2(0.0f, 20.0f));
  b2BodyDef groundDef;
  groundDef.position.Set(0.0f, 10.0f);
  b2Body* ground = world.CreateBody(&groundDef);
  b2PolygonShape groundBox;
  groundBox.SetAsBox(50.0f, 1.0f);
  ground->CreateFixture(&groundBox, 0.0f);

  b2BodyDef boxDef;
  boxDef.type = b2_dynamicBody;
  boxDef.position.Set(0.0f, 0.0f);
  b2Body* box = world.CreateBody(&boxDef);
  b2PolygonShape shape;
  shape.SetAsBox(1.0f, 1.0f);
  box->CreateFixture(&shape, 1.0f);

  for (int i = 0; i < 300 && box->IsAwake(); ++i) world.Step(1.0f / 30.0f, 10, 10);
  EXPECT_FALSE(box->IsAwake());
  // The two polygon skins (b2_polygonRadius each) keep the box that far above the ground.
  EXPECT_NEAR(8.0f - 2 * b2_polygonRadius, box->GetPosition().y, b2_linearSlop);
}

namespace {

// The ground, and `count` boxes of 1 x 1 in rows of 20 just above it: once they settle,
// every box rests on another or on the ground, all in one island.
void addPile(b2World& world, int count) {
  b2BodyDef groundDef;
  groundDef.position.Set(0.0f, 10.5f);
  b2PolygonShape groundBox;
  groundBox.SetAsBox(200.0f, 0.5f);
  world.CreateBody(&groundDef)->CreateFixture(&groundBox, 0.0f);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  for (int i = 0; i < count; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(float(i % 20) * 1.05f - 10.0f, 9.0f - float(i / 20) * 1.05f);
    world.CreateBody(&def)->CreateFixture(&box, 1.0f);
  }
}

}  // namespace

TEST(Box2DBuild, APileLargerThanTheStackAllocatorSettles) {
  // 600 boxes in one pile: their contact solver needs far more than the world's 100 KB
  // stack at every step, and takes it from the settings header's heap memory.
  b2World world(b2Vec2(0.0f, 20.0f));
  addPile(world, 600);
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 30.0f, 10, 10);
  EXPECT_GT(world.GetContactCount(), 1000);
  // No box fell through the ground or flew off.
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_dynamicBody) continue;
    EXPECT_LT(b->GetPosition().y, 10.0f);
    EXPECT_GT(b->GetPosition().y, -30.0f);
  }
}

// What the settings header's heap memory is for: a world whose steps outgrow its stack
// allocator asks it for their arrays at every step and gives them back before the step
// ends. Once the first steps are over (the contacts made, a block of each size the
// steps use given back), steady steps take nothing more from the C library. The pile
// settles first, then is woken and kept awake, so that every step solves all of it.
TEST(Box2DBuild, SteadyStepsOfAPileTakeNoMemoryFromTheCLibrary) {
  b2World world(b2Vec2(0.0f, 20.0f));
  addPile(world, 300);
  auto anyAwake = [&world] {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
      if (b->IsAwake()) return true;
    return false;
  };
  for (int i = 0; i < 3000 && anyAwake(); ++i) world.Step(1.0f / 30.0f, 10, 10);
  ASSERT_FALSE(anyAwake()) << "the pile never settled";
  world.SetAllowSleeping(false);  // wakes every body
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f, 10, 10);

  const int steps = 120;
  const b2HeapTraffic before = b2HeapTraffic_Reuse();
  for (int i = 0; i < steps; ++i) world.Step(1.0f / 30.0f, 10, 10);
  const b2HeapTraffic after = b2HeapTraffic_Reuse();
  EXPECT_GE(after.requests - before.requests, steps) << "the steps never outgrew the stack allocator";
  EXPECT_EQ(after.mallocs - before.mallocs, 0);
  EXPECT_EQ(after.frees - before.frees, 0);
}

// Nothing at all is still a block, and nothing to give back is no error.
TEST(Box2DBuild, AnEmptyRequestGetsABlockAndNullIsGivenBackHarmlessly) {
  void* none = b2Alloc(0);
  EXPECT_NE(none, nullptr);
  b2Free(none);
  b2Free(nullptr);
}
