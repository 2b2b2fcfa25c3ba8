/*
 * Measures a slice of 16-bit codes by copying it into a zero-terminated string for the String
 * overload.
 */
#include <game/IFont.h>

#include <vector>

namespace game {

IFont::~IFont() {}

int IFont::getStringWidth(const short* codes, int offset, int count) const {
  if (count <= 0) return getStringWidth(lang::String(), 0, 0);
  std::vector<short> range(codes + offset, codes + offset + count);
  range.push_back(0);
  return getStringWidth(lang::String::fromUTF16(range.data()), 0, count);
}

}  // namespace game
