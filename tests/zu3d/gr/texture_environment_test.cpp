// Unit 0's texture environment: the state cache draws with GL_REPLACE wherever it gives
// the pixels of GL's default GL_MODULATE (the colour it would modulate is opaque
// white), and with GL_MODULATE everywhere else. Both are shown by reading the picture
// back and comparing it with the same scene drawn with GL_MODULATE throughout.

#include "GrTestSupport.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_State.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using gr::SurfaceFormat;

namespace {

class TextureEnvironmentTest : public grtest::ContextTest {};

// Wrapped around glDrawArrays and glDrawElements: notes the mode each draw meets and,
// when asked, draws with GL_MODULATE whatever the cache chose, putting the cache's
// choice back afterwards so that the cache stays right.
struct DrawSpy {
  static bool forceModulate;
  static int replaced, modulated;
  static decltype(platform::gl.glDrawArrays) drawArrays;
  static decltype(platform::gl.glDrawElements) drawElements;

  template <class Draw>
  static void around(Draw draw) {
    auto& gl = platform::gl;
    GLint active = 0;
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.glActiveTexture(GL_TEXTURE0);
    GLint mode = 0;
    gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (gl.glIsEnabled(GL_TEXTURE_2D)) (mode == GL_REPLACE ? replaced : modulated) += 1;
    if (forceModulate) gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.glActiveTexture(GLenum(active));
    draw();
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    gl.glActiveTexture(GLenum(active));
  }
  static void GL_APIENTRY arrays(GLenum m, GLint first, GLsizei count) {
    around([&] { drawArrays(m, first, count); });
  }
  static void GL_APIENTRY elements(GLenum m, GLsizei count, GLenum type, const void* indices) {
    around([&] { drawElements(m, count, type, indices); });
  }
};
bool DrawSpy::forceModulate = false;
int DrawSpy::replaced = 0;
int DrawSpy::modulated = 0;
decltype(platform::gl.glDrawArrays) DrawSpy::drawArrays = nullptr;
decltype(platform::gl.glDrawElements) DrawSpy::drawElements = nullptr;

// A 64 x 64 image of the given format: stripes of colour and, where the format has
// alpha, of part transparency, so that filtering mixes texels at sprite edges.
lang::Ptr<gr::Image> image(gr::EGL_Context& c, SurfaceFormat::SurfaceFormatType format, std::uint32_t tint) {
  lang::Ptr<gr::Image> im(c.createImage(64, 64, 0, format, nullptr));
  std::vector<std::uint32_t> argb(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) {
    const int x = i % 64, y = i / 64;
    const std::uint32_t alpha = std::uint32_t((x + 2 * y) % 7 * 40);
    argb[size_t(i)] = (x + y) % 8 < 4 ? tint : (alpha << 24) | (tint & 0x00FFFFFF) >> 1;
  }
  im->blt(0, 0, argb.data(), 64 * 4, 0, 64, 64, SurfaceFormat::SURFACE_A8R8G8B8, nullptr, SurfaceFormat());
  return im;
}

// A textured quad with a colour per corner, drawn with the named template.
void colouredQuad(gr::EGL_Context& c, gr::Texture* texture, const char* shaderName) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::FLOAT3);
  format.addDiffuse(gr::VertexFormat::BYTE4);
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  gr::Primitive* p = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, format, 4, 0);
  const math::float4 pos[4] = {{-.8f, .2f, 0, 1}, {.1f, .9f, 0, 1}, {-.5f, -.7f, 0, 1}, {.6f, -.3f, 0, 1}};
  const math::float4 uv[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
  const math::float4 colors[4] = {{255, 128, 0, 255}, {0, 255, 255, 200}, {90, 90, 255, 128}, {255, 255, 255, 255}};
  {
    gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
    p->setVertexPositions(0, pos, 4);
    p->setVertexDiffuseColors(0, colors, 4);
    p->setVertexTextureCoordinates(0, 0, uv, 4);
    p->setVertexRangeBegin(0);
    p->setVertexRangeEnd(4);
  }
  lang::Ptr<gr::Shader> s(c.createShader(shaderName, 0));
  s->setTexture("BASEMAP", texture);
  c.setOrthographicProjection();
  p->setShader(s);
  grtest::withShader(s, [&] { p->render(); });
  p->setShader(nullptr);
  s->setTexture("BASEMAP", nullptr);
}

// Sprites of every texture kind at fractional positions, fills between them, and
// textured quads with vertex colours, in an order that switches the mode both ways.
void scene(gr::EGL_Context& c, const std::vector<lang::Ptr<gr::Image>>& images) {
  c.clear(0xFF203040, true, false, false);
  std::uint32_t seed = 99;
  for (int i = 0; i < 240; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float x = float(seed >> 16) / 65536.f * 470.f - 10.f;
    seed = seed * 1664525u + 1013904223u;
    const float y = float(seed >> 16) / 65536.f * 310.f - 10.f;
    gr::Image* im = images[size_t(i) % images.size()];
    im->draw(&c, x, y, (i % 5) * 8, (i % 3) * 11, 24 + i % 9, 20 + i % 7);
    if (i % 40 == 17) {
      c.getBatcher().flush();
      colouredQuad(c, images[0]->getTexture(), i % 80 == 17 ? "unlit-tex" : "unlit-tex-alpha");
    }
    if (i % 50 == 3) c.fillRect2D(0x80FF8040, int(x), int(y), 30, 10);
  }
  c.getBatcher().flush();
}

std::vector<std::uint16_t> readBack() {
  std::vector<std::uint16_t> pixels(320 * 480);
  platform::gl.glReadPixels(0, 0, 320, 480, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
  return pixels;
}

TEST_F(TextureEnvironmentTest, ReplaceDrawsWhatModulateDrawsWithWhite) {
  gr::EGL_Context& c = context(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  const std::vector<lang::Ptr<gr::Image>> images = {
      image(c, SurfaceFormat::SURFACE_A8R8G8B8, 0xFFC04020), image(c, SurfaceFormat::SURFACE_R5G6B5, 0xFF20C040),
      image(c, SurfaceFormat::SURFACE_L8, 0xFF909090), image(c, SurfaceFormat::SURFACE_A8, 0xFFFFFFFF),
      image(c, SurfaceFormat::SURFACE_A4R4G4B4, 0xFF4080F0)};

  DrawSpy::drawArrays = platform::gl.glDrawArrays;
  DrawSpy::drawElements = platform::gl.glDrawElements;
  platform::gl.glDrawArrays = &DrawSpy::arrays;
  platform::gl.glDrawElements = &DrawSpy::elements;

  DrawSpy::forceModulate = false;
  DrawSpy::replaced = DrawSpy::modulated = 0;
  scene(c, images);
  const std::vector<std::uint16_t> chosen = readBack();
  EXPECT_GT(DrawSpy::replaced, 0) << "sprites draw with GL_REPLACE";
  EXPECT_GT(DrawSpy::modulated, 0) << "vertex colours draw with GL_MODULATE";

  DrawSpy::forceModulate = true;
  scene(c, images);
  const std::vector<std::uint16_t> modulated = readBack();

  platform::gl.glDrawArrays = DrawSpy::drawArrays;
  platform::gl.glDrawElements = DrawSpy::drawElements;

  int differing = 0, drawn = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    differing += chosen[i] != modulated[i];
    drawn += chosen[i] != chosen[0];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 320 * 480 / 4) << "the scene covers the screen";
}

// The cache and GL agree on the mode after each kind of draw, and a draw that needs no
// change calls nothing.
TEST_F(TextureEnvironmentTest, TheCacheFollowsTheChosenMode) {
  gr::EGL_Context& c = context();
  EGL_State& state = EGL_State::sm_current;
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_MODULATE));
  lang::Ptr<gr::Image> sprite = image(c, SurfaceFormat::SURFACE_A8R8G8B8, 0xFFC04020);
  auto glMode = [] {
    GLint active = 0, mode = 0;
    platform::gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    platform::gl.glActiveTexture(GL_TEXTURE0);
    platform::gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    platform::gl.glActiveTexture(GLenum(active));
    return GLenum(mode);
  };

  sprite->draw(&c, 10, 10, 0, 0, 16, 16);
  c.getBatcher().flush();
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_REPLACE));
  EXPECT_EQ(glMode(), GLenum(GL_REPLACE));

  {
    platform::GLRecorder rec;
    sprite->draw(&c, 30, 10, 0, 0, 16, 16);
    c.getBatcher().flush();
    EXPECT_EQ(rec.count(platform::GLEntry::glTexEnvi), 0u) << "the mode is already right";
  }

  colouredQuad(c, sprite->getTexture(), "unlit-tex");
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_MODULATE));
  EXPECT_EQ(glMode(), GLenum(GL_MODULATE));

  // A colour array leaves GL's current colour undefined: until a template sets it
  // again, a draw without one keeps GL_MODULATE.
  state.setColor(1.f, 1.f, 1.f, 1.f);
  state.colorArrayDrawn();
  state.chooseTextureEnvironment(false);
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_MODULATE));
  state.setColor(1.f, 1.f, 1.f, .5f);
  state.chooseTextureEnvironment(false);
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_MODULATE)) << "not opaque white";
  state.setColor(1.f, 1.f, 1.f, 1.f);
  state.chooseTextureEnvironment(false);
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_REPLACE));
  state.enable(GL_LIGHTING);
  state.chooseTextureEnvironment(false);
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_MODULATE)) << "lighting makes the colour";
  state.disable(GL_LIGHTING);
  EXPECT_EQ(glMode(), GLenum(GL_MODULATE));

  // sync() takes the mode and the colour from GL.
  platform::gl.glActiveTexture(GL_TEXTURE0);
  platform::gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  platform::gl.glColor4f(.5f, 1.f, 1.f, 1.f);
  platform::gl.glEnable(GL_TEXTURE_2D);
  state.sync();
  EXPECT_EQ(state.textureEnvironment(), GLenum(GL_REPLACE));
  state.chooseTextureEnvironment(false);
  EXPECT_EQ(glMode(), GLenum(GL_MODULATE)) << "the colour GL has is not white";
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
