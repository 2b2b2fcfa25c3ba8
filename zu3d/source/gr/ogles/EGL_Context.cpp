// The OpenGL ES rendering context: resources (shaders, textures and images, also from
// files, palettes, primitives), the 2D operations, orientation, viewport and clipping,
// the projection and view matrices, clearing, presenting and render targets.
#include <gr/ogles/EGL_Context.h>

#include <gr/CubeTexture.h>
#include <gr/GraphicsException.h>
#include <gr/Image.h>
#include <gr/Palette.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Shader.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Palette.h>
#include <gr/ogles/EGL_Texture.h>
#include <img/ImageReader.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/Math.h>

#include "EGL_Draw2D.h"
#include "EGL_ImageFile.h"

#include <platform/gl.h>

#include <climits>
#include <cmath>
#include <cstring>

using platform::gl;

// Framebuffer that setRenderTarget(nullptr) binds to draw to the display again; it starts at 0 and
// this file never changes it.
unsigned int EAGLBackbufferFrameBuffer = 0;

namespace gr {

// Pure rotations about the z axis that setProjection puts in front of the screen projection to
// follow the orientation; rot90 turns by -PI/2, rot270 by +PI/2, rot180 by PI.
const math::float4x4 rot90(math::float3x3(math::float3(0.f, 0.f, 1.f), -lang::Math::PI / 2.f),
                           math::float3(0.f, 0.f, 0.f));
const math::float4x4 rot180(math::float3x3(math::float3(0.f, 0.f, 1.f), lang::Math::PI), math::float3(0.f, 0.f, 0.f));
const math::float4x4 rot270(math::float3x3(math::float3(0.f, 0.f, 1.f), lang::Math::PI / 2.f),
                            math::float3(0.f, 0.f, 0.f));

namespace {

// Saturates a 64-bit value into int range, so 3000000000 gives INT_MAX; memory totals and GL boxes
// stick at the limit instead of wrapping.
int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); }

// Dynamic primitives get room in steps of this many vertices and indices.
const int DYNAMIC_STEP = 32;

// Rounds up to a multiple of DYNAMIC_STEP in 64 bits, so a count near INT_MAX clamps instead of
// overflowing: 33 gives 64, 32 stays 32, 0 stays 0.
int roundUpToStep(int n) { return clampToInt(((long long)n + DYNAMIC_STEP - 1) / DYNAMIC_STEP * DYNAMIC_STEP); }

// Deletes an object nobody holds yet when loading it fails. Resources are destroyed
// through lang::Object, as their last holder would.
template <class T>
struct NewObject {
  // Owned until take() clears it; when null, the destructor's delete does nothing.
  T* object;
  ~NewObject() { delete static_cast<lang::Object*>(object); }
  // Called only once loading has succeeded, so the destructor no longer deletes the object and the
  // caller gets it.
  T* take() {
    T* o = object;
    object = nullptr;
    return o;
  }
};

}  // namespace

// m_width and m_height start at 0 and the orientation at portrait, so reset below sees a change
// and sets the viewport, and setOrientation redoes it only for another orientation: 320x480
// landscape gets 0,0,320,480 and then 0,0,480,320.
EGL_Context::EGL_Context(int width, int height, OrientationType orientation, PresentFunc present)
    : m_cameraPosition(0.f, 0.f, 0.f, 0.f),
      m_batcher(this),
      m_worldMatrix(1.f),
      m_viewMatrix(1.f),
      m_projectionTransform(1.f),
      m_worldViewMatrix(1.f),
      m_customModelTransform(1.f),
      m_viewport(-32000, -32000, 32000, 32000),
      m_width(0),
      m_height(0),
      m_frontFace(GL_CW),
      m_customModelTransformEnabled(false),
      m_worldViewDirty(false),
      m_orientation(ORIENTATION_PORTRAIT),
      m_renderTarget(nullptr),
      m_time(0.f),
      m_fovScaleBias(1.f, 0.f),
      m_present(present) {
  // Checked before anything else, as present() calls the callback without testing it.
  if (!present) lang::throwError(GraphicsException(lang::Format("Rendering context needs a present callback")));
  // The cache is shared by every context and may hold the values of a GL context
  // that is gone; this one starts from what its GL context really has.
  EGL_State& state = EGL_State::sm_current;
  state.sync();
  // Matches the GL_CW that m_frontFace starts with; flipWindingOrder toggles both together.
  state.setFrontFace(GL_CW);
  state.enable(GL_DEPTH_TEST);
  reset(width, height);
  setOrientation(orientation);
}

// Drops the cached built-in shaders, every dynamic primitive and the shader templates, then clears
// the capabilities of the state cache that all contexts share.
EGL_Context::~EGL_Context() {
  m_plainShader = nullptr;
  m_plainAlphaShader = nullptr;
  m_spriteShader = nullptr;
  m_spriteAlphaShader = nullptr;
  m_dynamicPrimitives.resize(0);
  m_shaderTemplates.resize(0);
  EGL_State::sm_current.clearCapabilities();
}

// --------------------------------------------------------------------------------
// Resources

Shader* EGL_Context::createShader(const lang::String& name, int) {
  // Only the base-name part of the path is compared, so any directory in name is ignored; the
  // first matching template is cloned for each call, and no match throws.
  const io::PathName path(name);
  for (int i = 0; i < m_shaderTemplates.size(); ++i)
    if (m_shaderTemplates[i]->name().compareTo(path.m_basename) == 0) return m_shaderTemplates[i]->clone();
  lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

// Held by Ptr in the context; if two templates share a name, createShader always finds the one
// added first.
void EGL_Context::addShaderTemplate(EGL_Shader* shader) { m_shaderTemplates.add(lang::Ptr<EGL_Shader>(shader)); }

// The format is converted to a compatible one first, and memory is counted with the converted
// format, not the requested one.
Texture* EGL_Context::createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                                   Palette* palette, int usage) {
  const SurfaceFormat textureFormat = convertToCompatibleSurfaceFormat(format);
  EGL_Texture* texture = new EGL_Texture(this, width, height, mipLevels, textureFormat, palette, usage);
  Statistics& stats = statistics();
  stats.allocatedTextures += 1;
  stats.allocatedTextureMemory = clampToInt(stats.allocatedTextureMemory + textureFormat.getMemoryUsage(width, height));
  return texture;
}

Palette* EGL_Context::createPalette(int entries) { return new EGL_Palette(entries); }

Texture* EGL_Context::createTexture(const lang::String& name) {
  EGL_ImageFile file(name);
  img::ImageReader& reader = *file.reader;
  // Held by NewObject so that a throw from load deletes the unfinished texture.
  NewObject<Texture> texture{createTexture(reader.surfaceWidth(), reader.surfaceHeight(), file.levels - 1,
                                           reader.format(), nullptr, USAGE_STATIC)};
  // Format as created after conversion, which may differ from the file's; it is logged and given
  // to load.
  const SurfaceFormat format = texture.object->format();
  lang::Debug::printf("Loading texture %s: %dx%d %s (as %s) mips: %d\n", name.c_str(), reader.surfaceWidth(),
                      reader.surfaceHeight(), file.formatName(), format.toString(),
                      file.levels - 1);
  file.load(texture.object, format, statistics().allocatedTextureMemory);
  return texture.take();
}

// Always throws: this back end creates no cube textures.
CubeTexture* EGL_Context::createCubeTexture(const lang::String&) {
  lang::throwError(GraphicsException(lang::Format("Cube textures not supported")));
}

// Same sequence as createTexture(name), but through createImage and the image memory total; the
// log also shows the size of the image's backing texture.
Image* EGL_Context::createImage(const lang::String& name) {
  EGL_ImageFile file(name);
  img::ImageReader& reader = *file.reader;
  NewObject<Image> image{
      createImage(reader.surfaceWidth(), reader.surfaceHeight(), file.levels - 1, reader.format(), nullptr)};
  const SurfaceFormat format = image.object->format();
  const Texture* texture = image.object->getTexture();
  lang::Debug::printf("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", name.c_str(), reader.surfaceWidth(),
                      reader.surfaceHeight(), file.formatName(), texture->width(),
                      texture->height(), format.toString(), file.levels - 1);
  file.load(image.object, format, statistics().allocatedImageMemory);
  return image.take();
}

// Same accounting as createTexture, kept in the image counters instead.
Image* EGL_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                                Palette* palette) {
  const SurfaceFormat imageFormat = convertToCompatibleSurfaceFormat(format);
  EGL_Image* image = new EGL_Image(this, width, height, mipLevels, imageFormat, palette);
  Statistics& stats = statistics();
  stats.allocatedImages += 1;
  stats.allocatedImageMemory = clampToInt(stats.allocatedImageMemory + imageFormat.getMemoryUsage(width, height));
  return image;
}

// Sized exactly as asked and not cached, unlike getDynamicPrimitive.
Primitive* EGL_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                        int indices, UsageFlags usage) {
  return new EGL_Primitive(this, type, format, vertices, indices, usage);
}

// Shared primitives kept by the context: the first cached one of the same type and vertex format
// with room for both counts is returned, even if far larger; otherwise a new one is made and
// added, and smaller ones stay in the list.
Primitive* EGL_Context::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                            int indices) {
  // Refused here as a new primitive would refuse them: rounding must not turn a bad
  // count into a good one, and no primitive "has room" for a negative one.
  if (vertices < 0 || indices < 0 || indices > 65535)
    lang::throwError(GraphicsException(
        lang::Format("Dynamic primitive of {0} vertices and {1} indices not possible", vertices, indices)));
  // Largest counts among matching primitives that were too small, the base for doubling.
  int largestVertices = 0, largestIndices = 0;
  for (int i = 0; i < m_dynamicPrimitives.size(); ++i) {
    EGL_Primitive* p = m_dynamicPrimitives[i];
    if (p->type() != type || !(p->vertexFormat() == format)) continue;
    if (p->vertices() >= vertices && p->indices() >= indices) return p;
    if (p->vertices() > largestVertices) largestVertices = p->vertices();
    if (p->indices() > largestIndices) largestIndices = p->indices();
  }
  // Growing by doubling: a batch that grows a little every frame would otherwise get
  // a new primitive every DYNAMIC_STEP vertices and keep them all.
  int newVertices = roundUpToStep(vertices);
  // Example: the largest cached has 64 vertices and 70 are asked; rounding gives 96, below 128, so
  // 128 are made. A request of 200 over 64 just rounds to 224, which is not below 128.
  if (vertices > largestVertices && newVertices < 2LL * largestVertices) newVertices = clampToInt(2LL * largestVertices);
  int newIndices = roundUpToStep(indices);
  if (indices > largestIndices && newIndices < 2LL * largestIndices) newIndices = clampToInt(2LL * largestIndices);
  // Indices are 16 bits; rounding must not push a valid request beyond them.
  if (newIndices > 65535 && indices <= 65535) newIndices = 65535;
  // The list holds it by Ptr, so the raw pointer returned stays valid until the context's
  // destructor empties the list.
  lang::Ptr<EGL_Primitive> primitive(new EGL_Primitive(this, type, format, newVertices, newIndices, USAGE_DYNAMIC));
  m_dynamicPrimitives.add(primitive);
  return primitive;
}

// --------------------------------------------------------------------------------
// 2D drawing. No draw calls GL: each places its vertices on the processor and queues
// them in the batcher. Polylines, circles and triangles draw nothing in this back end.

void EGL_Context::begin2D() {}
// begin2D and end2D do nothing; this file flushes the batcher in setViewport, clear, present,
// setRenderTarget and flipWindingOrder.
void EGL_Context::end2D() {}
void EGL_Context::drawLine2D(unsigned int, int*, int, int) {}
void EGL_Context::drawCircle2D(unsigned int, int, int, int, int) {}
void EGL_Context::fillTriangle2D(unsigned int, int, int, int, int, int, int) {}
void EGL_Context::fillCircle2D(unsigned int, int, int, int) {}
void EGL_Context::texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int) {}
void EGL_Context::texturizeCircle2D(Image*, const math::float4&, int, int, int) {}

// The top byte is the alpha of an A8R8G8B8 color: 0x80FF0000, or a render state alpha of 0.5,
// selects the blending shader; 0xFFFF0000 at alpha 1 gets the opaque one.
Shader* EGL_Context::plainShaderFor(unsigned int color) {
  return (color >> 24) != 0xFF || m_renderState.alpha != 1.f ? getPlainAlphaShader() : getPlainShader();
}

void EGL_Context::drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) {
  const float dx = float(x1) - float(x0), dy = float(y1) - float(y0);
  // A zero-length line has no direction, and the normalization below would divide by zero.
  if (dx == 0.f && dy == 0.f) return;
  // Offsets from the start point that mapCorners maps with the 2D render state and screen size;
  // when it returns false the line is not drawn.
  const float cx[2] = {0.f, dx}, cy[2] = {0.f, dy};
  math::float3 positions[2];
  if (!draw2d::mapCorners(m_renderState, float(this->width()), float(this->height()), float(x0), float(y0), cx, cy,
                          2, positions, nullptr))
    return;
  const math::float4 c = draw2d::vertexColor(color);
  const math::float4 colors[2] = {c, c};
  // A line across the screen is thickened by the scale across it: a horizontal line
  // by the vertical scale, a vertical one by the horizontal scale.
  const float length = std::sqrt(dx * dx + dy * dy);
  const float nx = dx / length, ny = dy / length;
  // The weights are squared direction components that sum to 1: at 45 degrees each scale counts
  // half, so width 2 with scale (1, 3) gives 2 * (0.5 + 1.5) = 4.
  int lineWidth = lang::Math::saturateToInt(float(width) * (m_renderState.scale.x * ny * ny +
                                                            m_renderState.scale.y * nx * nx));
  // GL draws no line narrower than one pixel, and refuses a width of 0 or below.
  if (lineWidth < 1) lineWidth = 1;
  // The thickness travels with the line batch; colors only, no texture coordinates or image.
  m_batcher.render(EGL_RenderBatcher::LINE_BATCH, plainShaderFor(color), positions, nullptr, colors, nullptr,
                   lineWidth);
}

// Same mapping, color and shader choice as lines, with four corners queued as a fill batch.
void EGL_Context::fillRect2D(unsigned int color, int x, int y, int width, int height) {
  math::float3 positions[4];
  if (!draw2d::mapRect(m_renderState, float(this->width()), float(this->height()), float(x), float(y), float(width),
                       float(height), positions))
    return;
  const math::float4 c = draw2d::vertexColor(color);
  const math::float4 colors[4] = {c, c, c, c};
  m_batcher.render(EGL_RenderBatcher::FILL_BATCH, plainShaderFor(color), positions, nullptr, colors, nullptr, 1);
}

void EGL_Context::texturizeRect2D(Image* image, const math::float4& transform, int x, int y, int width,
                                  int height) {
  // A rectangle of no area, or a texture repeated every 0 pixels, covers nothing.
  if (!image || width == 0 || height == 0) return;
  // An image without a texture or shader, like the base Image, draws nothing.
  Texture* texture = image->getTexture();
  Shader* shader = image->getShader();
  if (!texture || !shader) return;
  // Repeat period in pixels: the image size scaled by transform.x and transform.y, so 0.5 repeats
  // it every half image.
  const float tileWidth = float(image->width()) * transform.x;
  const float tileHeight = float(image->height()) * transform.y;
  // A zero period would divide by zero in the texture coordinates below.
  if (!(tileWidth != 0.f) || !(tileHeight != 0.f)) return;

  math::float3 positions[4];
  math::float2 pixels[4];
  if (!draw2d::mapRect(m_renderState, float(this->width()), float(this->height()), float(x), float(y), float(width),
                       float(height), positions, pixels))
    return;
  const float tw = float(texture->width()), th = float(texture->height());
  math::float2 texcoords[4];
  for (int i = 0; i < 4; ++i)
    texcoords[i] = math::float2((pixels[i].x + transform.z) * tw / tileWidth, (pixels[i].y + transform.w) * th / tileHeight);
  m_batcher.render(EGL_RenderBatcher::IMAGE_BATCH, shader, positions, texcoords, nullptr, image, 1);
}

RenderState2D& EGL_Context::getRenderState2D() { return m_renderState; }

// Copies the whole state; each later 2D draw reads it when it queues its vertices.
void EGL_Context::setRenderState2D(const RenderState2D& state) { m_renderState = state; }

// Creates the named shader under m_shaderPath on first use and keeps it in the given member; a
// later setShaderPath does not replace one already made.
Shader* EGL_Context::builtInShader(lang::Ptr<Shader>& shader, const char* name) {
  if (!shader) shader = createShader(lang::String(io::PathName(m_shaderPath.c_str(), name).m_path), 0);
  return shader;
}

Shader* EGL_Context::getPlainShader() { return builtInShader(m_plainShader, "sprite-plain"); }
Shader* EGL_Context::getPlainAlphaShader() { return builtInShader(m_plainAlphaShader, "sprite-alphaplain"); }
Shader* EGL_Context::getSpriteShader() { return builtInShader(m_spriteShader, "sprite"); }
Shader* EGL_Context::getSpriteAlphaShader() { return builtInShader(m_spriteAlphaShader, "sprite-alpha"); }

// --------------------------------------------------------------------------------
// Plain state

const Rect& EGL_Context::viewport() const { return m_viewport; }
// Fixed at R5G6B5; nothing here asks GL.
SurfaceFormat EGL_Context::surfaceFormat() const { return SurfaceFormat::SURFACE_R5G6B5; }

// m_width and m_height are the display's portrait size; landscape swaps them, so a 320x480 display
// reports width 480 and height 320.
int EGL_Context::width() const {
  const bool landscape =
      m_orientation == ORIENTATION_LANDSCAPE_HOME_RIGHT || m_orientation == ORIENTATION_LANDSCAPE_HOME_LEFT;
  return landscape ? m_height : m_width;
}

int EGL_Context::height() const {
  const bool landscape =
      m_orientation == ORIENTATION_LANDSCAPE_HOME_RIGHT || m_orientation == ORIENTATION_LANDSCAPE_HOME_LEFT;
  return landscape ? m_width : m_height;
}

float EGL_Context::time() const { return m_time; }
const math::float3x4& EGL_Context::customModelTransform() const { return m_customModelTransform; }
bool EGL_Context::customModelTransformEnabled() const { return m_customModelTransformEnabled; }
const math::float4x4& EGL_Context::projectionTransform() const { return m_projectionTransform; }
const math::float2& EGL_Context::getFovScaleBias() const { return m_fovScaleBias; }
int EGL_Context::platform() const { return 1; }
Context::OrientationType EGL_Context::orientation() const { return m_orientation; }
bool EGL_Context::ready() const { return true; }
const lang::String& EGL_Context::shaderPath() const { return m_shaderPath; }
void EGL_Context::setWireframeEnabled(bool) {}
void EGL_Context::setFovScaleBias(const math::float2& fovScaleBias) { m_fovScaleBias = fovScaleBias; }
void EGL_Context::setCustomModelTransform(const math::float3x4& transform) { m_customModelTransform = transform; }
void EGL_Context::setCustomModelTransformEnabled(bool enabled) { m_customModelTransformEnabled = enabled; }
void EGL_Context::setTime(float seconds) { m_time = seconds; }
void EGL_Context::setShaderPath(const lang::String& path) { m_shaderPath = path; }
void EGL_Context::beginScene() {}
void EGL_Context::endScene() {}
void EGL_Context::reloadShaders() {}
void EGL_Context::capture(const lang::String&) {}

// --------------------------------------------------------------------------------
// Orientation, viewport and scissor box

void EGL_Context::toGLBox(const Rect& r, int* x, int* y, int* width, int* height) const {
  // 64-bit throughout: the rectangle is the caller's and may lie far off screen.
  long long left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  long long targetHeight;
  // A render target is never rotated; only its height is needed to flip y.
  if (m_renderTarget) {
    targetHeight = m_renderTarget->height();
  } else {
    // From the orientation's frame (W x H) into the display's portrait frame.
    const long long w = this->width(), h = this->height();
    const long long l0 = left, t0 = top, r0 = right, b0 = bottom;
    switch (m_orientation) {
      // Display 320x480 in this landscape: rect (0, 0, 100, 50) becomes left 320 - 50 = 270, top
      // 0, right 320, bottom 100, and then GL y = 480 - 100 = 380, size 50x100.
      case ORIENTATION_LANDSCAPE_HOME_RIGHT:
        left = h - b0;
        top = l0;
        right = h - t0;
        bottom = r0;
        break;
      case ORIENTATION_PORTRAIT_UPSIDEDOWN:
        left = w - r0;
        top = h - b0;
        right = w - l0;
        bottom = h - t0;
        break;
      case ORIENTATION_LANDSCAPE_HOME_LEFT:
        left = t0;
        top = w - r0;
        right = b0;
        bottom = w - l0;
        break;
      default:
        break;
    }
    // The unrotated display height, against which y is flipped.
    targetHeight = m_height;
  }
  // GL counts y upward from the bottom edge.
  *x = clampToInt(left);
  *y = clampToInt(targetHeight - bottom);
  *width = clampToInt(right - left);
  *height = clampToInt(bottom - top);
}

// Flushes first so queued 2D draws keep the old viewport; m_viewport keeps the caller's rectangle
// while GL gets the rotated, y-flipped box.
void EGL_Context::setViewport(const Rect& rect) {
  m_batcher.flush();
  m_viewport = rect;
  int x, y, w, h;
  toGLBox(rect, &x, &y, &w, &h);
  EGL_State::sm_current.setViewport(x, y, w, h);
}

// Unlike setViewport this neither flushes nor stores the rectangle; clear turns scissoring off
// again.
void EGL_Context::setClipRect(const Rect& rect) {
  EGL_State& state = EGL_State::sm_current;
  state.enable(GL_SCISSOR_TEST);
  int x, y, w, h;
  toGLBox(rect, &x, &y, &w, &h);
  state.setScissor(x, y, w, h);
}

void EGL_Context::reset(int width, int height) {
  // The same size again keeps the viewport the caller may have set.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  setViewport(Rect(0, 0, this->width(), this->height()));
}

// Resets the viewport to the whole screen in the new frame; an unchanged orientation keeps the
// current one.
void EGL_Context::setOrientation(OrientationType orientation) {
  if (orientation == m_orientation) return;
  m_orientation = orientation;
  setViewport(Rect(0, 0, width(), height()));
}

// --------------------------------------------------------------------------------
// Transforms

void EGL_Context::setProjection(const math::float4x4& projection) {
  EGL_State& state = EGL_State::sm_current;
  state.setMatrixMode(GL_PROJECTION);
  // The rotation is chosen at this call: a projection set before setRenderTarget keeps or lacks
  // it, so set the projection after changing target.
  if (m_renderTarget) {
    m_projectionTransform = projection;
  } else {
    switch (m_orientation) {
      case ORIENTATION_LANDSCAPE_HOME_RIGHT:
        m_projectionTransform = rot90 * projection;
        break;
      case ORIENTATION_PORTRAIT_UPSIDEDOWN:
        m_projectionTransform = rot180 * projection;
        break;
      case ORIENTATION_LANDSCAPE_HOME_LEFT:
        m_projectionTransform = rot270 * projection;
        break;
      default:
        m_projectionTransform = projection;
        break;
    }
  }
  // projectionTransform() returns this product with the rotation, not the caller's matrix.
  state.loadMatrix(m_projectionTransform);
}

// Identity: coordinates are used as clip space directly, still rotated for the screen's
// orientation.
void EGL_Context::setOrthographicProjection() { setProjection(math::float4x4(1.f)); }

void EGL_Context::setPerspectiveProjection(float fov, float front, float back, float aspect) {
  math::float4x4 projection;
  projection.setPerspectiveProjection(fov, front, back, aspect);
  setProjection(projection);
}

// Every 2D batch sets both to identity again; only a real change costs a new product.
void EGL_Context::setWorldMatrix(const math::float4x4& world) {
  // Compared by bytes, so matrices equal in value but not in bits, such as 0 and -0, still count
  // as a change.
  if (std::memcmp(&m_worldMatrix, &world, sizeof(world)) == 0) return;
  m_worldMatrix = world;
  m_worldViewDirty = true;
}

void EGL_Context::setViewMatrix(const math::float4x4& view) {
  if (std::memcmp(&m_viewMatrix, &view, sizeof(view)) == 0) return;
  m_viewMatrix = view;
  m_worldViewDirty = true;
}

// Loads the view alone, without the world matrix, and leaves the cached world-view product as it
// is.
void EGL_Context::applyViewMatrix() {
  EGL_State& state = EGL_State::sm_current;
  state.setMatrixMode(GL_MODELVIEW);
  state.loadMatrix(m_viewMatrix);
}

// Recomputes view * world only after a setter changed one; the scale-bias (1, 0, 0, 0) loads that
// cached product as it is, any other costs one more multiply.
void EGL_Context::applyModelViewMatrix(const math::float4& scaleBias) {
  if (m_worldViewDirty) {
    m_worldViewMatrix = m_viewMatrix * m_worldMatrix;
    m_worldViewDirty = false;
  }
  EGL_State& state = EGL_State::sm_current;
  state.setMatrixMode(GL_MODELVIEW);
  const float s = scaleBias.x;
  if (s == 1.f && scaleBias.y == 0.f && scaleBias.z == 0.f && scaleBias.w == 0.f) {
    state.loadMatrix(m_worldViewMatrix);
    return;
  }
  // Uniform scale s on the diagonal with scaleBias.y, .z and .w as the remaining non-zero entries,
  // multiplied after the world-view product.
  const math::float4x4 scaleAndBias(s, 0.f, 0.f, scaleBias.y, 0.f, s, 0.f, scaleBias.z, 0.f, 0.f, s, scaleBias.w,
                                    0.f, 0.f, 0.f, 1.f);
  state.loadMatrix(m_worldViewMatrix * scaleAndBias);
}

// --------------------------------------------------------------------------------
// Frames

void EGL_Context::getColorF(unsigned int color, float* rgba) {
  // A8R8G8B8 is a little-endian 32-bit unit, which is what color is in memory here.
  SurfaceFormat(SurfaceFormat::SURFACE_A32B32G32R32F)
      .copyPixels(rgba, SurfaceFormat(), nullptr, SurfaceFormat::SURFACE_A8R8G8B8, &color, SurfaceFormat(), nullptr, 1);
}

void EGL_Context::clear(unsigned int color, bool colorBuffer, bool depthBuffer, bool stencilBuffer) {
  // Flushes first so queued 2D draws are drawn before the clear.
  m_batcher.flush();
  EGL_State& state = EGL_State::sm_current;
  GLbitfield mask = 0;
  if (colorBuffer) {
    float rgba[4];
    getColorF(color, rgba);
    state.setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depthBuffer) {
    // glClear leaves the depth buffer alone while depth writes are off, so writes are turned on
    // for the clear and off again afterwards.
    state.setDepthMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (stencilBuffer) mask |= GL_STENCIL_BUFFER_BIT;
  // The scissor box is the clip rectangle of the last 2D batch, not of the clear; the
  // next batch sets its own again.
  if (mask) {
    state.disable(GL_SCISSOR_TEST);
    gl.glClear(mask);
  }
  // Left off afterwards, whatever it was before the call.
  if (depthBuffer) state.setDepthMask(false);
}

void EGL_Context::present() {
  // Every queued 2D draw reaches GL before the callback shows the frame.
  m_batcher.flush();
  m_present();
}

void EGL_Context::setRenderTarget(Texture* texture) {
  // Queued draws go to the old target before the switch.
  m_batcher.flush();
  // Set before setViewport below, so toGLBox skips the rotation and flips y against the texture's
  // height; setProjection also reads it.
  m_renderTarget = texture;
  if (texture) {
    // Every texture of this context is an EGL_Texture; one that is no render target
    // has framebuffer 0.
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<EGL_Texture*>(texture)->framebufferName());
    setViewport(Rect(0, 0, texture->width(), texture->height()));
  } else {
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, EAGLBackbufferFrameBuffer);
    // Back to the whole screen in the current orientation.
    setViewport(Rect(0, 0, width(), height()));
  }
}

// Toggles between GL_CW and GL_CCW after flushing, so batches already queued keep the winding they
// were made under.
void EGL_Context::flipWindingOrder() {
  m_batcher.flush();
  m_frontFace = m_frontFace != GL_CCW ? GL_CCW : GL_CW;
  EGL_State::sm_current.setFrontFace(m_frontFace);
}

}  // namespace gr
