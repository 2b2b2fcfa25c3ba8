#include <game/IFont.h>

namespace game {

IFont::~IFont() {}

}  // namespace game
