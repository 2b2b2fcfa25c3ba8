/*
 * A texture tagged with the cube texture class identifier.
 */
#include <gr/CubeTexture.h>

namespace gr {

CubeTexture::CubeTexture() : BaseTexture(CLASSID_CUBETEXTURE) {}

CubeTexture::~CubeTexture() {}

}  // namespace gr
