// The bitmap-font baker: a TrueType font rasterised with FreeType into the toolkit's
// bitmap-font file and its image.
#ifndef TOOLS_FONTBAKER_H
#define TOOLS_FONTBAKER_H

#include <climits>
#include <string>
#include <vector>

namespace tools {

/// The font Debian's fonts-dejavu-core installs; the baker's default.
extern const char* const DEFAULT_FONT;  // "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

struct FontOptions {
  std::string font = DEFAULT_FONT;  // a TrueType (or any FreeType-readable) font file
  int size = 16;                    // pixels per em, 1 to 1000
  /// The characters to bake, UTF-8; each occurs once in the result whatever its count
  /// here. Empty: printable ASCII (space to tilde).
  std::string characters;
  int tracking = 0;                  // extra pixels between two glyphs
  int leading = INT_MIN;             // INT_MIN: the font's line height at this size
  std::string image;                 // image file name; empty: output's base name + ".png"
  int padding = 1;                   // transparent pixels between glyphs in the image
  int maxSize = 2048;                // largest width and height of the image
};

/// One glyph as written.
struct BakedGlyph {
  unsigned code;                     // the UTF-16 code unit
  int x, y, width, height, ascent;
};

/// Renders each character with FreeType (hinted, anti-aliased) as white with its
/// coverage as alpha, premultiplied (red, green and blue equal alpha: the engine blends
/// images as premultiplied), and writes the font file at output and the image beside
/// it.
/// A glyph's rectangle is its advance wide, which is what the font format draws it
/// by, and as high as its ink; its ascent is the ink's top above the baseline. Ink
/// that lies left of the glyph's origin or past its advance is cut off. Returns the
/// glyphs in file order (ascending codes).
///
/// Throws ToolError naming the font or the character (as U+XXXX) for: a font FreeType
/// cannot open or size, a control character, a character beyond U+FFFF (a glyph is one
/// UTF-16 code unit), a character the font has no glyph for, glyphs that do not fit
/// the largest image, a size or padding out of range, and failures to write.
std::vector<BakedGlyph> bakeFont(const std::string& output, const FontOptions& options);

/// The tool zu-font (argv[0] is skipped). Returns the exit status; errors are thrown as
/// ToolError.
int fontMain(int argc, const char* const* argv);

}  // namespace tools

#endif
