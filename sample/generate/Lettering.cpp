// Words painted into the sample's pictures: see Lettering.h.
#include "Lettering.h"

#include <tools/ToolError.h>
#include <tools/Utf8.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sample {

namespace {

// The constructor picks one of these two fixed font paths by its bold flag.
const char* const REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace

// Holds the FreeType handles; the destructor skips null members and releases the face before the
// library it was made from.
struct Lettering::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// If a later step throws, m_face is already constructed, so its destructor still frees whatever
// FreeType handles were created.
Lettering::Lettering(bool bold, int pixels) : m_face(new Face) {
  const char* path = bold ? BOLD : REGULAR;
  if (FT_Init_FreeType(&m_face->library) != 0) throw tools::ToolError("FreeType could not start");
  if (FT_New_Face(m_face->library, path, 0, &m_face->face) != 0) {
    // Cleared so that Face's destructor does not pass the failed handle to FT_Done_Face.
    m_face->face = nullptr;
    throw tools::ToolError(std::string(path) + ": cannot be read as a font");
  }
  if (FT_Set_Pixel_Sizes(m_face->face, 0, FT_UInt(pixels)) != 0)
    throw tools::ToolError(std::string(path) + ": cannot be set to " + std::to_string(pixels) + " pixels");
}

// Defined here, where Face is complete, so that unique_ptr can delete it.
Lettering::~Lettering() {}

float Lettering::width(const std::string& text) const {
  float advance = 0.f;
  for (unsigned code : tools::decodeUtf8(text, "a picture's text")) {
    // Advances are in 1/64 pixel, so 640 adds 10 pixels; characters that fail to load add nothing.
    if (FT_Load_Char(m_face->face, code, FT_LOAD_DEFAULT) == 0) advance += float(m_face->face->glyph->advance.x) / 64.f;
  }
  return advance;
}

void Lettering::draw(Canvas& canvas, float x, float y, const std::string& text, const Colour& colour) const {
  // The pen starts on a whole pixel so glyph bitmaps land on the grid; the advances added later
  // can make it fractional.
  float pen = std::round(x);
  const int baseline = int(std::lround(y));
  for (unsigned code : tools::decodeUtf8(text, "a picture's text")) {
    if (FT_Load_Char(m_face->face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = m_face->face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = int(pen) + glyph->bitmap_left;
    const int top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Rows are pitch bytes apart; zero-coverage pixels are skipped and 255 becomes full
        // coverage.
        const unsigned char coverage = bitmap.buffer[std::ptrdiff_t(row) * bitmap.pitch + column];
        if (coverage) canvas.cover(left + int(column), top + int(row), colour, float(coverage) / 255.f);
      }
    pen += float(glyph->advance.x) / 64.f;
  }
}

float Lettering::paragraph(Canvas& canvas, float x, float y, float width, float lineHeight, const std::string& text,
                           const Colour& colour) const {
  std::vector<std::string> words;
  // Splits on single spaces; runs of spaces give empty pieces, which are dropped.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string line;
  for (const std::string& word : words) {
    const std::string longer = line.empty() ? word : line + " " + word;
    // Only a non-empty line can overflow, so a word wider than width still gets a line of its own.
    if (!line.empty() && this->width(longer) > width) {
      centred(canvas, x, y, line, colour);
      y += lineHeight;
      line = word;
    } else {
      line = longer;
    }
  }
  // Empty text draws nothing and returns y unchanged.
  if (!line.empty()) {
    centred(canvas, x, y, line, colour);
    y += lineHeight;
  }
  return y;
}

}  // namespace sample
