// FreeType behind ui::Font: one face per font file, one FT_Size and glyph cache per pixel
// size, glyphs rasterised into alpha atlases on first use.

#include "GlyphCache.h"

#include "RendererRegistry.h"

#include <io/IOException.h>
#include <io/Settings.h>
#include <lang/Format.h>
#include <lang/Math.h>
#include <lang/String.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cmath>
#include <cstring>
#include <map>

namespace ui {

// io::Settings keys naming the regular and bold font files. When a key is unset, the DejaVu path
// below is used.
const char* const Font::FONT_SETTING_REGULAR = "ui_font_regular";
const char* const Font::FONT_SETTING_BOLD = "ui_font_bold";

namespace detail {

namespace {

const char* const DEFAULT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const DEFAULT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Every glyph is loaded the same way: outlines only, no hinting (so neither FreeType's
// defaults nor its environment properties change a pixel), rendered as 8-bit coverage.
const FT_Int32 LOAD_FLAGS = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER;

// New atlas pages start 256 pixels square and double, up to 2048, only when one glyph needs more.
const int PAGE_SIDE = 256;
const int MAX_PAGE_SIDE = 2048;

// 26.6 fixed point to whole pixels, rounding to nearest: 800 (12.5 px) gives 13, and 780 gives 12.
int roundedPixels(FT_Pos v) { return int((v + 32) >> 6); }

}  // namespace

/// One font file opened by FreeType.
class FontFile {
 public:
  // A file that does not open, has no Unicode charmap or is not scalable throws io::IOException.
  // The face is released before the second throw, since no destructor runs for a constructor that
  // throws.
  FontFile(FT_Library library, const std::string& path) : m_path(path) {
    if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0) {
      m_face = nullptr;
      lang::throwError(io::IOException(lang::Format("Font {0} could not be opened", lang::String(path.c_str()))));
    }
    if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(m_face)) {
      FT_Done_Face(m_face);
      m_face = nullptr;
      lang::throwError(
          io::IOException(lang::Format("Font {0} is no scalable font with Unicode characters", lang::String(path.c_str()))));
    }
  }
  ~FontFile() {
    m_caches.clear();  // their sizes belong to the face
    if (m_face) FT_Done_Face(m_face);
  }
  FT_Face face() const { return m_face; }
  const std::string& path() const { return m_path; }

  // Caches are made on first use, one per pixel size, and live as long as the file does.
  GlyphCache& cache(int pixelSize) {
    std::unique_ptr<GlyphCache>& slot = m_caches[pixelSize];
    if (!slot) slot.reset(new GlyphCache(*this, pixelSize));
    return *slot;
  }

 private:
  std::string m_path;
  FT_Face m_face = nullptr;
  std::map<int, std::unique_ptr<GlyphCache>> m_caches;
};

namespace {

struct Library {
  FT_Library library = nullptr;
  // Slot 0 holds the regular file, slot 1 the bold.
  std::unique_ptr<FontFile> files[2];

  ~Library() {
    for (auto& f : files) f.reset();
    if (library) FT_Done_FreeType(library);
  }

  // FreeType starts with the first file asked for. The path comes from the setting, with the
  // built-in path as fallback. When FontFile throws, the slot stays empty, so the next call tries
  // to open it again.
  FontFile& file(Font::Face face) {
    std::unique_ptr<FontFile>& slot = files[face == Font::BOLD ? 1 : 0];
    if (!slot) {
      if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        lang::throwError(io::IOException(lang::Format("FreeType could not start")));
      }
      const char* setting = face == Font::BOLD ? Font::FONT_SETTING_BOLD : Font::FONT_SETTING_REGULAR;
      const char* fallback = face == Font::BOLD ? DEFAULT_BOLD : DEFAULT_REGULAR;
      const lang::String path = io::Settings::instance().getString(setting, lang::String(fallback));
      slot.reset(new FontFile(library, std::string(path.c_str())));
    }
    return *slot;
  }
};

Library& library() {
  static Library* lib = new Library;  // fonts may be used by objects that outlive main()
  return *lib;
}

}  // namespace

AtlasPage::~AtlasPage() { forgetTexturesOf(this); }

// Shelf packing with a pixel of gap: glyphs go left to right along the current shelf, and a full
// row starts a new shelf below the tallest glyph so far. On a fresh 256 page a 10 x 12 glyph lands
// at (1, 1), moving shelfX to 12 and shelfHeight to 12.
bool AtlasPage::place(int w, int h, int& x, int& y) {
  // Too large even for an empty page, counting the border on both sides.
  if (w + 2 > width || h + 2 > height) return false;
  if (shelfX + w + 1 > width) {  // next shelf
    shelfY += shelfHeight + 1;
    shelfX = 1;
    shelfHeight = 0;
  }
  // At the bottom the page is full. load then adds a page and only ever tries the newest one.
  if (shelfY + h + 1 > height) return false;
  x = shelfX;
  y = shelfY;
  shelfX += w + 1;
  if (h > shelfHeight) shelfHeight = h;
  return true;
}

GlyphCache::GlyphCache(FontFile& file, int pixelSize) : m_file(file), m_size(nullptr), m_pixelSize(pixelSize) {
  FT_Size size = nullptr;
  if (FT_New_Size(file.face(), &size) != 0)
    lang::throwError(io::IOException(lang::Format("Font {0}: no size {1}", lang::String(file.path().c_str()), pixelSize)));
  m_size = size;
  // FT_Set_Pixel_Sizes sets the face's active size, so this cache's size must be active first.
  activate();
  if (FT_Set_Pixel_Sizes(file.face(), 0, FT_UInt(pixelSize)) != 0) {
    FT_Done_Size(size);
    lang::throwError(io::IOException(lang::Format("Font {0}: no size {1}", lang::String(file.path().c_str()), pixelSize)));
  }
  const FT_Size_Metrics& m = size->metrics;
  m_ascender = roundedPixels(m.ascender);
  m_descender = roundedPixels(-m.descender);
  m_lineHeight = roundedPixels(m.height);
  // Lines never overlap: with ascender 11, descender 3 and a reported height of 13, lines step by
  // 14.
  if (m_lineHeight < m_ascender + m_descender) m_lineHeight = m_ascender + m_descender;
  m_hasKerning = FT_HAS_KERNING(file.face());
}

GlyphCache::~GlyphCache() {
  if (m_size) FT_Done_Size(static_cast<FT_Size>(m_size));
}

// A face has one active size shared by all its caches. Each cache therefore switches the face to
// its own size before loading glyphs or kerning.
void GlyphCache::activate() {
  FT_Size size = static_cast<FT_Size>(m_size);
  if (m_file.face()->size != size) FT_Activate_Size(size);
}

const Glyph& GlyphCache::glyph(std::uint32_t codepoint) {
  // ASCII goes in a flat array filled on first use, other code points in a hash map. Failed loads
  // are stored as well, so they are not retried.
  if (codepoint < 128) {
    if (!m_asciiLoaded[codepoint]) {
      m_ascii[codepoint] = load(codepoint);
      m_asciiLoaded[codepoint] = true;
    }
    return m_ascii[codepoint];
  }
  auto it = m_glyphs.find(codepoint);
  if (it != m_glyphs.end()) return it->second;
  // References handed out stay valid as the map grows, because unordered_map rehashing does not
  // move its elements.
  return m_glyphs.emplace(codepoint, load(codepoint)).first->second;
}

Glyph GlyphCache::load(std::uint32_t codepoint) {
  activate();
  FT_Face face = m_file.face();
  Glyph g;
  // A code point the face lacks gets index 0, the face's missing glyph.
  g.index = FT_Get_Char_Index(face, codepoint);
  if (FT_Load_Glyph(face, g.index, LOAD_FLAGS) != 0) {
    // A glyph the face cannot give draws its missing-glyph box, and failing that nothing.
    g.index = 0;
    if (FT_Load_Glyph(face, 0, LOAD_FLAGS) != 0) return g;
  }
  const FT_GlyphSlot slot = face->glyph;
  // The unhinted advance, kept in 26.6 so that a line sums without rounding drift.
  g.advance = long(slot->linearHoriAdvance >> 10);
  const FT_Bitmap& bitmap = slot->bitmap;
  // Blank glyphs such as a space keep page -1 and are not drawn, but they still advance the pen.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  const int w = int(bitmap.width), h = int(bitmap.rows);
  g.w = w;
  g.h = h;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;

  // Only the newest page is tried. When it is full, a new page sized for the glyph is added.
  int page = int(m_pages.size()) - 1;
  if (page < 0 || !m_pages[size_t(page)]->place(w, h, g.x, g.y)) {
    int side = PAGE_SIDE;
    while (side < MAX_PAGE_SIDE && (side < w + 2 || side < h + 2)) side *= 2;
    m_pages.push_back(std::make_shared<AtlasPage>(side, side));
    page = int(m_pages.size()) - 1;
    if (!m_pages[size_t(page)]->place(w, h, g.x, g.y)) {  // larger than any page: not drawn
      g.w = g.h = 0;
      return g;
    }
  }
  g.page = page;
  AtlasPage& p = *m_pages[size_t(page)];
  const int pitch = bitmap.pitch;
  for (int row = 0; row < h; ++row) {
    // With a negative pitch the rows are stored bottom first, so the top row is read from the end
    // of the buffer and the atlas stays top-down.
    const unsigned char* src = pitch >= 0 ? bitmap.buffer + size_t(row) * size_t(pitch)
                                          : bitmap.buffer + size_t(h - 1 - row) * size_t(-pitch);
    std::memcpy(&p.alpha[size_t(g.y + row) * size_t(p.width) + size_t(g.x)], src, size_t(w));
  }
  // One bump per glyph added, so a renderer holding an older version uploads the page again.
  ++p.version;
  return g;
}

long GlyphCache::kerning(unsigned left, unsigned right) {
  // Faces without kerning, and index 0 on either side, give 0 without a lookup. A failing FreeType
  // call caches 0 for the pair.
  if (!m_hasKerning || left == 0 || right == 0) return 0;
  // Both indices share one key, left in the high 32 bits.
  const std::uint64_t key = std::uint64_t(left) << 32 | right;
  auto it = m_kerning.find(key);
  if (it != m_kerning.end()) return it->second;
  activate();
  FT_Vector v{0, 0};
  // Unfitted: the pair's true offset at this size; positions are rounded only when the
  // glyphs are placed.
  if (FT_Get_Kerning(m_file.face(), left, right, FT_KERNING_UNFITTED, &v) != 0) v.x = 0;
  m_kerning.emplace(key, long(v.x));
  return long(v.x);
}

// pos must be before the end, since the lead byte is read unchecked. C3 A9 reads as 0x03, then
// 0x03 << 6 | 0x29 = 0xE9, and pos moves by two.
std::uint32_t nextCodepoint(const std::string& text, size_t& pos) {
  const size_t n = text.size();
  const unsigned char c0 = static_cast<unsigned char>(text[pos]);
  ++pos;
  if (c0 < 0x80) return c0;
  int extra;
  std::uint32_t cp, min;
  if ((c0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = c0 & 0x1F;
    min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = c0 & 0x0F;
    min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = c0 & 0x07;
    min = 0x10000;
  } else {
    return 0xFFFD;
  }
  // A cut-off sequence consumes only its lead byte, so the bytes after it are read again on their
  // own.
  if (pos + size_t(extra) > n) return 0xFFFD;
  for (int i = 0; i < extra; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[pos + size_t(i)]);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (c & 0x3F);
  }
  // Overlong forms fall under the minimum: C0 80 decodes to 0, below 0x80, and reads as U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  pos += size_t(extra);
  return cp;
}

}  // namespace detail

// Rounds half up before lang::Math::saturateToInt bounds it by 1 and MAX_PIXEL_SIZE, so a point
// size of 12.5 asks for pixel size 13.
int Font::pixelSize() const {
  const float rounded = std::floor(m_pointSize + 0.5f);
  return lang::Math::saturateToInt(rounded, 1, MAX_PIXEL_SIZE);
}

// The first use of a face and size opens the file and builds the cache, and can throw
// io::IOException there.
detail::GlyphCache& Font::cache() const { return detail::library().file(m_face).cache(pixelSize()); }

float Font::ascender() const { return float(cache().ascender()); }
float Font::descender() const { return float(cache().descender()); }
float Font::lineHeight() const { return float(cache().lineHeight()); }

// Closing the files destroys their caches, so no GlyphCache reference may be kept past this call.
// Atlas pages held through shared pointers, as display lists hold them, stay alive. The next use
// reopens the files, reading the settings again.
void Font::purgeCaches() {
  detail::Library& lib = detail::library();
  for (auto& f : lib.files) f.reset();
}

}  // namespace ui
