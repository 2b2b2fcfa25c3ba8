#ifndef GR_CUBETEXTURE_H
#define GR_CUBETEXTURE_H

#include <gr/BaseTexture.h>

namespace gr {

/// A cube texture, created by name (gr::Context::createCubeTexture). The OpenGL ES
/// back end refuses to create one.
class CubeTexture : public BaseTexture {
 protected:
  CubeTexture();
  ~CubeTexture() override;
};

}  // namespace gr

#endif
