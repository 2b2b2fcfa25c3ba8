#ifndef TESTS_ZU3D_HGR_HGRTESTSUPPORT_H
#define TESTS_ZU3D_HGR_HGRTESTSUPPORT_H

// A rendering context for the scene graph's tests: the real OpenGL ES context on the
// headless screen, with texture loading replaced by a list of names that "load" (into
// real 1 x 1 GL textures) and a record of every texture, shader and cube-texture
// request it receives.

#include <support/HeadlessGL.h>

#include <gr/CubeTexture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <lang/Ptr.h>

#include <set>
#include <string>
#include <vector>

namespace hgrtest {

/// A shader template copy that remembers the texture it was given as "BASEMAP" and
/// reports a priority the test chooses.
class RecordingShader : public gr::EGL_Shader_Default {
 public:
  RecordingShader(gr::EGL_Context* context, const lang::String& name) : EGL_Shader_Default(context, name, 0) {}

  using EGL_Shader_Default::setTexture;
  void setTexture(const char* name, gr::BaseTexture* texture) override;
  int priority() const override { return m_priority; }

  gr::BaseTexture* m_baseMap = nullptr;  // last texture given as "BASEMAP", borrowed
  int m_priority = 0;
};

/// A cube texture that exists only in name.
class FakeCubeTexture : public gr::CubeTexture {
 public:
  int width() const override { return 1; }
  int height() const override { return 1; }
  gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
};

class RecordingContext : public gr::EGL_Context {
 public:
  /// Over the current GL context, 320 x 480 portrait, with the shader templates.
  RecordingContext();

  /// Records the name; a name in m_loadable gives a new 1 x 1 texture, any other
  /// throws gr::GraphicsException "Cannot load texture <name> (attempt <n>)", n
  /// counting the requests of that name.
  gr::Texture* createTexture(const lang::String& name) override;
  using gr::EGL_Context::createTexture;
  /// Records the name and returns a RecordingShader of the template that the real
  /// context would copy (its exception for an unknown template).
  gr::Shader* createShader(const lang::String& name, int flags) override;
  /// Records the name; with m_cubeTextures a FakeCubeTexture, else the real context's
  /// refusal.
  gr::CubeTexture* createCubeTexture(const lang::String& name) override;

  /// The number of texture requests of name so far.
  int textureRequests(const std::string& name) const;

  std::set<std::string> m_loadable;          // texture names that load
  bool m_cubeTextures = false;               // whether cube textures load
  std::vector<std::string> m_textureLoads;   // every texture request, in order
  std::vector<std::string> m_shaderLoads;    // every shader request, in order
  std::vector<std::string> m_cubeLoads;      // every cube-texture request, in order
};

/// A test with the headless screen and a RecordingContext over it. The scene graph's
/// globals are cleaned up before the screen goes.
class SceneGraphTest : public zutest::HeadlessGLTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  RecordingContext& context() { return *m_context; }

 private:
  lang::Ptr<RecordingContext> m_context;
};

}  // namespace hgrtest

#endif
