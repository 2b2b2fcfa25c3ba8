#ifndef GR_OGLES_EGL_CONTEXT_H
#define GR_OGLES_EGL_CONTEXT_H

#include <gr/Context.h>
#include <gr/SortBuffer.h>
#include <gr/ogles/EGL_RenderBatcher.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float4x4.h>

#include <platform/gl.h>

/// The GL name of the screen's framebuffer. The shell's GL view (MyEAGLView) writes it
/// each time it makes its framebuffer; EGL_Context::setRenderTarget binds it again when
/// it leaves a render target. Nothing else reads it.
extern unsigned int EAGLBackbufferFrameBuffer;

namespace gr {

class EGL_Primitive;
class EGL_Shader;

/// The orientation rotations of the projection, about the z axis: rot90 maps (x, y)
/// to (y, -x), rot180 to (-x, -y), rot270 to (-y, x).
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

/// The OpenGL ES 1.1 rendering context. It renders into whatever GL ES context is
/// current on the main thread (the shell's view makes it, with its framebuffer, before
/// this context exists) and never creates, binds or presents a platform context: at
/// the end of a frame it calls the present callback it was created with. Every GL
/// state change goes through the cache EGL_State::sm_current.
///
/// The display's size is kept in portrait; width() and height() swap it in the
/// landscape orientations, and rectangles and the projection are rotated from the
/// orientation's frame onto the display (not when rendering into a texture).
class EGL_Context : public Context {
 public:
  /// The shell's present callback: makes the platform show the colour buffer.
  typedef void (*PresentFunc)();

  /// Takes every GL state value into the cache from the current GL context, sets the
  /// front face GL_CW, enables the depth test, and sets the size (portrait pixels)
  /// and orientation. Throws gr::GraphicsException when present is null.
  EGL_Context(int width, int height, OrientationType orientation, PresentFunc present);
  /// Releases the shaders and dynamic primitives and forgets the cached enabled
  /// capabilities. The GL context must still be current.
  ~EGL_Context() override;

  // Resources.
  /// A copy of the first shader template whose name is the base name of name (no
  /// drive, directory or suffix); flags are not used. Throws gr::GraphicsException
  /// "Shader template {0} not found".
  Shader* createShader(const lang::String& name, int flags) override;
  /// An EGL_Palette; throws gr::GraphicsException for a negative count.
  Palette* createPalette(int entries) override;
  /// Loads a texture from an image file (BMP, Targa, PNG, PVR or NTX by the name's
  /// suffix; read from the file bundle when it lists the name) with all its mip levels
  /// down to 1x1, in the format convertToCompatibleSurfaceFormat gives for the file's.
  /// Counts the texture and the bytes of all its levels. Throws what the stream and the
  /// image reader throw (io::IOException and its subclasses), gr::GraphicsException
  /// for a file whose pixels have no texture format or that is too large,
  /// lang::OutOfMemoryException; nothing is left behind.
  Texture* createTexture(const lang::String& name) override;
  /// An EGL_Texture in the format convertToCompatibleSurfaceFormat gives; counts one
  /// texture and its top level's bytes in the statistics.
  Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette,
                         int usage) override;
  /// Throws gr::GraphicsException "Cube textures not supported".
  CubeTexture* createCubeTexture(const lang::String& name) override;
  /// Loads an image as createTexture loads a texture; its levels go to the top-left
  /// corners of the levels of its power-of-two texture. Counts the image and the bytes
  /// of its levels at the image's own size (and the texture as createTexture does).
  Image* createImage(const lang::String& name) override;
  /// An EGL_Image in the format convertToCompatibleSurfaceFormat gives; counts one
  /// image and its top level's bytes at the image's size.
  Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) override;
  /// A new EGL_Primitive; see DIPrimitive::setFormat for what it throws.
  Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                             UsageFlags usage) override;
  /// The first dynamic primitive (usage USAGE_DYNAMIC) of the type and format that has
  /// room, or a new one. A new one has room for the counts rounded up to multiples of
  /// 32, and at least twice the room of the largest one of its type and format that was
  /// too small, so that slowly growing batches soon stop needing new ones. All stay
  /// owned by the context until it is destroyed.
  Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                 int indices) override;

  // 2D drawing: pixels of the current orientation, placed with the 2D render state
  // and queued in the batcher; nothing reaches GL until the batch is drawn. Draws that
  // lie wholly off the screen are dropped.

  /// Nothing.
  void begin2D() override;
  void end2D() override;
  /// A line segment, width pixels wide across it before the state's scale (at least
  /// one pixel). A line of no length draws nothing.
  void drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) override;
  /// Nothing in this back end.
  void drawLine2D(unsigned int color, int* points, int count, int width) override;
  /// Nothing in this back end.
  void drawCircle2D(unsigned int color, int x, int y, int radius, int width) override;
  /// Nothing in this back end.
  void fillTriangle2D(unsigned int color, int x0, int y0, int x1, int y1, int x2, int y2) override;
  void fillRect2D(unsigned int color, int x, int y, int width, int height) override;
  /// Nothing in this back end.
  void fillCircle2D(unsigned int color, int x, int y, int radius) override;
  /// Nothing in this back end.
  void texturizeTriangle2D(Image* image, const math::float4& transform, int x0, int y0, int x1, int y1, int x2,
                           int y2) override;
  /// The image's texture repeats across the rectangle in screen pixels (before the
  /// scale), once every transform.x x transform.y pixels when the image fills its
  /// texture, shifted by (transform.z, transform.w). A rectangle of no area, or a
  /// repetition of no size, draws nothing.
  void texturizeRect2D(Image* image, const math::float4& transform, int x, int y, int width, int height) override;
  /// Nothing in this back end.
  void texturizeCircle2D(Image* image, const math::float4& transform, int x, int y, int radius) override;
  RenderState2D& getRenderState2D() override;

  // State.
  const Rect& viewport() const override;
  /// R5G6B5, whatever the display's colour buffer is.
  SurfaceFormat surfaceFormat() const override;
  int width() const override;
  int height() const override;
  float time() const override;
  const math::float3x4& customModelTransform() const override;
  bool customModelTransformEnabled() const override;
  const math::float4x4& projectionTransform() const override;
  const math::float2& getFovScaleBias() const override;
  /// 1.
  int platform() const override;
  OrientationType orientation() const override;
  /// True.
  bool ready() const override;
  const lang::String& shaderPath() const override;

  void setRenderState2D(const RenderState2D& state) override;
  /// Draws the pending 2D batch, then sets the GL viewport to the rectangle mapped onto
  /// the display (a negative width or height becomes 0).
  void setViewport(const Rect& rect) override;
  /// Draws the pending 2D batch, binds the texture's framebuffer (a texture created
  /// with USAGE_RENDERTARGET) or, for null, the screen's, and sets the viewport to the
  /// whole target.
  void setRenderTarget(Texture* texture) override;
  void setWireframeEnabled(bool enabled) override;
  /// Sets the viewport to the whole screen of the new orientation; the projection is
  /// applied by the next draw.
  void setOrientation(OrientationType orientation) override;
  void setFovScaleBias(const math::float2& fovScaleBias) override;
  void setCustomModelTransform(const math::float3x4& transform) override;
  void setCustomModelTransformEnabled(bool enabled) override;
  void setPerspectiveProjection(float fov, float front, float back, float aspect) override;
  void setOrthographicProjection() override;
  /// Loads projection, turned by the orientation's rotation (not when rendering into a
  /// texture), as the GL projection matrix.
  void setProjection(const math::float4x4& projection) override;
  void setTime(float seconds) override;
  void setShaderPath(const lang::String& path) override;

  // Frames.
  void reset(int width, int height) override;
  void beginScene() override;
  void endScene() override;
  void reloadShaders() override;
  /// Draws the pending 2D batch and calls the present callback.
  void present() override;
  /// Draws the pending 2D batch, then clears the whole target (the scissor test is off
  /// for it). The depth mask is left off.
  void clear(unsigned int color, bool colorBuffer, bool depthBuffer, bool stencilBuffer) override;
  void capture(const lang::String& fileName) override;
  void flipWindingOrder() override;

  // The back end's own operations, for its shaders, primitives, textures and batcher.

  EGL_RenderBatcher& getBatcher() { return m_batcher; }
  /// Store the matrix; the model-view product is recomputed when next applied.
  void setWorldMatrix(const math::float4x4& world);
  void setViewMatrix(const math::float4x4& view);
  const math::float4x4& worldMatrix() const { return m_worldMatrix; }
  const math::float4x4& viewMatrix() const { return m_viewMatrix; }
  /// Loads the view matrix as the GL model-view matrix (light positions are given in
  /// world coordinates).
  void applyViewMatrix();
  /// Loads view x world x [s 0 0 bx; 0 s 0 by; 0 0 s bz; 0 0 0 1] as the GL model-view
  /// matrix, for scaleBias (s, bx, by, bz): vertices are drawn as s * v + b.
  void applyModelViewMatrix(const math::float4& scaleBias);
  /// Enables the scissor test and sets the scissor box to the rectangle (pixels of the
  /// current orientation) mapped onto the display like the viewport.
  void setClipRect(const Rect& rect);
  /// The colour 0xAARRGGBB as red, green, blue and alpha in 0 to 1.
  static void getColorF(unsigned int color, float* rgba);
  /// Appends a counted reference to a shader template; createShader copies templates.
  void addShaderTemplate(EGL_Shader* shader);
  /// The view position of the triangle sorts (x, y, z).
  const math::float4& cameraPosition() const { return m_cameraPosition; }
  void setCameraPosition(const math::float4& position) { m_cameraPosition = position; }
  const lang::Array<math::float4x4>& boneMatrices() const { return m_boneMatrices; }
  SortBuffer& sortBuffer() { return m_sortBuffer; }
  /// The texture rendered into, or null for the screen.
  Texture* renderTarget() const { return m_renderTarget; }

  /// The context's shaders for 2D drawing, copies of the templates "sprite-plain",
  /// "sprite-alphaplain", "sprite" and "sprite-alpha" under the shader path, made on
  /// first use and kept.
  Shader* getPlainShader();
  Shader* getPlainAlphaShader();
  Shader* getSpriteShader();
  Shader* getSpriteAlphaShader();

 private:
  lang::Array<math::float4x4> m_boneMatrices;  // for triangle sorting; nothing fills them
  math::float4 m_cameraPosition;               // view position of the sorts
  SortBuffer m_sortBuffer;
  lang::Array<lang::Ptr<EGL_Shader> > m_shaderTemplates;   // in registration order
  lang::Array<lang::Ptr<EGL_Primitive> > m_dynamicPrimitives;  // in creation order
  EGL_RenderBatcher m_batcher;
  RenderState2D m_renderState;
  math::float4x4 m_worldMatrix;
  math::float4x4 m_viewMatrix;
  math::float4x4 m_projectionTransform;  // as last loaded, orientation included
  math::float4x4 m_worldViewMatrix;      // view x world, when not dirty
  math::float3x4 m_customModelTransform;
  Rect m_viewport;                       // pixels of the orientation
  int m_width;                           // the display's, in portrait
  int m_height;
  GLenum m_frontFace;
  bool m_customModelTransformEnabled;
  bool m_worldViewDirty;                 // world or view changed since the product
  OrientationType m_orientation;
  Texture* m_renderTarget;               // borrowed; null for the screen
  float m_time;
  math::float2 m_fovScaleBias;
  lang::String m_shaderPath;
  lang::Ptr<Shader> m_plainShader;
  lang::Ptr<Shader> m_plainAlphaShader;
  lang::Ptr<Shader> m_spriteShader;
  lang::Ptr<Shader> m_spriteAlphaShader;
  PresentFunc m_present;                 // never null

  /// The GL box (x, y from the bottom-left, width, height) of a rectangle of the
  /// current orientation.
  void toGLBox(const Rect& rect, int* x, int* y, int* width, int* height) const;
  Shader* builtInShader(lang::Ptr<Shader>& shader, const char* name);
  /// The plain shader for fills and lines of the colour: with blending when the colour
  /// or the 2D state's alpha is below 1.
  Shader* plainShaderFor(unsigned int color);
};

}  // namespace gr

#endif
