// The sprite-sheet packer: PNG images in, a sprite-sheet file and its image out.
#ifndef TOOLS_SHEETPACKER_H
#define TOOLS_SHEETPACKER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SheetOptions {
  /// The sheet image's file name, relative to the folder of the sheet file; empty: the
  /// sheet file's base name with ".png".
  std::string image;
  /// Transparent pixels between sprites and around the sheet's edge.
  int padding = 1;
  /// Largest width and height of the sheet image, pixels (at most 32767: the file's
  /// fields are 16 bits).
  int maxSize = 2048;
  /// Pivots by sprite name, from the sprite's top-left corner; a sprite not listed
  /// has its pivot at its centre (width / 2, height / 2, rounded down).
  std::map<std::string, std::pair<int, int>> pivots;
};

/// One sprite as written: its name and its rectangle and pivot in the sheet image.
struct PackedSprite {
  std::string name;
  int x, y, width, height, pivotX, pivotY;
};

/// Reads a pivot list: one sprite per line, "name x y", separated by spaces or tabs;
/// empty lines and lines starting with "#" are skipped. Throws ToolError
/// "<path>:<line>: ..." for a malformed line or a name listed twice.
std::map<std::string, std::pair<int, int>> readPivots(const std::string& path);

/// The PNG files to pack from the inputs: a file is taken as it is, a folder gives
/// the ".png" files directly inside it in name order. Throws ToolError for an input
/// that is missing.
std::vector<std::string> collectImages(const std::vector<std::string>& inputs);

/// Packs the PNG images into one sheet image and writes the sprite-sheet file at
/// output and the image beside it. Each sprite is named after its file's base name
/// ("button" for "menu/button.png"). Returns the sprites in file order (the order of
/// images).
///
/// Throws ToolError naming the file for: no images, two images with the same name, a
/// pivot for a name that no image has, an image that is not a readable PNG, sprites
/// that do not fit the largest sheet, an image name that leaves the sheet's folder,
/// and failures to write.
std::vector<PackedSprite> packSheet(const std::vector<std::string>& images, const std::string& output,
                                    const SheetOptions& options);

/// The tool zu-sheet (argv[0] is skipped). Returns the exit status; errors are thrown
/// as ToolError.
int sheetMain(int argc, const char* const* argv);

}  // namespace tools

#endif
