// The Box2D build the game depends on: the tuned tolerances of its common header.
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
