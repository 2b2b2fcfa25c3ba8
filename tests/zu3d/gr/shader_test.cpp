// The fixed-function shader templates: lookup by name, shared and per-copy settings,
// and the GL state each template's begin leaves.

#include "GrTestSupport.h"

#include <gr/GraphicsException.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Texture.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using gr::Shader;
using platform::GLEntry;
using platform::GLRecorder;

namespace {

class ShaderTest : public grtest::ContextTest {
 protected:
  lang::Ptr<Shader> shader(const char* name) { return lang::Ptr<Shader>(context().createShader(name, 0)); }

  // A 2 x 2 RGBA texture with the four texels given as 0xAARRGGBB, left to right, top
  // row (GL's first) first.
  lang::Ptr<gr::Texture> texture(const std::uint32_t (&texels)[4]) {
    lang::Ptr<gr::Texture> t(
        context().createTexture(2, 2, 0, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::Context::USAGE_DEFAULT));
    std::uint8_t bytes[16];
    for (int i = 0; i < 4; ++i) {
      bytes[4 * i] = std::uint8_t(texels[i] >> 16);
      bytes[4 * i + 1] = std::uint8_t(texels[i] >> 8);
      bytes[4 * i + 2] = std::uint8_t(texels[i]);
      bytes[4 * i + 3] = std::uint8_t(texels[i] >> 24);
    }
    t->blt(0, 0, bytes, 8, 0, 2, 2, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::SurfaceFormat());
    return t;
  }

  // A 4 x 4 RGBA texture of four 2 x 2 blocks: top-left, top-right, bottom-left,
  // bottom-right (GL's first rows at the top).
  lang::Ptr<gr::Texture> blocks(const std::uint32_t (&quarters)[4]) {
    lang::Ptr<gr::Texture> t(
        context().createTexture(4, 4, 0, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::Context::USAGE_DEFAULT));
    std::uint8_t bytes[64];
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const std::uint32_t c = quarters[(y / 2) * 2 + x / 2];
        std::uint8_t* p = bytes + 4 * (4 * y + x);
        p[0] = std::uint8_t(c >> 16);
        p[1] = std::uint8_t(c >> 8);
        p[2] = std::uint8_t(c);
        p[3] = std::uint8_t(c >> 24);
      }
    t->blt(0, 0, bytes, 16, 0, 4, 4, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::SurfaceFormat());
    return t;
  }

  static GLuint nameOf(gr::Texture* t) { return static_cast<gr::EGL_Texture*>(t)->textureName(); }
};

GLint envMode() {
  GLint mode = 0;
  platform::gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  return mode;
}

// Each pair is a path given to createShader and the name the shader reports: any directories
// before the last '/' and a trailing ".fx" are dropped, while hyphens stay part of the template's
// name.
TEST_F(ShaderTest, TemplatesAreFoundByTheBaseNameOfAPath) {
  const char* names[][2] = {{"sprite", "sprite"},
                            {"shaders/sprite.fx", "sprite"},
                            {"c:/x/sprite", "sprite"},
                            {"data/shaders/sprite-alpha.fx", "sprite-alpha"},
                            {"lines-debug", "lines-debug"},
                            {"unlit-plain.fx", "unlit-plain"}};
  for (auto& n : names) EXPECT_EQ(std::string(shader(n[0])->name().c_str()), n[1]) << n[0];

  lang::Ptr<Shader> alpha(shader("data/shaders/sprite-alpha.fx"));
  // The flags word of this template is compared as one whole value, not bit by bit.
  EXPECT_EQ(static_cast<gr::EGL_Shader_Default*>(alpha.ptr())->flags(), 0x1C000);
  grtest::withShader(alpha, [] {});
  // withShader ran begin and end with an empty body; the blend factors it left in GL are the
  // template's, read back straight from GL.
  EXPECT_EQ(grtest::glInteger(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(grtest::glInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

  try {
    // The lookup matches the whole base name, so a name that only starts with an existing template
    // is refused and nothing is returned.
    shader("sprite-alpha2");
    FAIL();
  } catch (const gr::GraphicsException& e) {
    EXPECT_EQ(zutest::message(e), "Shader template sprite-alpha2 not found");
  }
}

// The GL state one template's begin must leave. src and dst are checked only when blend is true,
// and lighting also requires GL_LIGHT0 to be on.
struct TemplateState {
  const char* name;
  bool colorMaterial, texture, depthTest, cull, blend;
  GLint src, dst;
  bool lighting;
};

// Every template in turn, each after another, so that each begin has to undo what
// the one before set. Both maps are given, so the texture bit shows on both units.
TEST_F(ShaderTest, EachTemplateBeginSetsItsState) {
  // Neighbouring rows differ in most flags, so a begin that only set state and never undid it
  // would leave a flag from the row above and fail here.
  const TemplateState states[] = {
      {"unlit-plain", true, false, true, true, false, GL_ONE, GL_ZERO, false},
      {"sprite-alpha", false, true, false, false, true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, false},
      {"unlit-tex", false, true, true, true, false, GL_ONE, GL_ZERO, false},
      {"unlit-tex-alpha", false, true, false, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
      {"diff-plain", true, false, true, true, false, GL_ONE, GL_ZERO, true},
      {"sprite", false, true, false, false, false, GL_ONE, GL_ZERO, false},
      {"diff-tex", false, true, true, true, false, GL_ONE, GL_ZERO, true},
      {"diff-tex-alpha", true, false, false, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
      {"sprite-straightalpha", false, true, false, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
      {"sprite-plain", true, false, false, false, false, GL_ONE, GL_ZERO, false},
      {"sprite-alphaplain", true, false, false, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
      {"lines-debug", true, false, false, true, false, GL_ONE, GL_ZERO, false},
  };
  const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // Two separate textures give two different GL names, which tells unit 0's binding apart from
  // unit 1's.
  lang::Ptr<gr::Texture> base(texture(white)), mask(texture(white));
  // The process-wide state cache, compared below with what GL itself reports.
  EGL_State& cache = EGL_State::sm_current;

  for (const TemplateState& k : states) {
    SCOPED_TRACE(k.name);
    lang::Ptr<Shader> s(shader(k.name));
    s->setTexture("BASEMAP", base);
    s->setTexture("BASEMAP1", mask);
    // Only templates with colorMaterial take this colour as GL's current colour (.5, .25); the
    // others leave it at opaque white.
    s->setVector("DIFFUSEC", math::float4(.5f, .25f, 1.f, 1.f));
    s->setFloat("LINE_WIDTH", 2.f);
    // begin returns the number of passes, and every template has one.
    EXPECT_EQ(s->begin(), 1);
    s->beginPass(0);

    EXPECT_EQ(grtest::glEnabled(GL_COLOR_MATERIAL), k.colorMaterial);
    GLfloat color[4];
    platform::gl.glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], k.colorMaterial ? .5f : 1.f);
    EXPECT_FLOAT_EQ(color[1], k.colorMaterial ? .25f : 1.f);

    EXPECT_EQ(grtest::glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1) << "begin leaves unit 1 active";
    EXPECT_EQ(grtest::glEnabled(GL_TEXTURE_2D), k.texture) << "unit 1";
    EXPECT_EQ(GLuint(grtest::glInteger(GL_TEXTURE_BINDING_2D)), k.texture ? nameOf(mask) : 0u);
    if (k.texture) {
      // Only unit 1's environment is checked, and only when texturing is on there.
      EXPECT_EQ(envMode(), GL_COMBINE);
    }
    // The switch to unit 0 is undone below, because the cache expects unit 1 to be active as begin
    // left it, and the next begin builds on that.
    platform::gl.glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(grtest::glEnabled(GL_TEXTURE_2D), k.texture) << "unit 0";
    EXPECT_EQ(GLuint(grtest::glInteger(GL_TEXTURE_BINDING_2D)), k.texture ? nameOf(base) : 0u);
    EXPECT_EQ(envMode(), GL_MODULATE) << "unit 0 keeps GL's modulation";
    platform::gl.glActiveTexture(GL_TEXTURE1);

    EXPECT_TRUE(grtest::glEnabled(GL_NORMALIZE));
    EXPECT_FALSE(grtest::glEnabled(GL_DITHER));
    GLfloat lineWidth = 0;
    platform::gl.glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 2.f);
    EXPECT_EQ(grtest::glEnabled(GL_CULL_FACE), k.cull);
    EXPECT_EQ(grtest::glEnabled(GL_BLEND), k.blend);
    if (k.blend) {
      EXPECT_EQ(grtest::glInteger(GL_BLEND_SRC), k.src);
      EXPECT_EQ(grtest::glInteger(GL_BLEND_DST), k.dst);
    }
    EXPECT_EQ(grtest::glEnabled(GL_DEPTH_TEST), k.depthTest);
    GLboolean depthMask = GL_FALSE;
    platform::gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // Depth writes follow the depth test: a template that tests depth also writes it, and one that
    // does not test does not write.
    EXPECT_EQ(depthMask != GL_FALSE, k.depthTest);
    if (k.depthTest) {
      EXPECT_EQ(grtest::glInteger(GL_DEPTH_FUNC), GL_LESS);
    }
    EXPECT_EQ(grtest::glEnabled(GL_LIGHTING), k.lighting);
    if (k.lighting) {
      EXPECT_TRUE(grtest::glEnabled(GL_LIGHT0));
    }

    // The cache believes what GL has.
    for (GLenum cap : {GL_COLOR_MATERIAL, GL_CULL_FACE, GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING, GL_DITHER})
      EXPECT_EQ(cache.isEnabled(cap), grtest::glEnabled(cap)) << std::hex << cap;

    s->endPass();
    s->end();
    // The shader's references to the two textures are dropped before the next template is tried.
    s->setTexture("BASEMAP", nullptr);
    s->setTexture("BASEMAP1", nullptr);
  }
  // No GL call in all twelve begin and end rounds raised an error.
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderTest, SecondBeginOfTheSameTemplateCostsThreeCalls) {
  lang::Ptr<Shader> s(shader("sprite-plain"));
  // The first begin and end bring GL and the cache to this template's state, so the recorded begin
  // below finds nearly everything already set.
  grtest::withShader(s, [] {});
  GLRecorder rec;
  s->begin();
  // What is left is the current colour and switching to unit 0 and back to unit 1; every other
  // state already matches the cache and makes no call.
  ASSERT_EQ(rec.calls().size(), 3u);
  EXPECT_EQ(rec.calls()[0].entry, GLEntry::glColor4f);
  EXPECT_EQ(rec.calls()[1].toString(), "glActiveTexture(" + std::to_string(GL_TEXTURE0) + ")");
  EXPECT_EQ(rec.calls()[2].toString(), "glActiveTexture(" + std::to_string(GL_TEXTURE1) + ")");
  s->end();

  // ALPHA_FACTOR is no parameter of these shaders; LINE_WIDTH is.
  s->setFloat("ALPHA_FACTOR", .5f);
  // Setting a name the template does not use changes nothing, so the next begin still costs
  // exactly three calls.
  rec.clear();
  s->begin();
  EXPECT_EQ(rec.total(), 3u);
  s->setFloat("LINE_WIDTH", 3.f);
  rec.clear();
  s->begin();
  // A changed LINE_WIDTH is the one difference, and it costs a single glLineWidth with the new
  // value.
  ASSERT_EQ(rec.callsTo(GLEntry::glLineWidth).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glLineWidth)[0].args[0].real, 3.0);

  rec.clear();
  s->beginPass(1);
  // beginPass for any pass other than 0 makes no GL call.
  EXPECT_EQ(rec.total(), 0u) << "only pass 0 sets anything";
}

TEST_F(ShaderTest, CopiesShareBlendAndSortButNotTextures) {
  const std::uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  lang::Ptr<gr::Texture> t(texture(red));
  lang::Ptr<Shader> a(shader("unlit-tex"));
  lang::Ptr<Shader> b(a->clone());
  // clone hands back an object whose count starts at 0, so the Ptr holding it brings it to 1.
  EXPECT_EQ(b->references(), 1) << "clone's count started at 0";

  // Blend and sort are set through a alone, yet b and a fresh shader of the same template see
  // them, because the template holds them.
  static_cast<gr::EGL_Shader_Default*>(a.ptr())->setBlend(GL_SRC_ALPHA, GL_ONE);
  a->setSort(Shader::SORT_BACKTOFRONT);
  EXPECT_EQ(b->sort(), Shader::SORT_BACKTOFRONT);
  lang::Ptr<Shader> other(shader("unlit-tex"));
  EXPECT_EQ(other->sort(), Shader::SORT_BACKTOFRONT) << "every copy of the template shares its part";
  EXPECT_EQ(b->priority(), 0);

  a->setTexture("BASEMAP", t);
  grtest::withShader(b, [] {});
  platform::gl.glActiveTexture(GL_TEXTURE0);
  // Textures belong to each copy: a's base map is not on b, so b's begin leaves unit 0 disabled.
  EXPECT_FALSE(grtest::glEnabled(GL_TEXTURE_2D)) << "b has no base map: unit 0 is off";
  EXPECT_TRUE(grtest::glEnabled(GL_BLEND));
  // b uses the destination factor set through a.
  EXPECT_EQ(grtest::glInteger(GL_BLEND_DST), GL_ONE);
  grtest::withShader(a, [] {});
  platform::gl.glActiveTexture(GL_TEXTURE0);
  EXPECT_TRUE(grtest::glEnabled(GL_TEXTURE_2D));
  a->setTexture("BASEMAP", nullptr);

  b->setName("renamed");
  // Renaming a copy leaves the template's name, and so a's, as it was.
  EXPECT_EQ(std::string(a->name().c_str()), "unlit-tex");
}

// The shaders count their references to textures: a texture stays alive while a
// shader holds it, even when nobody else does.
TEST_F(ShaderTest, ShadersHoldTheirTextures) {
  const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  lang::Ptr<Shader> s(shader("sprite"));
  lang::Ptr<gr::Texture> keep(texture(white));
  gr::Texture* t = keep;
  const GLuint name = nameOf(t);
  s->setTexture(Shader::NONE, t);  // by type: "NONE" is no texture parameter
  s->setTexture("BASEMAP", t);
  lang::Ptr<Shader> copy(s->clone());
  // keep, s and copy hold one reference each. The two setTexture calls on s therefore leave s
  // holding one reference.
  EXPECT_EQ(t->references(), 3);
  keep = nullptr;
  copy = nullptr;
  // Dropping keep and the copy removes two references, and s's one remains.
  EXPECT_EQ(t->references(), 1) << "only the shader holds it now";
  grtest::withShader(s, [] {});
  platform::gl.glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(GLuint(grtest::glInteger(GL_TEXTURE_BINDING_2D)), name);
  s = nullptr;
  // Releasing the shader releases its last reference, and with it the GL texture name.
  EXPECT_EQ(platform::gl.glIsTexture(name), GL_FALSE) << "the texture went with the shader";
}

// A texture destroyed while bound: GL unbinds it, and the cache must know, or a later
// texture that gets the same name would not be bound.
TEST_F(ShaderTest, ADestroyedTextureIsNoLongerBoundInTheCache) {
  const std::uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  lang::Ptr<Shader> s(shader("sprite"));
  lang::Ptr<gr::Texture> first(texture(red));
  s->setTexture("BASEMAP", first);
  grtest::withShader(s, [] {});
  // ASSERT stops the test if the cache does not record the bind, because the checks below only
  // mean something once it has.
  ASSERT_EQ(EGL_State::sm_current.boundTexture(0), nameOf(first));
  s->setTexture("BASEMAP", nullptr);
  first = nullptr;
  // Destroying the texture also clears its binding in the cache, not only in GL.
  EXPECT_EQ(EGL_State::sm_current.boundTexture(0), 0u);
  platform::gl.glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(grtest::glInteger(GL_TEXTURE_BINDING_2D), 0);
  // Unit 1 is made active again, as begin leaves it and the cache expects.
  platform::gl.glActiveTexture(GL_TEXTURE1);
}

TEST_F(ShaderTest, MatrixAndVectorParameters) {
  gr::EGL_Context& c = context();
  lang::Ptr<Shader> s(shader("diff-plain"));
  // The values are given row by row, so element (0,3) is 4, (1,3) is 5 and (2,3) is 6; each
  // setMatrix below shows one of them in the context's matrix.
  const math::float4x4 m(1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1);
  s->setMatrix(Shader::WORLDTM, m);
  EXPECT_EQ(c.worldMatrix().m03, 4.f);
  s->setMatrix(Shader::VIEWTM, m);
  EXPECT_EQ(c.viewMatrix().m13, 5.f);
  s->setMatrix(Shader::PROJTM, m);
  EXPECT_EQ(c.projectionTransform().m23, 6.f);
  GLRecorder rec;
  // By name, PROJTM and also TOTALTM by type change neither the context's projection nor GL: the
  // recorder sees no call.
  s->setMatrix("PROJTM", math::float4x4(2.f));
  s->setMatrix(Shader::TOTALTM, math::float4x4(2.f));
  EXPECT_EQ(c.projectionTransform().m23, 6.f) << "by name, the projection is left as it is";
  EXPECT_EQ(rec.total(), 0u);

  s->setVector(Shader::CAMERAP, math::float4(1, 2, 3, 1));
  // CAMERAP reaches the context only once the shader sorts; unsorted, the position stays at its
  // zero value.
  EXPECT_EQ(c.cameraPosition().x, 0.f) << "unsorted shaders leave the camera position";
  s->setSort(Shader::SORT_FRONTTOBACK);
  s->setVector(Shader::CAMERAP, math::float4(1, 2, 3, 1));
  EXPECT_EQ(c.cameraPosition().z, 3.f);

  // The light goes to GL_LIGHT0, given in world coordinates through the view matrix.
  s->setVector(Shader::LIGHTP3, math::float4(0, 0, 1, 0));
  s->setVector(Shader::LIGHTC5, math::float4(.5f, .5f, .5f, 1));
  s->setVector("AMBIENTC", math::float4(.25f, 0, 0, 1));
  rec.clear();
  grtest::withShader(s, [] {});
  // Applying the light and ambient colour takes four glLightfv calls and one glMaterialfv during
  // begin.
  EXPECT_EQ(rec.count(GLEntry::glLightfv), 4u);
  EXPECT_EQ(rec.count(GLEntry::glMaterialfv), 1u);
  GLfloat v[4];
  platform::gl.glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  EXPECT_FLOAT_EQ(v[0], .5f);
  platform::gl.glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  EXPECT_FLOAT_EQ(v[0], .25f);

  // The getters give back nothing the setters stored: no texture, and zero where .25 and 2 were
  // set earlier.
  EXPECT_EQ(s->getTexture("BASEMAP"), nullptr);
  EXPECT_EQ(s->getVector("AMBIENTC").x, 0.f);
  EXPECT_EQ(s->getFloat("LINE_WIDTH"), 0.f);
  // Every technique name is accepted.
  EXPECT_TRUE(s->hasTechnique("anything"));
  EXPECT_TRUE(s->enabled());
}

// The masked image's use: "sprite-straightalpha" with a picture on unit 0 and an
// alpha mask on unit 1 over a blue background.
TEST_F(ShaderTest, SecondMapMasksTheFirstByItsAlpha) {
  gr::EGL_Context& c = context();
  // blocks lays these out as the 2 x 2 blocks of a 4 x 4 texture: red on the top row, green on the
  // bottom.
  const std::uint32_t picture[4] = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00};  // red row, green row
  const std::uint32_t mask[4] = {0x00FFFFFF, 0xFFFFFFFF, 0x00FFFFFF, 0xFFFFFFFF};     // left clear, right opaque
  lang::Ptr<gr::Texture> base(blocks(picture)), alpha(blocks(mask));
  // Blue is the background that shows wherever the mask's alpha is 0.
  c.clear(0xFF0000FF, true, false, false);

  gr::VertexFormat f;
  f.addPosition(gr::VertexFormat::FLOAT3);
  f.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  f.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  // One set of texture coordinates per unit, so the picture and the mask are each sampled through
  // their own unit.
  gr::Primitive* p = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, f, 4, 0);
  // Texel centres only (0.25 and 0.75), so linear filtering does not blend them.
  const math::float4 pos[4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}, {1, -1, 0, 1}};
  const math::float4 uv[4] = {{.25f, .25f, 0, 0}, {.75f, .25f, 0, 0}, {.25f, .75f, 0, 0}, {.75f, .75f, 0, 0}};
  p->setVertexPositions(0, pos, 4);
  p->setVertexTextureCoordinates(0, 0, uv, 4);
  // Both units get the same coordinates, so each picture texel lines up with the mask texel over
  // it.
  p->setVertexTextureCoordinates(1, 0, uv, 4);
  p->setVertexRangeBegin(0);
  p->setVertexRangeEnd(4);

  lang::Ptr<Shader> s(shader("sprite-straightalpha"));
  s->setTexture("BASEMAP", base);
  s->setTexture("BASEMAP1", alpha);
  c.setOrthographicProjection();
  p->setShader(s);
  grtest::withShader(s, [&] { p->render(); });
  // The shader is taken off the shared dynamic primitive before it is presented and released.
  p->setShader(nullptr);
  c.present();
  // (20, 20) lies in the top-left quarter, where the mask is clear; (300, 20) and (300, 460) lie
  // under opaque mask texels and show the picture's red and green; (20, 460) is masked again.
  EXPECT_TRUE(screen().pixelIs(20, 20, 0xFF0000FF)) << "masked out: the background shows";
  EXPECT_TRUE(screen().pixelIs(300, 20, 0xFFFF0000));
  EXPECT_TRUE(screen().pixelIs(300, 460, 0xFF00FF00));
  EXPECT_TRUE(screen().pixelIs(20, 460, 0xFF0000FF));
  // The shader's references to both textures are released before the test ends.
  s->setTexture("BASEMAP", nullptr);
  s->setTexture("BASEMAP1", nullptr);
}

}  // namespace
