/*
 * Base of texture types, passing the class identifier to ContextObject.
 */
#include <gr/BaseTexture.h>

namespace gr {

BaseTexture::BaseTexture(ClassId classId) : ContextObject(classId) {}

BaseTexture::~BaseTexture() {}

}  // namespace gr
