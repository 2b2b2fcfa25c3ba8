// Particles through "particles.addParticles": the count limits, what one particle draws
// from a seeded generator, motion, removal, animation frames, definitions kept for the
// run, refused definitions, drawing (captured vertices) and sheets released while
// particles live.
#include "DrawTestSupport.h"

#include <Particles.h>

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <lang/Math.h>
#include <math/RandomUtil.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace drawtest;
using gamecore::text;

namespace {

// An effect entry of particleTable.particles with every key; fields overrides some.
std::string effect(const std::string& fields = "") {
  // Each range has equal ends, so a dust particle's velocity, spin and scale are fixed, and only
  // its position, angle and sprite choice vary. Any extra fields are appended after the defaults.
  return "{gravityX = 0, gravityY = 0, minVel = 0, maxVel = 0, minAngleVel = 0, maxAngleVel = 0,"
         " minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1, lifeTime = 10,"
         " sheet = 'fx', sprites = {'a', 'b', 'c', 'd'}" +
         (fields.empty() ? std::string() : ", " + fields) + "}";
}

// Every test starts with a running game, a sheet "fx" of four 8 x 8 sprites in red, green, blue
// and white, and the effect "dust".
class ParticlesTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    startGame();
    // Four 8 x 8 sprites with their pivot in the middle, one colour each.
    sheet("fx",
          {"", {{"a", 0, 0, 8, 8, 4, 4}, {"b", 8, 0, 8, 8, 4, 4}, {"c", 16, 0, 8, 8, 4, 4}, {"d", 24, 0, 8, 8, 4, 4}}},
          bands(32, 8, 8, {RED, GREEN, BLUE, WHITE}));
    runScript("particleTable = {particles = {dust = " + effect() + "}}");
  }
  Particles& particles() { return *game().getParticles(); }
  int live() { return particles().particles().size(); }
  // The trailing arguments place the particle. Their default puts it at y = -100, above the ground
  // line at 0, so an update doesn't remove it.
  void add(const std::string& name, const std::string& count, const std::string& rest = "-100, -100, 0, 0, 0") {
    runScript("_G.particles.addParticles('" + name + "', " + count + ", " + rest + ")");
  }
};

// The cases show the rule. A count is halved when live plus count passes 40: 30 + 10 = 40 keeps
// 10, but 31 + 10 gives 5, and 0 + 50 gives 25. The result is then capped at 125 minus the live
// count: 124 live plus a halved 5 gives 1. Fractions go up (0.5 makes 1, 2.5 makes 3). Negative
// and NaN counts make none, and an infinite or huge count fills up to 125.
TEST_F(ParticlesTest, CountsAreHalvedAboveFortyAndCappedAt125) {
  const struct {
    int live;
    const char* count;
    int made;
  } cases[] = {
      {0, "50", 25},  {120, "10", 5}, {124, "10", 1}, {125, "10", 0}, {0, "0.5", 1},   {30, "10", 10},
      {31, "10", 5},  {0, "2.5", 3},  {0, "-3", 0},   {0, "0/0", 0},  {0, "1/0", 125}, {0, "1e9", 125},
  };
  for (const auto& k : cases) {
    particles().clearAll();
    // Single adds build the starting population, and the ASSERT checks that each of them made
    // exactly one.
    for (int i = 0; i < k.live; ++i) add("dust", "1");
    ASSERT_EQ(live(), k.live);
    add("dust", k.count);
    EXPECT_EQ(live() - k.live, k.made) << k.live << " live, count " << k.count;
  }
}

// Reseeding std::srand with the same value and calling RandomUtil::random in the same order
// replays the spawner. The order of the calls below is the order the spawner draws its values: x
// offset, y offset, vx, vy, angle, spin, begin scale, end scale, sprite.
TEST_F(ParticlesTest, EachParticleDrawsItsValuesInOrderFromTheGenerator) {
  runScript(
      "particleTable.particles.spray = {gravityX = 1, gravityY = 2, minVel = -10, maxVel = 30, minAngleVel = 1,"
      " maxAngleVel = 3, minScaleBegin = 0.5, maxScaleBegin = 1.5, minScaleEnd = 2, maxScaleEnd = 4,"
      " lifeTime = 1.5, sheet = 'fx', sprites = {'a', 'b', 'c', 'd'}}");
  std::srand(1234);
  add("spray", "2", "50, -60, 40, 20, 0.3");
  ASSERT_EQ(live(), 2);

  std::srand(1234);
  for (int i = 0; i < 2; ++i) {
    const ParticleData& p = particles().particles()[i];
    // The offsets span the 40 x 20 area around (50, -60) and are turned by the given angle, 0.3.
    const double ox = (double(math::RandomUtil::random()) - 0.5) * 40.0;
    const double oy = (double(math::RandomUtil::random()) - 0.5) * 20.0;
    const double c = std::cos(0.3), s = std::sin(0.3);
    EXPECT_FLOAT_EQ(p.x, float(50.0 + ox * c - oy * s));
    EXPECT_FLOAT_EQ(p.y, float(-60.0 + ox * s + oy * c));
    // vx and vy both come from the single minVel..maxVel range, -10 to 30.
    EXPECT_FLOAT_EQ(p.vx, -10.f + 40.f * math::RandomUtil::random());
    EXPECT_FLOAT_EQ(p.vy, -10.f + 40.f * math::RandomUtil::random());
    EXPECT_FLOAT_EQ(p.angle, math::RandomUtil::random() * lang::Math::PI * 2.f);
    EXPECT_FLOAT_EQ(p.angleVel, 1.f + 2.f * math::RandomUtil::random());
    EXPECT_FLOAT_EQ(p.scaleBegin, 0.5f + 1.f * math::RandomUtil::random());
    EXPECT_FLOAT_EQ(p.scale, p.scaleBegin);
    EXPECT_FLOAT_EQ(p.scaleEnd, 2.f + 2.f * math::RandomUtil::random());
    const int index = int(math::RandomUtil::random() * 4.f);
    EXPECT_EQ(text(p.spriteName), std::string(1, char('a' + index)));
    EXPECT_EQ(text(p.effectName), "spray");
    EXPECT_EQ(p.age, 0.f);
    EXPECT_EQ(p.lifeTime, 1.5f);
    EXPECT_EQ(p.frame, 1);
    EXPECT_FALSE(p.animated);
  }
}

// Worked step with dt = 0.5: the velocity gains gravity first (vx = 10 + 2·0.5 = 11, vy = 10 +
// 4·0.5 = 12), then the position moves by the new velocity (x = 11·0.5 = 5.5, y = -100 + 12·0.5 =
// -94). The scale goes from 1 toward 3 by age/lifeTime = 0.25, giving 1.5.
TEST_F(ParticlesTest, UpdateMovesUnderGravityAndScalesOverTheLifeTime) {
  runScript(
      "particleTable.particles.fall = {gravityX = 2, gravityY = 4, minVel = 10, maxVel = 10, minAngleVel = 2,"
      " maxAngleVel = 2, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 3, maxScaleEnd = 3, lifeTime = 2,"
      " sheet = 'fx', sprites = {'a'}}");
  add("fall", "1", "0, -100, 0, 0, 0");
  const float angle = particles().particles()[0].angle;
  particles().update(0.5f);
  const ParticleData& p = particles().particles()[0];
  EXPECT_FLOAT_EQ(p.vx, 11.f);
  EXPECT_FLOAT_EQ(p.vy, 12.f);
  EXPECT_FLOAT_EQ(p.x, 5.5f);  // with the new velocity
  EXPECT_FLOAT_EQ(p.y, -94.f);
  EXPECT_FLOAT_EQ(p.angle, angle + 1.f);
  EXPECT_FLOAT_EQ(p.scale, 1.5f);
  EXPECT_FLOAT_EQ(p.age, 0.5f);
}

// Positive y is below the ground. The removal test uses the position at the start of an update,
// and a particle lives while its age is not above lifeTime.
TEST_F(ParticlesTest, ParticlesGoWhenTheirLifeEndsOrWhenTheyBeganAFrameBelowTheGround) {
  runScript(
      "particleTable.particles.drop = {gravityX = 0, gravityY = 10, minVel = 0, maxVel = 0, minAngleVel = 0,"
      " maxAngleVel = 0, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1, lifeTime = 1,"
      " sheet = 'fx', sprites = {'a'}}");
  add("dust", "1", "0, 1, 0, 0, 0");     // below the ground line: gone in the next update
  // With gravity 10 this particle moves at 5 after 0.5 s, reaching y = -0.5 + 2.5 = 2. It survives
  // this update and goes in the next.
  add("drop", "1", "0, -0.5, 0, 0, 0");  // crosses it during the first update
  add("drop", "1", "0, -1000, 0, 0, 0"); // lives its whole second
  ASSERT_EQ(live(), 3);
  particles().update(0.5f);
  ASSERT_EQ(live(), 2);
  // The survivors keep their order: index 0 is now the particle that crossed the ground.
  EXPECT_GT(particles().particles()[0].y, 0.f);
  particles().update(0.5f);  // age 1: not over yet
  ASSERT_EQ(live(), 1);
  EXPECT_LT(particles().particles()[0].y, 0.f);
  particles().update(0.01f);
  EXPECT_EQ(live(), 0);
}

// Four sprites over a 2 s life: the first sprite still shows at age 0.5 and the second from 0.75,
// so each frame runs up to and including its end. Frames count from 1, and the sprite is looked up
// in the particle's own sheet.
TEST_F(ParticlesTest, AnAnimatedEffectRunsThroughItsSpritesOnceOverTheLifeTime) {
  runScript("particleTable.particles.anim = " + effect("lifeTime = 2, animation = 'lifeTime'"));
  add("anim", "3", "0, -100, 10, 10, 0");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text(particles().particles()[i].spriteName), "a");
  const char* frames[] = {"a", "a", "b", "b", "c", "c", "d", "d"};  // after 0.25, 0.5, ... 2 s
  for (const char* expected : frames) {
    particles().update(0.25f);
    ASSERT_EQ(live(), 3);
    for (int i = 0; i < 3; ++i) {
      const ParticleData& p = particles().particles()[i];
      EXPECT_EQ(text(p.spriteName), expected) << "age " << p.age;
      EXPECT_EQ(p.frame, p.spriteName.charAt(0) - 'a' + 1);
      EXPECT_EQ(p.sprite.ptr(), p.sheet->getSprite(p.spriteName));
    }
  }
  // At age 2.25 every particle is past its 2 s life, so all three go.
  particles().update(0.25f);
  EXPECT_EQ(live(), 0);

  // Only the string "lifeTime" animates.
  runScript("particleTable.particles.num = " + effect("animation = 5"));
  runScript("particleTable.particles.other = " + effect("animation = 'age'"));
  add("num", "1");
  add("other", "1");
  EXPECT_FALSE(particles().particles()[0].animated);
  EXPECT_FALSE(particles().particles()[1].animated);
}

// The first add reads the dust definition and stores it. Later edits to particleTable change
// nothing, even an emptied sprite list, and neither does a level load, which only empties the
// particles.
TEST_F(ParticlesTest, ADefinitionIsReadOnceAndKeptAcrossLevels) {
  add("dust", "1");
  runScript("particleTable.particles.dust.lifeTime = 99 particleTable.particles.dust.sprites = {}");
  add("dust", "1");
  EXPECT_EQ(particles().particles()[1].lifeTime, 10.f);
  runScript("loadLevel('levels/Level1')");  // reloads particleTable and empties the particles
  EXPECT_EQ(live(), 0);
  add("dust", "1");
  EXPECT_EQ(particles().particles()[0].lifeTime, 10.f);
}

// Each refused definition names its effect in the error and creates no particle. The shared call
// asks for 3 particles at (0, -10).
TEST_F(ParticlesTest, DefinitionsThatCannotWorkAreRefusedWithTheirName) {
  const struct {
    const char* name;
    std::string entry;
    const char* message;
  } cases[] = {
      {"empty", "{}", "Tried to get value gravityX from table, but type was NIL instead of NUMBER"},
      {"absent", "nil", "Tried to get value absent from table, but type was NIL instead of TABLE"},
      {"nosprites", effect("sprites = {}"), "Particle effect nosprites has no sprites"},
      {"numbers", effect("sprites = {1, 2}"), "Tried to get value 1 from table, but type was NUMBER instead of STRING"},
      {"noname", effect("sheet = 7"), "Tried to get value sheet from table, but type was NUMBER instead of STRING"},
      {"dead", effect("lifeTime = 0"), "Particle effect dead has the life time 0; it must be above 0"},
      {"nan", effect("lifeTime = 0/0"), "Particle effect nan has the life time"},
      {"flat", effect("maxScaleEnd = 0"), "Particle effect flat has a scale of 0"},
      {"unloaded", effect("sheet = 'nosheet'"), "Particle effect unloaded: sprite sheet nosheet is not loaded"},
      {"lacking", effect("sprites = {'a', 'zz'}"), "Particle effect lacking: sprite zz is not in sheet fx"},
  };
  for (const auto& k : cases) {
    runScript(std::string("particleTable.particles.") + k.name + " = " + k.entry);
    const std::string error = scriptError(std::string("_G.particles.addParticles('") + k.name + "', 3, 0, -10, 0, 0, 0)");
    EXPECT_NE(error.find(k.message), std::string::npos) << k.name << ": " << error;
    EXPECT_EQ(live(), 0) << k.name;
  }
  // A definition is stored only when it was whole: mended entries work now.
  runScript("particleTable.particles.dead = " + effect());
  add("dead", "2");
  EXPECT_EQ(live(), 2);
  // One that was whole is kept even though its sheet is missing: loading the sheet is
  // what makes it work.
  runScript("particleTable.particles.unloaded = " + effect());
  EXPECT_NE(scriptError("_G.particles.addParticles('unloaded', 1, 0, 0, 0, 0, 0)").find("nosheet is not loaded"),
            std::string::npos);
  // Without the table itself.
  runScript("particleTable = nil");
  EXPECT_NE(scriptError("_G.particles.addParticles('new', 1, 0, 0, 0, 0, 0)")
                .find("Tried to get value particleTable from table, but type was NIL instead of TABLE"),
            std::string::npos);
  // Strict arguments.
  EXPECT_NE(scriptError("_G.particles.addParticles('dust', '1', 0, 0, 0, 0, 0)").find("NUMBER"), std::string::npos);
  EXPECT_EQ(live(), 2);
}

// srand(99) fixes the particle's angle. Each corner of the 8 x 8 sprite is checked against any
// captured vertex within 1e-4, so the order of the vertices doesn't matter.
TEST_F(ParticlesTest, DrawingPlacesEachSpriteByItsAngleScaleAndPivot) {
  runScript("particleTable.particles.big = " + effect("minScaleBegin = 2, maxScaleBegin = 2, sprites = {'b'}"));
  std::srand(99);
  add("big", "1", "100, 240, 0, 0, 0");  // drawn before any update could remove it
  const ParticleData& p = particles().particles()[0];
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  runScript("drawParticlesNative()");
  flush();
  const Captured got = capture(ctx(), gr::Primitive::PRIM_TRIANGLES, imageBatchFormat());
  ASSERT_FALSE(got.positions.empty());
  // Screen = worldScale * (p - topLeft) + worldScale * scale * R (corner - pivot), with
  // the camera at rest: 8 x 8 sprite, pivot (4, 4), scale 2.
  const float corners[4][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
  for (const auto& k : corners) {
    const float u = k[0] - 4.f, v = k[1] - 4.f;
    const float sx = p.x + 2.f * (u * c - v * s), sy = p.y + 2.f * (u * s + v * c);
    // Screen pixels map to the 320 x 480 device square, with y flipped.
    const float nx = sx * 2.f / 320.f - 1.f, ny = 1.f - sy * 2.f / 480.f;
    bool found = false;
    for (const math::float4& q : got.positions) found = found || (std::fabs(q.x - nx) < 1e-4f && std::fabs(q.y - ny) < 1e-4f);
    EXPECT_TRUE(found) << "corner " << k[0] << ", " << k[1];
  }
  // The render state is not restored after drawing: scale, rotation and pivot keep the values of
  // the last particle drawn.
  const gr::RenderState2D& rs = ctx().getRenderState2D();  // left as the particle set it
  EXPECT_FLOAT_EQ(rs.scale.x, 2.f);
  EXPECT_FLOAT_EQ(rs.rotation.xy, s);
  EXPECT_FLOAT_EQ(rs.pivot.x, 4.f);
}

// After the registry releases "fx", both particles still draw through their own references to the
// sheet. The green one sits at y = 200, below the ground, so the next update removes it.
TEST_F(ParticlesTest, ParticlesKeepTheirSheetWhenTheRegistryReleasesIt) {
  runScript("particleTable.particles.anim = " + effect("lifeTime = 2, animation = 'lifeTime'"));
  runScript("particleTable.particles.green = " + effect("sprites = {'b'}"));
  add("anim", "1", "100, -100, 0, 0, 0");
  add("green", "1", "100, 200, 0, 0, 0");  // on screen until the next update
  runScript("_G.res.releaseSpriteSheet('images/fx.sheet')");
  clearTo(BLACK);
  runScript("drawParticlesNative()");
  flush();
  EXPECT_TRUE(screen().pixelIs(100, 200, GREEN));
  // Age 1.9 of 2 s falls in the fourth frame, so the anim particle shows 'd', found through the
  // sheet it still holds.
  particles().update(1.9f);  // the last frame, through the particle's own sheet
  ASSERT_EQ(live(), 1);
  EXPECT_EQ(text(particles().particles()[0].spriteName), "d");
  // A new effect on the released sheet is refused.
  EXPECT_NE(scriptError("_G.particles.addParticles('anim', 1, 0, 0, 0, 0, 0)").find("is not loaded"),
            std::string::npos);
}

// With lifeTime 2 and the scale going from 1 to -1, the scale at age 1 is 1 + (-2)·0.5 = exactly
// 0. The draw that follows must not throw.
TEST_F(ParticlesTest, AnEffectWhoseScaleCrossesZeroSkipsTheInstantItIsZero) {
  runScript("particleTable.particles.flip = " + effect("minScaleEnd = -1, maxScaleEnd = -1, lifeTime = 2"));
  add("flip", "1", "100, -100, 0, 0, 0");
  particles().update(1.f);  // half way from 1 to -1
  EXPECT_EQ(particles().particles()[0].scale, 0.f);
  runScript("drawParticlesNative()");
  flush();
}

}  // namespace
