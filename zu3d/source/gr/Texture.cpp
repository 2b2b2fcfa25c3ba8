/*
 * Base texture, built on BaseTexture with its own class id.
 */
#include <gr/Texture.h>

namespace gr {

Texture::Texture() : BaseTexture(CLASSID_TEXTURE) {}

Texture::~Texture() {}

}  // namespace gr
