#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include <gr/BaseTexture.h>
#include <gr/Rect.h>

namespace gr {

/// A 2D texture.
class Texture : public BaseTexture {
 public:
  /// Writes a width x height block of pixels at (x, y) of a mip level. pixels holds
  /// the block in format; pitch is the byte distance between its rows. palette and
  /// paletteFormat describe the colours of a palettized format.
  virtual void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
  /// Clears the texture.
  virtual void clear() = 0;
  /// {0, 0, width, height}.
  virtual Rect rect() const = 0;
  /// Direct access to the texels where an implementation keeps them; the back ends
  /// of this system keep none and leave both out-parameters untouched.
  virtual void getData(void** data, int* pitch) const = 0;

 protected:
  Texture();
  ~Texture() override;
};

}  // namespace gr

#endif
