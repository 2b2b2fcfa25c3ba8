/*
 * Base palette object that only passes its class id to ContextObject.
 */
#include <gr/Palette.h>

namespace gr {

Palette::Palette() : ContextObject(CLASSID_PALETTE) {}

Palette::~Palette() {}

}  // namespace gr
