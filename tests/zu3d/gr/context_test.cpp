// The rendering interface and the OpenGL ES context over a headless screen: creation,
// orientation, viewport and clip mapping, projection, clearing, presenting and the
// reuse of dynamic primitives.

#include "GrTestSupport.h"

#include <gr/ContextObject.h>
#include <gr/GraphicsException.h>
#include <gr/Rect.h>
#include <gr/RenderState2D.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_State.h>
#include <lang/Format.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

using gr::Context;
using gr::Rect;
using platform::GLEntry;
using platform::GLRecorder;

namespace {

// --------------------------------------------------------------------------------
// Plain values

TEST(GrValues, RectConstructorsAndEquality) {
  // A default Rect is all zeros, and the two-argument form is a width and height from the origin.
  EXPECT_EQ(Rect(), Rect(0, 0, 0, 0));
  EXPECT_EQ(Rect(5, 7), Rect(0, 0, 5, 7));
  // The arguments are left, top, right and bottom, so the width is 3-1 and the height is 4-2.
  const Rect r(1, 2, 3, 4);
  EXPECT_EQ(r.width(), 2);
  EXPECT_EQ(r.height(), 2);
  EXPECT_NE(r, Rect(1, 2, 3, 5)) << "differing only in bottom";
  Rect s;
  s.setLeft(1);
  s.setTop(2);
  s.setRight(3);
  s.setBottom(4);
  EXPECT_EQ(s, r);
}

TEST(GrValues, RenderState2DDefaults) {
  const gr::RenderState2D s;
  // A default 2D state clips to ±32000, an identity rotation, and full alpha.
  EXPECT_EQ(s.clip, Rect(-32000, -32000, 32000, 32000));
  EXPECT_EQ(s.rotation.xx, 1.f);
  EXPECT_EQ(s.rotation.xy, 0.f);
  EXPECT_EQ(s.rotation.yx, 0.f);
  EXPECT_EQ(s.rotation.yy, 1.f);
  EXPECT_EQ(s.translation.x, 0.f);
  EXPECT_EQ(s.scale.y, 1.f);
  EXPECT_EQ(s.pivot.x, 0.f);
  EXPECT_TRUE(s.batchFlag1);
  EXPECT_EQ(s.batchValue1, 1);
  EXPECT_EQ(s.batchValue2, 5);
  EXPECT_FALSE(s.batchFlag2);
  EXPECT_EQ(s.batchValue3, 0);
  EXPECT_EQ(s.batchFactor, 0.f);
  EXPECT_EQ(s.alpha, 1.f);
}

TEST(GrValues, StatisticsResetClearsAllCounters) {
  Context::Statistics stats;
  // Treats the statistics as eleven consecutive ints starting at renderedFrames.
  int* counters = &stats.renderedFrames;
  for (int i = 0; i < 11; ++i) counters[i] = i + 1;
  stats.reset();
  for (int i = 0; i < 11; ++i) EXPECT_EQ(counters[i], 0) << "counter " << i;
}

TEST(GrValues, ParameterNames) {
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::NONE), "NONE");
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::PROJTM), "PROJTM");
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::TIME), "TIME");
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::LIGHTP0), "LIGHTP0");
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::LIGHTC7), "LIGHTC7");
  // A parameter index past the named ones gives an empty string.
  EXPECT_STREQ(gr::Shader::toString(gr::Shader::ParamType(26)), "");
}

// A resource that logs its locks.
class LockLog : public gr::ContextObject {
 public:
  // The class id only identifies the object to the base; the log string belongs to the test.
  explicit LockLog(std::string* log) : ContextObject(CLASSID_PALETTE), m_log(log) {}
  ~LockLog() override { *m_log += "deleted;"; }
  void lock(LockType type) override { *m_log += "lock " + std::to_string(type) + ";"; }
  void unlock() override { *m_log += "unlock;"; }

 private:
  std::string* m_log;
};

TEST(GrValues, LockGuardLocksHoldsAndReleases) {
  std::string log;
  {
    // LOCK_WRITE appears in the log as its enum value 2.
    gr::ContextObject::Lock lock(new LockLog(&log), gr::ContextObject::LOCK_WRITE);
    EXPECT_EQ(log, "lock 2;");
  }
  EXPECT_EQ(log, "lock 2;unlock;deleted;") << "the guard held the only reference";
  { gr::ContextObject::Lock nothing(nullptr, gr::ContextObject::LOCK_WRITE); }
  EXPECT_EQ(gr::ContextObject(gr::ContextObject::CLASSID_IMAGE).locked(), gr::ContextObject::LOCK_READWRITE);
}

// --------------------------------------------------------------------------------
// Creation and orientation

class EGLContextTest : public grtest::ContextTest {};

TEST_F(EGLContextTest, CreationInLandscapeSwapsTheSizeAndViewportStaysPortraitInGL) {
  GLRecorder rec;
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  // Landscape swaps the reported size to 480 x 320, while GL keeps the portrait viewport of 320 x
  // 480.
  EXPECT_EQ(c.width(), 480);
  EXPECT_EQ(c.height(), 320);
  EXPECT_EQ(c.viewport(), Rect(0, 0, 480, 320));
  const GLint expected[4] = {0, 0, 320, 480};
  GLint viewport[4];
  platform::gl.glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], expected[i]);
  EXPECT_EQ(rec.count(GLEntry::glViewport), 1u) << "the orientation's viewport equals the portrait one in GL";
  EXPECT_EQ(grtest::glInteger(GL_FRONT_FACE), GL_CW);
  EXPECT_TRUE(grtest::glEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(c.platform(), 1);
  EXPECT_TRUE(c.ready());
  EXPECT_EQ(c.surfaceFormat().type(), gr::SurfaceFormat::SURFACE_R5G6B5);
  EXPECT_EQ(c.statistics().renderedPrimitives, 0);
}

TEST_F(EGLContextTest, NullPresentCallbackIsRejected) {
  try {
    // A null present callback must fail with a GraphicsException naming it.
    lang::Ptr<Context> c(gr::EGL_createContext(320, 480, Context::ORIENTATION_PORTRAIT, nullptr));
    FAIL() << "created without a present callback";
  } catch (const gr::GraphicsException& e) {
    EXPECT_NE(zutest::message(e).find("present callback"), std::string::npos) << zutest::message(e);
  }
}

TEST_F(EGLContextTest, TransformPointToScreenPerOrientation) {
  struct Case {
    Context::OrientationType orientation;
    int x, y;
  } cases[] = {
      {Context::ORIENTATION_PORTRAIT, 10, 20},
      {Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, 20, 310},
      {Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, 310, 460},
      {Context::ORIENTATION_LANDSCAPE_HOME_LEFT, 460, 10},
  };
  gr::EGL_Context& c = context();
  for (const Case& k : cases) {
    c.setOrientation(k.orientation);
    // (10, 20) in each orientation: home right gives (20, 320-10) = (20, 310); upside down gives
    // (320-10, 480-20) = (310, 460); home left gives (480-20, 10) = (460, 10).
    int x = 10, y = 20;
    c.transformPointToScreen(x, y);
    EXPECT_EQ(x, k.x) << "orientation " << k.orientation;
    EXPECT_EQ(y, k.y) << "orientation " << k.orientation;
  }
}

// The rectangle {10, 20, 110, 70} of each orientation on the 320 x 480 display: the
// GL box (x, y from the bottom, width, height) of the viewport and of the scissor.
TEST_F(EGLContextTest, RectanglesAreRotatedOntoTheDisplay) {
  struct Case {
    Context::OrientationType orientation;
    const char* viewport;
    const char* scissor;
  } cases[] = {
      {Context::ORIENTATION_PORTRAIT, "glViewport(10, 410, 100, 50)", "glScissor(10, 410, 100, 50)"},
      {Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, "glViewport(250, 370, 50, 100)", "glScissor(250, 370, 50, 100)"},
      {Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, "glViewport(210, 20, 100, 50)", "glScissor(210, 20, 100, 50)"},
      {Context::ORIENTATION_LANDSCAPE_HOME_LEFT, "glViewport(20, 10, 50, 100)", "glScissor(20, 10, 50, 100)"},
  };
  gr::EGL_Context& c = context();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orientation);
    c.setOrientation(k.orientation);
    GLRecorder rec;
    // In portrait, GL's y counts from the bottom: 480-70 = 410, with width 110-10 = 100 and height
    // 70-20 = 50.
    c.setViewport(Rect(10, 20, 110, 70));
    // The repeated rectangle is filtered out before it reaches GL.
    c.setViewport(Rect(10, 20, 110, 70));
    c.setClipRect(Rect(10, 20, 110, 70));
    ASSERT_EQ(rec.callsTo(GLEntry::glViewport).size(), 1u) << "the same rectangle twice reaches GL once";
    EXPECT_EQ(rec.callsTo(GLEntry::glViewport)[0].toString(), k.viewport);
    ASSERT_EQ(rec.callsTo(GLEntry::glScissor).size(), 1u);
    EXPECT_EQ(rec.callsTo(GLEntry::glScissor)[0].toString(), k.scissor);
    EXPECT_EQ(c.viewport(), Rect(10, 20, 110, 70));
  }
}

TEST_F(EGLContextTest, UnchangedOrientationOrSizeDoesNothing) {
  gr::EGL_Context& c = context(Context::ORIENTATION_PORTRAIT_UPSIDEDOWN);
  c.setViewport(Rect(1, 2, 3, 4));
  GLRecorder rec;
  c.setOrientation(Context::ORIENTATION_PORTRAIT_UPSIDEDOWN);
  // The same orientation and the same size cost no GL calls and keep the viewport that was set.
  c.reset(320, 480);
  EXPECT_EQ(rec.total(), 0u);
  EXPECT_EQ(c.viewport(), Rect(1, 2, 3, 4));

  // A new size resets the viewport to the whole new area.
  c.reset(200, 100);
  EXPECT_EQ(c.width(), 200);
  EXPECT_EQ(c.viewport(), Rect(0, 0, 200, 100));
  ASSERT_EQ(rec.callsTo(GLEntry::glViewport).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glViewport)[0].toString(), "glViewport(0, 0, 200, 100)");
}

// A frame cleared in each orientation, then the whole screen filled in another colour
// under a clip rectangle at the orientation's top-left corner: it shows up at the
// display corner the orientation turns there.
TEST_F(EGLContextTest, ClearedFrameAndClipCornerInEachOrientation) {
  struct Case {
    Context::OrientationType orientation;
    int x, y, w, h;  // where the corner lands on the portrait display
  } cases[] = {
      {Context::ORIENTATION_PORTRAIT, 0, 0, 40, 20},
      {Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, 300, 0, 20, 40},
      {Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, 280, 460, 40, 20},
      {Context::ORIENTATION_LANDSCAPE_HOME_LEFT, 0, 440, 20, 40},
  };
  gr::EGL_Context& c = context();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orientation);
    c.setOrientation(k.orientation);
    // Not limited by the clip rectangle the last frame's batch left in GL.
    c.clear(0xFF0000FF, true, false, false);
    EXPECT_TRUE(screen().regionIs(0, 0, 320, 480, 0xFF0000FF));

    // The clip is set on the 2D render state, and fillRect2D over the full orientation size is cut
    // down to it.
    c.getRenderState2D().clip = Rect(0, 0, 40, 20);
    c.fillRect2D(0xFFFF0000, 0, 0, c.width(), c.height());
    c.present();
    EXPECT_TRUE(screen().regionIs(k.x, k.y, k.w, k.h, 0xFFFF0000));
    EXPECT_TRUE(screen().pixelIs(160, 240, 0xFF0000FF));
    // Just outside the corner on both inner sides.
    EXPECT_TRUE(screen().pixelIs(k.x == 0 ? k.w : k.x - 1, k.y + 1, 0xFF0000FF));
    EXPECT_TRUE(screen().pixelIs(k.x + 1, k.y == 0 ? k.h : k.y - 1, 0xFF0000FF));
  }
  // One present per orientation, counted through the callback.
  EXPECT_EQ(sm_presents, 4);
}

// The same corner drawn as geometry through the orthographic projection: the
// rotation matrices turn the orientation's frame onto the display.
TEST_F(EGLContextTest, ProjectionTurnsDrawingInEachOrientation) {
  struct Case {
    Context::OrientationType orientation;
    int x, y, w, h;
  } cases[] = {
      {Context::ORIENTATION_PORTRAIT, 0, 0, 40, 20},
      {Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, 300, 0, 20, 40},
      {Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, 280, 460, 40, 20},
      {Context::ORIENTATION_LANDSCAPE_HOME_LEFT, 0, 440, 20, 40},
  };
  gr::EGL_Context& c = context();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orientation);
    c.setOrientation(k.orientation);
    c.clear(0xFF000000, true, false, false);
    // fillQuad draws through setOrthographicProjection, so the rotation comes from the projection
    // rather than from clipping.
    grtest::fillQuad(c, 0, 0, 40, 20, 0xFF00FF00);
    // Inset by one pixel on each side so edge rasterisation does not affect the check.
    EXPECT_TRUE(screen().regionIs(k.x + 1, k.y + 1, k.w - 2, k.h - 2, 0xFF00FF00));
    // A pixel one or two rows past the quad's long edge must keep the black clear colour.
    EXPECT_TRUE(screen().pixelIs(k.x + k.w / 2, k.y == 0 ? k.h + 1 : k.y - 2, 0xFF000000));
    EXPECT_TRUE(screen().pixelIs(160, 240, 0xFF000000));
  }
}

TEST_F(EGLContextTest, ProjectionCarriesTheOrientationRotation) {
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_LEFT);
  // p scales x by 2 and y by 3.
  const math::float4x4 p(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  c.setProjection(p);
  const math::float4 v = c.projectionTransform() * math::float4(1, 0, 0, 1);
  // rot270 maps (x, y) to (-y, x): (2, 0) becomes (0, 2).
  EXPECT_NEAR(v.x, 0.f, 1e-6f);
  EXPECT_NEAR(v.y, 2.f, 1e-6f);
  GLfloat loaded[16];
  platform::gl.glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  EXPECT_NEAR(loaded[1], 2.f, 1e-6f) << "column 0 of the product, as GL reads it";

  // Rotations map (1, 0) as documented.
  const math::float4 a = gr::rot90 * math::float4(1, 2, 0, 1);
  const math::float4 b = gr::rot180 * math::float4(1, 2, 0, 1);
  const math::float4 d = gr::rot270 * math::float4(1, 2, 0, 1);
  EXPECT_NEAR(a.x, 2.f, 1e-6f);
  EXPECT_NEAR(a.y, -1.f, 1e-6f);
  EXPECT_NEAR(b.x, -1.f, 1e-6f);
  EXPECT_NEAR(b.y, -2.f, 1e-6f);
  EXPECT_NEAR(d.x, -2.f, 1e-6f);
  EXPECT_NEAR(d.y, 1.f, 1e-6f);
}

TEST_F(EGLContextTest, ModelViewIsViewTimesWorldTimesScaleAndBias) {
  gr::EGL_Context& c = context();
  const math::float4x4 world(1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const math::float4x4 view(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
  c.setWorldMatrix(world);
  c.setViewMatrix(view);
  c.applyModelViewMatrix(math::float4(3, 1, 0, 0));
  GLfloat m[16];
  platform::gl.glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // v = (1, 0, 0): view * world * (3 * v + (1, 0, 0)) = 2 * (4 + 10) = 28.
  EXPECT_FLOAT_EQ(m[0] * 1 + m[12], 28.f);
  // The x column holds view scale 2 times scale 3.
  EXPECT_FLOAT_EQ(m[0], 6.f);
  // applyViewMatrix loads the view alone: scale 2 and no world translation.
  c.applyViewMatrix();
  platform::gl.glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 2.f);
  EXPECT_FLOAT_EQ(m[12], 0.f);
}

// --------------------------------------------------------------------------------
// Clearing and presenting

TEST_F(EGLContextTest, ClearIssuesOnlyWhatItsFlagsAsk) {
  gr::EGL_Context& c = context();
  c.clear(0xFF102030, true, false, false);
  GLRecorder rec;
  // The colour flag is false, so the clear colour set by the first clear is not touched.
  c.clear(0xFFFFFFFF, false, true, false);
  EXPECT_EQ(rec.count(GLEntry::glClearColor), 0u) << "the colour is left alone";
  ASSERT_EQ(rec.callsTo(GLEntry::glClear).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glClear)[0].args[0].integer, GL_DEPTH_BUFFER_BIT);
  GLboolean mask = GL_TRUE;
  platform::gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  // The depth write mask is checked through GL directly, not through the context.
  EXPECT_EQ(mask, GL_FALSE) << "the depth mask is off after the clear";

  rec.clear();
  // With no flags set, not a single GL call is made.
  c.clear(0xFF000000, false, false, false);
  EXPECT_EQ(rec.total(), 0u);

  rec.clear();
  // Alpha 0x80 becomes 128/255, and red 0xFF becomes 1.
  c.clear(0x80FF0000, true, true, true);
  ASSERT_EQ(rec.callsTo(GLEntry::glClear).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glClear)[0].args[0].integer,
            GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  ASSERT_EQ(rec.callsTo(GLEntry::glClearColor).size(), 1u);
  const platform::GLCall color = rec.callsTo(GLEntry::glClearColor)[0];
  EXPECT_EQ(color.args[0].real, 1.0);
  EXPECT_EQ(color.args[1].real, 0.0);
  EXPECT_FLOAT_EQ(float(color.args[3].real), 128.f / 255.f);
}

TEST_F(EGLContextTest, ColourConversion) {
  float rgba[4];
  // 0x80FF4020 splits into red 0xFF (1), green 0x40 (64/255), blue 0x20 (32/255) and alpha 0x80
  // (128/255).
  gr::EGL_Context::getColorF(0x80FF4020, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 1.f);
  EXPECT_FLOAT_EQ(rgba[1], 64.f / 255.f);
  EXPECT_FLOAT_EQ(rgba[2], 32.f / 255.f);
  EXPECT_FLOAT_EQ(rgba[3], 128.f / 255.f);
}

TEST_F(EGLContextTest, PresentCallsTheCallbackOncePerFrame) {
  gr::EGL_Context& c = context();
  {
    // The clear runs inside a RenderScene whose scope ends before present.
    Context::RenderScene scene(&c);
    c.clear(0xFF00FF00, true, true, false);
  }
  c.present();
  EXPECT_EQ(sm_presents, 1);
  // One present reaches the screen exactly once.
  EXPECT_EQ(screen().presentCount(), 1u);
  EXPECT_TRUE(screen().pixelIs(5, 5, 0xFF00FF00));
}

TEST_F(EGLContextTest, FlipWindingOrderTwiceRestoresClockwise) {
  gr::EGL_Context& c = context();
  // The context starts out clockwise, as the creation test checks.
  c.flipWindingOrder();
  EXPECT_EQ(grtest::glInteger(GL_FRONT_FACE), GL_CCW);
  c.flipWindingOrder();
  EXPECT_EQ(grtest::glInteger(GL_FRONT_FACE), GL_CW);
}

TEST_F(EGLContextTest, CubeTexturesAreRefused) {
  try {
    context().createCubeTexture("sky.dds");
    FAIL();
  } catch (const gr::GraphicsException& e) {
    EXPECT_EQ(zutest::message(e), "Cube textures not supported");
  }
}

TEST_F(EGLContextTest, PlainStateIsKeptWithoutGL) {
  gr::EGL_Context& c = context();
  GLRecorder rec;
  c.setTime(1.5f);
  c.setShaderPath("data/shaders");
  c.setFovScaleBias(math::float2(2, 3));
  c.setCustomModelTransformEnabled(true);
  c.getRenderState2D().alpha = .5f;
  // setRenderState2D replaces the whole state, so the alpha of .5 set just before is lost and
  // reads 1 again.
  gr::RenderState2D s;
  s.batchValue3 = 9;
  c.setRenderState2D(s);
  EXPECT_EQ(rec.total(), 0u);
  EXPECT_EQ(c.time(), 1.5f);
  EXPECT_EQ(std::string(c.shaderPath().c_str()), "data/shaders");
  EXPECT_EQ(c.getFovScaleBias().y, 3.f);
  EXPECT_TRUE(c.customModelTransformEnabled());
  EXPECT_EQ(c.getRenderState2D().batchValue3, 9);
  // The alpha is back to the default of a fresh RenderState2D.
  EXPECT_EQ(c.getRenderState2D().alpha, 1.f);
}

// --------------------------------------------------------------------------------
// Dynamic primitives

TEST_F(EGLContextTest, DynamicPrimitivesAreReusedAndGrowGeometrically) {
  gr::EGL_Context& c = context();
  gr::VertexFormat f;
  f.addPosition(gr::VertexFormat::FLOAT3);
  gr::VertexFormat g = f;
  g.addDiffuse(gr::VertexFormat::BYTE4);

  // A request for 6 vertices is rounded up to a capacity of 32.
  gr::Primitive* a = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 6, 0);
  EXPECT_EQ(a->vertices(), 32);
  EXPECT_EQ(a->indices(), 0);
  // 30 vertices still fit in the 32 of a, so a is reused.
  EXPECT_EQ(c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 30, 0), a);
  EXPECT_NE(c.getDynamicPrimitive(gr::Primitive::PRIM_LINES, f, 6, 0), a) << "another type";
  EXPECT_NE(c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, g, 6, 0), a) << "another format";

  // 33 does not fit in 32, so a new primitive with double the room, 64, is made.
  gr::Primitive* b = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 33, 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->vertices(), 64);
  // A smaller request returns the first existing primitive that fits, not the larger one.
  EXPECT_EQ(c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 20, 0), a) << "the first that fits";
  // Growing by a few vertices at a time doubles the room each time it runs out.
  gr::Primitive* d = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 65, 0);
  EXPECT_EQ(d->vertices(), 128);
  gr::Primitive* e = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 300, 0);
  // Doubling 64 would give 128 < 300, so the request itself is rounded up to a multiple of 32:
  // 320.
  EXPECT_EQ(e->vertices(), 320) << "a larger jump is rounded up to 32";

  gr::Primitive* i = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 6, 65530);
  // 65530 rounds past the 16-bit index range and is capped at 65535.
  EXPECT_EQ(i->indices(), 65535) << "rounding stays within 16-bit indices";
  EXPECT_EQ(static_cast<gr::EGL_Primitive*>(i)->usage(), Context::USAGE_DYNAMIC);
  // Negative counts and counts above 65535 are refused with a GraphicsException.
  EXPECT_THROW(c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, -5, 0), gr::GraphicsException)
      << "rounding must not make a negative count acceptable";
  EXPECT_THROW(c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 6, 65536), gr::GraphicsException);
}

TEST_F(EGLContextTest, StateIsResetForEveryNewContext) {
  gr::EGL_Context& first = context();
  // The begin of the "sprite-alpha" template enables blending, as the GL check below shows.
  lang::Ptr<gr::Shader> alpha(first.createShader("sprite-alpha", 0));
  grtest::withShader(alpha, [] {});
  EXPECT_TRUE(grtest::glEnabled(GL_BLEND));
  // Dropping the context also clears the cached capabilities in EGL_State.
  dropContext();
  EXPECT_FALSE(EGL_State::sm_current.isEnabled(GL_BLEND)) << "a destroyed context forgets the capabilities";
  alpha = nullptr;

  // A new GL context starts from GL's defaults; the cache must not keep the old one's.
  TearDown();
  // A fresh headless GL and context, whose cache must start from GL's defaults.
  SetUp();
  gr::EGL_Context& second = context();
  // Dithering is enabled by GL default, and the cache reports it that way.
  EXPECT_TRUE(EGL_State::sm_current.isEnabled(GL_DITHER));
  lang::Ptr<gr::Shader> plain(second.createShader("sprite-plain", 0));
  GLRecorder rec;
  grtest::withShader(plain, [] {});
  // The "sprite-plain" begin switches dithering off in GL, which it only does if the cache starts
  // from GL's real defaults.
  EXPECT_FALSE(grtest::glEnabled(GL_DITHER)) << "the template's begin switched dithering off";
}

}  // namespace
