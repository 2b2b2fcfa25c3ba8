/*
 * Test fixture and drawing helpers for the headless OpenGL ES screen. ContextTest creates the EGL
 * context lazily through context() and passes presentCallback, which counts presents in a static
 * counter that SetUp resets for each test. TearDown drops the context before the headless GL goes
 * away. fillQuad converts a pixel rectangle to device coordinates with ndcX/ndcY, writes two
 * triangles into a dynamic primitive, and renders them through withShader. glEnabled and glInteger
 * ask GL directly, bypassing any engine state.
 */
#include "GrTestSupport.h"

#include <gr/ogles/EGL_Primitive.h>

#include <math/float4.h>

namespace grtest {

// Shared by all tests through the static callback, so it is zeroed in SetUp.
int ContextTest::sm_presents = 0;

void ContextTest::SetUp() {
  HeadlessGLTest::SetUp();
  sm_presents = 0;
}

void ContextTest::TearDown() {
  // Released first, while the headless GL it was created on still exists.
  m_context = nullptr;
  HeadlessGLTest::TearDown();
}

void ContextTest::presentCallback() {
  ++sm_presents;
  // Counts the present and then shows the frame on the headless screen.
  zutest::HeadlessGL::presentCurrent();
}

gr::EGL_Context& ContextTest::context(gr::Context::OrientationType orientation) {
  // The orientation only matters on the first call; later calls return the existing context
  // whatever orientation they pass.
  if (!m_context) {
    m_context = static_cast<gr::EGL_Context*>(
        gr::EGL_createContext(screen().width(), screen().height(), orientation, &ContextTest::presentCallback));
  }
  return *m_context;
}

// Maps 0..width to -1..1: with width 320, x 0 gives -1, 160 gives 0, and 320 gives 1.
float ndcX(const gr::Context& context, float x) { return x * 2.f / float(context.width()) - 1.f; }

// Flipped because pixel y grows downwards: with height 480, y 0 gives 1 and 480 gives -1.
float ndcY(const gr::Context& context, float y) { return 1.f - y * 2.f / float(context.height()); }

void fillQuad(gr::EGL_Context& context, int x, int y, int w, int h, std::uint32_t argb, const char* shaderName) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::FLOAT3);
  format.addDiffuse(gr::VertexFormat::BYTE4);
  // Asks for room for six vertices and no indices, enough for two triangles.
  gr::Primitive* prim = context.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6, 0);

  const float l = ndcX(context, float(x)), r = ndcX(context, float(x + w));
  const float t = ndcY(context, float(y)), b = ndcY(context, float(y + h));
  // Two triangles, (l,t)(r,t)(l,b) and (l,b)(r,t)(r,b), cover the rectangle.
  const math::float4 corners[6] = {{l, t, 0, 1}, {r, t, 0, 1}, {l, b, 0, 1}, {l, b, 0, 1}, {r, t, 0, 1}, {r, b, 0, 1}};
  // The channels go into red, green, blue and alpha order as 0 to 255 values, taken from the
  // 0xAARRGGBB layout.
  const math::float4 color(float((argb >> 16) & 255), float((argb >> 8) & 255), float(argb & 255),
                           float(argb >> 24));
  const math::float4 colors[6] = {color, color, color, color, color, color};
  {
    // The vertices are written under a write lock that is released before rendering.
    gr::ContextObject::Lock lock(prim, gr::ContextObject::LOCK_WRITE);
    prim->setVertexPositions(0, corners, 6);
    prim->setVertexDiffuseColors(0, colors, 6);
    prim->setVertexRangeBegin(0);
    prim->setVertexRangeEnd(6);
  }
  lang::Ptr<gr::Shader> shader(context.createShader(shaderName, 0));
  context.setOrthographicProjection();
  // Identity world and view matrices leave the orthographic projection alone to place the quad.
  shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.f));
  shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.f));
  prim->setShader(shader);
  withShader(shader, [&] { prim->render(); });
  // Dynamic primitives are handed out again by later calls, so this one is left without the
  // shader.
  prim->setShader(nullptr);
}

bool glEnabled(GLenum cap) { return platform::gl.glIsEnabled(cap) != GL_FALSE; }

GLint glInteger(GLenum name) {
  // Stays 0 if GL writes nothing for the name.
  GLint v = 0;
  platform::gl.glGetIntegerv(name, &v);
  return v;
}

}  // namespace grtest
