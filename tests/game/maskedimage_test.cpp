// MaskedImage on the headless screen: the vertices it batches (device positions, mask
// and sheet coordinates) as a table of the formulas, culling, runs for other images,
// the two textures combined on screen, and images held while they wait.
#include "DrawTestSupport.h"

#include "support/TempFolder.h"
#include "zu3d/gr/GrTestSupport.h"

#include <MaskedImage.h>

#include <game/Anchor.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace drawtest;

namespace {

// The layout the captured vertices are decoded with: a three-float position, then the mask
// coordinates (read back as texcoords0), then the sheet coordinates (texcoords1). It has to match
// what MaskedImage writes, or every value read back is shifted.
gr::VertexFormat maskedFormat() {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::FLOAT3);
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  return format;
}

// Each test writes its PNGs into its own temporary folder, which lives as long as the fixture;
// image() then loads them through the context like any game image.
class MaskedImageTest : public grtest::ContextTest {
 protected:
  // Writes the file before it loads it. The returned pointer is raw, and the caller wraps it in
  // lang::Ptr to hold it.
  gr::Image* image(const std::string& name, const zutest::ImageFile& file) {
    zutest::writePng(dir / name, file);
    return context().createImage((dir / name).c_str());
  }
  zutest::TempFolder dir;
};

// The values expected at one corner of a quad, in the order the captured vertex stores them.
struct Corner {
  float x, y;      // device coordinates
  float mu, mv;    // mask
  float su, sv;    // sheet
};

// Worked numbers for "at the origin": the 64 x 32 sprite on the 320 x 480 screen spans device x
// from -1 to -1 + 2·64/320 = -0.6 and y from 1 down to 1 - 64/480. The 128-pixel mask gives u =
// 64/128 = 0.5 and v = 32/128 = 0.25. The 256 x 64 sheet gives su = 64/256 = 0.25 and sv = 32/64 =
// 0.5.
TEST_F(MaskedImageTest, QuadsFollowTheRenderStateAndAddressTheMaskByWorldPosition) {
  gr::EGL_Context& c = context();  // 320 x 480
  lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(128, 128, RED)));
  lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(256, 64, GREEN))));
  game::Sprite* plain = sheet->createSprite("plain", 0, 0, 64, 32, 0, 0);
  game::Sprite* pivoted = sheet->createSprite("pivoted", 64, 16, 32, 16, 16, 8);

  struct Case {
    const char* what;
    float angle, tx, ty, scale;
    game::Sprite* sprite;
    float x, y;
    // In "turned", the centre (160, 240) maps to device (0, 0). The sprite's right edge, 64 pixels
    // along x, turns to 64 pixels down, so y = -64/240. Its bottom edge turns to 32 pixels left: x
    // = 128, which is device -0.2 and mask u = 128/128 = 1. In "camera and pivot", the corner
    // (-16, -8) from the pivot is doubled by scale 2 on screen, but the mask reads the unscaled
    // world point (100 - 16)/128 = 84/128.
    Corner c1, c2, c3, c4;  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {"at the origin", 0, 0, 0, 1, plain, 0, 0,
       {-1, 1, 0, 0, 0, 0}, {-0.6f, 1, 0.5f, 0, 0.25f, 0},
       {-1, 1 - 64.f / 480, 0, 0.25f, 0, 0.5f}, {-0.6f, 1 - 64.f / 480, 0.5f, 0.25f, 0.25f, 0.5f}},
      // A quarter turn: an offset (dx, dy) turns to (-dy, dx).
      {"turned", float(M_PI / 2), 0, 0, 1, plain, 160, 240,
       {0, 0, 1.25f, 1.875f, 0, 0}, {0, -64.f / 240, 1.25f, 2.375f, 0.25f, 0},
       {-0.2f, 0, 1.f, 1.875f, 0, 0.5f}, {-0.2f, -64.f / 240, 1.f, 2.375f, 0.25f, 0.5f}},
      // The camera moves and scales the quad, not the mask; the pivot is the origin.
      {"camera and pivot", 0, -100, -50, 2, pivoted, 100, 50,
       {-1 + 4 * -16.f / 320, 1 - 4 * -8.f / 480, 84.f / 128, 42.f / 128, 0.25f, 0.25f},
       {-1 + 4 * 16.f / 320, 1 - 4 * -8.f / 480, 116.f / 128, 42.f / 128, 0.375f, 0.25f},
       {-1 + 4 * -16.f / 320, 1 - 4 * 8.f / 480, 84.f / 128, 58.f / 128, 0.25f, 0.5f},
       {-1 + 4 * 16.f / 320, 1 - 4 * 8.f / 480, 116.f / 128, 58.f / 128, 0.375f, 0.5f}},
  };
  for (const Case& k : cases) {
    MaskedImage batch(&c);
    gr::RenderState2D& rs = c.getRenderState2D();
    // Each case starts from a default render state, so the rotation, translation or scale of the
    // previous case can't leak into this one.
    rs = gr::RenderState2D();
    rs.rotation = {std::cos(k.angle), std::sin(k.angle), -std::sin(k.angle), std::cos(k.angle)};
    rs.translation = math::float2(k.tx, k.ty);
    rs.scale = math::float2(k.scale, k.scale);
    // The pivot comes from the sprite: (0, 0) for plain and (16, 8) for pivoted, which puts the
    // pivoted sprite's centre at (x, y).
    rs.pivot = math::float2(float(k.sprite->getPivotX()), float(k.sprite->getPivotY()));
    batch.add(k.x, k.y, mask, k.sprite);
    // One quad is two triangles of three vertices. render() must then empty the batch, as the next
    // line checks.
    ASSERT_EQ(batch.vertexCount(), 6) << k.what;
    batch.render();
    EXPECT_EQ(batch.vertexCount(), 0) << k.what;

    const Captured got = capture(c, gr::Primitive::PRIM_TRIANGLES, maskedFormat());
    ASSERT_EQ(got.positions.size(), 6u) << k.what;
    // The two triangles share the diagonal from C2 to C3, so C2 and C3 appear twice each.
    const Corner* order[6] = {&k.c1, &k.c2, &k.c3, &k.c3, &k.c2, &k.c4};  // (C1, C2, C3), (C3, C2, C4)
    for (int i = 0; i < 6; ++i) {
      const Corner& e = *order[i];
      const float eps = 1e-5f;
      EXPECT_NEAR(got.positions[size_t(i)].x, e.x, eps) << k.what << " vertex " << i;
      EXPECT_NEAR(got.positions[size_t(i)].y, e.y, eps) << k.what << " vertex " << i;
      // Every vertex is written at the same depth, 0.001.
      EXPECT_NEAR(got.positions[size_t(i)].z, 0.001f, eps) << k.what << " vertex " << i;
      EXPECT_NEAR(got.texcoords0[size_t(i)].x, e.mu, eps) << k.what << " vertex " << i;
      EXPECT_NEAR(got.texcoords0[size_t(i)].y, e.mv, eps) << k.what << " vertex " << i;
      EXPECT_NEAR(got.texcoords1[size_t(i)].x, e.su, eps) << k.what << " vertex " << i;
      EXPECT_NEAR(got.texcoords1[size_t(i)].y, e.sv, eps) << k.what << " vertex " << i;
    }
  }
}

// The expected u for vertex 0 is x·mw/96², so it falls back to 30/96 when the texture is exactly
// as wide as the image. Vertex 5 is the bottom-right corner, at x = 30 + 10 = 40.
TEST_F(MaskedImageTest, AMaskWhoseTextureIsLargerThanItsImageIsScaledByBoth) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(96, 80, RED)));
  lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(64, 64, GREEN))));
  game::Sprite* sprite = sheet->createSprite("s", 0, 0, 10, 10, 0, 0);
  // Read from the texture rather than the image, because the test's point is that the two sizes
  // can differ.
  const float mw = float(mask->getTexture()->width()), mh = float(mask->getTexture()->height());
  c.getRenderState2D() = gr::RenderState2D();
  MaskedImage batch(&c);
  batch.add(30, 40, mask, sprite);
  batch.render();
  const Captured got = capture(c, gr::Primitive::PRIM_TRIANGLES, maskedFormat());
  ASSERT_EQ(got.positions.size(), 6u);
  EXPECT_NEAR(got.texcoords0[0].x, 30 * mw / (96.f * 96.f), 1e-6f);
  EXPECT_NEAR(got.texcoords0[0].y, 40 * mh / (80.f * 80.f), 1e-6f);
  EXPECT_NEAR(got.texcoords0[5].x, 40 * mw / (96.f * 96.f), 1e-6f);
}

TEST_F(MaskedImageTest, QuadsWhollyBeyondAnEdgeAreDropped) {
  gr::EGL_Context& c = context();  // 320 x 480
  lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(64, 64, RED)));
  lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(64, 64, GREEN))));
  game::Sprite* sprite = sheet->createSprite("s", 0, 0, 64, 32, 0, 0);
  c.getRenderState2D() = gr::RenderState2D();
  const struct {
    float x, y;
    bool kept;
  } cases[] = {
      {-100, 0, false},  // largest x below -1
      {-64, 0, true},    // its right edge on the left edge of the screen
      {-32, 0, true},    // overlapping
      {319, 0, true},
      {320, 0, false},   // smallest x at 1
      {0, -32, false},   // its bottom edge on the top edge: smallest y is 1
      {0, -31, true},
      {0, 480, true},    // its top edge on the bottom edge: largest y is -1
      {0, 481, false},
  };
  // A new batch for each case, so vertexCount() shows only this case's quad: 6 when it is kept, 0
  // when it is culled.
  for (const auto& k : cases) {
    MaskedImage batch(&c);
    batch.add(k.x, k.y, mask, sprite);
    EXPECT_EQ(batch.vertexCount(), k.kept ? 6 : 0) << k.x << ", " << k.y;
  }
  // Nothing to draw without a mask or a sprite.
  MaskedImage batch(&c);
  // A null mask or a null sprite adds nothing; neither call fails.
  batch.add(0, 0, nullptr, sprite);
  batch.add(0, 0, mask, nullptr);
  EXPECT_EQ(batch.vertexCount(), 0);
}

// The recorder starts after the batch is built, so it counts only the GL calls made by render().
// An empty batch must make none.
TEST_F(MaskedImageTest, AnEmptyBatchTouchesNothing) {
  gr::EGL_Context& c = context();
  MaskedImage batch(&c);
  platform::GLRecorder recorder;
  batch.render();
  EXPECT_EQ(recorder.total(), 0u);
}

// The sprite's alpha decides where anything is drawn, and the mask decides the colour. So the left
// 32 pixels come out red, and the background stays blue where the sprite is transparent.
TEST_F(MaskedImageTest, TheMaskGivesTheColourAndTheSpriteTheShape) {
  gr::EGL_Context& c = context();
  c.clear(BLUE, true, false, false);
  lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(64, 64, RED)));
  // The sprite: opaque on its left half, transparent on its right.
  lang::Ptr<game::SpriteSheet> sheet(
      new game::SpriteSheet(image("sheet.png", bands(64, 32, 32, {GREEN, 0x0000FF00}))));
  game::Sprite* sprite = sheet->createSprite("s", 0, 0, 64, 32, 0, 0);
  c.getRenderState2D() = gr::RenderState2D();
  MaskedImage batch(&c);
  batch.add(100, 100, mask, sprite);
  batch.render();
  EXPECT_TRUE(screen().regionIs(100, 100, 32, 32, RED));
  EXPECT_TRUE(screen().regionIs(132, 100, 32, 32, BLUE));
  // One pixel left of the quad, and one pixel below it (100 + 32 = 132), are untouched.
  EXPECT_TRUE(screen().pixelIs(99, 110, BLUE));
  EXPECT_TRUE(screen().pixelIs(110, 132, BLUE));
}

// Four quads whose masks go red, red, yellow, red. Neighbouring quads with the same image share
// one draw, so the batch issues three glDrawArrays calls for its 24 vertices, not four.
TEST_F(MaskedImageTest, QuadsWithOtherImagesAreDrawnEachWithTheirOwn) {
  gr::EGL_Context& c = context();
  c.clear(BLACK, true, false, false);
  lang::Ptr<gr::Image> red(image("red.png", zutest::solidImage(64, 64, RED)));
  lang::Ptr<gr::Image> yellow(image("yellow.png", zutest::solidImage(64, 64, YELLOW)));
  lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(16, 16, WHITE))));
  game::Sprite* sprite = sheet->createSprite("s", 0, 0, 16, 16, 0, 0);
  c.getRenderState2D() = gr::RenderState2D();
  MaskedImage batch(&c);
  batch.add(10, 10, red, sprite);
  batch.add(30, 10, red, sprite);
  batch.add(50, 10, yellow, sprite);
  batch.add(70, 10, red, sprite);
  EXPECT_EQ(batch.vertexCount(), 24);
  platform::GLRecorder recorder(platform::GLRecorder::Counts);
  batch.render();
  EXPECT_EQ(recorder.count(platform::GLEntry::glDrawArrays), 3u);  // red, yellow, red
  EXPECT_TRUE(screen().regionIs(10, 10, 16, 16, RED));
  EXPECT_TRUE(screen().regionIs(30, 10, 16, 16, RED));
  EXPECT_TRUE(screen().regionIs(50, 10, 16, 16, YELLOW));
  EXPECT_TRUE(screen().regionIs(70, 10, 16, 16, RED));
}

// The pixels that differ from black, as their bounding box {left, top, right, bottom}
// on the portrait read-back.
std::vector<int> litBox(const zutest::HeadlessGL& screen) {
  // Minimums start huge and maximums at -1, so the first lit pixel sets all four edges. If nothing
  // is lit, box[2] stays -1.
  std::vector<int> box = {1 << 30, 1 << 30, -1, -1};
  const std::vector<zutest::Rgba> pixels = screen.pixels(0, 0, screen.width(), screen.height());
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) {
      const zutest::Rgba p = pixels[size_t(y * screen.width() + x)];
      // A pixel counts as unlit when all three channels are below 16, so faint filtering at the
      // edges doesn't widen the box.
      if (p.r < 16 && p.g < 16 && p.b < 16) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  return box;
}

// In landscape, the lit box of the masked quad must match, within one pixel per edge, the box of
// the same sprite drawn at its pivot by the sheet. Both use the same turned, scaled and moved
// render state.
TEST_F(MaskedImageTest, InLandscapeAQuadLandsWhereTheBatcherPutsTheSameSprite) {
  gr::EGL_Context& c = context(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(64, 64, RED)));
  lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(64, 64, GREEN))));
  game::Sprite* sprite = sheet->createSprite("s", 0, 0, 24, 12, 4, 2);
  gr::RenderState2D& rs = c.getRenderState2D();
  rs = gr::RenderState2D();
  rs.translation = math::float2(-10, -20);
  rs.scale = math::float2(2, 2);
  rs.rotation = {std::cos(0.3f), std::sin(0.3f), -std::sin(0.3f), std::cos(0.3f)};
  rs.pivot = math::float2(4, 2);

  c.clear(BLACK, true, false, false);
  sheet->drawSprite(&c, sprite, 100, 60, game::Anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT));
  // The batcher is flushed so its pixels are on screen before they are read back.
  c.getBatcher().flush();
  const std::vector<int> drawn = litBox(screen());

  c.clear(BLACK, true, false, false);
  MaskedImage batch(&c);
  batch.add(100, 60, mask, sprite);
  batch.render();
  const std::vector<int> masked = litBox(screen());
  // Guards against a vacuous pass: if the sprite drew nothing, two empty boxes would compare
  // equal.
  ASSERT_GE(drawn[2], 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(masked[size_t(i)], drawn[size_t(i)], 1) << "edge " << i;
}

// Every lang::Ptr to the mask and sheet ends with the block. The cyan region drawn afterwards
// shows that the batch holds its own references until render().
TEST_F(MaskedImageTest, TheBatchHoldsItsImagesUntilItIsDrawn) {
  gr::EGL_Context& c = context();
  c.clear(BLACK, true, false, false);
  MaskedImage batch(&c);
  c.getRenderState2D() = gr::RenderState2D();
  {
    lang::Ptr<gr::Image> mask(image("mask.png", zutest::solidImage(64, 64, CYAN)));
    lang::Ptr<game::SpriteSheet> sheet(new game::SpriteSheet(image("sheet.png", zutest::solidImage(16, 16, WHITE))));
    batch.add(40, 40, mask, sheet->createSprite("s", 0, 0, 16, 16, 0, 0));
  }  // the sheet, its sprite and the mask are released by everyone else here
  batch.render();
  EXPECT_TRUE(screen().regionIs(40, 40, 16, 16, CYAN));
}

}  // namespace
