#ifndef GR_BASETEXTURE_H
#define GR_BASETEXTURE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr {

/// The common base of textures, and what shaders take as a texture parameter.
class BaseTexture : public ContextObject {
 public:
  /// Width in texels.
  virtual int width() const = 0;
  /// Height in texels.
  virtual int height() const = 0;
  /// The texel format.
  virtual SurfaceFormat format() const = 0;

 protected:
  explicit BaseTexture(ClassId classId);
  ~BaseTexture() override;
};

}  // namespace gr

#endif
