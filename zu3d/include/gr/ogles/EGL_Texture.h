#ifndef GR_OGLES_EGL_TEXTURE_H
#define GR_OGLES_EGL_TEXTURE_H

#include <gr/Texture.h>

#include <platform/gl.h>

namespace gr {

class EGL_Context;
class Palette;

/// The format a texture of the given format is created in: one that GL takes as it is
/// stored. R8G8B8 becomes B8G8R8; A8R8G8B8, P4 and P8 become A8B8G8R8; the other
/// formats GL has no form for become the nearest one it has (colours without alpha
/// B8G8R8 or, from 16 bits or fewer, R5G6B5; with alpha A8B8G8R8, R5G5B5A1 or
/// R4G4B4A4; A8 becomes A8L8; DXT3 and DXT5 are decoded to A8B8G8R8, and DXT1 too
/// where GL lacks GL_EXT_texture_compression_dxt1). Formats GL takes, the PVRTC and
/// ETC1 formats included, stay; so do UNKNOWN and the depth formats, which have no
/// colour.
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format);

/// An OpenGL ES 2D texture: one GL texture name, and for a render target also a
/// framebuffer with a 16-bit depth renderbuffer. Created by the context's
/// createTexture; its GL objects live until the texture is destroyed, which needs the
/// GL context still current.
class EGL_Texture : public Texture {
 public:
  /// Allocates mipLevels + 1 levels of width x height halving down, at most down to
  /// 1x1 (none for the block formats, which arrive whole through blt). usage with
  /// Context::USAGE_RENDERTARGET adds the framebuffer and depth buffer and clears
  /// both (to magenta and the far plane); whatever framebuffer was bound before
  /// stays bound. The context and the palette are not kept. Throws
  /// gr::GraphicsException when a side is negative or exceeds GL_MAX_TEXTURE_SIZE, and
  /// for a render target GL cannot render into (a luminance or block format), having
  /// deleted what it made. Leaves no texture bound.
  EGL_Texture(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
              Palette* palette, int usage);
  ~EGL_Texture() override;

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_format; }

  /// Uploads a tightly packed block of pixels in format to a level; pitch is not used.
  /// Pixels in another format than the texture's are converted to it first (with the
  /// palette, in paletteFormat, for P4 and P8; DXT blocks decoded), which throws
  /// lang::Exception for a palettized format without its palette. Block formats of
  /// the texture's own replace the whole level (x and y are not used). Throws
  /// gr::GraphicsException for a negative size.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
  /// Nothing.
  void clear() override;
  Rect rect() const override;
  /// Leaves both out-parameters untouched.
  void getData(void** data, int* pitch) const override;

  /// Whether GL takes the format as it is (without conversion).
  static bool hasGLFormat(const SurfaceFormat& format);

  /// The GL texture name.
  GLuint textureName() const { return m_texture; }
  /// The framebuffer that renders into the texture; 0 unless it is a render target.
  GLuint framebufferName() const { return m_framebuffer; }

 private:
  GLuint m_texture;       // texture name
  GLuint m_framebuffer;   // render targets only, else 0
  GLuint m_depthBuffer;   // render targets only, else 0
  int m_width;
  int m_height;
  SurfaceFormat m_format;

  void deleteNames();
};

}  // namespace gr

#endif
