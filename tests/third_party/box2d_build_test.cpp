// The Box2D build the game depends on: the tuned tolerances of its common header, and
// the heap memory of its settings header.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstring>
#include <vector>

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

// The library's heap memory comes from the settings header's allocator: blocks in
// classes of powers of two, a block given back handed out again for the next request of
// its class, so a world whose step outgrows its stack allocator does not take fresh
// memory at every step. (Each test keeps to sizes of its own: blocks kept by another
// test in the same process must not be what it sees.)
TEST(Box2DBuild, BlocksGivenBackServeTheNextRequestOfTheirClass) {
  const int32 step = 200 * 1024;  // a step's array, in the class of 256 KB
  void* a = b2Alloc(step);
  ASSERT_NE(a, nullptr);
  std::memset(a, 1, size_t(step));
  b2Free(a);
  // The next steps, their arrays a little larger or smaller: the same class.
  void* b = b2Alloc(step + 50 * 1024);
  EXPECT_EQ(b, a);
  std::memset(b, 2, size_t(step) + 50 * 1024);
  b2Free(b);
  void* c = b2Alloc(step - 60 * 1024);
  EXPECT_EQ(c, a);
  b2Free(c);
  // A request of another class does not take it; the block stays for its own class.
  void* quarter = b2Alloc(step / 4);
  EXPECT_NE(quarter, a);
  void* d = b2Alloc(256 * 1024);
  EXPECT_EQ(d, a) << "the whole class fits";
  b2Free(quarter);
  b2Free(d);
  // Small blocks have classes too; nothing at all is a block of the smallest.
  void* small = b2Alloc(100);
  b2Free(small);
  EXPECT_EQ(b2Alloc(120), small);
  b2Free(small);
  void* none = b2Alloc(0);
  EXPECT_NE(none, nullptr);
  b2Free(none);
  b2Free(nullptr);
}

TEST(Box2DBuild, AFewBlocksOfAClassAreKept) {
  // Six blocks of one class given back: the first four are kept and come back last
  // given, first taken; the other two went back to the C library.
  const int32 size = 3 * 1024 * 1024;
  std::vector<void*> blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back(b2Alloc(size));
  for (void* p : blocks) b2Free(p);
  for (int i = 3; i >= 0; --i) {
    void* p = b2Alloc(size);
    EXPECT_EQ(p, blocks[size_t(i)]) << i;
    std::memset(p, 3, size_t(size));
  }
  for (int i = 0; i < 4; ++i) b2Free(blocks[size_t(i)]);
}

TEST(Box2DBuild, APileLargerThanTheStackAllocatorSettles) {
  // 600 boxes in one pile: their contact solver needs far more than the world's 100 KB
  // stack at every step, and takes it from the kept blocks after the first.
  b2World world(b2Vec2(0.0f, 20.0f));
  b2BodyDef groundDef;
  groundDef.position.Set(0.0f, 10.5f);
  b2PolygonShape groundBox;
  groundBox.SetAsBox(200.0f, 0.5f);
  world.CreateBody(&groundDef)->CreateFixture(&groundBox, 0.0f);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  for (int i = 0; i < 600; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(float(i % 20) * 1.05f - 10.0f, 9.0f - float(i / 20) * 1.05f);
    world.CreateBody(&def)->CreateFixture(&box, 1.0f);
  }
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 30.0f, 10, 10);
  EXPECT_GT(world.GetContactCount(), 1000);
  // No box fell through the ground or flew off.
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_dynamicBody) continue;
    EXPECT_LT(b->GetPosition().y, 10.0f);
    EXPECT_GT(b->GetPosition().y, -30.0f);
  }
}
