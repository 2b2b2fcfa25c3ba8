// 2D drawing through the context and images: where the vertices land, what the
// batcher joins and splits, which shader draws, and the pixels that come out.

#include "GrTestSupport.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_RenderBatcher.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using gr::Context;
using gr::EGL_RenderBatcher;
using SF = gr::SurfaceFormat;

namespace {

const std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF,
                    BLACK = 0xFF000000;

class Draw2DTest : public grtest::ContextTest {
 protected:
  EGL_RenderBatcher& batcher() { return context().getBatcher(); }
  gr::RenderState2D& state() { return context().getRenderState2D(); }

  // A w x h A8R8G8B8 image whose pixel (x, y) is argb(x, y).
  template <class Colour>
  lang::Ptr<gr::Image> image(int w, int h, Colour argb) {
    lang::Ptr<gr::Image> im(context().createImage(w, h, 0, SF::SURFACE_A8R8G8B8, nullptr));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(argb(x, y));
    im->blt(0, 0, pixels.data(), w * 4, 0, w, h, SF::SURFACE_A8R8G8B8, nullptr, SF());
    return im;
  }
  lang::Ptr<gr::Image> solid(int w, int h, std::uint32_t argb) {
    return image(w, h, [argb](int, int) { return argb; });
  }
  // 8x8 of four quadrants: red, green / blue, white.
  lang::Ptr<gr::Image> quadrants() {
    return image(8, 8, [](int x, int y) { return y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE); });
  }

  std::string shaderName() { return batcher().shader() ? batcher().shader()->name().c_str() : "(none)"; }
};

::testing::AssertionResult near(const math::float3& p, float x, float y) {
  if (std::fabs(p.x - x) < 1e-5f && std::fabs(p.y - y) < 1e-5f && p.z == 0.001f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ") is not (" << x << ", " << y
                                       << ", 0.001)";
}

TEST_F(Draw2DTest, RectangleCornersBecomeTwoTrianglesInDeviceCoordinates) {
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  ASSERT_EQ(c.width(), 480);
  c.fillRect2D(0x80FF2001, 0, 0, 480, 320);
  ASSERT_EQ(batcher().vertices(), 6);
  EXPECT_EQ(batcher().type(), EGL_RenderBatcher::FILL_BATCH);
  const float corner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(batcher().positions()[i], corner[order[i]][0], corner[order[i]][1])) << i;
  ASSERT_NE(batcher().colors(), nullptr);
  const math::float4& colour = batcher().colors()[5];
  EXPECT_EQ(colour.x, 255.f);
  EXPECT_EQ(colour.y, 32.f);
  EXPECT_EQ(colour.z, 1.f);
  EXPECT_EQ(colour.w, 128.f);
  EXPECT_EQ(batcher().textureCoordinates(), nullptr);

  // Every part of the state at once: turned by 90 degrees about the pivot, moved and
  // scaled. The corner (0, 0) of a 40 x 20 rectangle at (100, 50) with its pivot at
  // (20, 10) turns to (30, -10) from the rectangle's origin, moves by (5, 7) and is
  // then scaled by (2, 0.5).
  c.present();
  state().rotation = {0, 1, -1, 0};
  state().pivot = math::float2(20, 10);
  state().translation = math::float2(5, 7);
  state().scale = math::float2(2, .5f);
  c.fillRect2D(RED, 100, 50, 40, 20);
  ASSERT_EQ(batcher().vertices(), 6);
  EXPECT_TRUE(near(batcher().positions()[0], (135 * 2) / 240.f - 1, 1 - (47 * .5f) / 160.f));
  // (40, 20) turns to (10, 30).
  EXPECT_TRUE(near(batcher().positions()[5], (115 * 2) / 240.f - 1, 1 - (87 * .5f) / 160.f));
}

TEST_F(Draw2DTest, DrawsWhollyOffScreenAreDropped) {
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  // Dropped when beyond the right or top edge, or on it, or wholly beyond the left or
  // bottom edge: a rectangle that ends on the left or bottom edge is still queued.
  struct Case {
    int x, y, w, h;
    bool queued;
  } cases[] = {
      {480, 0, 20, 20, false}, {470, 0, 20, 20, true}, {-21, 0, 20, 20, false}, {-20, 0, 20, 20, true},
      {0, 321, 5, 5, false},   {0, 320, 5, 5, true},   {0, -5, 5, 5, false},    {0, -5, 5, 6, true},
      {100, 100, 0, 0, true},
  };
  for (const Case& k : cases) {
    c.fillRect2D(RED, k.x, k.y, k.w, k.h);
    EXPECT_EQ(batcher().vertices(), k.queued ? 6 : 0) << k.x << ", " << k.y;
    c.present();
  }
  // A rectangle across the edge is queued whole.
  c.fillRect2D(RED, 470, 0, 20, 20);
  EXPECT_NEAR(batcher().positions()[1].x, 490 * 2 / 480.f - 1, 1e-5);
  c.present();

  // Lines are dropped the same way, and a line of no length draws nothing at all.
  c.drawLine2D(RED, 500, 10, 600, 10, 1);
  c.drawLine2D(RED, 10, 10, 10, 10, 1);
  EXPECT_EQ(batcher().vertices(), 0);
}

TEST_F(Draw2DTest, LineWidthFollowsTheScaleAcrossTheLine) {
  gr::EGL_Context& c = context();
  state().scale = math::float2(2, 1);
  struct Case {
    int x1, y1, width, expected;
  } cases[] = {
      {60, 10, 3, 3},  // horizontal: the vertical scale
      {10, 60, 3, 6},  // vertical: the horizontal scale
      {60, 60, 3, 4},  // 45 degrees: 3 * 1.5, truncated
      {60, 10, 0, 1},  // never below one pixel
  };
  for (const Case& k : cases) {
    c.drawLine2D(RED, 10, 10, k.x1, k.y1, k.width);
    EXPECT_EQ(batcher().type(), EGL_RenderBatcher::LINE_BATCH);
    EXPECT_EQ(batcher().lineWidth(), k.expected) << k.x1 << ", " << k.y1;
    EXPECT_EQ(batcher().vertices(), 2);
    c.present();
  }
  state().scale = math::float2(.25f, .25f);
  c.drawLine2D(RED, 10, 10, 60, 10, 2);
  EXPECT_EQ(batcher().lineWidth(), 1);
}

TEST_F(Draw2DTest, ShaderFollowsTheAlphaOfColourAndState) {
  gr::EGL_Context& c = context();
  c.fillRect2D(0x80FF0000, 0, 0, 10, 10);
  EXPECT_EQ(shaderName(), "sprite-alphaplain");
  c.present();
  c.fillRect2D(RED, 0, 0, 10, 10);
  EXPECT_EQ(shaderName(), "sprite-plain");
  c.present();
  state().alpha = .5f;
  c.drawLine2D(RED, 0, 0, 10, 10, 1);
  EXPECT_EQ(shaderName(), "sprite-alphaplain");
  c.present();
  state().alpha = 1;
  lang::Ptr<gr::Image> opaque(c.createImage(4, 4, 0, SF::SURFACE_R5G6B5, nullptr));
  lang::Ptr<gr::Image> translucent(c.createImage(4, 4, 0, SF::SURFACE_A8R8G8B8, nullptr));
  opaque->draw(&c, 0, 0, 0, 0, 4, 4);
  EXPECT_EQ(shaderName(), "sprite");
  translucent->draw(&c, 0, 0, 0, 0, 4, 4);
  EXPECT_EQ(shaderName(), "sprite-alpha");
  EXPECT_EQ(translucent->getShader(), batcher().shader());
}

// Counts of the frame: draw calls of primitives, image quads and image batches.
struct Counts {
  int primitives, images, imageFlushes;
};

TEST_F(Draw2DTest, WhatJoinsABatchAndWhatSplitsIt) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> a(solid(4, 4, RED)), b(solid(4, 4, GREEN));
  struct Case {
    const char* what;
    void (*draw)(gr::EGL_Context& c, gr::Image* a, gr::Image* b);
    Counts expected;
  } cases[] = {
      {"two fills", [](gr::EGL_Context& c, gr::Image*, gr::Image*) {
         c.fillRect2D(RED, 0, 0, 10, 10);
         c.fillRect2D(GREEN, 20, 0, 10, 10);
         EXPECT_EQ(c.getBatcher().vertices(), 12);
       }, {1, 0, 0}},
      {"fill, line, fill", [](gr::EGL_Context& c, gr::Image*, gr::Image*) {
         c.fillRect2D(RED, 0, 0, 10, 10);
         c.drawLine2D(RED, 0, 0, 10, 10, 1);
         c.fillRect2D(RED, 0, 0, 10, 10);
       }, {3, 0, 0}},
      {"lines of two widths", [](gr::EGL_Context& c, gr::Image*, gr::Image*) {
         c.drawLine2D(RED, 0, 5, 10, 5, 1);
         c.drawLine2D(RED, 0, 5, 10, 5, 2);
       }, {2, 0, 0}},
      {"opaque fill, then a translucent one", [](gr::EGL_Context& c, gr::Image*, gr::Image*) {
         c.fillRect2D(RED, 0, 0, 10, 10);
         c.fillRect2D(0x80FF0000, 0, 0, 10, 10);
       }, {2, 0, 0}},
      {"image A three times, moved between", [](gr::EGL_Context& c, gr::Image* a, gr::Image*) {
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         c.getRenderState2D().translation = math::float2(10, 0);
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         c.getRenderState2D().rotation = {0, 1, -1, 0};
         c.getRenderState2D().scale = math::float2(2, 2);
         a->draw(&c, 0, 0, 0, 0, 4, 4);
       }, {1, 3, 1}},
      {"images A, B, A", [](gr::EGL_Context& c, gr::Image* a, gr::Image* b) {
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         b->draw(&c, 0, 0, 0, 0, 4, 4);
         a->draw(&c, 0, 0, 0, 0, 4, 4);
       }, {3, 3, 3}},
      {"a new clip rectangle", [](gr::EGL_Context& c, gr::Image* a, gr::Image*) {
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         c.getRenderState2D().clip = gr::Rect(0, 0, 100, 100);
         a->draw(&c, 0, 0, 0, 0, 4, 4);
       }, {2, 2, 2}},
      {"a new alpha", [](gr::EGL_Context& c, gr::Image* a, gr::Image*) {
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         c.getRenderState2D().alpha = .5f;
         a->draw(&c, 0, 0, 0, 0, 4, 4);
       }, {2, 2, 2}},
      {"a batch key", [](gr::EGL_Context& c, gr::Image* a, gr::Image*) {
         a->draw(&c, 0, 0, 0, 0, 4, 4);
         c.getRenderState2D().batchValue2 = 6;
         a->draw(&c, 0, 0, 0, 0, 4, 4);
       }, {2, 2, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.setRenderState2D(gr::RenderState2D());
    c.statistics().reset();
    k.draw(c, a, b);
    c.present();
    const Context::Statistics& s = c.statistics();
    EXPECT_EQ(s.renderedPrimitives, k.expected.primitives);
    EXPECT_EQ(s.renderedImages, k.expected.images);
    EXPECT_EQ(s.renderedImageFlushes, k.expected.imageFlushes);
  }
}

TEST_F(Draw2DTest, ImageTextureCoordinates) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> odd(c.createImage(60, 30, 0, SF::SURFACE_R5G6B5, nullptr));
  EXPECT_EQ(odd->getTexture()->width(), 64);
  EXPECT_EQ(odd->getTexture()->height(), 32);
  odd->draw(&c, 0, 0, 0, 0, 60, 30);
  ASSERT_EQ(batcher().vertices(), 6);
  ASSERT_NE(batcher().textureCoordinates(), nullptr);
  const math::float2& bottomRight = batcher().textureCoordinates()[5];
  EXPECT_EQ(bottomRight.x, 60 / 64.f);
  EXPECT_EQ(bottomRight.y, 30 / 32.f);
  odd->draw(&c, 0, 0, 16, 8, 8, 4);
  const math::float2& topLeft = batcher().textureCoordinates()[6];
  EXPECT_EQ(topLeft.x, 16 / 64.f);
  EXPECT_EQ(topLeft.y, 8 / 32.f);
  EXPECT_EQ(batcher().textureCoordinates()[11].x, 24 / 64.f);
  EXPECT_EQ(batcher().image(), odd.ptr());
}

TEST_F(Draw2DTest, TexturizedRectangleRepeatsTheTextureInScreenPixels) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> tile(c.createImage(64, 64, 0, SF::SURFACE_R5G6B5, nullptr));
  c.texturizeRect2D(tile, math::float4(64, 64, 0, 0), 32, 16, 64, 64);
  ASSERT_EQ(batcher().vertices(), 6);
  ASSERT_NE(batcher().textureCoordinates(), nullptr);
  EXPECT_EQ(batcher().textureCoordinates()[0].x, .5f);
  EXPECT_EQ(batcher().textureCoordinates()[0].y, .25f);
  EXPECT_EQ(batcher().textureCoordinates()[5].x, 1.5f);
  EXPECT_EQ(batcher().textureCoordinates()[5].y, 1.25f);
  c.present();

  // Nothing of no area, and nothing for a repetition of no size.
  c.texturizeRect2D(tile, math::float4(64, 64, 0, 0), 0, 0, 0, 10);
  c.texturizeRect2D(tile, math::float4(0, 64, 0, 0), 0, 0, 10, 10);
  c.texturizeRect2D(tile, math::float4(64, 0, 0, 0), 0, 0, 10, 10);
  c.texturizeRect2D(nullptr, math::float4(64, 64, 0, 0), 0, 0, 10, 10);
  EXPECT_EQ(batcher().vertices(), 0);

  // Pixels: a 2x1 image of red and green repeated every 64 pixels, so each texel spans
  // 32; shifted by half a repetition in the second row.
  lang::Ptr<gr::Image> pair(image(2, 1, [](int x, int) { return x == 0 ? RED : GREEN; }));
  c.clear(BLACK, true, false, false);
  c.texturizeRect2D(pair, math::float4(64, 64, 0, 0), 0, 0, 320, 20);
  c.texturizeRect2D(pair, math::float4(64, 64, 32, 0), 0, 20, 320, 20);
  // The repetition is in pixels before the scale: scaled by 2, it spans 128.
  state().scale = math::float2(2, 2);
  c.texturizeRect2D(pair, math::float4(64, 64, 0, 0), 0, 20, 160, 10);
  c.present();
  for (int x : {16, 80, 144}) {
    EXPECT_TRUE(screen().pixelIs(x, 10, RED)) << x;
    EXPECT_TRUE(screen().pixelIs(x + 32, 10, GREEN)) << x;
    EXPECT_TRUE(screen().pixelIs(x, 30, GREEN)) << x;
  }
  for (int x : {32, 160}) {
    EXPECT_TRUE(screen().pixelIs(x, 50, RED)) << x;
    EXPECT_TRUE(screen().pixelIs(x + 64, 50, GREEN)) << x;
  }
}

TEST_F(Draw2DTest, FilledRectanglesUnderRotationScalePivotClipAndAlpha) {
  gr::EGL_Context& c = context();
  c.clear(BLUE, true, false, false);

  // A 40 x 20 rectangle at (100, 100) turned by 90 degrees about its centre stands
  // upright: x 110 to 130, y 90 to 130.
  state().rotation = {0, 1, -1, 0};
  state().pivot = math::float2(20, 10);
  c.fillRect2D(RED, 100, 100, 40, 20);
  c.setRenderState2D(gr::RenderState2D());
  // Scaled by 2: (10, 200) to (20, 210) covers (20, 400) to (40, 420).
  state().scale = math::float2(2, 2);
  c.fillRect2D(GREEN, 10, 200, 10, 10);
  c.setRenderState2D(gr::RenderState2D());
  // Clipped to (200, 0) to (250, 50).
  state().clip = gr::Rect(200, 0, 250, 50);
  c.fillRect2D(WHITE, 150, 0, 150, 100);
  c.setRenderState2D(gr::RenderState2D());
  // An opaque fill, then a translucent one, each drawn as it is.
  c.fillRect2D(GREEN, 0, 300, 50, 50);
  c.fillRect2D(0x80FF0000, 100, 300, 50, 50);
  c.present();

  EXPECT_TRUE(screen().regionIs(111, 91, 18, 38, RED));
  EXPECT_TRUE(screen().pixelIs(105, 110, BLUE));
  EXPECT_TRUE(screen().pixelIs(135, 110, BLUE));
  EXPECT_TRUE(screen().regionIs(21, 401, 18, 18, GREEN));
  EXPECT_TRUE(screen().pixelIs(15, 405, BLUE));
  EXPECT_TRUE(screen().regionIs(200, 0, 50, 50, WHITE));
  EXPECT_TRUE(screen().pixelIs(199, 10, BLUE));
  EXPECT_TRUE(screen().pixelIs(251, 10, BLUE));
  EXPECT_TRUE(screen().pixelIs(220, 51, BLUE));
  EXPECT_TRUE(screen().regionIs(0, 300, 50, 50, GREEN));
  EXPECT_TRUE(screen().regionIs(100, 300, 50, 50, 0xFF80007F));

  // A clear afterwards covers the whole screen, whatever clip the last batch had.
  state().clip = gr::Rect(0, 0, 10, 10);
  c.fillRect2D(WHITE, 0, 0, 10, 10);
  c.present();
  c.clear(RED, true, false, false);
  c.present();
  EXPECT_TRUE(screen().regionIs(0, 0, 320, 480, RED));
}

TEST_F(Draw2DTest, Lines) {
  gr::EGL_Context& c = context();
  c.clear(BLACK, true, false, false);
  c.drawLine2D(RED, 10, 200, 100, 200, 3);
  c.drawLine2D(GREEN, 200, 10, 200, 100, 3);
  state().rotation = {0, 1, -1, 0};  // a horizontal line turned upright
  c.drawLine2D(WHITE, 250, 50, 300, 50, 3);
  c.present();
  for (int y : {199, 200}) EXPECT_TRUE(screen().pixelIs(50, y, RED)) << y;
  EXPECT_TRUE(screen().pixelIs(50, 203, BLACK));
  EXPECT_TRUE(screen().pixelIs(105, 200, BLACK));
  for (int x : {199, 200}) EXPECT_TRUE(screen().pixelIs(x, 50, GREEN)) << x;
  EXPECT_TRUE(screen().pixelIs(203, 50, BLACK));
  for (int x : {249, 250}) EXPECT_TRUE(screen().pixelIs(x, 75, WHITE)) << x;
  EXPECT_TRUE(screen().pixelIs(275, 50, BLACK));
}

TEST_F(Draw2DTest, ImagesUnderScaleRotationPivotClipAndAlpha) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> q(quadrants());
  // Premultiplied half-transparent red, as "sprite-alpha" blends.
  lang::Ptr<gr::Image> glass(solid(8, 8, 0x80800000));
  c.clear(BLUE, true, false, false);

  // Scaled by 4: (10, 10) becomes (40, 40); each quadrant is 16 pixels wide.
  state().scale = math::float2(4, 4);
  q->draw(&c, 10, 10, 0, 0, 8, 8);
  // Turned by 90 degrees about its centre: red goes to the top right.
  state().rotation = {0, 1, -1, 0};
  state().pivot = math::float2(4, 4);
  q->draw(&c, 30, 10, 0, 0, 8, 8);
  c.setRenderState2D(gr::RenderState2D());
  // A part of the image (its green quadrant), clipped to its left half.
  state().clip = gr::Rect(200, 40, 202, 44);
  q->draw(&c, 200, 40, 4, 0, 4, 4);
  c.setRenderState2D(gr::RenderState2D());
  // Translucent over the blue, the state's alpha not applied to images.
  state().alpha = .25f;
  glass->draw(&c, 250, 40, 0, 0, 8, 8);
  c.present();

  EXPECT_TRUE(screen().pixelIs(48, 48, RED));
  EXPECT_TRUE(screen().pixelIs(64, 48, GREEN));
  EXPECT_TRUE(screen().pixelIs(48, 64, BLUE));
  EXPECT_TRUE(screen().pixelIs(64, 64, WHITE));
  EXPECT_TRUE(screen().pixelIs(36, 48, BLUE));

  EXPECT_TRUE(screen().pixelIs(120 + 8, 40 + 8, BLUE));
  EXPECT_TRUE(screen().pixelIs(120 + 24, 40 + 8, RED));
  EXPECT_TRUE(screen().pixelIs(120 + 24, 40 + 24, GREEN));
  EXPECT_TRUE(screen().pixelIs(120 + 8, 40 + 24, WHITE));

  EXPECT_TRUE(screen().regionIs(200, 40, 2, 4, GREEN));
  EXPECT_TRUE(screen().pixelIs(202, 41, BLUE));

  EXPECT_TRUE(screen().regionIs(251, 41, 6, 6, 0xFF80007F));
}

TEST_F(Draw2DTest, ImagesInALandscapeOrientation) {
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  lang::Ptr<gr::Image> q(quadrants());
  c.clear(BLACK, true, false, false);
  state().scale = math::float2(4, 4);
  q->draw(&c, 0, 0, 0, 0, 8, 8);
  c.present();
  // The orientation's top-left corner is the display's top-right; its x runs down
  // the display.
  EXPECT_TRUE(screen().pixelIs(320 - 8, 8, RED));
  EXPECT_TRUE(screen().pixelIs(320 - 8, 24, GREEN));
  EXPECT_TRUE(screen().pixelIs(320 - 24, 8, BLUE));
  EXPECT_TRUE(screen().pixelIs(320 - 24, 24, WHITE));
}

TEST_F(Draw2DTest, DestroyingAnImageDrawsWhatIsQueued) {
  gr::EGL_Context& c = context();
  c.clear(BLACK, true, false, false);
  c.statistics().reset();
  {
    lang::Ptr<gr::Image> red(solid(4, 4, RED));
    red->draw(&c, 10, 10, 0, 0, 4, 4);
    red->draw(&c, 20, 10, 0, 0, 4, 4);
  }
  EXPECT_EQ(c.statistics().renderedImageFlushes, 1);
  EXPECT_EQ(batcher().vertices(), 0);
  EXPECT_EQ(batcher().image(), nullptr);
  c.present();
  EXPECT_TRUE(screen().regionIs(10, 10, 4, 4, RED));
  EXPECT_TRUE(screen().regionIs(20, 10, 4, 4, RED));
}

TEST_F(Draw2DTest, LargeBatchesGrowWithoutLimit) {
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> dot(solid(1, 1, GREEN));
  c.clear(BLACK, true, false, false);
  c.statistics().reset();
  for (int i = 0; i < 20000; ++i) dot->draw(&c, float(i % 200), float(i / 200), 0, 0, 1, 1);
  EXPECT_EQ(batcher().vertices(), 120000);
  c.present();
  EXPECT_EQ(c.statistics().renderedImageFlushes, 1);
  EXPECT_TRUE(screen().regionIs(0, 0, 200, 100, GREEN));
  EXPECT_TRUE(screen().pixelIs(200, 50, BLACK));
}

}  // namespace
