// Rendering into a texture and back onto the screen.

#include "GrTestSupport.h"

#include <gr/GraphicsException.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Texture.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

using gr::Context;
using platform::GLEntry;
using platform::GLRecorder;

namespace {

// A quad over the device-coordinate box (l, b) to (r, t) with one colour, or with
// texture coordinates spanning the texture when shader draws a texture.
void drawBox(gr::EGL_Context& c, float l, float b, float r, float t, std::uint32_t argb, gr::Shader* shader) {
  // Positions, colours and one texture coordinate set; a sprite shader draws the colour or the
  // texture with the same quad.
  gr::VertexFormat f;
  f.addPosition(gr::VertexFormat::FLOAT3);
  f.addDiffuse(gr::VertexFormat::BYTE4);
  f.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  gr::Primitive* p = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, f, 4, 0);
  // A four-vertex strip ordered bottom-left, bottom-right, top-left, top-right; uv (0, 0) is at
  // the bottom-left.
  const math::float4 pos[4] = {{l, b, 0, 1}, {r, b, 0, 1}, {l, t, 0, 1}, {r, t, 0, 1}};
  const math::float4 uv[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
  // The colour is split from ARGB into 0..255 components, with alpha taken from the top byte.
  const math::float4 col(float((argb >> 16) & 255), float((argb >> 8) & 255), float(argb & 255), float(argb >> 24));
  const math::float4 cols[4] = {col, col, col, col};
  p->setVertexPositions(0, pos, 4);
  p->setVertexTextureCoordinates(0, 0, uv, 4);
  p->setVertexDiffuseColors(0, cols, 4);
  p->setVertexRangeBegin(0);
  p->setVertexRangeEnd(4);
  c.setOrthographicProjection();
  // Identity world and view matrices, together with the orthographic projection, leave the
  // positions as device coordinates.
  shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.f));
  shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.f));
  p->setShader(shader);
  grtest::withShader(shader, [&] { p->render(); });
  p->setShader(nullptr);
}

class RenderTargetTest : public grtest::ContextTest {};

TEST_F(RenderTargetTest, DrawIntoATextureThenShowItOnTheScreen) {
  gr::EGL_Context& c = context(Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  lang::Ptr<gr::Texture> target(
      c.createTexture(64, 32, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr, Context::USAGE_RENDERTARGET));
  // The target is requested as A8R8G8B8 but reports A8B8G8R8; it takes 64 * 32 * 4 = 8192 bytes.
  EXPECT_EQ(target->format().type(), gr::SurfaceFormat::SURFACE_A8B8G8R8);
  EXPECT_EQ(target->rect(), gr::Rect(0, 0, 64, 32));
  EXPECT_EQ(c.statistics().allocatedTextures, 1);
  EXPECT_EQ(c.statistics().allocatedTextureMemory, 64 * 32 * 4);
  EXPECT_EQ(GLuint(grtest::glInteger(GL_FRAMEBUFFER_BINDING_OES)), EAGLBackbufferFrameBuffer)
      << "making a target leaves the screen bound";

  const GLuint framebuffer = static_cast<gr::EGL_Texture*>(target.ptr())->framebufferName();
  ASSERT_NE(framebuffer, 0u);
  GLRecorder rec;
  // Binding the target switches to its framebuffer and sets a viewport of exactly its size.
  c.setRenderTarget(target);
  ASSERT_EQ(rec.callsTo(GLEntry::glBindFramebufferOES).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glBindFramebufferOES)[0].args[1].integer, framebuffer);
  ASSERT_EQ(rec.callsTo(GLEntry::glViewport).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glViewport)[0].toString(), "glViewport(0, 0, 64, 32)") << "no rotation in a target";
  EXPECT_EQ(platform::gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
  EXPECT_EQ(c.renderTarget(), target.ptr());

  // Green with a red top-left quadrant, in the target's own (unrotated) frame.
  lang::Ptr<gr::Shader> plain(c.createShader("sprite-plain", 0));
  c.clear(0xFF00FF00, true, false, false);
  // x from -1 to 0 and y from 0 to 1 cover the target's top-left quadrant.
  drawBox(c, -1, 0, 0, 1, 0xFFFF0000, plain);

  rec.clear();
  c.setRenderTarget(nullptr);
  ASSERT_EQ(rec.callsTo(GLEntry::glBindFramebufferOES).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glBindFramebufferOES)[0].args[1].integer, EAGLBackbufferFrameBuffer);
  // GL gets the physical portrait viewport of 320 x 480, while the context reports the landscape
  // size of 480 x 320.
  EXPECT_EQ(rec.callsTo(GLEntry::glViewport)[0].toString(), "glViewport(0, 0, 320, 480)");
  EXPECT_EQ(c.viewport(), gr::Rect(0, 0, 480, 320));

  // The texture over the whole landscape screen: the target's top-left quadrant is
  // the orientation's top-left quarter, the display's top-right one.
  c.clear(0xFF000000, true, false, false);
  lang::Ptr<gr::Shader> sprite(c.createShader("sprite", 0));
  sprite->setTexture("BASEMAP", target);
  drawBox(c, -1, -1, 1, 1, 0xFFFFFFFF, sprite);
  c.present();
  // The red quadrant appears at display x 165..315, y 5..235, the top-right of the portrait
  // display; each checked region is inset 5 pixels.
  EXPECT_TRUE(screen().regionIs(165, 5, 150, 230, 0xFFFF0000));
  EXPECT_TRUE(screen().regionIs(5, 5, 150, 470, 0xFF00FF00));
  EXPECT_TRUE(screen().regionIs(165, 245, 150, 230, 0xFF00FF00));
  sprite->setTexture("BASEMAP", nullptr);
}

TEST_F(RenderTargetTest, TextureCreationErrorsAndFilters) {
  gr::EGL_Context& c = context();
  const GLint maxSize = grtest::glInteger(GL_MAX_TEXTURE_SIZE);
  try {
    // A width of twice GL_MAX_TEXTURE_SIZE must throw before any texture is counted.
    lang::Ptr<gr::Texture> t(c.createTexture(maxSize * 2, 16, 0, gr::SurfaceFormat::SURFACE_R5G6B5, nullptr, 0));
    FAIL() << "a texture beyond the maximum size was made";
  } catch (const gr::GraphicsException& e) {
    const std::string m = zutest::message(e);
    EXPECT_EQ(m, "Texture is too large: " + std::to_string(maxSize * 2) + "x16, maximum supported size: " +
                     std::to_string(maxSize) + "x" + std::to_string(maxSize));
  }
  EXPECT_EQ(c.statistics().allocatedTextures, 0);

  struct Case {
    int w, h, mips;
    GLint minFilter;
  } cases[] = {{256, 128, 8, GL_LINEAR_MIPMAP_NEAREST}, {256, 128, 0, GL_LINEAR}, {1, 1, 0, GL_LINEAR_MIPMAP_NEAREST}};
  for (const Case& k : cases) {
    lang::Ptr<gr::Texture> t(c.createTexture(k.w, k.h, k.mips, gr::SurfaceFormat::SURFACE_R5G6B5, nullptr, 0));
    // The texture is bound directly through GL to read its min filter, then unbound to 0.
    platform::gl.glBindTexture(GL_TEXTURE_2D, static_cast<gr::EGL_Texture*>(t.ptr())->textureName());
    GLint filter = 0;
    platform::gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, k.minFilter) << k.w << "x" << k.h << " with " << k.mips;
    platform::gl.glBindTexture(GL_TEXTURE_2D, 0);
  }
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
