#ifndef GR_OGLES_EGL_IMAGE_H
#define GR_OGLES_EGL_IMAGE_H

#include <gr/Image.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>

namespace gr {

class EGL_Context;
class Palette;

/// A 2D picture held in the top-left width() x height() texels of a texture whose
/// sides are powers of two; the rest of the texture is never written. Drawn through
/// the context's 2D batcher with the context's current 2D render state. Created by
/// the context's createImage; the context must outlive its images.
class EGL_Image : public Image {
 public:
  /// An image of width x height pixels over a new texture of the sides rounded up to
  /// powers of two (at least 1), with the same mip levels beyond the first, format and
  /// palette. Throws as the context's createTexture does.
  EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
            Palette* palette);
  /// Draws the context's pending 2D batch first, which may still use the image.
  ~EGL_Image() override;

  /// Queues the width x height part at (srcX, srcY) so that its top-left corner lands at
  /// (x, y); see gr::Image::draw. context is not used: the image draws with the context
  /// it was created by.
  void draw(Context* context, float x, float y, int srcX, int srcY, int width, int height) override;
  /// Passes everything to the texture's blt: (x, y) are texels of the image, which are
  /// those of the texture.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
  /// Nothing.
  void clear() override;
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  /// The texture's format.
  SurfaceFormat format() const override;
  /// Leaves both out-parameters untouched.
  void getData(void** data, int* pitch) const override;
  Texture* getTexture() const override { return m_texture; }
  /// The context's "sprite-alpha" shader when the texture's format has alpha, else its
  /// "sprite" shader.
  Shader* getShader() const override;

 private:
  EGL_Context* m_context;     // borrowed; outlives the image
  lang::Ptr<Texture> m_texture;
  int m_width;
  int m_height;
  float m_texelWidth;         // 1 / the texture's width, for texture coordinates
  float m_texelHeight;
  bool m_alpha;               // the texture's format has alpha
};

}  // namespace gr

#endif
