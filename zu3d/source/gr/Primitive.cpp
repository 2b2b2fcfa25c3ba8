/*
 * Base primitive with its class id; its perspective, opacity and wireframe setters do nothing
 * here.
 */
#include <gr/Primitive.h>

namespace gr {

Primitive::Primitive() : ContextObject(CLASSID_PRIMITIVE) {}

Primitive::~Primitive() {}

void Primitive::setPerspectiveCorrection(int) {}

void Primitive::setOpacity(int) {}

void Primitive::setWireframeColor(int) {}

}  // namespace gr
