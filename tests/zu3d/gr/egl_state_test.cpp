// The GL state cache: a change reaches GL only when it differs from the cached value,
// and the cache starts from what the GL context really has.

#include "GrTestSupport.h"

#include <gr/ogles/EGL_State.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using platform::GLEntry;
using platform::GLRecorder;

namespace {

class EGLStateTest : public zutest::HeadlessGLTest {
 protected:
  void SetUp() override {
    HeadlessGLTest::SetUp();
    state().sync();
  }
  static EGL_State& state() { return EGL_State::sm_current; }
};

struct CacheCase {
  const char* what;
  GLEntry entry;                     // the GL call the setter makes
  std::function<void()> setA;        // differs from GL's value
  std::function<void()> setB;        // differs from setA's
};

// Each setter twice with the same value calls GL once; another value calls it again,
// and the cache and GL agree on the value throughout.
TEST_F(EGLStateTest, ChangesReachGLOnlyWhenTheyDiffer) {
  EGL_State& s = state();
  const std::vector<CacheCase> cases = {
      {"enable", GLEntry::glEnable, [&] { s.enable(GL_BLEND); }, [&] { s.enable(GL_CULL_FACE); }},
      {"disable", GLEntry::glDisable, [&] { s.disable(GL_DITHER); }, [&] { s.disable(GL_MULTISAMPLE); }},
      {"active texture", GLEntry::glActiveTexture, [&] { s.setActiveTexture(GL_TEXTURE1); },
       [&] { s.setActiveTexture(GL_TEXTURE0); }},
      {"client active texture", GLEntry::glClientActiveTexture, [&] { s.setClientActiveTexture(GL_TEXTURE2); },
       [&] { s.setClientActiveTexture(GL_TEXTURE0); }},
      {"texture binding", GLEntry::glBindTexture, [&] { s.bindTexture(7); }, [&] { s.bindTexture(0); }},
      {"blend function", GLEntry::glBlendFunc, [&] { s.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); },
       [&] { s.setBlendFunc(GL_SRC_ALPHA, GL_ONE); }},
      {"depth function", GLEntry::glDepthFunc, [&] { s.setDepthFunc(GL_LEQUAL); }, [&] { s.setDepthFunc(GL_LESS); }},
      {"depth mask", GLEntry::glDepthMask, [&] { s.setDepthMask(false); }, [&] { s.setDepthMask(true); }},
      {"front face", GLEntry::glFrontFace, [&] { s.setFrontFace(GL_CW); }, [&] { s.setFrontFace(GL_CCW); }},
      {"line width", GLEntry::glLineWidth, [&] { s.setLineWidth(3.f); }, [&] { s.setLineWidth(1.f); }},
      {"clear colour", GLEntry::glClearColor, [&] { s.setClearColor(1.f, 0.f, 0.f, 1.f); },
       [&] { s.setClearColor(1.f, 0.f, 0.f, .5f); }},
      {"viewport", GLEntry::glViewport, [&] { s.setViewport(1, 2, 30, 40); }, [&] { s.setViewport(1, 2, 30, 41); }},
      {"scissor", GLEntry::glScissor, [&] { s.setScissor(1, 2, 30, 40); }, [&] { s.setScissor(0, 2, 30, 40); }},
      {"client array", GLEntry::glEnableClientState, [&] { s.enableClientState(GL_VERTEX_ARRAY); },
       [&] { s.enableClientState(GL_COLOR_ARRAY); }},
      {"array buffer", GLEntry::glBindBuffer, [&] { s.bindArrayBuffer(5); }, [&] { s.bindArrayBuffer(0); }},
      {"element buffer", GLEntry::glBindBuffer, [&] { s.bindElementArrayBuffer(5); },
       [&] { s.bindElementArrayBuffer(0); }},
      {"matrix", GLEntry::glLoadMatrixf, [&] { s.loadMatrix(math::float4x4(2.f)); },
       [&] { s.loadMatrix(math::float4x4(1.f)); }},
  };
  for (const CacheCase& c : cases) {
    SCOPED_TRACE(c.what);
    GLRecorder rec(GLRecorder::Counts);
    c.setA();
    EXPECT_EQ(rec.count(c.entry), 1u);
    c.setA();
    EXPECT_EQ(rec.count(c.entry), 1u);
    c.setB();
    EXPECT_EQ(rec.count(c.entry), 2u);
    c.setB();
    EXPECT_EQ(rec.total(), 2u) << "no other GL call than the two changes";
  }
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EGLStateTest, TextureEnableIsKeptPerUnit) {
  EGL_State& s = state();
  GLRecorder rec;
  s.setActiveTexture(GL_TEXTURE0);
  s.enable(GL_TEXTURE_2D);
  s.setActiveTexture(GL_TEXTURE1);
  EXPECT_FALSE(s.isEnabled(GL_TEXTURE_2D));
  s.enable(GL_TEXTURE_2D);  // unit 1 was off: reaches GL
  s.setActiveTexture(GL_TEXTURE0);
  s.enable(GL_TEXTURE_2D);  // unit 0 is on already
  EXPECT_EQ(rec.count(GLEntry::glEnable), 2u);
  EXPECT_TRUE(grtest::glEnabled(GL_TEXTURE_2D));
  platform::gl.glActiveTexture(GL_TEXTURE1);
  EXPECT_TRUE(grtest::glEnabled(GL_TEXTURE_2D));
  platform::gl.glActiveTexture(GL_TEXTURE0);
}

TEST_F(EGLStateTest, MatrixModeIsSelectedOnlyForALoadThatChangesSomething) {
  EGL_State& s = state();
  GLRecorder rec;
  s.setMatrixMode(GL_PROJECTION);
  EXPECT_EQ(rec.total(), 0u) << "choosing a mode alone calls nothing";
  s.loadMatrix(math::float4x4(1.f));  // the projection is the identity already
  EXPECT_EQ(rec.total(), 0u);

  const math::float4x4 m(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
  s.loadMatrix(m);
  ASSERT_EQ(rec.callsTo(GLEntry::glMatrixMode).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glMatrixMode)[0].args[0].integer, GL_PROJECTION);
  GLfloat loaded[16];
  platform::gl.glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  EXPECT_EQ(loaded[12], 5.f) << "GL gets the transpose: the translation in its last column";
  EXPECT_EQ(loaded[13], 6.f);
  EXPECT_EQ(loaded[14], 7.f);

  // Texture matrices are kept per active unit.
  rec.clear();
  s.setMatrixMode(GL_TEXTURE);
  s.setActiveTexture(GL_TEXTURE1);
  s.loadMatrix(m);
  s.setActiveTexture(GL_TEXTURE0);
  s.loadMatrix(math::float4x4(1.f));
  EXPECT_EQ(rec.count(GLEntry::glLoadMatrixf), 1u);
  EXPECT_EQ(rec.count(GLEntry::glMatrixMode), 1u);
}

// A negative size is raised to 0 before the comparison, so an inverted box does not
// reach GL again and again.
TEST_F(EGLStateTest, InvertedBoxesAreClampedBeforeTheyAreCompared) {
  EGL_State& s = state();
  GLRecorder rec;
  s.setViewport(10, 10, -5, 20);
  s.setViewport(10, 10, -9, 20);
  s.setScissor(10, 10, 20, -1);
  s.setScissor(10, 10, 20, -3);
  ASSERT_EQ(rec.callsTo(GLEntry::glViewport).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glViewport)[0].toString(), "glViewport(10, 10, 0, 20)");
  ASSERT_EQ(rec.callsTo(GLEntry::glScissor).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glScissor)[0].toString(), "glScissor(10, 10, 20, 0)");
  EXPECT_EQ(s.viewport(), gr::Rect(10, 10, 10, 30));
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

// GL refuses a line width that is not above 0 and keeps the one it had; so must the
// cache, or it would hold a width GL never took.
TEST_F(EGLStateTest, LineWidthsGLRefusesLeaveTheCacheAsGLIs) {
  EGL_State& s = state();
  s.setLineWidth(2.f);
  for (float refused : {0.f, -1.f, std::nanf("")}) {
    SCOPED_TRACE(refused);
    GLRecorder rec;
    s.setLineWidth(refused);
    EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
    GLfloat width = 0.f;
    platform::gl.glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.f);
    s.setLineWidth(2.f);
    EXPECT_EQ(rec.count(GLEntry::glLineWidth), 0u) << "the cache still holds GL's width";
  }
}

// The cache starts from the GL context's own values, so no cached "disabled" or
// binding is wrong: GL_DITHER and GL_MULTISAMPLE start enabled on a new context.
TEST_F(EGLStateTest, SyncTakesTheValuesOfTheGLContext) {
  EGL_State& s = state();
  EXPECT_TRUE(s.isEnabled(GL_DITHER));
  EXPECT_EQ(s.isEnabled(GL_MULTISAMPLE), grtest::glEnabled(GL_MULTISAMPLE));
  const GLenum caps[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_LIGHTING, GL_NORMALIZE,
                         GL_COLOR_MATERIAL, GL_ALPHA_TEST, GL_FOG, GL_TEXTURE_2D};
  for (GLenum cap : caps) EXPECT_EQ(s.isEnabled(cap), grtest::glEnabled(cap)) << std::hex << cap;
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR)) << "sync asks GL nothing it refuses";

  // Changed behind the cache's back, then synced again.
  platform::gl.glEnable(GL_BLEND);
  platform::gl.glDisable(GL_DITHER);
  platform::gl.glActiveTexture(GL_TEXTURE1);
  platform::gl.glEnable(GL_TEXTURE_2D);
  platform::gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  platform::gl.glDepthMask(GL_FALSE);
  platform::gl.glMatrixMode(GL_PROJECTION);
  s.sync();
  EXPECT_TRUE(s.isEnabled(GL_BLEND));
  EXPECT_FALSE(s.isEnabled(GL_DITHER));
  EXPECT_EQ(s.activeTexture(), GLenum(GL_TEXTURE1));
  EXPECT_TRUE(s.isEnabled(GL_TEXTURE_2D));
  s.setActiveTexture(GL_TEXTURE0);
  EXPECT_FALSE(s.isEnabled(GL_TEXTURE_2D));

  GLRecorder rec;
  s.enable(GL_BLEND);
  s.disable(GL_DITHER);
  s.setBlendFunc(GL_SRC_ALPHA, GL_ONE);
  s.setDepthMask(false);
  s.setMatrixMode(GL_PROJECTION);
  s.loadMatrix(math::float4x4(3.f));
  EXPECT_EQ(rec.count(GLEntry::glEnable) + rec.count(GLEntry::glDisable) + rec.count(GLEntry::glBlendFunc) +
                rec.count(GLEntry::glDepthMask) + rec.count(GLEntry::glMatrixMode),
            0u);
  EXPECT_EQ(rec.count(GLEntry::glLoadMatrixf), 1u);
}

// GL unbinds a deleted object and hands its name out again; the cache must forget the
// binding, or binding the new object of that name would be skipped.
TEST_F(EGLStateTest, DeletedNamesAreNoLongerBound) {
  EGL_State& s = state();
  GLuint texture = 0, buffer = 0;
  platform::gl.glGenTextures(1, &texture);
  platform::gl.glGenBuffers(1, &buffer);
  s.setActiveTexture(GL_TEXTURE0);
  s.bindTexture(texture);
  s.bindArrayBuffer(buffer);
  platform::gl.glDeleteTextures(1, &texture);
  s.textureDeleted(texture);
  platform::gl.glDeleteBuffers(1, &buffer);
  s.bufferDeleted(buffer);
  EXPECT_EQ(s.boundTexture(0), 0u);
  EXPECT_EQ(s.arrayBuffer(), 0u);

  GLuint again = 0;
  platform::gl.glGenTextures(1, &again);
  GLRecorder rec;
  s.bindTexture(again);
  EXPECT_EQ(rec.count(GLEntry::glBindTexture), 1u);
  EXPECT_EQ(GLuint(grtest::glInteger(GL_TEXTURE_BINDING_2D)), again);
  s.bindTexture(0);
  platform::gl.glDeleteTextures(1, &again);
  s.textureDeleted(again);
}

}  // namespace
