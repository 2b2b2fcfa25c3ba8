#ifndef TESTS_SUPPORT_RECORDINGCONTEXT_H
#define TESTS_SUPPORT_RECORDINGCONTEXT_H

// A stand-in rendering context for the 2D toolkit's tests and benchmarks: it makes
// images from files without any pixels and records every image draw (where, and which
// part of which image) instead of drawing. Everything else a context does is a no-op.

#include <gr/Context.h>
#include <gr/Image.h>
#include <lang/String.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zutest {

class RecordingContext;

/// One gr::Image::draw call.
struct Draw {
  std::string image;  // the path the image was created from
  float x, y;         // the top-left corner on the screen
  int srcX, srcY, width, height;
};
bool operator==(const Draw& a, const Draw& b);
std::ostream& operator<<(std::ostream& out, const Draw& d);

/// An image that records its draws into its context.
class RecordingImage : public gr::Image {
 public:
  RecordingImage(RecordingContext* owner, const std::string& path, int width, int height);

  void draw(gr::Context* context, float x, float y, int srcX, int srcY, int width, int height) override;
  void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
           const gr::SurfaceFormat&) override {}
  void clear() override {}
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
  void getData(void** data, int* pitch) const override;

  const std::string& path() const { return m_path; }

 private:
  RecordingContext* m_owner;
  std::string m_path;
  int m_width, m_height;
};

class RecordingContext : public gr::Context {
 public:
  RecordingContext();

  /// Opens the file as io::FileInputStream does (so a missing file throws "Failed to
  /// open {0}") and makes a RecordingImage of the size a PNG header gives (0 x 0 for
  /// other files).
  gr::Image* createImage(const lang::String& name) override;

  /// The paths createImage was given, in order.
  const std::vector<std::string>& createdImages() const { return m_created; }
  /// The draws so far, in order (only while keeping draws).
  const std::vector<Draw>& draws() const { return m_draws; }
  /// The number of draws so far.
  long long drawCount() const { return m_drawCount; }
  /// Whether draws are kept or only counted (benchmarks count).
  void keepDraws(bool keep) { m_keep = keep; }
  void forgetDraws() {
    m_draws.clear();
    m_drawCount = 0;
  }

  // Called by RecordingImage.
  void recordDraw(const Draw& draw);

  // The rest of gr::Context does nothing.
  gr::Shader* createShader(const lang::String&, int) override { return nullptr; }
  gr::Palette* createPalette(int) override { return nullptr; }
  gr::Texture* createTexture(const lang::String&) override { return nullptr; }
  gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, gr::Palette*, int) override { return nullptr; }
  gr::CubeTexture* createCubeTexture(const lang::String&) override { return nullptr; }
  gr::Image* createImage(int, int, int, const gr::SurfaceFormat&, gr::Palette*) override { return nullptr; }
  gr::Primitive* createPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int, UsageFlags) override {
    return nullptr;
  }
  gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int) override {
    return nullptr;
  }
  void begin2D() override {}
  void end2D() override {}
  void drawLine2D(unsigned int, int, int, int, int, int) override {}
  void drawLine2D(unsigned int, int*, int, int) override {}
  void drawCircle2D(unsigned int, int, int, int, int) override {}
  void fillTriangle2D(unsigned int, int, int, int, int, int, int) override {}
  void fillRect2D(unsigned int, int, int, int, int) override {}
  void fillCircle2D(unsigned int, int, int, int) override {}
  void texturizeTriangle2D(gr::Image*, const math::float4&, int, int, int, int, int, int) override {}
  void texturizeRect2D(gr::Image*, const math::float4&, int, int, int, int) override {}
  void texturizeCircle2D(gr::Image*, const math::float4&, int, int, int) override {}
  gr::RenderState2D& getRenderState2D() override { return m_state; }
  const gr::Rect& viewport() const override { return m_viewport; }
  gr::SurfaceFormat surfaceFormat() const override { return gr::SurfaceFormat(); }
  int width() const override { return 320; }
  int height() const override { return 480; }
  float time() const override { return 0; }
  const math::float3x4& customModelTransform() const override { return m_model; }
  bool customModelTransformEnabled() const override { return false; }
  const math::float4x4& projectionTransform() const override { return m_projection; }
  const math::float2& getFovScaleBias() const override { return m_fov; }
  int platform() const override { return 0; }
  OrientationType orientation() const override { return ORIENTATION_PORTRAIT; }
  bool ready() const override { return true; }
  const lang::String& shaderPath() const override { return m_shaderPath; }
  void setRenderState2D(const gr::RenderState2D& state) override { m_state = state; }
  void setViewport(const gr::Rect&) override {}
  void setRenderTarget(gr::Texture*) override {}
  void setWireframeEnabled(bool) override {}
  void setOrientation(OrientationType) override {}
  void setFovScaleBias(const math::float2&) override {}
  void setCustomModelTransform(const math::float3x4&) override {}
  void setCustomModelTransformEnabled(bool) override {}
  void setPerspectiveProjection(float, float, float, float) override {}
  void setOrthographicProjection() override {}
  void setProjection(const math::float4x4&) override {}
  void setTime(float) override {}
  void setShaderPath(const lang::String&) override {}
  void reset(int, int) override {}
  void beginScene() override {}
  void endScene() override {}
  void reloadShaders() override {}
  void present() override {}
  void clear(unsigned int, bool, bool, bool) override {}
  void capture(const lang::String&) override {}
  void flipWindingOrder() override {}

 private:
  std::vector<std::string> m_created;
  std::vector<Draw> m_draws;
  long long m_drawCount = 0;
  bool m_keep = true;
  gr::RenderState2D m_state;
  gr::Rect m_viewport;
  math::float3x4 m_model;
  math::float4x4 m_projection;
  math::float2 m_fov;
  lang::String m_shaderPath;
};

}  // namespace zutest

#endif
