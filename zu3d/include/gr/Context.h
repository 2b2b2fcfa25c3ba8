#ifndef GR_CONTEXT_H
#define GR_CONTEXT_H

#include <gr/Primitive.h>
#include <gr/Rect.h>
#include <gr/RenderState2D.h>
#include <gr/SurfaceFormat.h>
#include <gr/VertexFormat.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

class CubeTexture;
class Image;
class Palette;
class Shader;
class Texture;

/// The rendering context: everything that draws or owns a graphics resource goes
/// through it.
///
/// Colours are 0xAARRGGBB. 2D coordinates are pixels of the current orientation with
/// y pointing down; width() and height() are those of the current orientation.
/// Every factory returns a new object whose count is 0: the caller takes the first
/// reference. Failures throw gr::GraphicsException (loading from files also lets the
/// stream and reader exceptions through). Main thread only.
class Context : public lang::Object {
 public:
  /// The screen orientation. Landscape orientations swap width and height.
  enum OrientationType {
    ORIENTATION_PORTRAIT = 0,              ///< the display's own width and height
    ORIENTATION_LANDSCAPE_HOME_RIGHT = 1,  ///< landscape, home button at the right
    ORIENTATION_PORTRAIT_UPSIDEDOWN = 2,
    ORIENTATION_LANDSCAPE_HOME_LEFT = 3    ///< landscape, home button at the left
  };

  /// How a texture or primitive is used; a bit set.
  enum UsageFlags {
    USAGE_DEFAULT = 0,       ///< images' textures
    USAGE_STATIC = 2,        ///< written once (textures loaded from files)
    USAGE_DYNAMIC = 4,       ///< rewritten every use; primitives stay in client memory
    USAGE_RENDERTARGET = 8   ///< a texture that can be rendered into
  };

  /// Per-frame counters, reset by the game after every present.
  struct Statistics {
    int renderedFrames;        ///< nothing counts it
    int renderedLines;
    int renderedPoints;        ///< vertices drawn
    int renderedTriangles;
    int renderedPrimitives;    ///< draw calls of primitives
    int renderedImages;        ///< image quads handed to the 2D batcher
    int renderedImageFlushes;  ///< image batches drawn
    int allocatedTextureMemory;  ///< bytes of textures created
    int allocatedTextures;
    int allocatedImageMemory;    ///< bytes of images created
    int allocatedImages;

    /// All zero.
    Statistics();
    /// Sets all eleven counters to 0.
    void reset();
  };

  /// Brackets a frame: the constructor takes a counted reference to the context and
  /// calls beginScene, the destructor calls endScene and drops the reference.
  class RenderScene {
   public:
    explicit RenderScene(Context* context);
    ~RenderScene();

   private:
    lang::Ptr<Context> m_context;  // the context of the frame

    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;
  };

  Context();
  ~Context() override;

  // Resources.

  /// A new shader of the named kind; flags are for the back end.
  virtual Shader* createShader(const lang::String& name, int flags) = 0;
  virtual Palette* createPalette(int entries) = 0;
  /// A texture loaded from an image file.
  virtual Texture* createTexture(const lang::String& name) = 0;
  /// A texture of width x height texels with mipLevels levels beyond the first.
  /// usage is a set of UsageFlags.
  virtual Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                                 Palette* palette, int usage) = 0;
  virtual CubeTexture* createCubeTexture(const lang::String& name) = 0;
  /// An image loaded from an image file.
  virtual Image* createImage(const lang::String& name) = 0;
  virtual Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                             Palette* palette) = 0;
  /// A primitive with room for the given numbers of vertices and indices.
  virtual Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                     int indices, UsageFlags usage) = 0;
  /// A primitive of the type and format with room for at least the given numbers of
  /// vertices and indices. The context owns it and hands the same one to later
  /// callers, so its contents are the caller's only until it next asks the context
  /// for a dynamic primitive or hands control to code that may.
  virtual Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                         int indices) = 0;

  // 2D drawing, with the current gr::RenderState2D.

  virtual void begin2D() = 0;
  virtual void end2D() = 0;
  virtual void drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) = 0;
  /// A polyline through count points given as x, y pairs.
  virtual void drawLine2D(unsigned int color, int* points, int count, int width) = 0;
  virtual void drawCircle2D(unsigned int color, int x, int y, int radius, int width) = 0;
  virtual void fillTriangle2D(unsigned int color, int x0, int y0, int x1, int y1, int x2, int y2) = 0;
  virtual void fillRect2D(unsigned int color, int x, int y, int width, int height) = 0;
  virtual void fillCircle2D(unsigned int color, int x, int y, int radius) = 0;
  /// Fills the triangle with the image's texture placed by transform (x, y: pixels per
  /// repetition; z, w: offset in pixels).
  virtual void texturizeTriangle2D(Image* image, const math::float4& transform, int x0, int y0, int x1, int y1,
                                   int x2, int y2) = 0;
  virtual void texturizeRect2D(Image* image, const math::float4& transform, int x, int y, int width,
                               int height) = 0;
  virtual void texturizeCircle2D(Image* image, const math::float4& transform, int x, int y, int radius) = 0;
  /// The current 2D state, to be changed in place.
  virtual RenderState2D& getRenderState2D() = 0;

  // State.

  /// The viewport in pixels of the current orientation.
  virtual const Rect& viewport() const = 0;
  /// The pixel format of the screen.
  virtual SurfaceFormat surfaceFormat() const = 0;
  /// Size in pixels of the current orientation.
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Seconds, as last given to setTime.
  virtual float time() const = 0;
  virtual const math::float3x4& customModelTransform() const = 0;
  virtual bool customModelTransformEnabled() const = 0;
  /// The projection in use, as last given to the device.
  virtual const math::float4x4& projectionTransform() const = 0;
  virtual const math::float2& getFovScaleBias() const = 0;
  /// A number naming the back end.
  virtual int platform() const = 0;
  virtual OrientationType orientation() const = 0;
  /// Whether a frame may be rendered now.
  virtual bool ready() const = 0;
  virtual const lang::String& shaderPath() const = 0;

  /// Replaces the whole 2D state.
  virtual void setRenderState2D(const RenderState2D& state) = 0;
  /// The viewport in pixels of the current orientation.
  virtual void setViewport(const Rect& rect) = 0;
  /// Renders into texture from now on, or into the screen again when it is null. The
  /// context borrows the texture: keep it alive while it is the target.
  virtual void setRenderTarget(Texture* texture) = 0;
  virtual void setWireframeEnabled(bool enabled) = 0;
  virtual void setOrientation(OrientationType orientation) = 0;
  virtual void setFovScaleBias(const math::float2& fovScaleBias) = 0;
  virtual void setCustomModelTransform(const math::float3x4& transform) = 0;
  virtual void setCustomModelTransformEnabled(bool enabled) = 0;
  /// fov: horizontal field of view in radians; front and back: plane distances;
  /// aspect: width / height.
  virtual void setPerspectiveProjection(float fov, float front, float back, float aspect) = 0;
  /// 2D vertices are given in normalised device coordinates of the orientation.
  virtual void setOrthographicProjection() = 0;
  virtual void setProjection(const math::float4x4& projection) = 0;
  virtual void setTime(float seconds) = 0;
  virtual void setShaderPath(const lang::String& path) = 0;

  // Frames.

  /// The display's size in pixels, in portrait.
  virtual void reset(int width, int height) = 0;
  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  virtual void reloadShaders() = 0;
  /// Ends the frame: draws what is pending and shows it.
  virtual void present() = 0;
  /// Clears the chosen buffers; color is used for the colour buffer.
  virtual void clear(unsigned int color, bool colorBuffer, bool depthBuffer, bool stencilBuffer) = 0;
  virtual void capture(const lang::String& fileName) = 0;
  /// Swaps which winding of triangles counts as front-facing.
  virtual void flipWindingOrder() = 0;

  /// Maps a point given in the display's own (portrait) pixels, as touches arrive, to
  /// pixels of the current orientation, in place.
  void transformPointToScreen(int& x, int& y) const;

  /// This frame's counters.
  Statistics& statistics() { return m_statistics; }
  const Statistics& statistics() const { return m_statistics; }

 private:
  Statistics m_statistics;  // counted by the back end, reset by the game each frame
};

}  // namespace gr

#endif
