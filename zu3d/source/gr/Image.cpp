/*
 * Base image object that only sets its class id and has no texture or shader.
 */
#include <gr/Image.h>

namespace gr {

Image::Image() : ContextObject(CLASSID_IMAGE) {}

Image::~Image() {}

Texture* Image::getTexture() const { return nullptr; }

Shader* Image::getShader() const { return nullptr; }

}  // namespace gr
