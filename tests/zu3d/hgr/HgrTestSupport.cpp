/*
 * RecordingContext wraps the real EGL context and records each texture, shader and cube-texture
 * request name in its own vector before it decides how to answer. Textures load only when their
 * name is in m_loadable, giving a fresh 1 x 1 texture; otherwise the request throws, and the
 * message carries the request count. Shaders come from the real context and are returned as
 * RecordingShader wrappers. SceneGraphTest builds the context after the headless GL setup and
 * tears the scene graph's globals down while that context still exists.
 */
#include "HgrTestSupport.h"

#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_createContext.h>
#include <hgr/Globals.h>
#include <lang/Format.h>

#include <algorithm>

namespace hgrtest {

namespace {
// The context's present callback; with a headless screen there is nothing to show.
void noPresent() {}
}  // namespace

void RecordingShader::setTexture(const char* name, gr::BaseTexture* texture) {
  // Compares the text, not the pointer, and still forwards every name to the base shader.
  if (std::string(name) == "BASEMAP") m_baseMap = texture;
  EGL_Shader_Default::setTexture(name, texture);
}

RecordingContext::RecordingContext() : EGL_Context(320, 480, ORIENTATION_PORTRAIT, &noPresent) {
  gr::createShaders(this);
}

gr::Texture* RecordingContext::createTexture(const lang::String& name) {
  const std::string n(name.data(), size_t(name.length()));
  m_textureLoads.push_back(n);
  // The name was pushed above, so the count includes this request: the second failed request of
  // "x" reports attempt 2.
  if (!m_loadable.count(n))
    lang::throwError(gr::GraphicsException(lang::Format("Cannot load texture {0} (attempt {1})", name, textureRequests(n))));
  return EGL_Context::createTexture(1, 1, 0, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, USAGE_STATIC);
}

gr::Shader* RecordingContext::createShader(const lang::String& name, int flags) {
  m_shaderLoads.emplace_back(name.data(), size_t(name.length()));
  lang::Ptr<gr::Shader> real(EGL_Context::createShader(name, flags));
  // The real shader only resolves the template (and throws for unknown ones); `real` releases it
  // on return, leaving the wrapper built from its name.
  return new RecordingShader(this, real->name());
}

gr::CubeTexture* RecordingContext::createCubeTexture(const lang::String& name) {
  m_cubeLoads.emplace_back(name.data(), size_t(name.length()));
  if (m_cubeTextures) return new FakeCubeTexture;
  return EGL_Context::createCubeTexture(name);
}

int RecordingContext::textureRequests(const std::string& name) const {
  return int(std::count(m_textureLoads.begin(), m_textureLoads.end(), name));
}

void SceneGraphTest::SetUp() {
  HeadlessGLTest::SetUp();
  m_context = new RecordingContext;
}

void SceneGraphTest::TearDown() {
  // The installed manager holds GL textures: it goes while the GL context is current.
  hgr::Globals::cleanup();
  // Released before the headless teardown, so the GL context is still there while it goes.
  m_context = nullptr;
  HeadlessGLTest::TearDown();
}

}  // namespace hgrtest
