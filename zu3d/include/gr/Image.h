#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr {

class Context;
class Shader;
class Texture;

/// A 2D picture drawn with the context's current 2D render state.
class Image : public ContextObject {
 public:
  /// Draws the width x height part of the image at (srcX, srcY) so that its top-left
  /// corner lands at (x, y), in pixels of the current orientation.
  virtual void draw(Context* context, float x, float y, int srcX, int srcY, int width, int height) = 0;
  /// Writes pixels into the image; the arguments are those of gr::Texture::blt.
  virtual void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
  virtual void clear() = 0;
  /// The image's own size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual SurfaceFormat format() const = 0;
  /// As gr::Texture::getData.
  virtual void getData(void** data, int* pitch) const = 0;
  /// The texture that holds the pixels; null in the base.
  virtual Texture* getTexture() const;
  /// The shader to draw the image with; null in the base.
  virtual Shader* getShader() const;

 protected:
  Image();
  ~Image() override;
};

}  // namespace gr

#endif
