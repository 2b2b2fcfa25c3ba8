// Textures of the OpenGL ES back end: GL formats for surface formats, creation with
// their mip levels and render-target buffers, and uploads with conversion where GL
// lacks the format.
#include <gr/ogles/EGL_Texture.h>

#include <gr/Context.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_State.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <lang/TempBuffer.h>

#include <cstdint>
#include <cstring>
#include <memory>

using platform::gl;

namespace gr {

namespace {

typedef SurfaceFormat SF;

bool isCompressed(const SurfaceFormat& format) {
  return format.type() >= SF::SURFACE_DXT1 && format.type() <= SF::SURFACE_ETC1_RGB_4BPP;
}

bool isDXT(const SurfaceFormat& format) {
  return format.type() >= SF::SURFACE_DXT1 && format.type() <= SF::SURFACE_DXT5;
}

// DXT1 is uploaded compressed where the GL takes it; every other GL gets it decoded.
bool dxt1Supported() { return platform::hasGLExtension("GL_EXT_texture_compression_dxt1"); }

// The GL format and type of a surface format; 0 and 0 when GL has none for it (the
// block formats have no type). quiet leaves out the debug message.
void getGLFormat(const SurfaceFormat& format, GLenum* glFormat, GLenum* glType, bool quiet = false) {
  *glType = 0;
  switch (format.type()) {
    case SF::SURFACE_R8G8B8:
    case SF::SURFACE_B8G8R8:
      *glFormat = GL_RGB;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SF::SURFACE_A8R8G8B8:
    case SF::SURFACE_A8B8G8R8:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SF::SURFACE_R5G6B5:
      *glFormat = GL_RGB;
      *glType = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case SF::SURFACE_P8:
    case SF::SURFACE_L8:
      *glFormat = GL_LUMINANCE;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SF::SURFACE_A8L8:
      *glFormat = GL_LUMINANCE_ALPHA;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SF::SURFACE_R4G4B4A4:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case SF::SURFACE_R5G5B5A1:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    case SF::SURFACE_DXT1:
      *glFormat = dxt1Supported() ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : 0;
      break;
    case SF::SURFACE_RGB_PVRTC_GL_2BPP:
      *glFormat = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
      break;
    case SF::SURFACE_RGBA_PVRTC_GL_2BPP:
      *glFormat = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
      break;
    case SF::SURFACE_RGB_PVRTC_GL_4BPP:
      *glFormat = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
      break;
    case SF::SURFACE_RGBA_PVRTC_GL_4BPP:
      *glFormat = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
      break;
    case SF::SURFACE_ETC1_RGB_4BPP:
      *glFormat = GL_ETC1_RGB8_OES;
      break;
    default:
      *glFormat = 0;
      break;
  }
  if (*glFormat == 0 && !quiet)
    lang::Debug::printf("Trying to create texture with undefined color format: %s\n", format.toString());
}

}  // namespace

SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format) {
  // Besides the formats every texture reader hands out, each format GL has no form for
  // goes to the nearest one it has, so that its pixels arrive converted rather than
  // being refused by GL. Only depth formats and UNKNOWN stay: no colour stands for them.
  switch (format.type()) {
    case SF::SURFACE_R8G8B8:
    case SF::SURFACE_X8R8G8B8:
    case SF::SURFACE_X8B8G8R8:
    case SF::SURFACE_R6G6B6:
    case SF::SURFACE_R16F:
    case SF::SURFACE_G16R16F:
    case SF::SURFACE_R32F:
    case SF::SURFACE_G32R32F:
      return SF::SURFACE_B8G8R8;
    case SF::SURFACE_A8R8G8B8:
    case SF::SURFACE_P4:
    case SF::SURFACE_P8:
    case SF::SURFACE_A8R3G3B2:
    case SF::SURFACE_A8R3G2B3:
    case SF::SURFACE_DXT3:
    case SF::SURFACE_DXT5:
    case SF::SURFACE_A16B16G16R16F:
    case SF::SURFACE_A32B32G32R32F:
      return SF::SURFACE_A8B8G8R8;
    case SF::SURFACE_DXT1:
      return dxt1Supported() ? format : SurfaceFormat(SF::SURFACE_A8B8G8R8);
    // 16-bit colours fit GL's 16-bit forms without loss.
    case SF::SURFACE_R5G5B5:
    case SF::SURFACE_X4R4G4B4:
    case SF::SURFACE_R3G3B2:
    case SF::SURFACE_R3G2B3:
      return SF::SURFACE_R5G6B5;
    case SF::SURFACE_A1R5G5B5:
    case SF::SURFACE_A1B5G5R5:
      return SF::SURFACE_R5G5B5A1;
    case SF::SURFACE_A4R4G4B4:
    case SF::SURFACE_A4B4G4R4:
      return SF::SURFACE_R4G4B4A4;
    // Alpha alone modulates like white with that alpha.
    case SF::SURFACE_A8:
      return SF::SURFACE_A8L8;
    default:
      return format;
  }
}

bool EGL_Texture::hasGLFormat(const SurfaceFormat& format) {
  GLenum glFormat, glType;
  getGLFormat(format, &glFormat, &glType, true);
  return glFormat != 0;
}

EGL_Texture::EGL_Texture(EGL_Context*, int width, int height, int mipLevels, const SurfaceFormat& format,
                         Palette*, int usage)
    : m_texture(0), m_framebuffer(0), m_depthBuffer(0), m_width(width), m_height(height), m_format(format) {
  // Levels of a full chain beyond the first: a full chain gets mipmapped filtering.
  int fullChain = 0;
  for (int s = width > height ? width : height; s >= 2; s /= 2) ++fullChain;

  if (width < 0 || height < 0)
    lang::throwError(GraphicsException(lang::Format("Invalid texture size: {0}x{1}", width, height)));
  GLint maxSize = 0;
  gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > maxSize || height > maxSize)
    lang::throwError(GraphicsException(lang::Format("Texture is too large: {0}x{1}, maximum supported size: {2}x{3}",
                                                    width, height, maxSize, maxSize)));

  EGL_State& state = EGL_State::sm_current;
  gl.glGenTextures(1, &m_texture);
  state.setActiveTexture(GL_TEXTURE0);
  state.bindTexture(m_texture);

  GLenum glFormat, glType;
  getGLFormat(format, &glFormat, &glType);
  if (!isCompressed(format)) {
    // GL has no levels below 1x1: asking for more than the full chain would only
    // make GL errors.
    const int levels = mipLevels < fullChain ? mipLevels : fullChain;
    for (int level = 0; level <= levels; ++level) {
      const int w = width >> level > 1 ? width >> level : 1;
      const int h = height >> level > 1 ? height >> level : 1;
      gl.glTexImage2D(GL_TEXTURE_2D, level, GLint(glFormat), w, h, 0, glFormat, glType, nullptr);
    }
  }
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     mipLevels >= fullChain ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  if (usage & Context::USAGE_RENDERTARGET) {
    // Whatever is rendered into now (the screen's framebuffer or another target) must
    // stay the target afterwards: framebuffer 0 is not the screen.
    GLint previousFramebuffer = 0, previousRenderbuffer = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previousFramebuffer);
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer);
    gl.glGenFramebuffersOES(1, &m_framebuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
    gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_texture, 0);
    gl.glGenRenderbuffersOES(1, &m_depthBuffer);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthBuffer);
    gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                    m_depthBuffer);
    const GLenum status = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status == GL_FRAMEBUFFER_COMPLETE_OES) {
      gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // A new target starts magenta, so that a target nothing was drawn into shows;
      // all of it, whatever clip rectangle the last 2D batch left in the scissor box.
      state.disable(GL_SCISSOR_TEST);
      state.setDepthMask(true);
      state.setClearColor(1.f, 0.f, 1.f, 1.f);
      gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      state.setDepthMask(false);
    }
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer));
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previousFramebuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
      // Not every format can be rendered into (luminance, the block formats); such a
      // target would silently draw nothing.
      deleteNames();
      lang::throwError(GraphicsException(
          lang::Format("Cannot render into a {0}x{1} texture of format {2}: framebuffer status {3,x}", width,
                       height, format.toString(), int(status))));
    }
  }
  state.bindTexture(0);
}

EGL_Texture::~EGL_Texture() { deleteNames(); }

void EGL_Texture::deleteNames() {
  if (m_texture) {
    gl.glDeleteTextures(1, &m_texture);
    // GL unbinds a deleted texture, and hands its name out again.
    EGL_State::sm_current.textureDeleted(m_texture);
    m_texture = 0;
  }
  if (m_depthBuffer) gl.glDeleteRenderbuffersOES(1, &m_depthBuffer);
  if (m_framebuffer) gl.glDeleteFramebuffersOES(1, &m_framebuffer);
  m_depthBuffer = 0;
  m_framebuffer = 0;
}

void EGL_Texture::blt(int x, int y, const void* pixels, int, int mipLevel, int width, int height,
                      const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) {
  if (width < 0 || height < 0)
    lang::throwError(GraphicsException(lang::Format("Invalid block size {0}x{1} for a texture", width, height)));

  // Pixels in another format than the texture's are converted first, as they would
  // have been had the texture been made in their format: that is how textures of
  // formats GL lacks, made in a compatible format, still take their own pixels.
  const bool convert = format.type() != m_format.type() && !isCompressed(m_format) &&
                       (!isCompressed(format) || isDXT(format)) && width > 0 && height > 0;
  std::unique_ptr<uint8_t[]> converted;
  if (convert) {
    const long long bytes = m_format.getMemoryUsage(width, height);
    if (bytes <= 0 || bytes >= (1LL << 31)) lang::throw_OutOfMemoryException();
    converted = lang::newScratchBuffer<uint8_t>(bytes);
    // DXT pixels are read as rows of 4x4 blocks; other rows are packed.
    const long long srcPitch = isDXT(format) ? format.getMemoryUsage(width, 4) : format.getMemoryUsage(width, 1);
    m_format.copyPixels(converted.get(), int(m_format.getMemoryUsage(width, 1)), SurfaceFormat(), nullptr, format,
                        pixels, int(srcPitch), paletteFormat, palette, width, height);
  }
  const SurfaceFormat& uploadFormat = convert ? m_format : format;
  const void* uploadPixels = convert ? converted.get() : pixels;

  EGL_State& state = EGL_State::sm_current;
  state.setActiveTexture(GL_TEXTURE0);
  state.bindTexture(m_texture);
  GLenum glFormat, glType;
  getGLFormat(uploadFormat, &glFormat, &glType);
  if (!isCompressed(uploadFormat)) {
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, uploadPixels);
  } else if (uploadFormat.type() == SF::SURFACE_DXT1) {
    // A GL may name the DXT1 extension and still refuse the format (Mesa's OpenGL ES
    // 1.1 does); the blocks are then decoded here. Finding out takes GL's error flag,
    // so an error left by an earlier call is consumed first.
    gl.glGetError();
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, glFormat, width, height, 0,
                              GLsizei(uploadFormat.getMemoryUsage(width, height)), uploadPixels);
    if (gl.glGetError() != GL_NO_ERROR && width > 0 && height > 0) {
      const SurfaceFormat rgba(SF::SURFACE_A8B8G8R8);
      std::unique_ptr<uint8_t[]> decoded;
      try {
        decoded = lang::newScratchBuffer<uint8_t>(rgba.getMemoryUsage(width, height));
      } catch (const lang::OutOfMemoryException&) {
        state.bindTexture(0);
        throw;
      }
      rgba.copyPixels(decoded.get(), int(rgba.getMemoryUsage(width, 1)), SurfaceFormat(), nullptr, uploadFormat,
                      uploadPixels, int(uploadFormat.getMemoryUsage(width, 4)), SurfaceFormat(), nullptr, width,
                      height);
      gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.glTexImage2D(GL_TEXTURE_2D, mipLevel, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.get());
    }
  } else {
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, glFormat, width, height, 0,
                              GLsizei(uploadFormat.getMemoryUsage(width, height)), uploadPixels);
  }
  state.bindTexture(0);
}

void EGL_Texture::clear() {}

Rect EGL_Texture::rect() const { return Rect(0, 0, m_width, m_height); }

void EGL_Texture::getData(void**, int*) const {}

}  // namespace gr
