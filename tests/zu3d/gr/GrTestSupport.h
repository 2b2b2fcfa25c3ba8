#ifndef TESTS_ZU3D_GR_GRTESTSUPPORT_H
#define TESTS_ZU3D_GR_GRTESTSUPPORT_H

// A headless screen with an OpenGL ES rendering context over it, and small helpers to
// draw and inspect through the context the way the engine does.

#include <support/HeadlessGL.h>

#include <gr/Context.h>
#include <gr/Shader.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

#include <platform/gl.h>

#include <cstdint>

namespace grtest {

/// A 320 x 480 RGB565 screen; context() creates the rendering context on first use.
class ContextTest : public zutest::HeadlessGLTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The context, created in the given orientation on first use.
  gr::EGL_Context& context(gr::Context::OrientationType orientation = gr::Context::ORIENTATION_PORTRAIT);
  /// Drops the context (it must be the last holder).
  void dropContext() { m_context = nullptr; }

  /// The present callback handed to the context: counts and presents the screen.
  static void presentCallback();
  static int sm_presents;

 private:
  lang::Ptr<gr::EGL_Context> m_context;
};

/// Draws a w x h rectangle at (x, y) in pixels of the context's orientation, in one
/// colour (0xAARRGGBB), with a dynamic primitive and the named shader template
/// ("sprite-plain" unless given), the way the 2D batcher does.
void fillQuad(gr::EGL_Context& context, int x, int y, int w, int h, std::uint32_t argb,
              const char* shader = "sprite-plain");

/// Runs shader's begin, pass 0 around draw, and end.
template <class Draw>
void withShader(gr::Shader* shader, Draw draw) {
  const int passes = shader->begin();
  for (int pass = 0; pass < passes; ++pass) {
    shader->beginPass(pass);
    draw();
    shader->endPass();
  }
  shader->end();
}

/// The device coordinates of a pixel position of the orientation (W x H).
float ndcX(const gr::Context& context, float x);
float ndcY(const gr::Context& context, float y);

/// GL's own answers, for comparing with what the cache believes.
bool glEnabled(GLenum cap);
GLint glInteger(GLenum name);

}  // namespace grtest

#endif
