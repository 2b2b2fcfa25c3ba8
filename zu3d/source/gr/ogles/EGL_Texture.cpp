#include <gr/ogles/EGL_Texture.h>

#include <gr/Context.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_State.h>
#include <lang/Debug.h>
#include <lang/Format.h>

using platform::gl;

namespace gr {

namespace {

bool isCompressed(const SurfaceFormat& format) {
  return format.type() >= SurfaceFormat::SURFACE_DXT1 && format.type() <= SurfaceFormat::SURFACE_ETC1_RGB_4BPP;
}

// The GL format and type of a surface format; 0 and 0 when GL has none for it (the
// block formats have no type).
void getGLFormat(const SurfaceFormat& format, GLenum* glFormat, GLenum* glType) {
  *glType = 0;
  switch (format.type()) {
    case SurfaceFormat::SURFACE_R8G8B8:
    case SurfaceFormat::SURFACE_B8G8R8:
      *glFormat = GL_RGB;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SurfaceFormat::SURFACE_A8R8G8B8:
    case SurfaceFormat::SURFACE_A8B8G8R8:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SurfaceFormat::SURFACE_R5G6B5:
      *glFormat = GL_RGB;
      *glType = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case SurfaceFormat::SURFACE_P8:
    case SurfaceFormat::SURFACE_L8:
      *glFormat = GL_LUMINANCE;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SurfaceFormat::SURFACE_A8L8:
      *glFormat = GL_LUMINANCE_ALPHA;
      *glType = GL_UNSIGNED_BYTE;
      break;
    case SurfaceFormat::SURFACE_R4G4B4A4:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case SurfaceFormat::SURFACE_R5G5B5A1:
      *glFormat = GL_RGBA;
      *glType = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    case SurfaceFormat::SURFACE_RGB_PVRTC_GL_2BPP:
      *glFormat = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
      break;
    case SurfaceFormat::SURFACE_RGBA_PVRTC_GL_2BPP:
      *glFormat = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
      break;
    case SurfaceFormat::SURFACE_RGB_PVRTC_GL_4BPP:
      *glFormat = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
      break;
    case SurfaceFormat::SURFACE_RGBA_PVRTC_GL_4BPP:
      *glFormat = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
      break;
    case SurfaceFormat::SURFACE_ETC1_RGB_4BPP:
      *glFormat = GL_ETC1_RGB8_OES;
      break;
    default:
      lang::Debug::printf("Trying to create texture with undefined color format: %s\n", format.toString());
      *glFormat = 0;
      break;
  }
}

}  // namespace

SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format) {
  switch (format.type()) {
    case SurfaceFormat::SURFACE_R8G8B8:
      return SurfaceFormat::SURFACE_B8G8R8;
    case SurfaceFormat::SURFACE_A8R8G8B8:
    case SurfaceFormat::SURFACE_P4:
    case SurfaceFormat::SURFACE_P8:
      return SurfaceFormat::SURFACE_A8B8G8R8;
    default:
      return format;
  }
}

EGL_Texture::EGL_Texture(EGL_Context*, int width, int height, int mipLevels, const SurfaceFormat& format,
                         Palette*, int usage)
    : m_texture(0), m_framebuffer(0), m_depthBuffer(0), m_width(width), m_height(height), m_format(format) {
  // Levels of a full chain beyond the first: a full chain gets mipmapped filtering.
  int fullChain = 0;
  for (int s = width > height ? width : height; s >= 2; s /= 2) ++fullChain;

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
    for (int level = 0; level <= mipLevels; ++level) {
      const int w = width >> level > 1 ? width >> level : 1;
      const int h = height >> level > 1 ? height >> level : 1;
      gl.glTexImage2D(GL_TEXTURE_2D, level, GLint(glFormat), w, h, 0, glFormat, glType, nullptr);
    }
  }
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     mipLevels == fullChain ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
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
    gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new target starts magenta, so that a target nothing was drawn into shows.
    state.setDepthMask(true);
    state.setClearColor(1.f, 0.f, 1.f, 1.f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    state.setDepthMask(false);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer));
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previousFramebuffer));
  }
  state.bindTexture(0);
}

EGL_Texture::~EGL_Texture() {
  if (m_texture) {
    gl.glDeleteTextures(1, &m_texture);
    EGL_State::sm_current.textureDeleted(m_texture);
  }
  if (m_depthBuffer) gl.glDeleteRenderbuffersOES(1, &m_depthBuffer);
  if (m_framebuffer) gl.glDeleteFramebuffersOES(1, &m_framebuffer);
}

void EGL_Texture::blt(int x, int y, const void* pixels, int, int mipLevel, int width, int height,
                      const SurfaceFormat& format, const void*, const SurfaceFormat&) {
  EGL_State& state = EGL_State::sm_current;
  state.setActiveTexture(GL_TEXTURE0);
  state.bindTexture(m_texture);
  GLenum glFormat, glType;
  getGLFormat(format, &glFormat, &glType);
  if (!isCompressed(format)) {
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, pixels);
  } else {
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, glFormat, width, height, 0,
                              GLsizei(format.getMemoryUsage(width, height)), pixels);
  }
  state.bindTexture(0);
}

void EGL_Texture::clear() {}

Rect EGL_Texture::rect() const { return Rect(0, 0, m_width, m_height); }

void EGL_Texture::getData(void**, int*) const {}

}  // namespace gr
