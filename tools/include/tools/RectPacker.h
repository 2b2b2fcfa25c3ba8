// Placing rectangles in a sheet image, for the sprite-sheet packer and the font baker.
#ifndef TOOLS_RECTPACKER_H
#define TOOLS_RECTPACKER_H

#include <vector>

namespace tools {

/// A rectangle to place: its size in, its top-left corner out (pixels).
struct PackRect {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

/// A sheet's size, pixels.
struct SheetSize {
  int width = 0;
  int height = 0;
};

/// Places every rectangle in the smallest sheet whose width and height are powers of
/// two no larger than maxSize (smallest area first, then the squarer one), with at
/// least `padding` empty pixels between any two rectangles and between a rectangle
/// and the sheet's edges. Rows of rectangles ("shelves"), the tallest first; the result
/// depends only on the sizes and their order in the list.
///
/// Sizes must not be negative; a rectangle with no area still gets a place. Returns
/// false, placing nothing, when they do not fit a maxSize x maxSize sheet.
bool packRects(std::vector<PackRect>& rects, int padding, int maxSize, SheetSize& size);

}  // namespace tools

#endif
