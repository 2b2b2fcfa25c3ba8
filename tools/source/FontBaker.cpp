// zu-font: a font rasterised with FreeType into the toolkit's bitmap-font file and
// its image.
#include <tools/CommandLine.h>
#include <tools/FontBaker.h>
#include <tools/Files.h>
#include <tools/Image.h>
#include <tools/RectPacker.h>
#include <tools/ToolError.h>
#include <tools/Utf8.h>

#include "BigEndianWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>

namespace tools {

const char* const DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Glyph positions are written as signed 16-bit fields, so no image side may pass 32767.
const int LARGEST_IMAGE = 32767;

const char* const USAGE =
    "Usage: zu-font [options] OUTPUT\n"
    "\n"
    "Rasterises characters of a TrueType font with FreeType at one pixel size and\n"
    "writes the bitmap-font file OUTPUT and its image beside it: white glyphs whose\n"
    "alpha is their coverage, premultiplied (red, green and blue equal alpha), as the\n"
    "engine blends images. Each glyph's rectangle is its advance wide (the font\n"
    "format draws glyphs side by side by their widths) and as high as its ink.\n"
    "\n"
    "Options:\n"
    "  --font=PATH        the font file (default " "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)\n"
    "  --size=PIXELS      pixels per em (default 16)\n"
    "  --chars=TEXT       the characters to bake, UTF-8, in place of printable ASCII\n"
    "                     (default: printable ASCII, space to ~)\n"
    "  --chars-file=PATH  the characters to bake from a UTF-8 file, added to --chars\n"
    "                     and likewise in place of printable ASCII (line ends are\n"
    "                     not characters; a tab is refused, as every control is)\n"
    "  --tracking=N       extra pixels between glyphs, stored in the file (default 0)\n"
    "  --leading=N        the line distance stored in the file (default: the font's)\n"
    "  --image=NAME       the image's file name, relative to OUTPUT's folder (default:\n"
    "                     OUTPUT's name with .png in place of its suffix)\n"
    "  --padding=N        transparent pixels between glyphs (default 1)\n"
    "  --max-size=N       largest width and height of the image (default 2048)\n"
    "  --help             show this text\n"
    "\n"
    "The engine stops the game when it draws a character that its font lacks, so bake\n"
    "every character of the game's texts. To keep printable ASCII, give it as well;\n"
    "for instance, ASCII and every character of the text table texts.tsv:\n"
    "\n"
    "  { LC_ALL=C awk 'BEGIN { for (c = 32; c < 127; c++) printf \"%c\", c }'\n"
    "    tr -d '\\t' < texts.tsv; } > text.chars\n"
    "  zu-font --size=20 --chars-file=text.chars text.font\n";

// At least four hexadecimal digits: 65 gives "U+0041", and 0x1F600 gives "U+1F600".
std::string codeName(unsigned code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", code);
  return buffer;
}

// Owns the FreeType library and the face it opens, and releases the face before the library.
// Copying is deleted so nothing is freed twice.
class FreeType {
 public:
  FreeType() {
    if (FT_Init_FreeType(&m_library) != 0) throw ToolError("FreeType could not start");
  }
  ~FreeType() {
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;

  FT_Face open(const std::string& path, int size) {
    // The fopen probe is only for an operating-system error message; FreeType's failure below
    // gives just a number.
    if (FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
      throw ToolError(path + ": " + std::strerror(errno));
    const FT_Error error = FT_New_Face(m_library, path.c_str(), 0, &m_face);
    if (error != 0) {
      // Cleared so the destructor does not free a face that was never made.
      m_face = nullptr;
      throw ToolError(path + ": FreeType cannot open it as a font (error " + std::to_string(error) + ")");
    }
    // Once a Unicode map is selected, FT_Get_Char_Index takes Unicode code points. A width of 0 in
    // FT_Set_Pixel_Sizes means the same as the height.
    if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0) throw ToolError(path + ": the font has no Unicode character map");
    if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(size)) != 0)
      throw ToolError(path + ": the font cannot be set to " + std::to_string(size) + " pixels");
    return m_face;
  }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

// Rounds 26.6 fixed-point to whole pixels, half up: 640 gives 10, 608 (9.5) gives 10, 607 gives 9.
int roundedPixels(FT_Pos v) { return int((v + 32) >> 6); }

}  // namespace

std::vector<BakedGlyph> bakeFont(const std::string& output, const FontOptions& options) {
  // Ranges are checked here too, as bakeFont can be called without fontMain.
  if (options.size < 1 || options.size > 1000) throw ToolError("the size must be from 1 to 1000 pixels");
  if (options.padding < 0 || options.padding > 256) throw ToolError("the padding must be from 0 to 256 pixels");
  if (options.maxSize < 1 || options.maxSize > LARGEST_IMAGE)
    throw ToolError("the largest image side must be from 1 to " + std::to_string(LARGEST_IMAGE) + " pixels");
  const ImageBeside imageFile = imageBeside(output, options.image, "font");

  // The set sorts the codes and drops duplicates, so glyphs are stored in ascending code order
  // whatever order the characters were given.
  std::set<unsigned> codes;
  if (options.characters.empty()) {
    for (unsigned c = 0x20; c < 0x7F; ++c) codes.insert(c);
  } else {
    for (unsigned c : decodeUtf8(options.characters, "the characters")) codes.insert(c);
  }
  for (unsigned c : codes) {
    // Refuses C0 controls, DEL and the C1 controls, 0x7F to 0x9F.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) throw ToolError("the control character " + codeName(c) + " cannot be baked");
    // The code is written with u16 below, so only the Basic Multilingual Plane fits.
    if (c > 0xFFFF) throw ToolError("the character " + codeName(c) + " is beyond U+FFFF; a glyph is one UTF-16 unit");
  }

  FreeType freeType;
  const FT_Face face = freeType.open(options.font, options.size);

  std::vector<BakedGlyph> glyphs;
  std::vector<Image> pictures;
  for (unsigned code : codes) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Glyph index 0 is FreeType's missing glyph.
    if (index == 0) throw ToolError(options.font + ": the font has no glyph for " + codeName(code));
    // FT_LOAD_NO_BITMAP ignores embedded bitmaps, so every glyph is rendered from its outline.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
      throw ToolError(options.font + ": FreeType cannot render " + codeName(code));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Grey mode is one byte per pixel, which the copy below relies on. Empty glyphs such as space
    // have no rows and skip the check.
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
      throw ToolError(options.font + ": " + codeName(code) + " did not render as a grey-level bitmap");

    // A negative advance is clamped to 0, giving an empty-width picture.
    const int advance = std::max(0, roundedPixels(slot->advance.x));
    const int rows = int(bitmap.rows);
    // The picture is the advance wide and the ink high. Ink left of the origin or past the advance
    // is clipped by the range check below.
    Image picture(advance, rows);
    for (int y = 0; y < rows; ++y) {
      // The pitch may be negative; the ptrdiff_t keeps the row offset signed.
      const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      for (int x = 0; x < int(bitmap.width); ++x) {
        const int to = slot->bitmap_left + x;
        // Multiplying by 0x01010101 copies the coverage into all four channels: 0x80 becomes
        // 0x80808080, premultiplied white.
        if (to >= 0 && to < advance) picture.at(to, y) = std::uint32_t(row[x]) * 0x01010101u;
      }
    }
    // x and y stay 0 until packing. The ascent is bitmap_top, the rows from the baseline up to the
    // top row.
    glyphs.push_back(BakedGlyph{code, 0, 0, advance, rows, slot->bitmap_top});
    pictures.push_back(picture);
  }

  std::vector<PackRect> rects;
  // rects[i] belongs to glyphs[i]; packRects fills in each x and y and the sheet size.
  for (const BakedGlyph& g : glyphs) rects.push_back(PackRect{g.width, g.height, 0, 0});
  SheetSize size;
  if (!packRects(rects, options.padding, options.maxSize, size))
    throw ToolError(output + ": the glyphs do not fit an image of " + std::to_string(options.maxSize) + " x " +
                    std::to_string(options.maxSize) + " pixels (see --max-size)");

  // Premultiplied, transparent is 0 whatever the colour, and filtering at a glyph's
  // edge blends toward nothing.
  Image image(size.width, size.height);
  // INT_MIN means no --leading was given. The font's line height is then rounded from 26.6
  // fixed-point.
  const int leading = options.leading == INT_MIN ? roundedPixels(face->size->metrics.height) : options.leading;
  // The file holds: image name, leading, tracking, glyph count, then per glyph its u16 code and
  // five s16 fields (x, y, width, height, ascent).
  BigEndianWriter file(output);
  file.utf(imageFile.name, "image name");
  file.s16(leading, "leading");
  file.s16(options.tracking, "tracking");
  file.s16(static_cast<long long>(glyphs.size()), "glyph count");
  for (size_t i = 0; i < glyphs.size(); ++i) {
    BakedGlyph& g = glyphs[i];
    g.x = rects[i].x;
    g.y = rects[i].y;
    image.paste(pictures[i], g.x, g.y);
    file.u16(g.code);
    for (int v : {g.x, g.y, g.width, g.height, g.ascent}) file.s16(v, "glyph field");
  }

  // The image is written before the font file.
  makeFolders(folderOf(imageFile.path));
  writePng(imageFile.path, image);
  writeFile(output, file.bytes());
  return glyphs;
}

int fontMain(int argc, const char* const* argv) {
  const CommandLine line(argc, argv,
                         {"font", "size", "chars", "chars-file", "tracking", "leading", "image", "padding", "max-size"},
                         {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (line.positional().size() != 1) throw ToolError("expected the font file to write (see --help)");
  FontOptions options;
  options.font = line.value("font", options.font);
  options.size = int(line.number("size", options.size, 1, 1000));
  options.characters = line.value("chars");
  if (line.has("chars-file")) {
    std::string text = readFile(line.value("chars-file"));
    // A UTF-8 byte-order mark is dropped and line ends removed. A tab stays and is refused later
    // as a control.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    options.characters += text;
  }
  options.tracking = int(line.number("tracking", 0, -32768, 32767));
  // INT_MIN lies outside the allowed range, so it cannot clash with a given value and marks "the
  // font's own leading".
  options.leading = int(line.number("leading", INT_MIN, -32768, 32767));
  options.image = line.value("image");
  options.padding = int(line.number("padding", options.padding, 0, 256));
  options.maxSize = int(line.number("max-size", options.maxSize, 1, LARGEST_IMAGE));
  bakeFont(line.positional()[0], options);
  return 0;
}

}  // namespace tools
